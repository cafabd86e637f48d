// Set-up and take-down of a consumer: the state rules of configure, attach,
// run, stop and reset, what each leaves behind, and the tasks' names.
#include <gtest/gtest.h>

#include "consumer_fixture.h"
#include "recorders/log_capture.h"

namespace pectest {
namespace {

using standin::decode::Playback;

// Walks a consumer through configure, attach, run, prefill, stop and reset, and checks the return
// code, the state number and what is left in tasks, slots and payloads. In these tests
// m_ConsumerState is 0 before configure and after reset, 1 once configured, 2 once attached or
// stopped, and 4 while running. Calls made in the wrong state are refused and change nothing. The
// consumer's own tasks do part of the work, so results they produce are awaited with WaitFor, and
// a fixed delay is used where something must not happen.
TEST_F(PeConsumerTest, ConfigureRefusesBadRecordsAndASecondConfigureChangesNothing) {
    Make();
    LogCapture log;
    EXPECT_EQ(f->consumer->Configure(nullptr), PE_NULL_POINTER);
    EXPECT_TRUE(log.contains("cPEConsumer::Configure() - pConfigInfo NULL"));
    // A copy is spoiled, because the fixture's own record is needed intact for the good configure
    // further down.
    _tagPE_CONSUMER_CONFIG_INFO noMutex = f->config;
    noMutex.bdvdMutex = 0;
    EXPECT_EQ(f->consumer->Configure(&noMutex), PE_NULL_POINTER);
    EXPECT_TRUE(log.contains("cPEConsumer::Configure() - bdvdMutex NULL"));
    // A failed configure leaves nothing running and allows a new one.
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 0);
    EXPECT_EQ(f->consumer->m_hBdvdEventTask, 0u);
    EXPECT_FALSE(f->PlaybackRecord().started);

    ASSERT_EQ(f->consumer->Configure(&f->config), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 1);
    EXPECT_TRUE(f->PlaybackRecord().started);
    const u32 eventTask = f->consumer->m_hBdvdEventTask;
    _tagPE_CONSUMER_CONFIG_INFO other = f->config;
    // The refused record differs in its input, so a Configure that copied fields before checking
    // the state would show in m_Input.
    other.input = PE_ISTREAMCTRL_INPUT_PG;
    EXPECT_EQ(f->consumer->Configure(&other), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("cPEConsumer::Configure() - STATE ERROR"));
    EXPECT_EQ(f->consumer->m_Input, PE_ISTREAMCTRL_INPUT_MAIN);
    // The same handle as before means that the refused call neither started a second event task
    // nor replaced the first.
    EXPECT_EQ(f->consumer->m_hBdvdEventTask, eventTask);
    EXPECT_EQ(f->consumer->Reset(), PE_SUCCESS);
    EXPECT_FALSE(f->PlaybackRecord().started);
}

TEST_F(PeConsumerTest, PlaybackThatCannotStartUnwindsTheConfigure) {
    Make();
    LogCapture log;
    bdvd_playback_close(f->playback);  // a handle the platform no longer knows
    // The copy still carries the closed handle for Configure, while the fixture's own pointer is
    // cleared so that the handle is not used again through it.
    _tagPE_CONSUMER_CONFIG_INFO config = f->config;
    f->playback = nullptr;
    EXPECT_EQ(f->consumer->Configure(&config), PE_FAILURE);
    EXPECT_TRUE(log.contains("cPEConsumer::Configure() - bdvd_playback_start FAILED"));
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 0);
    EXPECT_EQ(f->consumer->m_hBdvdEventTask, 0u);
    // The event task, the clip semaphore and the buffer stream are gone again, although starting
    // the playback was the step that failed. Left in place they would be lost at the next
    // Configure, which must be possible from state 0.
    EXPECT_EQ(f->consumer->m_semClipInfo.load(), 0u);
    EXPECT_EQ(f->consumer->m_pBufferStream, nullptr);
    // No playback at all is allowed (inputs without one).
    config.playback = nullptr;
    EXPECT_EQ(f->consumer->Configure(&config), PE_SUCCESS);
}

