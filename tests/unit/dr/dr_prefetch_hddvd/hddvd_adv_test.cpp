// The advanced-content prefetcher on an EVO file from ffmpeg with its time map
// from ffprobe's key frames, and on a WAVE file from sox: what each kind of
// play reads, the effect audio's header and samples as soxi describes them,
// the jumps past read errors, the change-point stop and a stop under load.
#include <cstdlib>

#include "hddvd_adv_rig.h"
#include "util/env.h"

namespace {

using hdadv::HddvdAdvTest;

u32 Soxi(const std::string& flag, const std::string& file) {
    int status = 0;
    const std::string out = outside::Run("soxi " + flag + " '" + file + "' 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << outside::Missing("soxi");
    return static_cast<u32>(std::strtoul(out.c_str(), nullptr, 10));
}

TEST_F(HddvdAdvTest, ATimeMapPlayReadsExactlyThePacksOfItsInAndOutEntries) {
    // In: the time of key frame 1 (entry 2), out: key frame 3's (entry 4).
    const auto& m = hdadv::Made();
    const auto messages = PlayToEnd(Command(hdadv::kEvo, DR_HDDVD_PLAYTYPE_TIME, DR_HDDVD_PLAYTYPE_TIME,
                                            m.keyTicks[1], DR_HDDVD_PLAYTYPE_TIME, m.keyTicks[3]));
    EXPECT_EQ(starts_[1], m.keyPacks[1]);
    EXPECT_TRUE(dvdtest::JoinedData(messages) == Packs(m.keyPacks[1], m.keyPacks[4])) << log_.text();
    EXPECT_EQ(dvdtest::InfoOf(messages, kInfoVobuInformation).size(), 3u);
    EXPECT_EQ(dvdtest::InfoOf(messages, kInfoTimingInformation).size(), 1u);
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.front().m.beginOfStream);
    EXPECT_TRUE(messages.back().m.endOfStream);
    EXPECT_TRUE(log_.errorLines().empty()) << log_.text();
    EXPECT_GT(prefetch_->GetBufferingLevel(), 0u);

    // By pack offsets: the entries holding them; with the clip printed first.
    ASSERT_EQ(EnvSet("ZEBU_DR_PRINTCLIPS", "y"), 0);
    const auto byPacks = PlayToEnd(Command(hdadv::kEvo, DR_HDDVD_PLAYTYPE_TIME, DR_HDDVD_PLAYTYPE_PACK,
                                           m.keyPacks[2] + 1, DR_HDDVD_PLAYTYPE_PACK, m.keyPacks[2] + 2));
    EXPECT_TRUE(dvdtest::JoinedData(byPacks) == Packs(m.keyPacks[2], m.keyPacks[3]));
    (void)EnvUnset("ZEBU_DR_PRINTCLIPS");
    EXPECT_TRUE(log_.contains(" In:        index 3, pack " + std::to_string(m.keyPacks[2]))) << log_.text();
    EXPECT_TRUE(log_.contains(" Read Size (packs): " + std::to_string(m.keyPacks[3] - m.keyPacks[2])));
}

TEST_F(HddvdAdvTest, APackPlayReadsTheGivenPacks) {
    const auto messages = PlayToEnd(Command(hdadv::kEvo, DR_HDDVD_PLAYTYPE_PACK, 0, 3, 0, 40));
    EXPECT_TRUE(dvdtest::JoinedData(messages) == Packs(3, 40));
    EXPECT_TRUE(dvdtest::InfoOf(messages, kInfoVobuInformation).empty());
}

// A pack play ends at the first chunk of one pool buffer (24 packs) that does
// not read or does not hold packs: what came before it is sent, the line is
// logged and the error event raised.
TEST_F(HddvdAdvTest, APackPlayEndsAtAChunkThatFailsWithTheReadersLine) {
    const auto& m = hdadv::Made();
    ASSERT_GE(m.evo.size() / kHddvdPackBytes, 60u);
    struct Case {
        const char* what;
        const char* file;
        const char* line;
    };
    std::vector<u8> unpacked = m.evo;
    std::fill_n(unpacked.begin() + 32 * kHddvdPackBytes, 4, 0);  // the sixth pack of the second chunk
    // The layer measures a file on the platform's disc, and reads it from the source.
    for (const char* name : {"/mnt/cdrom/BAD.EVO", "/mnt/cdrom/ERR.EVO"})
        TempRoot::Write(root_.host(name), m.evo);
    files_.put("/mnt/cdrom/BAD.EVO", unpacked);
    files_.put("/mnt/cdrom/ERR.EVO", m.evo);
    files_.failReads("/mnt/cdrom/ERR.EVO", 30 * kHddvdPackBytes, 31 * kHddvdPackBytes);
    for (const Case& c : {Case{"a pack without its start code", "/mnt/cdrom/BAD.EVO",
                               "\nLoaderFileRead: bad data read from disk.\n"},
                          Case{"a read error", "/mnt/cdrom/ERR.EVO",
                               "DRDI file read error - likely due to damaged content."}}) {
        SCOPED_TRACE(c.what);
        log_.clear();
        events_.clear();
        const auto messages = PlayToEnd(Command(c.file, DR_HDDVD_PLAYTYPE_PACK, 0, 3, 0, 60));
        EXPECT_TRUE(dvdtest::JoinedData(messages) == Packs(3, 27));
        EXPECT_TRUE(log_.contains(c.line)) << log_.text();
        EXPECT_EQ(events_.of(DR_EVENT_ERROR).size(), 1u);
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages.back().m.endOfStream);
    }
}

