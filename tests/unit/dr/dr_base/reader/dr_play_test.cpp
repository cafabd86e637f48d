// DRPlay: how each format's record becomes the play command, the checks
// before the mutex, and how each variant prepares its prefetcher (stop, drop,
// wait between commands) and whether it waits for the command to be taken.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>

#include "core/vrm/vrm_sru.h"
#include "dr_test_support.h"

// Records are written with designated initializers; the fields left out are
// meant to be zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using drtest::AsContext;
using drtest::Ids;
using drtest::MakerOverride;
using drtest::ReaderTest;
using drtest::ScriptPrefetch;

// Holds every command until released or stopped.
struct Holder {
    // Cleared by the test to let held commands finish normally. Atomic, as is the counter below,
    // because the script runs in the prefetcher's task.
    std::atomic<bool> holding{true};
    // Counts commands ended by a stop. A command released through holding leaves it alone, which
    // is how the tests tell a stopped play from one that was allowed to finish.
    std::atomic<u32> aborted{0};
    ScriptPrefetch::Script script() {
        // The closure keeps a pointer to this Holder, so the Holder must outlive the last command
        // that runs the script.
        return [this](ScriptPrefetch& self, const tagPlayCmd&) {
            self.OpenQueueGate();
            while (holding && !self.abort_) OS_TaskDelayMsec(10);
            if (self.abort_) ++aborted;
            return 0;
        };
    }
};

tagPlayCmd Command(uintptr_t context) {
    tagPlayCmd command{};
    command.context = AsContext(context);
    return command;
}

// Every byte of the command from `from` on is zero.
bool ZeroFrom(const tagPlayCmd& command, std::size_t from) {
    // The scan covers the raw object, padding included, so it also notices data written outside
    // the named fields.
    const auto* bytes = reinterpret_cast<const u8*>(&command);
    return std::all_of(bytes + from, bytes + sizeof command, [](u8 b) { return b == 0; });
}

class PlayTest : public ReaderTest {
protected:
    // Identified, streams 0 .. n-1 attached with queues enabled.
    void Open(_tagDR_DISK_TYPE type, u32 prefetchClass, int streams) {
        // The maker goes in before the first attach, because attaching is what builds the
        // prefetcher. It is kept in the fixture so that it lasts beyond this function.
        maker_.emplace(prefetchClass, &ScriptPrefetch::Make);
        // Asks Ready for no streams and attaches them here instead, since ScriptPrefetch::last has
        // to be saved after one attach and before the next overwrites it.
        Ready(type, 0);
        for (int s = 0; s < streams; ++s) {
            ASSERT_EQ(DRAttachStream(h_, NewStream(), static_cast<_tagDR_STREAM>(s)), 0);
            prefetchers_.push_back(ScriptPrefetch::last);
            // A play that waits for its command to be taken would block on a queue that is still
            // disabled.
            ASSERT_EQ(DRQueueControl(h_, static_cast<_tagDR_STREAM>(s), DR_QUEUE_ENABLE), 0);
        }
    }
    ScriptPrefetch& P(int stream = 0) { return *prefetchers_[stream]; }
    // The n-th command the prefetcher carried out (waits for it).
    tagPlayCmd Taken(u32 n, int stream = 0) {
        // n counts from 0, so command n exists once the counter is above n. If the wait times out,
        // the expectation fails and an empty command is returned, which avoids indexing past the
        // end.
        EXPECT_TRUE(WaitUntil([&] { return P(stream).commands.load() > n; }));
        auto all = P(stream).commandsTaken();
        return all.size() > n ? all[n] : tagPlayCmd{};
    }
    uintptr_t Status(_tagDR_STATCMD command, int stream = 0) {
        uintptr_t value = 0;
        EXPECT_EQ(DRGetStatus(h_, static_cast<_tagDR_STREAM>(stream), command, &value), 0);
        return value;
    }
    // Starts a held command and waits until it is under way.
    void Busy(Holder& holder, int stream = 0) {
        // The script is set before the play so that this command already runs it. It stays set, so
        // later commands are held as well until the holder is released.
        P(stream).script = holder.script();
        // Remembered before the play so that the wait below is for this command and not for an
        // earlier one.
        const u32 before = P(stream).commands.load();
        P(stream).Play(tagPlayCmd{}, 1);
        ASSERT_EQ(Status(DR_STAT_BUSY, stream), 1u);
        ASSERT_TRUE(WaitUntil([&] { return P(stream).commands.load() > before; }));
    }
    void TearDown() override {
        // The saved pointers are dropped before the base class tears the reader down, and the
        // maker override is lifted only after that.
        prefetchers_.clear();
        ReaderTest::TearDown();
        maker_.reset();
    }