TEST_F(PeConsumerTest, AttachBeforeConfigureIsRefusedWithTheState) {
    Make();
    LogCapture log;
    EXPECT_EQ(f->consumer->AttachInputStream(f->input, 0), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("cPEConsumer::AttachInputStream - STATE ERROR, state=0"));
    // Reset is refused in state 0 as well, because nothing has been set up that it could take
    // down.
    EXPECT_EQ(f->consumer->Reset(), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("cPEConsumer::Reset() - PE_INVALID_STATE (0)"));
}

TEST_F(PeConsumerTest, TasksAreNamedAfterTheInput) {
    Make({.input = PE_ISTREAMCTRL_INPUT_PG});
    f->Attach();
    const tagPE_CONSUMER_BDVD_EVENT packet{PE_CONSUMER_EVENT_PACKET_READY, nullptr};
    // Gives the event task something to handle. The names stay empty until the tasks themselves
    // have run, hence the wait for both.
    ASSERT_EQ(OS_MsgQSend(f->eventQueue, &packet, sizeof packet, OS_WAIT_FOREVER, 0), 0);
    ASSERT_TRUE(WaitFor(
        [&] { return !f->consumer->EventTaskName().empty() && !f->consumer->DataTaskName().empty(); }));
    EXPECT_EQ(f->consumer->DataTaskName(), "dataProc_pg");
    EXPECT_EQ(f->consumer->EventTaskName(), "BdvdEvent_pg");
    // A second attach finds the state moved on.
    EXPECT_EQ(f->consumer->AttachInputStream(f->input, 1), PE_INVALID_STATE);
}

TEST_F(PeConsumerTest, TextSubtitleInputNeitherStartsNorStopsThePlayback) {
    Make({.input = PE_ISTREAMCTRL_INPUT_TS});
    f->Attach();
    EXPECT_FALSE(f->PlaybackRecord().started);
    // Only calls logged after this point are searched, so what happened during set-up cannot
    // affect the result. The comparison with rfind at position 0 tests for a prefix, whatever
    // arguments follow the name.
    const auto before = standin::decode::CallLog().size();
    EXPECT_EQ(f->consumer->Reset(), PE_SUCCESS);
    const auto calls = standin::decode::CallLog();
    EXPECT_TRUE(std::none_of(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end(),
                             [](const std::string& c) { return c.rfind("bdvd_playback_stop", 0) == 0; }));
}

TEST_F(PeConsumerTest, RunTwiceChangesNothingTheSecondTime) {
    Make();
    f->Attach();
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 2);
    // Planted by hand: the first Run, from state 2, has to clear it. The second Run finds state 4
    // and must leave the flag alone, or it would lift a hold that the end of a stream had just
    // set.
    f->consumer->m_bHoldInput = 1;
    EXPECT_EQ(f->consumer->Run(), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 4);
    EXPECT_EQ(f->consumer->m_bHoldInput.load(), 0u);
    // Running: a hold set meanwhile survives a second Run.
    f->consumer->m_bHoldInput = 1;
    EXPECT_EQ(f->consumer->Run(), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_bHoldInput.load(), 1u);
}

// The data task is blocked on its input when Reset wants to join it, so Reset has to wake it with
// a message first. The checks that follow show both task handles cleared and the playback stopped.
TEST_F(PeConsumerTest, ResetEndsADataTaskWaitingForInputAndASecondResetIsRefused) {
    Make();
    f->Attach();
    ASSERT_EQ(f->consumer->Run(), PE_SUCCESS);
    OS_TaskDelayMsec(300);  // the data task waits on the empty input
    EXPECT_EQ(f->consumer->Reset(), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 0);
    EXPECT_EQ(f->consumer->m_hDataProcTask, 0u);
    EXPECT_EQ(f->consumer->m_hBdvdEventTask, 0u);
    EXPECT_FALSE(f->PlaybackRecord().started);
    EXPECT_EQ(f->consumer->Reset(), PE_INVALID_STATE);
    // The wake-up message went through processData as a message without payload.
    EXPECT_TRUE(f->consumer->SendResults().empty());
}