// Pool buffers that do not hold whole packs are filled with whole packs only,
// so that every chunk starts on a pack.
TEST_F(HddvdAdvTest, ChunksHoldWholePacksWhateverTheBufferSize) {
    Unmake();
    bufferBytes_ = 24 * kHddvdPackBytes + 1000;
    ASSERT_NO_FATAL_FAILURE(Make(&noDrive_));
    const auto messages = PlayToEnd(Command(hdadv::kEvo, DR_HDDVD_PLAYTYPE_PACK, 0, 3, 0, 60));
    EXPECT_TRUE(dvdtest::JoinedData(messages) == Packs(3, 60)) << log_.text();
    for (const auto& message : dvdtest::DataOf(messages))
        EXPECT_EQ(message.bytes.size() % kHddvdPackBytes, 0u);
    EXPECT_TRUE(log_.errorLines().empty()) << log_.text();
}

TEST_F(HddvdAdvTest, EffectAudioSendsTheHeaderThenTheDataChunkSoxiDescribes) {
    const std::string file = hdadv::Made().dir + "/effect.wav";
    const u32 bytes = Soxi("-s", file) * Soxi("-c", file) * Soxi("-b", file) / 8;
    ASSERT_GT(bytes, 0u);
    const auto& wave = hdadv::Made().wave;
    const auto messages =
        dvdtest::DataOf(PlayToEnd(Command(hdadv::kWave, DR_HDDVD_PLAYTYPE_EFFECT_AUDIO, 0, 0, 0, 0)));
    ASSERT_GE(messages.size(), 2u);
    const std::size_t header = wave.size() - bytes;
    EXPECT_TRUE(messages.front().m.flushFlag);
    EXPECT_TRUE(messages.front().bytes ==
                std::vector<u8>(wave.begin(), wave.begin() + static_cast<long>(header)));
    std::vector<u8> samples;
    for (std::size_t i = 1; i < messages.size(); ++i)
        samples.insert(samples.end(), messages[i].bytes.begin(), messages[i].bytes.end());
    EXPECT_TRUE(samples == std::vector<u8>(wave.begin() + static_cast<long>(header), wave.end()));
    EXPECT_TRUE(
        log_.contains("effect audio stream read requested.  file size: " + std::to_string(wave.size())));

    // An EVO file is no WAVE file.
    const auto refused = PlayToEnd(Command(hdadv::kEvo, DR_HDDVD_PLAYTYPE_EFFECT_AUDIO, 0, 0, 0, 0));
    EXPECT_TRUE(log_.contains("ERROR sending LPCM header information -- aborting effect audio playback"));
    EXPECT_TRUE(dvdtest::JoinedData(refused).empty());
}

