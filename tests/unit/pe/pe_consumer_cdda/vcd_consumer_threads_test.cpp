// The Video CD consumer on the engine's tasks: positions moved back by what
// the video decoder buffers, LPCM audio through the sound with raw positions
// and no decode-done request, the rate-reset word, clip starts, time-stamp
// management at run and the end of stream after the buffers in flight.
#include <atomic>

#include "cd_consumer_rig.h"
#include "doubles/next_symbol.h"

namespace {

using namespace cdplay;

// What the platform's status call answers while a test sets it.
std::atomic<bool> gStatusSet{false};
std::atomic<bool> gStatusFails{false};
std::atomic<u32> gFifoDepth{0};
std::atomic<u32> gVideoPts{0};  // 45 kHz; 0 leaves the decoder's own

}  // namespace

extern "C" bdvd_result bdvd_decode_get_status(bdvd_decode* decoder, bdvd_decode_status* status) {
    static const auto next =
        NextSymbol<bdvd_result (*)(bdvd_decode*, bdvd_decode_status*)>("bdvd_decode_get_status");
    if (!gStatusSet.load()) return next(decoder, status);
    if (gStatusFails.load()) return bdvd_err_failed;
    const bdvd_result result = next(decoder, status);
    status->video_fifo_depth = gFifoDepth.load();
    if (gVideoPts.load()) status->video_pts = gVideoPts.load();
    return result;
}