// ---- Reset of a stopped consumer inside a submission ------------------------------

// Stream control's command task, resetting the consumer.
struct Resetter {
    cPEConsumer* consumer = nullptr;
    std::atomic<bool> done{false};
    std::atomic<u32> result{0};
    static u32 Run(void* self) {
        auto* me = static_cast<Resetter*>(self);
        // The result is stored before the done flag, so a reader that sees the flag set also finds
        // the result.
        me->result = me->consumer->Reset();
        me->done = true;
        OS_TaskExit();
        return 0;
    }
};

// One way in which a submission can be stuck at the moment the consumer is reset.
struct StuckCase {
    const char* name;
    bool hold;            // the platform keeps every buffer: the fifth waits for a slot
    bdvd_result refusal;  // else every submission is refused with this
};

class ConsumerResetWhileSubmitting : public PeConsumerTest,
                                     public ::testing::WithParamInterface<StuckCase> {};

// A prefill on the interactive-graphics input consumes while the consumer is
// stopped, so no flush ends its submission: the end of the tasks must.
TEST_P(ConsumerResetWhileSubmitting, ResetOfTheStoppedConsumerReturnsAndGivesTheSubmissionBack) {
    const StuckCase& c = GetParam();
    // This input matters: on the main input a prefill would consume nothing while stopped, and no
    // submission would get stuck.
    Make({.input = PE_ISTREAMCTRL_INPUT_IG});
    f->Attach();
    const bdvd_playback_index index = f->PlaybackIndex();
    // Either the platform keeps the buffers it accepts, or it refuses far more tries than the test
    // can reach, so that the submission does not end by itself.
    if (c.hold)
        standin::decode::HoldBuffer(index, 1);
    else
        standin::decode::RefuseBuffers(index, 1000000, c.refusal);
    ASSERT_EQ(f->consumer->Prefill(0, nullptr), PE_SUCCESS);
    // Four buffers fill the four slots and the fifth has to wait for one. A refused submission is
    // stuck with the first message already.
    const int messages = c.hold ? 5 : 1;
    for (int i = 0; i < messages; ++i) f->SendData(2048);
    // Waits until the submission is really stuck. With held buffers the fifth message has been
    // taken up but not submitted; with refusals a second try shows that the retry loop is running.
    ASSERT_TRUE(WaitFor([&] {
        return c.hold ? f->PlaybackRecord().submitted == 4 && f->consumer->Count("data") == 5
                      : f->PlaybackRecord().refused >= 2;
    }));
    // Still stopped, although data are being consumed. Reset therefore cannot count on the flush
    // that belongs to a running consumer.
    ASSERT_EQ(f->consumer->m_ConsumerState.load(), 2);

    Resetter resetter;
    resetter.consumer = f->consumer;
    // Reset runs on a task of its own, so that a hang shows as a timeout here and does not block
    // the whole test program.
    const u32 task = OS_TaskSpawnParam("test resetter", 120, 32768, &Resetter::Run, &resetter);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    const bool returned = WaitFor([&] { return resetter.done.load(); }, 5000);
    EXPECT_TRUE(returned) << "Reset hangs in the data task's join";
    // The join below would wait without end if the submission stayed stuck. Ending it by hand lets
    // the test fail in an orderly way.
    if (!returned) {
        // Let the stuck submission go, so the test can end.
        f->consumer->m_bAbortSend = 1;
        standin::decode::HoldBuffer(index, 0);
        standin::decode::RefuseBuffers(index, 0, c.refusal);
    }
    // The task works on the resetter, which lives on this stack, so it has to end before the
    // function is left.
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_EQ(resetter.result.load(), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 0);
    EXPECT_EQ(f->consumer->m_hDataProcTask, 0u);
    EXPECT_EQ(f->consumer->m_bAbortSend.load(), 0u) << "a later configuration would abandon every submission";
    // The abandoned submission is the last to report. In the case with held buffers the four
    // before it were accepted.
    ASSERT_FALSE(f->consumer->SendResults().empty());
    EXPECT_EQ(f->consumer->SendResults().back(), PE_FAILURE);
    // The abandoned submission gave its slot and second reference back; what
    // the platform holds stays in the slots.
    const u32 held = c.hold ? 4 : 0;
    // With held buffers 4 - 4 = 0 slots are free and 4 payloads are in use; with refusals 4 - 0 =
    // 4 slots are free and no payload is in use.
    EXPECT_EQ(f->FreeSlots(), 4 - held);
    EXPECT_EQ(f->PayloadsInUse(), held);
    // The consumer is reset and its tasks are gone, so the test returns what the held buffers
    // still occupy. Each filled slot carries the pointer to its payload: the payload goes back to
    // the pool first, then the slot. The loop ends when no filled slot is left.
    while (u8* slot = f->bufferStream->ReceiveMsg(OS_NO_WAIT)) {
        cPayload* handle = nullptr;
        // The slot is handed out as raw bytes, so the pointer is copied out and not read through a
        // cast.
        std::memcpy(&handle, slot, sizeof handle);
        OS_TaskLock();
        f->pool->ReleasePayload(handle);
        OS_TaskUnlock();
        f->bufferStream->ReleaseMsg(slot);
    }
    standin::decode::HoldBuffer(index, 0);
    standin::decode::RefuseBuffers(index, 0, c.refusal);
}