    std::optional<MakerOverride> maker_;
    std::vector<ScriptPrefetch*> prefetchers_;
};

TEST_F(PlayTest, CdRecordBecomesTheCommand) {
    // Does not use Open, because the first play has to meet an identified disc without a stream.
    maker_.emplace(kPrefetchClassCDDA, &ScriptPrefetch::Make);
    Ready(DR_DISK_TYPE_CDDA, 0);
    _tagDR_PARAMS_CD cd{
        .addressFormat = 1, .mode = 0, .start = 100, .end = 200, .sectorKind = 1, .speed = -2, .trick = 1};
    EXPECT_EQ(DRPlay(h_, &cd, nullptr), -3);
    EXPECT_EQ(CommandErrors(), Ids({DR_PLAY_CD}));
    // No stream is attached, so the state is wrong too, yet the answer is -4 and not -3: the
    // record is checked before the state. These refusals leave the error list as it was.
    for (auto bad : {_tagDR_PARAMS_CD{.addressFormat = 2}, _tagDR_PARAMS_CD{.mode = 2}})
        EXPECT_EQ(DRPlay(h_, &bad, nullptr), -4);
    // DRPlay is overloaded on the record type, so a bare nullptr would be ambiguous; the cast
    // picks the CD variant.
    EXPECT_EQ(DRPlay(h_, static_cast<_tagDR_PARAMS_CD*>(nullptr), nullptr), -4);
    EXPECT_EQ(DRPlay(nullptr, &cd, nullptr), -1);
    EXPECT_EQ(CommandErrors(), Ids({DR_PLAY_CD})) << "record checks raise no event";

    ASSERT_EQ(DRAttachStream(h_, NewStream(), DR_STREAM_0), 0);
    prefetchers_.push_back(ScriptPrefetch::last);
    ASSERT_EQ(DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_ENABLE), 0);
    ASSERT_EQ(DRPlay(h_, &cd, AsContext(0xC1)), 0);
    const tagPlayCmd c = Taken(0);
    EXPECT_EQ(c.context, AsContext(0xC1));
    EXPECT_EQ(c.cd.start, 100u);
    EXPECT_EQ(c.cd.end, 200u);
    EXPECT_EQ(c.cd.sectorKind, 1u);
    EXPECT_EQ(c.cd.mode, 0u);
    EXPECT_EQ(c.cd.addressFormat, 1u);
    EXPECT_EQ(c.cd.speed, -2);
    EXPECT_EQ(c.cd.trick, 1u);
    // Everything behind the CD part must be zero, so no bytes from elsewhere can reach a
    // prefetcher through the command.
    EXPECT_TRUE(ZeroFrom(c, offsetof(tagPlayCmd, cd) + sizeof(tagPlayCmd_CD)))
        << "unlisted fields carry nothing";
}

