// The CEC timers at the edges: a retry timer that cannot be made, and a
// time-out procedure that is still waiting for the CEC mutex while the task
// ends and deletes the timers. On the virtual clock.
#include <gtest/gtest.h>

#include "cec_bus_support.h"
#include "recorders/os_leak_check.h"

namespace {

using namespace cec_bus;
using cec_test::StateOf;

class CecRetryTimerTest : public CecBusTest {};

// Without the transmit retry timer a refused message waits for its retry
// until a cable-in resets the transmit side.
TEST_F(CecRetryTimerTest, MissingRetryTimerStopsTransmissionUntilTheNextCableIn) {
    GoActive();
    cec_partners::FailNextEngineTimerCreate();
    _tagCEC_MESSAGE refused = Message(5, {0x8F});
    _tagCEC_MESSAGE next = Message(0, {0x83});
    ASSERT_EQ(PEiConfigureTransmitCECMessage(pe(), &refused), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureTransmitCECMessage(pe(), &next), PE_SUCCESS);
    ASSERT_TRUE(WaitUntil([this] {
        return log_.contains("peiConfigCECScheduleXmitRetry: Error creating CEC Xmit Retry timer") &&
               cec_test::TaskSettled(h());
    }));
    (void)OS_TaskDelayMsec(2000);
    EXPECT_EQ(PlayerFrames().size(), 1u) << Describe(PlayerFrames());
    EXPECT_EQ(PeCecXmitState(h()).load(), CEC_XMIT_RETRY_WAIT);
    EXPECT_EQ(h()->cecXmitRetryTimer, 0u);

    hdmi::Unplug();
    ASSERT_TRUE(WaitUntil([this] { return h()->cecHotPlug.load() == 0 && cec_test::TaskSettled(h()); }));
    PlugTv();
    ASSERT_EQ(StateOf(h()), CEC_STATE_ACTIVE);
    EXPECT_TRUE(log_.contains("flushing unsent CEC message [DA=0,LEN=1,OP=0x83]"));
    bus::ClearLog();
    ASSERT_EQ(PEiConfigureTransmitCECMessage(pe(), &next), PE_SUCCESS);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(PlayerFrames().size(), 1u);
    EXPECT_EQ(PlayerFrames()[0].outcome, bus::Answer::Ack);
}

// With the CEC mutex held by the caller (and a timer procedure waiting for
// it), the task is told to end and waits for the mutex behind the procedure;
// then the mutex is given up, and the task joined once it has ended.
void EndTaskBehindAWaitingProcedure(cec_test::BareCec& bare) {
    tagICONFIGUREHANDLE* h = bare.h();
    h->exitFlag.store(1);
    u8* raw = h->cecTaskQueue->GetMsg(OS_NO_WAIT);
    ASSERT_NE(raw, nullptr);
    std::memset(raw, 0, sizeof(tagCEC_TASK_MSG));
    ASSERT_EQ(h->cecTaskQueue->SendMsg(raw, OS_NO_WAIT), 0);
    (void)OS_TaskDelayMsec(5);  // the task has left its loop and waits for the mutex too
    ASSERT_EQ(OS_SemGive(h->cecMutex), 0);

    ASSERT_EQ(OS_TaskJoin(h->cecTask), 0);
    (void)OS_TaskDelete(h->cecTask);
    h->cecTask = 0;
    (void)OS_TaskDelayMsec(500);
}

// The poll time-out fires while the test holds the CEC mutex; the task is
// then told to end and waits for the mutex behind it. Once the mutex is
// free, the procedure runs while the task clears and deletes the timers: it
// must make no new acquisition timer that nobody would delete.
TEST(CecTeardownTest, TimeoutProcedureWaitingForTheMutexMakesNoTimerOnceTheTaskEnds) {
    OsLeakCheck leaks;
    {
        LogCapture log;
        cec_partners::Reset();
        cec_test::BareCec bare;
        ASSERT_TRUE(bare.Make());
        ASSERT_TRUE(bare.MakeQueues());
        ASSERT_TRUE(bare.StartTask());
        tagICONFIGUREHANDLE* h = bare.h();
        g_peDebugCec = 1;

        ASSERT_EQ(OS_SemTakeTrack(h->cecMutex, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);
        PeCecState(h).store(CEC_STATE_ACQUIRE_ADDR);
        PeCecXmitState(h).store(CEC_XMIT_IN_PROGRESS);
        PeCecAddrIndex(h).store(0);
        ASSERT_NE(h->cecXmitTimeoutTimer, 0u);
        ASSERT_EQ(OS_TimerSetMsec(h->cecXmitTimeoutTimer, 10), 0);
        (void)OS_TaskDelayMsec(20);  // the procedure now waits for the mutex
        ASSERT_NO_FATAL_FAILURE(EndTaskBehindAWaitingProcedure(bare));
        EXPECT_EQ(h->cecAcqAddrTimer, 0u);
        EXPECT_EQ(h->cecXmitTimeoutTimer, 0u);
        EXPECT_FALSE(log.contains("Acquire Address Retry timer set")) << log.text();
        EXPECT_FALSE(log.contains("Acquire Address Retry timer fired"));
        EXPECT_EQ(StateOf(h), CEC_STATE_UNINITIALIZED);
        g_peDebugCec = 2;
    }
    leaks.expectNothingLeft();
}

// The same for the transmit retry timer: fired while the test holds the
// mutex, its procedure gets the mutex only once the task is ending. It must
// leave the transmit side alone and post nothing: no task would send the
// message again, and the wake-up would sit in the ended task's queue.
TEST(CecTeardownTest, RetryProcedureWaitingForTheMutexChangesNothingOnceTheTaskEnds) {
    OsLeakCheck leaks;
    {
        LogCapture log;
        cec_partners::Reset();
        cec_test::BareCec bare;
        ASSERT_TRUE(bare.Make());
        ASSERT_TRUE(bare.MakeQueues());
        ASSERT_TRUE(bare.StartTask());
        tagICONFIGUREHANDLE* h = bare.h();
        g_peDebugCec = 1;

        cec_test::ForceState(h, CEC_STATE_ACTIVE);
        PeCecXmitState(h).store(CEC_XMIT_RETRY_WAIT);  // a refused message waits for its retry
        peiConfigCECScheduleXmitRetry(h);
        ASSERT_NE(h->cecXmitRetryTimer, 0u) << log.text();
        ASSERT_EQ(OS_SemTakeTrack(h->cecMutex, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);
        (void)OS_TaskDelayMsec(kCecXmitRetryMs + 10);  // the procedure now waits for the mutex
        EXPECT_TRUE(log.contains("peiConfigCECXmitRetryTimerProc: CEC Xmit Retry timer fired")) << log.text();
        ASSERT_NO_FATAL_FAILURE(EndTaskBehindAWaitingProcedure(bare));

        EXPECT_EQ(PeCecXmitState(h).load(), CEC_XMIT_RETRY_WAIT);
        EXPECT_EQ(h->cecTaskQueue->NumFull(), 0u) << "a wake-up posted to the ended task";
        EXPECT_FALSE(log.contains("peSendCecTaskMsg failed")) << log.text();
        EXPECT_EQ(h->cecXmitRetryTimer, 0u);
        EXPECT_EQ(StateOf(h), CEC_STATE_UNINITIALIZED);
        g_peDebugCec = 2;
    }
    leaks.expectNothingLeft();
}

}  // namespace