namespace {

constexpr u32 kVcdSectorBytes = 2324;
constexpr size_t kBufferBytes = 8 * kVcdSectorBytes;

class VcdConsumer : public CdConsumerTest {
protected:
    void TearDown() override {
        gStatusSet = false;
        gStatusFails = false;
        gVideoPts = 0;
        CdConsumerTest::TearDown();
    }
    // As the Video CD navigator selects: MPEG-1 video 0xE0 and the audio.
    void StartVcd(bool lpcm) {
        ASSERT_NO_FATAL_FAILURE(Configure(kVcd));
        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
        PEiStreamCtrlGetDefaultVideoAttributes(pe_, &video);
        ASSERT_EQ(PEiStreamCtrlDemuxAddVideoPS(pe_, 0xE0, 0, PE_ISTREAMCTRL_INPUT_MAIN,
                                               PE_ISTREAMCTRL_VIDEO_TYPE_MPEG1, 2, 0, &video),
                  0);
        auto audio = CdAudioAttributes();
        const _tagPE_ISTREAMCTRL_AUDIO_TYPE type = lpcm ? PE_ISTREAMCTRL_AUDIO_TYPE_LPCM_DVD : 0;
        ASSERT_EQ(PEiStreamCtrlDemuxAddAudioPS(pe_, 0xC0, 0, PE_ISTREAMCTRL_INPUT_MAIN, type, &audio, 2, 0),
                  0);
    }
    size_t ClipRecords(bdvd_clip_info_kind_e kind) const {
        size_t n = 0;
        for (const bdvd_clip_info& c : sd::Decoder(1).clip_records) n += c.kind == kind;
        return n;
    }
};

struct PositionCase {
    const char* name;
    bool lpcm;
    bool statusFails;
    u32 fifoDepth;
    u32 position;
    u32 reported;
};
void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class VcdPositions : public VcdConsumer, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(VcdPositions, NameThePicturePresented) {
    const PositionCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartVcd(c.lpcm));
    ASSERT_EQ(Consumer<cPEConsumer_VCD>()->m_bPcmAudio.load(), c.lpcm ? 1u : 0u);
    ASSERT_NO_FATAL_FAILURE(Run());
    gFifoDepth = c.fifoDepth;
    gStatusFails = c.statusFails;
    gStatusSet = true;
    ASSERT_NO_FATAL_FAILURE(Send({std::vector<u8>(kBufferBytes, 0), c.position, true}));
    ASSERT_NO_FATAL_FAILURE(Send({std::vector<u8>(kBufferBytes, 0), c.position + 8}));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(listener_.Positions(), (std::vector<u32>{c.reported, c.reported == 0 ? 0 : c.reported + 8}));
    if (c.lpcm) {
        EXPECT_EQ(sa::Sound(kCdSound).bytes_added, 2 * kBufferBytes);
        EXPECT_EQ(sd::Playback(kMainPlayback).bytes, 0u);
    } else {
        EXPECT_EQ(sd::Playback(kMainPlayback).bytes, 2 * kBufferBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VcdPositions,
    ::testing::Values(
        PositionCase{"nothing buffered", false, false, 0, 1000, 1000},
        PositionCase{"five sectors and some buffered", false, false, 5 * kVcdSectorBytes + 100, 1000, 995},
        PositionCase{"just under one sector buffered", false, false, kVcdSectorBytes - 1, 1000, 1000},
        PositionCase{"more buffered than the position", false, false, 2000 * kVcdSectorBytes, 0, 0},
        PositionCase{"a failed status read", false, true, 5 * kVcdSectorBytes, 1000, 1000},
        PositionCase{"LPCM audio: raw positions", true, false, 5 * kVcdSectorBytes, 1000, 1000}));

// One MPEG-1 pack holding a video packet stamped `pts90`, in a payload of
// kBufferBytes.
std::vector<u8> StampedPack(u64 pts90) {
    std::vector<u8> b(kBufferBytes, 0);
    const u8 pack[] = {0, 0, 1, 0xBA, 0x21, 0, 1, 0, 1, 0x80, 0, 1};
    std::copy(std::begin(pack), std::end(pack), b.begin());
    const u8 video[] = {0,
                        0,
                        1,
                        0xE0,
                        0,
                        7,
                        u8(0x21 | (pts90 >> 29 & 0x0E)),
                        u8(pts90 >> 22),
                        u8(pts90 >> 14 | 1),
                        u8(pts90 >> 7),
                        u8(pts90 << 1 | 1),
                        0,
                        0};
    std::copy(std::begin(video), std::end(video), b.begin() + sizeof pack);
    return b;
}

// A stream whose first payloads carry no stamp shows its first pictures
// while the stamps kept all lie ahead of them: the position stays where it
// was reported, not at the reading position less what is buffered (which is
// ahead of the picture), and moves on once a stamp names the picture.
TEST_F(VcdConsumer, APictureOlderThanEveryStampKeepsThePositionReported) {
    ASSERT_NO_FATAL_FAILURE(StartVcd(false));
    ASSERT_NO_FATAL_FAILURE(Run());
    gStatusSet = true;
    auto sendAndWait = [&](std::vector<u8> bytes, u32 position, bool begin, size_t reports) {
        ASSERT_NO_FATAL_FAILURE(Send({std::move(bytes), position, begin}));
        ASSERT_TRUE(WaitUntil([&] { return listener_.Positions().size() >= reports; }));
    };
    ASSERT_NO_FATAL_FAILURE(sendAndWait(std::vector<u8>(kBufferBytes, 0), 1000, true, 1));
    gFifoDepth = 2 * kVcdSectorBytes;
    gVideoPts = 40000;  // 80000 at 90 kHz: before the stamp below
    ASSERT_NO_FATAL_FAILURE(sendAndWait(StampedPack(90000), 1008, false, 2));
    gVideoPts = 45000;
    ASSERT_NO_FATAL_FAILURE(sendAndWait(StampedPack(99000), 1016, false, 3));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(listener_.Positions(), (std::vector<u32>{1000, 1000, 1008}));
}

TEST_F(VcdConsumer, LpcmAudioAsksNoDecodeDoneWhileMpegAudioDoes) {
    ASSERT_NO_FATAL_FAILURE(StartVcd(true));
    ASSERT_NO_FATAL_FAILURE(Run());
    const size_t before = ClipRecords(bdvd_clip_info_video_post);
    ASSERT_EQ(PEiStreamCtrlRequestDecodeDoneEvent(pe_, PE_ISTREAMCTRL_INPUT_MAIN), 0);

    // Removing the LPCM stream touches no decoder; MPEG audio goes to one.
    ASSERT_EQ(PEiStreamCtrlDemuxRemoveAudio(pe_), 0);
    EXPECT_TRUE(WaitUntil([&] { return Consumer<cPEConsumer_VCD>()->m_bPcmAudio.load() == 0; }));
    auto audio = CdAudioAttributes();
    ASSERT_EQ(PEiStreamCtrlDemuxAddAudioPS(pe_, 0xC0, 0, PE_ISTREAMCTRL_INPUT_MAIN, 0, &audio, 2, 0), 0);
    EXPECT_TRUE(sd::Decoder(1).audio_selected);
    ASSERT_EQ(PEiStreamCtrlRequestDecodeDoneEvent(pe_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
    // The requests are handled in order: once the second one's record is
    // there, the first one has been handled without any.
    ASSERT_TRUE(WaitUntil([&] { return ClipRecords(bdvd_clip_info_video_post) > before; }));
    EXPECT_EQ(ClipRecords(bdvd_clip_info_video_post), before + 1);
    EXPECT_EQ(sd::Decoder(1).clip_records.back().connection, bdvd_decode_connection_break);
}

TEST_F(VcdConsumer, TheRateResetWordRaisesItsEventAndAClipStartAnnouncesTheClip) {
    ASSERT_NO_FATAL_FAILURE(StartVcd(false));
    ASSERT_NO_FATAL_FAILURE(Run());
    int context = 0;
    std::vector<u8> clipStart(16, 0);
    clipStart[0] = static_cast<u8>(kInfoTimingInformation);
    Message info{clipStart, 0, true};
    info.info = true;
    info.context = &context;
    const size_t pre = ClipRecords(bdvd_clip_info_video_pre);
    ASSERT_NO_FATAL_FAILURE(Send(info));
    Message reset{std::vector<u8>(kBufferBytes, 0), 300};
    reset.rateReset = 1;
    ASSERT_NO_FATAL_FAILURE(Send(reset));
    ASSERT_NO_FATAL_FAILURE(Send({std::vector<u8>(kBufferBytes, 0), 308}));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(listener_.Count(PE_EVENT_RATE_RESET), 1u);
    EXPECT_EQ(listener_.Positions(), (std::vector<u32>{300, 308})) << "an information record has no position";
    ASSERT_EQ(ClipRecords(bdvd_clip_info_video_pre), pre + 1);
    const bdvd_clip_info clip = sd::Decoder(1).clip_records.back();
    EXPECT_EQ(clip.start, 0u);
    EXPECT_EQ(clip.stop, 0xFFFFFFFFu);
    EXPECT_EQ(clip.context, &context);
}

TEST_F(VcdConsumer, RunTurnsTimeStampManagementOffOnlyWithTheRatesFlagWord) {
    ASSERT_NO_FATAL_FAILURE(StartVcd(false));
    ASSERT_NO_FATAL_FAILURE(Run());
    auto has = [](bool enable, bool flag) {
        for (const sd::TsmCall& t : sd::Decoder(1).tsm_calls)
            if (t.enable == enable && t.flag == flag && t.discontinuity_mode == 2 && t.value == 1)
                return true;
        return false;
    };
    EXPECT_TRUE(has(true, true));
    EXPECT_FALSE(has(false, false));
    ASSERT_EQ(PEiStreamCtrlStop(pe_, 0), 0);
    ASSERT_NO_FATAL_FAILURE(SetRate(1000, 1));
    ASSERT_NO_FATAL_FAILURE(Run());
    EXPECT_TRUE(has(false, false));
    EXPECT_EQ(sa::Sound(kCdSound).play == sa::SoundPlay::Closed, false) << "Run opens the sound";
}

TEST_F(VcdConsumer, TheEndOfStreamWaitsForTheBuffersInFlightAndRunsNoPostClip) {
    ASSERT_NO_FATAL_FAILURE(StartVcd(false));
    ASSERT_NO_FATAL_FAILURE(Run());
    listener_.endAnswer = PE_STREAM_SEND_POSTCLIP;
    sd::HoldBuffer(kMainPlayback, 1);
    int context = 0;
    Message last{std::vector<u8>(kBufferBytes, 0), 300, true, true};
    last.context = &context;
    ASSERT_NO_FATAL_FAILURE(Send(last));
    ASSERT_TRUE(WaitUntil([&] { return listener_.Count(PE_EVENT_END_OF_STREAM) == 1; }));
    const Listener::Heard end = listener_.All(PE_EVENT_END_OF_STREAM)[0];
    EXPECT_GE(end.atMsec - listener_.All(PE_EVENT_POSITION)[0].atMsec, 200u);
    EXPECT_EQ(end.context, &context);
    EXPECT_EQ(end.word, static_cast<u32>(PE_ISTREAMCTRL_INPUT_MAIN));
    EXPECT_EQ(ClipRecords(bdvd_clip_info_video_post), 0u) << "the base end of stream ran";
}

}  // namespace
