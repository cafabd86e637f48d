// A whole playback with the output configuration in place: the primary
// decoder's presentation start goes from stream control's decoder callback
// through the display task (message 11 on "PE_Display") back into stream
// control's "PE_CALLBACK", and only then does the decoder-event task report
// it and the PTS behind it, one PTS event in flight at a time. Also: stream
// control counts the starts lent to the display task and is not deleted
// while the task still holds one.
#include <atomic>
#include <mutex>
#include <vector>

#include "core_fixture.h"
#include "pe/pe_iconfig/display/pe_iconfig_display.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "rigs/pe_play_harness.h"
#include "util/timing_profiling.h"

namespace {

namespace sd = standin::decode;

// One input of 192-byte source packets; this stream type has PTS events.
constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kMediaTs = 13;

// The engine's events in the order they came.
class OrderedListener {
public:
    static u32 OnEvent(void* context, u64 event, void*) {
        auto* self = static_cast<OrderedListener*>(context);
        {
            std::lock_guard lock(self->lock_);
            self->events_.push_back(event);
        }
        return event == PE_EVENT_END_OF_STREAM ? u32{PE_STREAM_SEND_POSTCLIP} : 0u;
    }
    std::vector<u64> Events() const {
        std::lock_guard lock(lock_);
        return events_;
    }
    u32 Count(u64 event) const {
        u32 n = 0;
        for (u64 e : Events()) n += e == event;
        return n;
    }
    // For the handler probe: what had been reported when the handler ran.
    static u32 Reported(void* context) {
        auto* self = static_cast<OrderedListener*>(context);
        return self->Count(PE_EVENT_PRES_START) + self->Count(PE_EVENT_PTS);
    }

private:
    mutable std::mutex lock_;
    std::vector<u64> events_;
};

// The engine's start-up timing record is made once per process, at the first
// presentation start; made here first, it is not counted as left behind.
struct TimingRecordFirst {
    TimingRecordFirst() { (void)cTimingProfiling::Instance(); }
};

class PresentationStartTest : public TimingRecordFirst, public CoreTest {};

TEST_F(PresentationStartTest, ThePresentationStartTravelsThroughTheDisplayTask) {
    sd::SetPacing(sd::Pacing::Free);
    play::Engine engine(kMediaTs);  // the test consumer for the stream type, and the input stream
    OrderedListener listener;
    ASSERT_TRUE(env_.Up({.initialFormat = PE_ICONFIGURE_VIDEO_FORMAT_INVALID,
                         .env = {},
                         .streamCtrl = true,
                         .events = &OrderedListener::OnEvent,
                         .eventContext = &listener}));
    ASSERT_TRUE(DisplayTaskRunning());
    core_doubles::SpyHandlers(true);
    core_doubles::SetProbe(&OrderedListener::Reported, &listener);

    void* const pe = env_.pe();
    ASSERT_TRUE(engine.MakeInput());
    ASSERT_EQ(PEiStreamCtrlConfigure(pe, kMediaTs, 1), 0);
    ASSERT_EQ(PEiStreamCtrlSetGraphicsMode(pe, 10), 0);
    ASSERT_EQ(PEiStreamCtrlAttachInputStream(pe, engine.input_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
    PEiStreamCtrlGetDefaultVideoAttributes(pe, &video);
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{};
    PEiStreamCtrlGetDefaultAudioAttributes(pe, &audio);
    const _tagPE_ISTREAMCTRL_VIDEO_TYPE avc = 1;
    ASSERT_EQ(PEiStreamCtrlDemuxAddVideoTS(pe, 0x1011, PE_ISTREAMCTRL_INPUT_MAIN, avc, 0, 0, &video), 0);
    ASSERT_EQ(PEiStreamCtrlDemuxAddAudioTS(pe, 0x1100, PE_ISTREAMCTRL_INPUT_MAIN, 5, &audio, 0, 0), 0);
    ASSERT_EQ(PEiStreamCtrlRun(pe), 0);

    play::Reader reader;
    reader.stream = engine.input_;
    reader.bytes = media::ReadFile(media::M2tsPath());
    ASSERT_FALSE(reader.bytes.empty());
    const u32 task = OS_TaskSpawnParam("reader", 150, 0, &play::Reader::Run, &reader);
    ASSERT_TRUE(WaitUntil([&] { return listener.Count(PE_EVENT_DECODE_DONE) >= 1; }, 30000))
        << "no decode done";
    (void)OS_TaskJoin(task);
    (void)OS_TaskDelete(task);

    // The primary decoder started presenting once, and that went through the
    // display task, whose handler ran before stream control had reported
    // anything of it.
    const sd::DecoderRecord decoder = sd::Decoder(1);
    u32 starts = 0;
    for (const sd::EventRecord& e : decoder.events)
        starts += e.event == bdvd_decode_event_video_presentation_start && e.delivered;
    ASSERT_EQ(starts, 1u);
    u32 handled = 0;
    for (const auto& call : core_doubles::HandlerCalls()) {
        if (call.name != "peiconfigPresentationStartNotify") continue;
        ++handled;
        EXPECT_EQ(call.probe, 0u) << "stream control reported the start before the display task had it";
    }
    EXPECT_EQ(handled, 1u);
    EXPECT_EQ(listener.Count(PE_EVENT_PRES_START), 1u)
        << "the forwarded message reached the decoder-event task";

    // No PTS is reported before the presentation start, and behind it the
    // relay reports at most the first PTS plus one per PTS event the decoder
    // raised afterwards.
    const std::vector<u64> events = listener.Events();
    bool started = false;
    u32 reported = 0;
    for (u64 e : events) {
        if (e == PE_EVENT_PRES_START) started = true;
        if (e == PE_EVENT_PTS) {
            EXPECT_TRUE(started) << "a PTS came before the presentation start";
            ++reported;
        }
    }
    bool afterStart = false;
    u32 raisedAfter = 0;
    for (const sd::EventRecord& e : decoder.events) {
        if (e.event == bdvd_decode_event_video_presentation_start)
            afterStart = true;
        else if (afterStart && e.event == bdvd_decode_event_pts && e.delivered)
            ++raisedAfter;
    }
    EXPECT_GT(reported, 1u) << "PTS reports go on behind the presentation start";
    EXPECT_LE(reported, raisedAfter + 1);

    ASSERT_EQ(PEiStreamCtrlStop(pe, 0), 0);
    ASSERT_EQ(PEiStreamCtrlReset(pe), 0);
    engine.DropInput();
    core_doubles::SpyHandlers(false);
}

// ---- presentation starts lent to the display task ------------------------------------

constexpr const char* kPresentation = "peiconfigPresentationStartNotify";
constexpr const char* kAdjust = "peiConfigAdjustVideoOutputProc";

class LentPresentationStartTest : public TimingRecordFirst, public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        PeConfigEnv::Options options;
        options.streamCtrl = true;
        ASSERT_TRUE(env_.Up(options));
        ASSERT_TRUE(DisplayTaskRunning());
        core_doubles::RecordHandlers(true);
        control_ = env_.peHandle()->hIStreamCtrl;
        ASSERT_NE(control_, nullptr);
        ASSERT_NE(WexaDecode.load(), nullptr);
    }

    // The primary decoder's callback, as the platform raises it.
    void RaisePresentationStart() const {
        (void)peDecodeNotify_cb(WexaDecode.load(), bdvd_decode_event_video_presentation_start, 0, 0, 0, 0, 0,
                                0, nullptr, control_);
    }
    u32 Lent() const { return control_->presentationStartsLent.load(); }

    tagISTREAMCTRLHANDLE* control_ = nullptr;
};

TEST_F(LentPresentationStartTest, TheStartIsLentUntilTheDisplayTaskIsDoneWithIt) {
    core_doubles::HoldNext(kPresentation);
    RaisePresentationStart();
    ASSERT_TRUE(WaitUntil([] { return core_doubles::Holding(); }));
    EXPECT_EQ(Lent(), 1u);
    core_doubles::Release();
    EXPECT_TRUE(WaitUntil([&] { return Lent() == 0; }));
}

TEST_F(LentPresentationStartTest, AStartTheDisplayQueueCannotTakeComesBackAtOnce) {
    static const char kBusy[] = "busy";
    core_doubles::HoldNext(kAdjust);
    ASSERT_EQ(
        peSendDisplayMsg(PE_DISPMSG_ADJUST_VIDEO_OUTPUT, config(), reinterpret_cast<uintptr_t>(kBusy), 0),
        PE_SUCCESS);
    ASSERT_TRUE(WaitUntil([] { return core_doubles::Holding(); }));
    for (u32 i = 1; i < kPeDisplayQueueDepth; ++i)
        ASSERT_EQ(
            peSendDisplayMsg(PE_DISPMSG_ADJUST_VIDEO_OUTPUT, config(), reinterpret_cast<uintptr_t>(kBusy), 0),
            PE_SUCCESS);

    LogCapture log;
    RaisePresentationStart();
    EXPECT_TRUE(log.contains("peDecodeNotify_cb: the display task did not take the presentation start"))
        << log.text();
    EXPECT_EQ(Lent(), 0u);
    // Every message of "PE_CALLBACK" is free again.
    cStream* callback = control_->pCallbackStream.get();
    std::vector<u8*> taken;
    while (u8* m = callback->GetMsg(OS_NO_WAIT)) taken.push_back(m);
    EXPECT_EQ(taken.size(), size_t{PE_ISTREAMCTRL_CALLBACK_DEPTH});
    for (u8* m : taken) callback->ReleaseMsg(m);

    core_doubles::Release();
    EXPECT_TRUE(
        WaitUntil([] { return core_doubles::CountOf(kAdjust) == kPeDisplayQueueDepth; }));
}

struct Deletion {
    void* pe = nullptr;
    std::atomic<u32> result{~0u};
    std::atomic<bool> done{false};
    static u32 Run(void* argument) {
        auto* d = static_cast<Deletion*>(argument);
        d->result = PEDeleteiStreamCtrl(d->pe);
        d->done = true;
        return 0;
    }
};

// The display task holds the handle and a "PE_CALLBACK" message while its
// handler runs; the deletion must not free either before the task has
// passed the message on (under the address sanitizer, a use after free
// fails the test here).
TEST_F(LentPresentationStartTest, DeletingStreamControlWaitsForTheStartTheDisplayTaskHolds) {
    core_doubles::HoldNext(kPresentation);
    RaisePresentationStart();
    ASSERT_TRUE(WaitUntil([] { return core_doubles::Holding(); }));
    ASSERT_TRUE(standin::decode::Decoder(1).open);

    LogCapture log;
    Deletion deletion;
    deletion.pe = pe();
    const u32 task = OS_TaskSpawnParam("deleter", 100, 0, &Deletion::Run, &deletion);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    ASSERT_TRUE(WaitUntil([] { return !standin::decode::Decoder(1).open; }))
        << "the deletion got as far as closing the decoders";
    EXPECT_FALSE(WaitUntil([&] { return deletion.done.load(); }, 200))
        << "the deletion waits while the start is held";
    EXPECT_EQ(Lent(), 1u);

    core_doubles::Release();
    ASSERT_TRUE(WaitUntil([&] { return deletion.done.load(); }));
    EXPECT_EQ(OS_TaskJoin(task), 0);
    EXPECT_EQ(OS_TaskDelete(task), 0);
    EXPECT_EQ(deletion.result.load(), u32{PE_SUCCESS});
    EXPECT_EQ(env_.peHandle()->hIStreamCtrl, nullptr);
    EXPECT_FALSE(log.contains("still with the display task")) << "given back, not timed out";
}

}  // namespace