// A play is held that ends only by a stop or a release. DRPlay returns 0 while it is still held,
// which is possible because modes 0 and 2 abort it first and then wait for the new command to be
// taken.
TEST_F(PlayTest, DvdModesZeroAndTwoStopThePlayAndWaitForTheTake) {
    Open(DR_DISK_TYPE_DVD, kPrefetchClassDVD, 1);
    _tagDR_PARAMS_DVD bad{};
    EXPECT_EQ(DRPlay(h_, &bad, nullptr), -4) << "kind 0";
    for (u32 mode : {0u, 2u}) {
        Holder holder;
        Busy(holder);
        // The count so far is also the index of the next command: with one command carried out,
        // the DVD record becomes command 1. In the second round the count is higher, so a fixed
        // index would be wrong.
        const u32 before = P().commands.load();
        _tagDR_PARAMS_DVD dvd{.kind = 2,
                              .mode = mode,
                              .firstSector = 1000,
                              .lastSector = 2000,
                              .trickSector = 1900,
                              .cellFlag = 1,
                              .lastCellFlag = 1};
        ASSERT_EQ(DRPlay(h_, &dvd, AsContext(0xD0 + mode)), 0);
        // The new command runs the same holding script and has to be released here. It ends
        // without being stopped, so the abort count stays at 1 for the play that DRPlay
        // interrupted.
        holder.holding = false;
        EXPECT_EQ(holder.aborted.load(), 1u) << "mode " << mode << " stopped the play under way";
        EXPECT_EQ(Status(DR_STAT_CONTEXT), 0xD0u + mode) << "and returned once the command was taken";
        const tagPlayCmd c = Taken(before);
        EXPECT_EQ(c.dvd.firstSector, 1000u);
        EXPECT_EQ(c.dvd.lastSector, 2000u);
        EXPECT_EQ(c.dvd.trickSector, 1900u);
        EXPECT_EQ(c.dvd.mode, mode);
        EXPECT_EQ(c.dvd.kind, 2u);
        EXPECT_EQ(c.dvd.cellFlag, 1u);
        EXPECT_EQ(c.dvd.lastCellFlag, 1u);
        // The script points at the Holder declared inside the loop. The prefetcher must be idle
        // and the script removed before this round ends, or the task would read a Holder that is
        // gone.
        ASSERT_TRUE(WaitUntil([&] { return Status(DR_STAT_BUSY) == 0; }));
        P().script = nullptr;
    }
}

TEST_F(PlayTest, DvdModeOneDropsTheQueuedCommandAndDoesNotWait) {
    Open(DR_DISK_TYPE_DVD, kPrefetchClassDVD, 1);
    Holder holder;
    Busy(holder);
    // Waits in the queue behind the held command, as the victim for the drop. Context 0xA1 must
    // not appear among the commands carried out.
    P().Play(Command(0xA1), 0);
    _tagDR_PARAMS_DVD dvd{.kind = 2, .mode = 1};
    ASSERT_EQ(DRPlay(h_, &dvd, AsContext(0xB1)), 0);
    EXPECT_EQ(Status(DR_STAT_BUSY), 1u) << "the play under way goes on";
    EXPECT_EQ(Status(DR_STAT_NEXT_CONTEXT), 0xB1u) << "in place of the dropped one";
    dvd.mode = 5;  // neither stops nor drops; waits only for the slot
    // Released before the play on purpose. Command 0xB1 occupies the waiting slot until the held
    // command ends, so a mode 5 play made first would wait with nobody left to release the holder.
    holder.holding = false;
    ASSERT_EQ(DRPlay(h_, &dvd, AsContext(0xB5)), 0);
    // Three commands run: the held one, 0xB1 and 0xB5. The dropped 0xA1 would have made it four.
    ASSERT_TRUE(WaitUntil([&] { return P().commands.load() == 3; }));
    const auto taken = P().commandsTaken();
    EXPECT_EQ(taken[1].context, AsContext(0xB1));
    EXPECT_EQ(taken[2].context, AsContext(0xB5));
    EXPECT_EQ(holder.aborted.load(), 0u);
}