// In the first case the code bdvd_ok is not used to refuse anything; it is just passed along with
// a count of 0.
INSTANTIATE_TEST_SUITE_P(Cases, ConsumerResetWhileSubmitting,
                         ::testing::Values(StuckCase{"WaitingForASlot", true, bdvd_ok},
                                           StuckCase{"RefusedNoRoom", false, bdvd_err_no_room},
                                           StuckCase{"RefusedOtherwise", false, bdvd_err_failed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PeConsumerTest, StopOfAStoppedConsumerWithAPendingPrefillEmptiesTheGraphicsOnly) {
    Make();
    f->Attach();
    ASSERT_EQ(f->consumer->Prefill(0, nullptr), PE_SUCCESS);
    // State 2 already means stopped, so there is nothing to flush. The graphics are emptied all
    // the same, and the prefill stays pending.
    EXPECT_EQ(f->consumer->Stop(), PE_SUCCESS);
    EXPECT_EQ(f->consumer->Count("graphics(1)"), 1u);
    EXPECT_EQ(f->consumer->m_bPrefilling.load(), 1u);
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 2);
}

TEST_F(PeConsumerTest, PrefillOnTheMainInputConsumesNothingAndCompletesWithTheFirstMessage) {
    Make();
    f->Attach();
    int context = 0;
    ASSERT_EQ(f->consumer->Prefill(0, &context), PE_SUCCESS);
    OS_TaskDelayMsec(200);
    // The prefill has returned but is not complete: with an empty input there is no event yet.
    EXPECT_TRUE(f->events.Of(PE_EVENT_ASYNC_PREFILL).empty());
    f->SendData(100);
    ASSERT_TRUE(WaitFor([&] { return !f->events.Of(PE_EVENT_ASYNC_PREFILL).empty(); }));
    const Raised r = f->events.Of(PE_EVENT_ASYNC_PREFILL)[0];
    EXPECT_EQ(r.context, &context);
    EXPECT_EQ(r.input, 0u);
    EXPECT_EQ(f->consumer->m_bPrefilling.load(), 0u);
    OS_TaskDelayMsec(200);
    // The message completed the prefill just by arriving. It is still in the input and has not
    // been processed, so Run later finds it there.
    EXPECT_EQ(f->input->NumFull(), 1u);
    EXPECT_EQ(f->consumer->Count("data"), 0u);
    // Running takes it.
    ASSERT_EQ(f->consumer->Run(), PE_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return f->consumer->Count("data") == 1; }));
}

