// The DVD-Video consumer's data path through its demultiplexer to the
// playback task: clip records between their data, the post-clip decision,
// short records, the step hold, the trick-play sequence wait and the plunge
// markers, on the virtual clock.
#include <gtest/gtest.h>

#include "dvd_path_fixture.h"
#include "recorders/log_capture.h"

namespace {

using dvdpath::PathTest;
using pectest::WaitFor;

using DvdPathTest = PathTest<cPEConsumer_DVD>;

constexpr auto kPre = bdvd_clip_info_video_pre;
constexpr auto kPost = bdvd_clip_info_video_post;
constexpr auto kBreak = bdvd_decode_connection_break;
constexpr auto kSeamless = bdvd_decode_connection_seamless;

struct Expected {
    bdvd_clip_info_kind_e kind;
    bdvd_decode_connection_e connection;  // post-clip records only
};

void ExpectClips(const std::vector<bdvd_clip_info>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, want[i].kind);
        if (want[i].kind == kPost) {
            EXPECT_EQ(got[i].connection, want[i].connection);
        }
    }
}

// The data task waits for each clip record, so the record reaches the
// decoder after every byte before it and before any byte after it.
TEST_F(DvdPathTest, ClipRecordWaitsForThePlaybackTaskAndSitsBetweenItsData) {
    Make();
    auto& r = *rig;
    r.Close();  // the playback task stops at the first data's marker
    r.Send(r.Data());
    r.Send(r.Clip(0, 0, 0x2000, 0x8000));
    r.Send(r.Data());
    OS_TaskDelayMsec(1000);
    EXPECT_TRUE(r.Clips().empty()) << "the record overtook the data before it";
    EXPECT_EQ(r.f.input->NumFull(), 1u) << "the data task went on before the clip record was handled";

    r.Open();
    ASSERT_TRUE(WaitFor([&] { return r.consumer->Marks().size() == 2; }));
    const auto marks = r.consumer->Marks();
    EXPECT_EQ(marks[0].submitted, 1u);
    EXPECT_EQ(marks[0].clips, 0u);
    EXPECT_EQ(marks[1].submitted, 2u);
    EXPECT_EQ(marks[1].clips, 1u);
    const auto clips = r.Clips();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].kind, kPre);
    EXPECT_EQ(clips[0].start, 0x2000u);
    EXPECT_EQ(clips[0].stop, 0x8000u);
}

// The previous clip is closed only when a record asks for it (byte 5 = 5)
// and a clip is open; seamlessly unless the stream was broken before it.
TEST_F(DvdPathTest, PostClipConnectionFollowsWhatCameBefore) {
    Make();
    auto& r = *rig;
    constexpr u32 kOtherRecord[4] = {9, 0, 0, 0};
    r.Send(r.Clip(0, 5));  // first record after Run: nothing to close
    r.Send(r.Data());
    ASSERT_TRUE(r.Settle([&] { return r.consumer->Marks().size() == 1; }));
    r.Send(r.Clip(0, 5));  // after data: seamless
    r.Send(r.Data());
    ASSERT_TRUE(r.Settle([&] { return r.consumer->Marks().size() == 2; }));
    r.Send(r.Info(kOtherRecord, sizeof kOtherRecord));
    r.Send(r.Clip(0, 5));  // right after another record: break
    r.Send(r.Data());
    ASSERT_TRUE(r.Settle([&] { return r.consumer->Marks().size() == 3; }));
    r.Send(r.Clip(0, 0));  // not asked: no post-clip
    ASSERT_TRUE(r.Settle([&] { return r.Clips().size() == 6 && r.Drained(); }));
    OS_TaskDelayMsec(20);
    r.Relay();  // the decoder presented that clip: the stream was whole until here
    cPEStreamMessage broken = r.Data();
    broken.errorFlag = 1;
    r.Send(broken);
    r.Send(r.Clip(0, 5));  // after a discontinuity: break
    r.Send(r.Data());
    ASSERT_TRUE(r.Settle([&] { return r.consumer->Marks().size() == 5 && r.Drained(); }));
    ExpectClips(r.Clips(), {{kPre, {}},
                            {kPost, kSeamless},
                            {kPre, {}},
                            {kPost, kBreak},
                            {kPre, {}},
                            {kPre, {}},
                            {kPost, kBreak},
                            {kPre, {}}});
}