TEST_F(PlayTest, VrmRecordKindAndStream) {
    Open(DR_DISK_TYPE_VRM, kPrefetchClassVRM, 1);
    VRM_TRICK_TABLE table{};
    _tagDR_PARAMS_VRM vrm{};
    // An unattached stream is refused with -4 like a bad record, but this refusal does raise an
    // event.
    vrm.stream = 1;
    EXPECT_EQ(DRPlay(h_, &vrm, nullptr), -4) << "stream 1 is not attached";
    EXPECT_EQ(CommandErrors(), Ids({DR_PLAY_VRM}));

    // The times need more than 32 bits, so a truncated copy would show up as 1 and 2. The two
    // unused fields hold 9 although no field of the command is expected to carry them.
    vrm = {.stream = 0,
           .playType = 0,
           .unused2 = 9,
           .trickTable = &table,
           .vobuSkip = 3,
           .backward = 1,
           .unused6 = 9,
           .trickRead = 1,
           .startSector = 10,
           .sectorExtent = 20,
           .startTime = 0x100000001ull,
           .endTime = 0x200000002ull,
           .seamlessGap = 7};
    ASSERT_EQ(DRPlay(h_, &vrm, AsContext(0xE0)), 0);
    EXPECT_EQ(Status(DR_STAT_CONTEXT), 0xE0u) << "an idle prefetcher: the call waited for the take";
    tagPlayCmd c = Taken(0);
    EXPECT_EQ(c.vrm.vobuSkip, 3u);
    // The mode is derived, not copied: play type 0 with a non-zero seamless gap gives mode 1, and
    // play type 2 below gives mode 2.
    EXPECT_EQ(c.vrm.mode, 1u) << "a seamless movie continues the previous one";
    EXPECT_EQ(c.vrm.stream, 0u);
    EXPECT_EQ(c.vrm.playType, 0u);
    EXPECT_EQ(c.vrm.trickTable, &table);
    EXPECT_EQ(c.vrm.backward, 1u);
    EXPECT_EQ(c.vrm.trickRead, 1u);
    EXPECT_EQ(c.vrm.startSector, 10u);
    EXPECT_EQ(c.vrm.sectorExtent, 20u);
    EXPECT_EQ(c.vrm.startTime, 0x100000001ull);
    EXPECT_EQ(c.vrm.endTime, 0x200000002ull);
    EXPECT_EQ(c.vrm.seamlessGap, 7u);

    // The record still holds gap 7 from the first play, yet the command must carry 0, so the gap
    // is passed on for the movie and cleared for the still.
    vrm.playType = 2;  // a still: neither a continuation nor a gap
    ASSERT_EQ(DRPlay(h_, &vrm, AsContext(0xE1)), 0);
    c = Taken(1);
    EXPECT_EQ(c.vrm.mode, 2u);
    EXPECT_EQ(c.vrm.seamlessGap, 0u);
}

// A continuation drops the queued command and returns while the held one keeps running. On a
// prefetcher with nothing under way, the same kind of play waits for the take, as the VRM record
// test shows.
TEST_F(PlayTest, BetweenCommandsAPlayOnABusyPrefetcherDoesNotWait) {
    Open(DR_DISK_TYPE_VRM, kPrefetchClassVRM, 1);
    // The queue is disabled while the script is exchanged and enabled again before the first
    // command goes in.
    ASSERT_EQ(DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_DISABLE), 0);
    Holder holder;
    P().script = holder.script();
    ASSERT_EQ(DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_ENABLE), 0);
    P().Play(Command(0x01), 1);
    P().Play(Command(0x02), 0);  // queued behind it
    _tagDR_PARAMS_VRM vrm{.playType = 0, .seamlessGap = 1};
    ASSERT_EQ(DRPlay(h_, &vrm, AsContext(0x03)), 0) << "a continuation drops what is queued";
    EXPECT_EQ(Status(DR_STAT_BUSY), 1u);
    EXPECT_EQ(Status(DR_STAT_NEXT_CONTEXT), 0x03u);
    holder.holding = false;
    // Two commands run, 0x01 and 0x03; 0x02 was dropped before its turn. The holder stays
    // released, so the still below is not held by the script.
    ASSERT_TRUE(WaitUntil([&] { return P().commands.load() == 2; }));
    EXPECT_EQ(P().commandsTaken()[1].context, AsContext(0x03));

    // A still played on a disabled queue returns and is taken, so this variant enables the queue
    // itself. A mode 0 DVD play on a disabled queue waits instead, until someone else enables it.
    ASSERT_EQ(DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_DISABLE), 0);
    _tagDR_PARAMS_VRM still{.playType = 1};
    ASSERT_EQ(DRPlay(h_, &still, AsContext(0x04)), 0) << "the play leaves the queue enabled";
    EXPECT_EQ(Status(DR_STAT_CONTEXT), 0x04u);
}