TEST_F(HddvdAdvTest, ReadErrorsJumpAheadThroughTheTimeMap) {
    const u32 last = static_cast<u32>(starts_.size());
    ASSERT_GE(last, 6u);
    const auto all = [&] {
        return Command(hdadv::kEvo, DR_HDDVD_PLAYTYPE_TIME, DR_HDDVD_PLAYTYPE_TIME, 0, DR_HDDVD_PLAYTYPE_TIME,
                       0xFFFFFFFF);
    };
    const auto joined = [&](std::initializer_list<std::pair<u32, u32>> entries) {
        std::vector<u8> out;
        for (auto [from, to] : entries) {
            const std::vector<u8> part = Packs(starts_[from - 1], ends_[to - 1]);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    // Entry 2 fails: a jump of 1 lands on entry 3.
    files_.failReads(hdadv::kEvo, u64{starts_[1]} * kHddvdPackBytes, u64{starts_[1] + 1} * kHddvdPackBytes);
    const auto messages = PlayToEnd(all());
    EXPECT_TRUE(log_.contains("DRDI file read error - likely due to damaged content."));
    EXPECT_TRUE(
        log_.contains("\nGetAndSend Failure - Disk Error 0! - Jumping 1 EP_map entries to avoid errors.\n"));
    EXPECT_TRUE(dvdtest::JoinedData(messages) == joined({{1, 1}, {3, last}}));
    EXPECT_FALSE(events_.of(DR_EVENT_ERROR).empty());

    // Entries 2, 3 and 4 fail: jumps of 1 and 2 land on entry 5.
    log_.clear();
    files_.failReads(hdadv::kEvo, u64{starts_[2]} * kHddvdPackBytes, u64{starts_[3] + 1} * kHddvdPackBytes);
    const auto jumped = PlayToEnd(all());
    EXPECT_TRUE(log_.contains("Disk Error 1! - Jumping 2 EP_map entries"));
    EXPECT_TRUE(dvdtest::JoinedData(jumped) == joined({{1, 1}, {5, last}}));

    // The last entry fails: nothing is left to jump to.
    log_.clear();
    files_.failReads(hdadv::kEvo, u64{starts_[last - 1]} * kHddvdPackBytes,
                     u64{ends_[last - 1]} * kHddvdPackBytes);
    const auto end = PlayToEnd(Command(hdadv::kEvo, DR_HDDVD_PLAYTYPE_TIME, DR_HDDVD_PLAYTYPE_PACK,
                                       starts_[last - 1], DR_HDDVD_PLAYTYPE_PACK, 0xFFFFFFFF));
    EXPECT_TRUE(log_.contains("Last bit of the clip reached")) << log_.text();
    ASSERT_FALSE(end.empty());
    EXPECT_TRUE(end.back().m.endOfStream);
}

TEST_F(HddvdAdvTest, AnEntryWhosePackLostItsStartCodeIsJumpedAsAReadError) {
    const u32 last = static_cast<u32>(starts_.size());
    std::vector<u8> unpacked = hdadv::Made().evo;
    std::fill_n(unpacked.begin() + static_cast<long>(starts_[1]) * kHddvdPackBytes, 4, 0);
    files_.put(hdadv::kEvo, unpacked);
    const auto messages = PlayToEnd(Command(hdadv::kEvo, DR_HDDVD_PLAYTYPE_TIME, DR_HDDVD_PLAYTYPE_TIME, 0,
                                            DR_HDDVD_PLAYTYPE_TIME, 0xFFFFFFFF));
    EXPECT_TRUE(log_.contains("\nLoaderFileRead: bad data read from disk.\n")) << log_.text();
    EXPECT_TRUE(log_.contains("Disk Error 0! - Jumping 1 EP_map entries"));
    std::vector<u8> expected = Packs(starts_[0], ends_[0]);
    const std::vector<u8> rest = Packs(starts_[2], ends_[last - 1]);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_TRUE(dvdtest::JoinedData(messages) == expected);
}

TEST_F(HddvdAdvTest, StopAtChangePointGivesTheChangePointsTimeAndQueuesTheUnitsRest) {
    const auto& m = hdadv::Made();
    (void)PlayToEnd(Command(hdadv::kEvo, DR_HDDVD_PLAYTYPE_TIME, DR_HDDVD_PLAYTYPE_TIME, 0,
                            DR_HDDVD_PLAYTYPE_TIME, m.keyTicks[1]));
    collector_->clear();
    u32 point = 0;
    void* context = drtest::AsContext(0xCC);
    ASSERT_EQ(prefetch_->StopAtChangePoint(0, &point, &context), 0);
    // Without interleaved units each entry is its own: the last one read, entry 2, ends at key frame 2.
    EXPECT_EQ(point, m.keyTicks[2]);
    EXPECT_TRUE(WaitUntil([&] { return !collector_->all().empty() && Idle(); }, 30000));
    EXPECT_TRUE(dvdtest::JoinedData(collector_->all()) == Packs(starts_[1], ends_[1]));
}

TEST_F(HddvdAdvTest, OnInterleavedUnitsTheChangePointIsTheUnitsEnd) {
    const auto& m = hdadv::Made();
    // The same packs play by the interleaved map as by the plain one.
    const auto played = PlayToEnd(Command(hdadv::kUnits, DR_HDDVD_PLAYTYPE_TIME, DR_HDDVD_PLAYTYPE_TIME,
                                          m.keyTicks[1], DR_HDDVD_PLAYTYPE_TIME, m.keyTicks[2]));
    EXPECT_TRUE(dvdtest::JoinedData(played) == Packs(starts_[1], ends_[2])) << log_.text();
    collector_->clear();
    // Entry 3 was read last: it opens unit 2 (entries 3 and 4), which ends at key frame 4.
    u32 point = 0;
    ASSERT_EQ(prefetch_->StopAtChangePoint(0, &point, nullptr), 0);
    EXPECT_EQ(point, m.keyTicks[4]);
    EXPECT_TRUE(WaitUntil([&] { return !collector_->all().empty() && Idle(); }, 30000));
    EXPECT_TRUE(dvdtest::JoinedData(collector_->all()) == Packs(starts_[2], ends_[3]));
}

TEST_F(HddvdAdvTest, AStopUnderLoadReturnsEveryPayload) {
    // The whole file, stopped as soon as the task has taken the command.
    prefetch_->Play(Command(hdadv::kEvo, DR_HDDVD_PLAYTYPE_PACK, 0, 0, 0, 0xFFFFFF), 1);
    prefetch_->Stop(1);
    EXPECT_TRUE(WaitUntil([&] { return Idle(); }, 30000));
    EXPECT_LT(dvdtest::JoinedData(collector_->all()).size(), hdadv::Made().evo.size());
}

TEST(HddvdUri, ClassesFollowTheBeginning) {
    struct Row {
        const char* uri;
        HddvdUriClass kind;
    };
    for (const Row& r : {Row{"file:///dvddisc/ADV_OBJ/A.EVO", HddvdUriClass::kDisc},
                         Row{"file:///filecache/A.EVO", HddvdUriClass::kFileCache},
                         Row{"file:///required/A.EVO", HddvdUriClass::kRequired},
                         Row{"file:///additional/A.EVO", HddvdUriClass::kAdditional},
                         Row{"file:///common/required/A.EVO", HddvdUriClass::kCommonRequired},
                         Row{"file:///common/additional/A.EVO", HddvdUriClass::kCommonAdditional},
                         Row{"/mnt/cdrom/HVDVD_TS/A.EVO", HddvdUriClass::kDisc},
                         Row{"http://host/A.EVO", HddvdUriClass::kInvalid}})
        EXPECT_EQ(HddvdClassifyUri(r.uri), r.kind) << r.uri;
}

}  // namespace