// After a flush a new segment begins: the next record closes nothing.
TEST_F(DvdPathTest, FlushStartsANewSegment) {
    Make();
    auto& r = *rig;
    r.Send(r.Clip(0, 5));
    r.Send(r.Data());
    ASSERT_TRUE(WaitFor([&] { return r.consumer->Marks().size() == 1; }));
    ASSERT_EQ(r.consumer->Flush(1), PE_SUCCESS);
    EXPECT_EQ(r.consumer->m_bNewSegment.load(), 1u);
    r.Send(r.Clip(0, 5));
    r.Send(r.Data());
    ASSERT_TRUE(r.Settle([&] { return r.consumer->Marks().size() == 2; }));
    ExpectClips(r.Clips(), {{kPre, {}}, {kPre, {}}});
}

// A record shorter than its kind reads no word past its bytes: it is logged
// and dropped, a sender waiting on it hears back, and the data after it play.
TEST_F(DvdPathTest, ShortRecordsAreDroppedWithoutStallingTheData) {
    Make();
    auto& r = *rig;
    const tagDR_TIMING_INFO clip{kInfoTimingInformation, 0xFF, 5, {0, 0}, 1, 2};
    const tagDR_VOBU_INFO step{kInfoVobuInformation, 4, 1};
    struct Case {
        const char* what;
        const void* record;
        u32 bytes;
    };
    const Case cases[] = {
        {"clip record of 15 bytes", &clip, 15},
        {"clip record of its kind word only", &clip, 4},
        {"step boundary of 8 bytes", &step, 8},
        {"kind word of 3 bytes", &clip, 3},
        {"empty record", &clip, 0},
    };
    const u32 sender = OS_SemBCreateNamed(0, 0, "test sender");
    r.SetRate(1, 1, 0);  // a whole step boundary would hold the data task here
    size_t marks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        cPEStreamMessage m = r.Info(c.record, c.bytes);
        m.releaseSemaphore = sender;
        r.Send(m);
        r.Send(r.Data());
        EXPECT_EQ(OS_SemTakeTrack(sender, static_cast<i32>(OS_GetTickRate()), __FILE__, __LINE__), 0);
        ASSERT_TRUE(WaitFor([&] { return r.consumer->Marks().size() == marks + 1; }));
        ++marks;
        EXPECT_TRUE(log.contains("cPEConsumer_DVD::processInfo(0) - information record of")) << log.text();
        EXPECT_TRUE(r.Clips().empty());
        EXPECT_EQ(r.consumer->m_bStepHold.load(), 0u);
    }
    OS_SemDelete(sender);
}

// A record handle without a buffer is logged as 0 bytes and dropped like a
// short one: its sender hears back.
TEST_F(DvdPathTest, RecordWithoutABufferIsLoggedAsEmpty) {
    Make();
    auto& r = *rig;
    const u32 sender = OS_SemBCreateNamed(0, 0, "test sender");
    cPayload bare{};
    cPEStreamMessage m{};
    m.infoFlag = 1;
    m.payload = &bare;
    m.releaseSemaphore = sender;
    LogCapture log;
    EXPECT_EQ(r.consumer->processInfo(&m), PE_SUCCESS);
    EXPECT_TRUE(log.contains("cPEConsumer_DVD::processInfo(0) - information record of 0 bytes too short"))
        << log.text();
    EXPECT_EQ(OS_SemTakeTrack(sender, OS_NO_WAIT, __FILE__, __LINE__), 0);
    EXPECT_TRUE(r.Clips().empty());
    OS_SemDelete(sender);
}