TEST_F(PlayTest, BdromRecordClipNumbersAndTheDependentView) {
    Open(DR_DISK_TYPE_BDROM, kPrefetchClassBDROM, 2);
    // The clip number comes from the five leading digits: "00042M2TS" gives 42 and the rest is
    // ignored, "00099" gives 99. Fewer characters, such as "42" further down, are refused.
    char clip[] = "00042M2TS", dependent[] = "00099";
    int dependentContext = 0;
    _tagDR_PARAMS_BDROM bd{.stream = 0,
                           .connection = 5,
                           .clipName = clip,
                           .inTime = 1000,
                           .outTime = 9000,
                           .playlist = 3,
                           .playItem = 4,
                           .title = 2,
                           .stcId = 1,
                           .backward = 1,
                           .skipStep = 6,
                           .stereoscopic = 0,
                           .force2D = 1,
                           .dependentClipName = dependent,
                           .dependentPid = 0x1012,
                           .dependentContext = &dependentContext};
    ASSERT_EQ(DRPlay(h_, &bd, AsContext(0xF0)), 0);
    tagPlayCmd c = Taken(0);
    EXPECT_EQ(c.bdrom.clipNumber, 42u);
    EXPECT_EQ(c.bdrom.inTime, 1000u);
    EXPECT_EQ(c.bdrom.outTime, 9000u);
    EXPECT_EQ(c.bdrom.playFlag, 0u);
    EXPECT_EQ(c.bdrom.stcId, 1u);
    EXPECT_EQ(c.bdrom.connection, 5u);
    EXPECT_EQ(c.bdrom.stream, 0u);
    EXPECT_EQ(c.bdrom.direction, 1u);
    EXPECT_EQ(c.bdrom.speed, 6u);
    EXPECT_EQ(c.bdrom.playItem, 4u);
    EXPECT_EQ(c.bdrom.playlist, 3u);
    EXPECT_EQ(c.bdrom.title, 2u);
    EXPECT_EQ(c.bdrom.force2D, 1u);
    // The record does carry a dependent clip, pid and context, but with stereoscopic at 0 they are
    // replaced by -1 and null, so a flat play cannot pick up a second view.
    EXPECT_EQ(c.bdrom.dependentClipNumber, -1) << "not stereoscopic";
    EXPECT_EQ(c.bdrom.dependentStream, nullptr);
    EXPECT_EQ(c.bdrom.dependentSelector, -1);
    EXPECT_EQ(c.bdrom.dependentContext, nullptr);

    bd.stereoscopic = 1;
    ASSERT_EQ(DRPlay(h_, &bd, AsContext(0xF1)), 0);
    c = Taken(1);
    EXPECT_EQ(c.bdrom.stereoscopic, 1u);
    EXPECT_EQ(c.bdrom.dependentClipNumber, 99);
    // The stream handle is not part of the record; it is looked up from stream 1, which is why
    // this test opens two streams.
    EXPECT_EQ(c.bdrom.dependentStream, streams_[1]->get()) << "the stream attached for stream 1";
    EXPECT_EQ(c.bdrom.dependentSelector, 0x1012);
    EXPECT_EQ(c.bdrom.dependentContext, &dependentContext);

    char shortName[] = "42";
    struct Bad {
        const char* clip;
        const char* dependent;
        i32 pid;
    };
    // The copied record is still stereoscopic, so the dependent clip name and pid are checked too.
    // In turn: no clip, no dependent clip, a negative pid, and a name that is too short for either
    // clip.
    for (Bad b : {Bad{nullptr, dependent, 0}, Bad{clip, nullptr, 0}, Bad{clip, dependent, -1},
                  Bad{shortName, dependent, 0}, Bad{clip, shortName, 0}}) {
        _tagDR_PARAMS_BDROM refused = bd;
        refused.clipName = b.clip;
        refused.dependentClipName = b.dependent;
        refused.dependentPid = b.pid;
        EXPECT_EQ(DRPlay(h_, &refused, nullptr), -4);
    }
    // Names a stream without a prefetcher. It gives -4 like the five bad records above, but it
    // alone raises an event, hence the single id in the list.
    bd.stream = 2;
    EXPECT_EQ(DRPlay(h_, &bd, nullptr), -4) << "no prefetcher on stream 2";
    EXPECT_EQ(CommandErrors(), Ids({DR_PLAY_BDROM}));
}