// A waiting prefill runs on stream control's command task, where no stop can
// reach it: with nothing to read it gives up after its bound, and the data
// that come later still complete it.
TEST_F(PeConsumerTest, AWaitingPrefillWithNothingToReadReturnsAndStaysPending) {
    Make();
    f->Attach();
    LogCapture log;
    int context = 0;
    const u64 start = OS_GetTicks64();
    ASSERT_EQ(f->consumer->Prefill(1, &context), PE_SUCCESS);
    // Multiplied before the division, so that fractions of a second are kept. At a million ticks a
    // second, 2000000 ticks come out as 2000 ms.
    const u64 waited = (OS_GetTicks64() - start) * 1000 / OS_GetTickRate();
    EXPECT_GE(waited, cPEConsumer::kPrefillWaitMs);
    // Allows half a second on top of the bound for scheduling.
    EXPECT_LT(waited, cPEConsumer::kPrefillWaitMs + 500);
    EXPECT_TRUE(log.contains("cPEConsumer::Prefill(0) - no data within 2000 ms, not waiting longer"));
    // The wait is over but the prefill is not, so one flag is cleared while the other stays set.
    // Data sent later still raise the event, with the context given at the start.
    EXPECT_EQ(f->consumer->m_bPrefillWaiting.load(), 0u);
    EXPECT_EQ(f->consumer->m_bPrefilling.load(), 1u);
    f->SendData(100);
    ASSERT_TRUE(WaitFor([&] { return !f->events.Of(PE_EVENT_ASYNC_PREFILL).empty(); }));
    EXPECT_EQ(f->events.Of(PE_EVENT_ASYNC_PREFILL)[0].context, &context);
}

// Data within the bound end the wait at once, without the log line.
TEST_F(PeConsumerTest, AWaitingPrefillReturnsWhenItsDataCome) {
    Make();
    f->Attach();
    LogCapture log;
    // Sent before the prefill is asked for, so the call finds its condition met or about to be
    // met. The limit of 500 ms below lies well under the full bound of the wait.
    f->SendData(100);
    const u64 start = OS_GetTicks64();
    ASSERT_EQ(f->consumer->Prefill(1, nullptr), PE_SUCCESS);
    EXPECT_LT((OS_GetTicks64() - start) * 1000 / OS_GetTickRate(), 500u);
    EXPECT_EQ(f->consumer->m_bPrefilling.load(), 0u);
    EXPECT_FALSE(log.contains("not waiting longer"));
}

TEST_F(PeConsumerTest, PrefillOnTheInteractiveGraphicsInputConsumesWhileStopped) {
    Make({.input = PE_ISTREAMCTRL_INPUT_IG, .playback = false});
    f->Attach();
    ASSERT_EQ(f->consumer->Prefill(0, nullptr), PE_SUCCESS);
    // Messages without a payload pass through processData without needing a playback, which this
    // fixture was built without.
    for (int i = 0; i < 3; ++i) f->Send(cPEStreamMessage{});
    ASSERT_TRUE(WaitFor([&] { return f->consumer->Count("data") == 3; }));
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 2);
    // Three messages have been consumed and the prefill is still pending: on this input the first
    // message does not complete it as it does on the main input.
    EXPECT_TRUE(f->events.Of(PE_EVENT_ASYNC_PREFILL).empty());
    // No playback: a payload cannot be handed on.
    LogCapture log;
    f->SendData(10);
    ASSERT_TRUE(WaitFor([&] { return f->consumer->SendResults().size() == 1; }));
    EXPECT_EQ(f->consumer->SendResults()[0], PE_FAILURE);
    EXPECT_TRUE(log.contains("cPEConsumer::SendPayloadToPlayback: Playback not open for this consumer!"));
    // The failed hand-over must still give the message's reference back, or the pool would lose a
    // payload with each such message.
    ASSERT_TRUE(WaitFor([&] { return f->PayloadsInUse() == 0; }));
}