// A step boundary at the step rate holds the data task until the next step
// request; one whose re-arm word is set holds the next boundary at any rate;
// a flush releases the hold within one 100 ms look, and so does a reset.
TEST_F(DvdPathTest, StepBoundaryHoldsTheDataUntilTheNextStep) {
    Make();
    auto& r = *rig;
    r.SetRate(1, 1, 0);
    r.Send(r.Step(0));
    r.Send(r.Data());
    OS_TaskDelayMsec(1000);
    EXPECT_EQ(r.consumer->m_bStepHold.load(), 1u);
    EXPECT_EQ(r.Submitted(), 0u);

    _tagPE_ISTREAMCTRL_PLAYRATE step{};
    step.direction = 1;
    step.rate = 1;
    ASSERT_EQ(r.consumer->SetVideoDecodeRate(&step), PE_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return r.Submitted() == 1; }, 150));

    r.SetRate(1000, 0, 0);
    r.Send(r.Step(1));  // normal speed: passes, but arms the next boundary
    r.Send(r.Data());
    ASSERT_TRUE(WaitFor([&] { return r.Submitted() == 2; }));
    EXPECT_EQ(r.consumer->m_bStepHold.load(), 1u);
    r.Send(r.Step(0));
    r.Send(r.Data());
    OS_TaskDelayMsec(500);
    EXPECT_EQ(r.Submitted(), 2u) << "an armed boundary holds at any rate";

    const u64 before = OS_GetTicks64();
    r.FlushOnTask();
    ASSERT_TRUE(WaitFor([&] { return r.consumer->m_bStepHold.load() == 0; }, 1000));
    EXPECT_LE(OS_GetTicks64() - before, 105'000u) << "the hold outlived the flush's first look";
    r.JoinFlush();

    r.SetRate(1, 1, 0);
    r.Send(r.Step(0));
    ASSERT_TRUE(WaitFor([&] { return r.consumer->m_bStepHold.load() == 1 && r.Drained(); }));
    EXPECT_EQ(r.consumer->Reset(), PE_SUCCESS) << "a reset during the hold returns";
    EXPECT_EQ(r.consumer->Reset(), PE_INVALID_STATE);
}

// In trick play the data of message n wait until the NAV-pack task took the
// pack of message n-1; sequence 0 has nothing before it; a flush drops the
// waiting payload and every buffer comes back to the pool.
TEST_F(DvdPathTest, TrickPlayDataWaitForTheNavPackBeforeThem) {
    Make();
    auto& r = *rig;
    r.SetRate(2000, 0, 1);
    r.consumer->m_LastNavPackSequence = 3;
    r.Send(r.Data(true, 5));
    OS_TaskDelayMsec(500);
    EXPECT_EQ(r.Submitted(), 0u);
    r.consumer->m_LastNavPackSequence = 4;
    ASSERT_TRUE(WaitFor([&] { return r.Submitted() == 1; }, 40));

    r.Send(r.Data(true, 0));
    ASSERT_TRUE(WaitFor([&] { return r.Submitted() == 2; }, 100)) << "sequence 0 waited";

    r.Send(r.Data(true, 9));
    OS_TaskDelayMsec(500);
    ASSERT_EQ(r.consumer->Flush(1), PE_SUCCESS);
    r.consumer->m_LastNavPackSequence = 100;
    OS_TaskDelayMsec(200);
    EXPECT_EQ(r.Submitted(), 2u) << "the payload that waited was played after the flush";
    EXPECT_TRUE(WaitFor([&] { return r.f.PayloadsInUse() == 0; }));
}

// A reset while the playback task waits for its NAV pack returns.
TEST_F(DvdPathTest, ResetDuringTheSequenceWaitReturns) {
    Make();
    auto& r = *rig;
    r.SetRate(2000, 0, 1);
    r.Send(r.Data(true, 7));
    OS_TaskDelayMsec(300);
    EXPECT_EQ(r.consumer->Reset(), PE_SUCCESS);
}

// The plunge byte plunges at any speed; the plunge-in-trick word only in trick play.
TEST_F(DvdPathTest, PlungeMarkers) {
    Make();
    auto& r = *rig;
    struct Case {
        u32 trickRate;
        u32 pictureKind;
        u32 trickWord;
        bool plunges;
    };
    const Case cases[] = {
        {0, 1, 0, true}, {0, 0, 1, false}, {1, 0, 1, true}, {1, 0x100, 0, false}, {1, 0, 0, false},
    };
    size_t plunges = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trickRate << " " << c.pictureKind << " " << c.trickWord);
        r.SetRate(c.trickRate ? 2000 : 1000, 0, c.trickRate);
        cPEStreamMessage m{};
        m.pictureKind = c.pictureKind;
        m.trickFlag = c.trickWord;
        r.Send(m);
        r.Send(r.Data());  // its own marker shows the first one was handled
        ++plunges;
        if (c.plunges) ++plunges;
        ASSERT_TRUE(WaitFor([&] { return r.consumer->Marks().size() >= plunges && r.Drained(); }));
        OS_TaskDelayMsec(50);
        EXPECT_EQ(r.consumer->Marks().size(), plunges);
    }
}

}  // namespace