// The bridge clip counts only when one of the two bridge flags is set. Without a flag its number
// is -1 and the name may be null; with a flag a missing name refuses the play.
TEST_F(PlayTest, BdavRecordAndItsBridgeClip) {
    Open(DR_DISK_TYPE_BDAV, kPrefetchClassBDAV, 1);
    char clip[] = "12345", bridge[] = "00007";
    _tagDR_PARAMS_BDAV bdav{.stream = 0,
                            .connection = 1,
                            .directory = 2,
                            .clipName = clip,
                            .inTime = 10,
                            .outTime = 20,
                            .stcId = 3,
                            .bridgeBeforeNext = 0,
                            .bridgeBeforeThis = 0,
                            .bridgeClipName = nullptr,
                            .reverse = 1,
                            .trickLevel = 4};
    ASSERT_EQ(DRPlay(h_, &bdav, AsContext(0xBA)), 0);
    tagPlayCmd c = Taken(0);
    EXPECT_EQ(c.bdav.directory, 2u);
    EXPECT_EQ(c.bdav.clipNumber, 12345u);
    EXPECT_EQ(c.bdav.inTime, 10u);
    EXPECT_EQ(c.bdav.outTime, 20u);
    EXPECT_EQ(c.bdav.stcId, 3u);
    EXPECT_EQ(c.bdav.connection, 1u);
    EXPECT_EQ(c.bdav.stream, 0u);
    EXPECT_EQ(c.bdav.bridgeClipNumber, -1) << "no bridge flag";
    EXPECT_EQ(c.bdav.reverse, 1u);
    EXPECT_EQ(c.bdav.trickSpeed, 4u);

    bdav.bridgeBeforeThis = 1;
    EXPECT_EQ(DRPlay(h_, &bdav, nullptr), -4) << "a bridge flag needs the bridge clip's name";
    bdav.bridgeClipName = bridge;
    ASSERT_EQ(DRPlay(h_, &bdav, AsContext(0xBB)), 0);
    c = Taken(1);
    // The names change on the way: bridgeBeforeThis arrives as bridgeBefore and bridgeBeforeNext
    // as bridgeAfter. "00007" becomes 7.
    EXPECT_EQ(c.bdav.bridgeBefore, 1u);
    EXPECT_EQ(c.bdav.bridgeAfter, 0u);
    EXPECT_EQ(c.bdav.bridgeClipNumber, 7);
    bdav.clipName = nullptr;
    EXPECT_EQ(DRPlay(h_, &bdav, nullptr), -4);
    // Both refusals above were record checks, so the event list is still empty.
    EXPECT_EQ(CommandErrors(), std::vector<intptr_t>{});
}