TEST_F(PeConsumerTest, WaitingPrefillReturnsOnceTheQueueHoldsAMessage) {
    Make();
    f->Attach();
    f->SendData(10);
    EXPECT_EQ(f->consumer->Prefill(1, nullptr), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_bPrefilling.load(), 0u);
    EXPECT_EQ(f->consumer->m_bPrefillWaiting.load(), 0u);
    EXPECT_EQ(f->events.Of(PE_EVENT_ASYNC_PREFILL).size(), 1u);
}

TEST_F(PeConsumerTest, AttachEventRefusesANullHookAndSendEventNeedsOne) {
    Make();
    LogCapture log;
    EXPECT_EQ(f->consumer->SendEvent(PE_EVENT_STREAM_HOOK, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(f->consumer->AttachEvent(nullptr, nullptr), PE_FAILURE);
    EXPECT_TRUE(log.contains("cPEConsumer::AttachEvent - tried to attach NULL callback"));
    EXPECT_EQ(f->consumer->AttachEvent(&EventLog::Hook, &f->events), PE_SUCCESS);
    // An arbitrary value that shows SendEvent returning the hook's own answer. It also proves
    // below that the refused null hook left the earlier one attached.
    f->events.SetResult(PE_EVENT_STREAM_HOOK, 0x1234);
    EXPECT_EQ(f->consumer->SendEvent(PE_EVENT_STREAM_HOOK, nullptr), 0x1234u);
    EXPECT_EQ(f->consumer->AttachEvent(nullptr, nullptr), PE_FAILURE);
    EXPECT_EQ(f->consumer->SendEvent(PE_EVENT_STREAM_HOOK, nullptr), 0x1234u);
}

TEST_F(PeConsumerTest, BaseOperationsThatTheClassesProvideAreNotImplemented) {
    Make();
    cPEConsumer& base = *f->consumer;
    cPEStreamMessage message{};
    int a = 0, b = 0, c = 0;
    // The qualified name calls the base version directly. A plain call would reach the override in
    // the fixture's consumer class.
    EXPECT_EQ(base.cPEConsumer::processData(&message), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(base.DemuxAddSubpicPS(0, 0, nullptr), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(base.DemuxAddVideoTS(0, 0, nullptr, 0, 0, nullptr), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(base.DemuxGetSubpicPS(&a, &b, &c), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(base.OpenCaptureVideoPS(0, 0, 0, nullptr), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(base.SetGraphicsDecoder(nullptr, 10), PE_NOT_IMPLEMENTED);
    // Unlike the operations above, these two have a usable default: there are no sub-tasks to
    // flush, and the frame rate is simply stored.
    EXPECT_EQ(base.Flush_SubTasks(), PE_SUCCESS);
    EXPECT_EQ(base.SetVideoFrameRate(PE_VIDEO_FRAME_RATE_25), PE_SUCCESS);
    EXPECT_EQ(base.m_VideoFrameRate, PE_VIDEO_FRAME_RATE_25);
    // As built: normal speed, no clip completed yet.
    EXPECT_EQ(base.m_PlayRate.rate, 1000u);
    EXPECT_EQ(base.m_PlayRate.frameParam, 1u);
    EXPECT_EQ(base.m_CompletedClipId.load(), 0xFFFFFFFFu);
    EXPECT_EQ(base.m_StreamCtrlWord, 3u);
}

}  // namespace
}  // namespace pectest