TEST_F(PlayTest, MediaFileRecordsAndTheInformationRequest) {
    Open(DR_DISK_TYPE_MEDIA_FILE, kPrefetchClassRepackagedMedia, 1);
    // The command carries this pointer itself and not a copy of the text, as the comparison below
    // shows, so the name has to stay valid until the command has been carried out.
    char name[] = "/mnt/usb/a.mp4";
    int header = 0, navigator = 0;
    _tagDR_PARAMS_REPACKAGED_PES play{.fileName = name,
                                      .noSeek = 1,
                                      .multiplex = 1,
                                      .blockSize = 49152,
                                      .startPosition = 5000,
                                      .readInterval = -2,
                                      .word6 = 6,
                                      .mediaFormat = 4,
                                      .word8 = 8,
                                      .word9 = 9,
                                      .word10 = 10,
                                      .navigatorContext = &navigator,
                                      .mediaHeader = &header,
                                      .extraValue = 13};
    // Command 0 is the held one, so the media play arrives as command 1 and the information
    // request after it as command 2.
    Holder holder;
    Busy(holder);
    ASSERT_EQ(DRPlay(h_, &play, AsContext(0x90)), 0) << "returns at once, also while busy";
    holder.holding = false;
    tagPlayCmd c = Taken(1);
    EXPECT_EQ(c.repackaged.fileName, name);
    EXPECT_EQ(c.repackaged.informationOnly, 0u);
    EXPECT_EQ(c.repackaged.noSeek, 1u);
    EXPECT_EQ(c.repackaged.multiplex, 1u);
    EXPECT_EQ(c.repackaged.mediaFormat, 4u);
    EXPECT_EQ(c.repackaged.blockSize, 49152u);
    EXPECT_EQ(c.repackaged.startPosition, 5000u);
    EXPECT_EQ(c.repackaged.readInterval, -2);
    // The numbering shifts between record and command: word6 goes to word9, word8 to word10, word9
    // to word11 and word10 to word12. The record gives these words different values so that a
    // mix-up is visible.
    EXPECT_EQ(c.repackaged.word9, 6u);
    EXPECT_EQ(c.repackaged.word10, 8u);
    EXPECT_EQ(c.repackaged.word11, 9u);
    EXPECT_EQ(c.repackaged.word12, 10u);
    EXPECT_EQ(c.repackaged.navigatorContext, &navigator);
    EXPECT_EQ(c.repackaged.mediaHeader, &header);
    EXPECT_EQ(c.repackaged.extraValue, 13u);

    // An information request becomes the same kind of command as a play, told apart by
    // informationOnly. It carries the name, format and block size and nothing more.
    _tagDR_INFO_PARAMS_REPACKAGED_PES info{.fileName = name, .blockSize = 49152, .mediaFormat = 2};
    ASSERT_EQ(DRStreamInfo(h_, &info, AsContext(0x91)), 0);
    c = Taken(2);
    EXPECT_EQ(c.context, AsContext(0x91));
    EXPECT_EQ(c.repackaged.fileName, name);
    EXPECT_EQ(c.repackaged.informationOnly, 1u);
    EXPECT_EQ(c.repackaged.mediaFormat, 2u);
    EXPECT_EQ(c.repackaged.blockSize, 49152u);
    // The expected command is built from zero and compared byte by byte, so a stray value in a
    // field not listed here fails the test too. The context is taken from the command because it
    // was checked above.
    tagPlayCmd expected{};
    expected.context = c.context;
    expected.repackaged.fileName = name;
    expected.repackaged.informationOnly = 1;
    expected.repackaged.mediaFormat = 2;
    expected.repackaged.blockSize = 49152;
    EXPECT_EQ(std::memcmp(&c, &expected, sizeof c), 0) << "every other field is 0";
}

TEST_F(PlayTest, DivxAndAsfRecords) {
    char name[] = "/mnt/usb/a.avi";
    int header = 0;
    {
        Open(DR_DISK_TYPE_DIVX, kPrefetchClassDIVX, 1);
        _tagDR_PARAMS_DIVX divx{.fileName = name,
                                .videoStream = 1,
                                .audioStream = 2,
                                .subtitleStream = 3,
                                .startPosition = 40,
                                .readInterval = 50,
                                .mediaHeader = &header,
                                .value7 = 7,
                                .value8 = 8};
        ASSERT_EQ(DRPlay(h_, &divx, AsContext(0xD1)), 0);
        const tagPlayCmd c = Taken(0);
        EXPECT_EQ(c.divx.fileName, name);
        EXPECT_EQ(c.divx.videoStream, 1u);
        EXPECT_EQ(c.divx.audioStream, 2u);
        EXPECT_EQ(c.divx.subtitleStream, 3u);
        EXPECT_EQ(c.divx.startPosition, 40u);
        EXPECT_EQ(c.divx.readInterval, 50u);
        EXPECT_EQ(c.divx.mediaHeader, &header);
        EXPECT_EQ(c.divx.value7, 7u);
        EXPECT_EQ(c.divx.value8, 8u);
        // The stream has to go first, since a reset is refused while one is attached. The reset
        // leaves the drive attached, so the ASF type can be identified directly below.
        ASSERT_EQ(DRDetachStream(h_, DR_STREAM_0), 0);
        ASSERT_EQ(DRReset(h_), 0);
        // The detached prefetcher must not be used again, and clearing the list makes index 0 mean
        // the ASF prefetcher attached next.
        prefetchers_.clear();
    }
    maker_.reset();
    maker_.emplace(kPrefetchClassASF, &ScriptPrefetch::Make);
    ASSERT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_ASF), 0);
    _tagDR_PARAMS_ASF asf{.fileName = name,
                          .videoStream = 1,
                          .audioStream = 2,
                          .unused = 99,
                          .startPosition = 40,
                          .readInterval = 50,
                          .mediaHeader = &header,
                          .value7 = 7,
                          .value8 = 8,
                          .value9 = 9,
                          .value10 = 10};
    EXPECT_EQ(DRPlay(h_, &asf, nullptr), -3);
    ASSERT_EQ(DRAttachStream(h_, NewStream(), DR_STREAM_0), 0);
    prefetchers_.push_back(ScriptPrefetch::last);
    ASSERT_EQ(DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_ENABLE), 0);
    ASSERT_EQ(DRPlay(h_, &asf, AsContext(0xA5)), 0);
    const tagPlayCmd c = Taken(0);
    EXPECT_EQ(c.asf.fileName, name);
    EXPECT_EQ(c.asf.videoStream, 1u);
    EXPECT_EQ(c.asf.audioStream, 2u);
    // The record's unused field holds 99, so a 0 here shows that it is left out and not merely
    // empty.
    EXPECT_EQ(c.asf.unused3, 0u) << "not written";
    EXPECT_EQ(c.asf.startPosition, 40u);
    EXPECT_EQ(c.asf.readInterval, 50u);
    EXPECT_EQ(c.asf.mediaHeader, &header);
    EXPECT_EQ(c.asf.value10, 10u);
    // The ASF play refused before the attach reports DR_PLAY_DVD; the DIVX variant uses the same
    // id in the next test. A handler cannot tell these formats apart by the id.
    EXPECT_EQ(CommandErrors(), Ids({DR_PLAY_DVD}));
}

TEST_F(PlayTest, EachVariantReportsItsOwnCommandId) {
    // Identified but without streams, so a record that passes its own checks meets the -3 of the
    // state check and raises an event with its variant's id.
    Ready(DR_DISK_TYPE_MEDIA_FILE, 0);
    // Empty media and DIVX records get as far as the state check, so a missing file name is not
    // refused up front. The BDAV record needs a clip name, or it would answer -4 without an event.
    _tagDR_PARAMS_REPACKAGED_PES media{};
    _tagDR_INFO_PARAMS_REPACKAGED_PES info{};
    _tagDR_PARAMS_DIVX divx{};
    char clip[] = "00001";
    _tagDR_PARAMS_BDAV bdav{};
    bdav.clipName = clip;
    EXPECT_EQ(DRPlay(h_, &media, nullptr), -3);
    EXPECT_EQ(DRStreamInfo(h_, &info, nullptr), -3);
    EXPECT_EQ(DRPlay(h_, &divx, nullptr), -3);
    EXPECT_EQ(DRPlay(h_, &bdav, nullptr), -3);
    // A null handle gives -1 and a null record -4. Neither adds to the list below, which holds the
    // four state refusals in call order.
    EXPECT_EQ(DRStreamInfo(nullptr, &info, nullptr), -1);
    EXPECT_EQ(DRStreamInfo(h_, nullptr, nullptr), -4);
    EXPECT_EQ(CommandErrors(), Ids({DR_PLAY_REPACKAGED_PES, DR_STREAM_INFO, DR_PLAY_DVD, DR_PLAY_BDAV}));
}

}  // namespace
