// The CEC task and its posting on a bare configuration handle (the CEC mutex,
// both CEC queues and, when asked for, the task, made the way the creation
// makes them), on the virtual clock: what needs the task stopped, absent or
// ended.
#include <gtest/gtest.h>

#include <memory>

#include "cec_partners.h"
#include "cec_test_support.h"
#include "decoder/bdvd.h"
#include "decoder/standin_cec.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_hdmi.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"

namespace {

using namespace cec_test;
using cec_partners::HostCallback;

// Checks the posting of task messages, the idle query, the spacing wait and the start and end of
// the CEC task, one piece at a time. SetUp switches the partner doubles on and makes only the bare
// handle, so a test without MakeQueues or StartTask runs without queues or task. A test therefore
// decides itself whether a posted message stays in the queue or gets handled. With the doubles on,
// what the task does is read back from the recorded partner calls and the captured log.
class CecBareTest : public ::testing::Test {
protected:
    void SetUp() override {
        cec_partners::Reset();
        cec_partners::UseDoubles();
        ASSERT_TRUE(bare_->Make());
        h_ = bare_->h();
    }
    // StopTask has to succeed here also when the test started no task or has already stopped it.
    // The handle is released before the leak check, so that its own OS objects are not counted as
    // left over.
    void TearDown() override {
        EXPECT_TRUE(bare_->StopTask());
        bare_.reset();
        leaks_.expectNothingLeft();
        // The trace level is a global that several tests set to 1, so it is put back for whichever
        // test runs next.
        g_peDebugCec = 2;
        cec_partners::Reset();
    }
    // A failed ASSERT inside these helpers returns from the helper only. The test is marked as
    // failed, but its body runs on.
    void MakeQueues() { ASSERT_TRUE(bare_->MakeQueues()); }
    void StartTask() { ASSERT_TRUE(bare_->StartTask()); }
    void StopTask() { ASSERT_TRUE(bare_->StopTask()); }
    tagPEHANDLE* pe() { return bare_->pe(); }

    // Takes one message without waiting. An empty queue gives 0xFFFFFFFF in both fields, so a
    // missing message cannot pass for an expected one. The bytes are copied out before ReleaseMsg,
    // after which the buffer is no longer ours to read.
    static tagCEC_TASK_MSG Take(cStream* queue) {
        tagCEC_TASK_MSG msg{0xFFFFFFFF, 0xFFFFFFFF};
        if (u8* raw = queue->ReceiveMsg(OS_NO_WAIT)) {
            std::memcpy(&msg, raw, sizeof msg);
            queue->ReleaseMsg(raw);
        }
        return msg;
    }

    // Declared first, so it is constructed before bare_ and thus before anything the handle makes.
    OsLeakCheck leaks_;
    std::unique_ptr<BareCec> bare_ = std::make_unique<BareCec>();
    tagICONFIGUREHANDLE* h_ = nullptr;
    LogCapture log_;
};

TEST_F(CecBareTest, PostingQueuesTypeAndParameterInOrderAndRefusesWhenFull) {
    MakeQueues();
    cStream* q = h_->cecTaskQueue;
    ASSERT_EQ(peSendCecTaskMsg(CECTASK_MSGTYPE_CABLE_IN, h_, 0), PE_SUCCESS);
    ASSERT_EQ(peSendCecTaskMsg(CECTASK_MSGTYPE_CABLE_OUT, h_, 7), PE_SUCCESS);
    // The two declarators are initialised from left to right, so first really is the older
    // message.
    const tagCEC_TASK_MSG first = Take(q), second = Take(q);
    EXPECT_EQ(first.type, CECTASK_MSGTYPE_CABLE_IN);
    EXPECT_EQ(first.parameter, 0u);
    EXPECT_EQ(second.type, CECTASK_MSGTYPE_CABLE_OUT);
    EXPECT_EQ(second.parameter, 7u);

    // Both earlier messages have been taken, so the queue is empty and exactly its depth fits. The
    // post after the loop is the one refused.
    for (u32 i = 0; i < kCecTaskQueueDepth; ++i)
        ASSERT_EQ(peSendCecTaskMsg(CECTASK_MSGTYPE_CABLE_IN, h_, 0), PE_SUCCESS);
    EXPECT_EQ(peSendCecTaskMsg(CECTASK_MSGTYPE_CABLE_IN, h_, 0), PE_FAILURE);
    EXPECT_TRUE(log_.contains(
        "peSendCecTaskMsg: CRITICAL ERROR - CEC Task Msg queue OVERFLOW! Dropping message type 2!"));
    // The refused message changed nothing: the queue is still exactly full.
    EXPECT_EQ(q->NumFull(), kCecTaskQueueDepth);
}

// What the platform's callbacks print when their post does not get through.
struct CallbackCase {
    const char* name;
    void (*callback)(void*);
    bool nullContext;
    // Every one of these fragments must appear in the log, in no particular order.
    std::vector<const char*> lines;
};
class CecCallbackFailureTest : public CecBareTest, public ::testing::WithParamInterface<CallbackCase> {};

TEST_P(CecCallbackFailureTest, IsLoggedAndPostsNothing) {
    const CallbackCase& c = GetParam();
    MakeQueues();
    // The queue is filled and no task runs to empty it, so the filler type 9 is never acted on.
    // Clearing the log afterwards leaves only what the callback itself prints.
    for (u32 i = 0; i < kCecTaskQueueDepth; ++i) ASSERT_EQ(peSendCecTaskMsg(9, h_, 0), PE_SUCCESS);
    log_.clear();
    c.callback(c.nullContext ? nullptr : h_);
    for (const char* line : c.lines) EXPECT_TRUE(log_.contains(line)) << line << "\n" << log_.text();
    EXPECT_EQ(h_->cecTaskQueue->NumFull(), kCecTaskQueueDepth);
}
// Stops short of the dropped message's type, so that one text serves all three callbacks.
constexpr const char* kOverflow = "peSendCecTaskMsg: CRITICAL ERROR - CEC Task Msg queue OVERFLOW!";
// With a null context the connect and disconnect callbacks report it themselves. The message
// callback passes it on to peSendCecTaskMsg, so that case expects two lines: the refusal and the
// callback's own.
INSTANTIATE_TEST_SUITE_P(
    Callbacks, CecCallbackFailureTest,
    ::testing::Values(CallbackCase{"ConnectFull",
                                   peiConfigCECConnect_cb,
                                   false,
                                   {kOverflow, "peiConfigCECConnect_cb: peSendCecTaskMsg failed"}},
                      CallbackCase{"DisconnectFull",
                                   peiConfigCECDisconnect_cb,
                                   false,
                                   {kOverflow, "peiConfigCECDisconnect_cb: peSendCecTaskMsg failed"}},
                      CallbackCase{"MessageFull",
                                   peiConfigCECMessage_cb,
                                   false,
                                   {kOverflow, "peiConfigCECMessage_cb: peSendCecTaskMsg failed"}},
                      CallbackCase{"ConnectNull",
                                   peiConfigCECConnect_cb,
                                   true,
                                   {"peiConfigCECConnect_cb: iConfig context handle is NULL!"}},
                      CallbackCase{"DisconnectNull",
                                   peiConfigCECDisconnect_cb,
                                   true,
                                   {"peiConfigCECDisconnect_cb: iConfig context handle is NULL!"}},
                      CallbackCase{"MessageNull",
                                   peiConfigCECMessage_cb,
                                   true,
                                   {"peSendCecTaskMsg: ERROR - No iConfig Handle!",
                                    "peiConfigCECMessage_cb: peSendCecTaskMsg failed"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CecBareTest, PostingNeedsAHandleAndAQueue) {
    EXPECT_EQ(peSendCecTaskMsg(CECTASK_MSGTYPE_CABLE_IN, nullptr, 0), PE_FAILURE);
    EXPECT_TRUE(log_.contains("peSendCecTaskMsg: ERROR - No iConfig Handle!"));
    // MakeQueues is left out on purpose: the handle is valid here, and the missing queue alone
    // causes the refusal.
    EXPECT_EQ(peSendCecTaskMsg(CECTASK_MSGTYPE_CABLE_IN, h_, 0), PE_FAILURE);
    EXPECT_TRUE(log_.contains("peSendCecTaskMsg: ERROR - No CEC Msg Queue!"));
}

// Messages waiting in "PeCecTask" (no task takes them here) and the
// platform's hot-plug handling both make CEC busy.
TEST_F(CecBareTest, IdleQueryCountsWaitingTaskMessagesAndARunningHotplugHandler) {
    MakeQueues();
    g_peDebugCec = 1;
    // The inactive state does not count as busy, so the first query gives 1 and each later 0 comes
    // from what the test adds.
    ForceState(h_, CEC_STATE_INACTIVE);
    EXPECT_EQ(PEiConfigureIsCECIdle(pe()), 1u);
    ASSERT_EQ(peSendCecTaskMsg(CECTASK_MSGTYPE_CABLE_OUT, h_, 0), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureIsCECIdle(pe()), 0u);
    // The whole mask is compared, so the waiting message is the only reason reported. Taking it
    // out again lets the hot-plug part below expect 0x020 alone.
    EXPECT_TRUE(log_.contains("CECIdle mask = 0x010"));
    (void)Take(h_->cecTaskQueue);

    // A hot-plug callback that holds the platform's handling until released.
    static u32 release;
    release = OS_SemBCreate(0, 0);
    h_->hdmiOutput = bdvd_output_hdmi_open(1);
    ASSERT_NE(h_->hdmiOutput, nullptr);
    // The settings are read first and written back with one field changed, which keeps the others
    // as they were.
    bdvd_output_hdmi_settings s{};
    ASSERT_EQ(bdvd_output_hdmi_get(h_->hdmiOutput, &s), bdvd_ok);
    // The callback is a plain function pointer, so the lambda can capture nothing and reaches the
    // semaphore through the static variable.
    s.hotplug = [](void*) { (void)OS_SemTakeTrack(release, OS_WAIT_FOREVER, __FILE__, __LINE__); };
    ASSERT_EQ(bdvd_output_hdmi_set(h_->hdmiOutput, &s), bdvd_ok);
    standin::hdmi::Plug();
    (void)OS_TaskDelayMsec(10);
    log_.clear();
    EXPECT_EQ(PEiConfigureIsCECIdle(pe()), 0u);
    EXPECT_TRUE(log_.contains("CECIdle mask = 0x020"));
    OS_SemGive(release);
    // The handler returns some time after the semaphore is given, so the query is repeated until
    // it answers 1.
    ASSERT_TRUE(WaitUntil([this] { return PEiConfigureIsCECIdle(pe()) == 1; }));
    // The callback is removed before the semaphore is deleted; a later hot-plug would otherwise
    // wait on a deleted semaphore.
    s.hotplug = nullptr;
    ASSERT_EQ(bdvd_output_hdmi_set(h_->hdmiOutput, &s), bdvd_ok);
    (void)OS_SemDelete(release);
}

TEST_F(CecBareTest, TaskWithoutTimeoutTimerStillRuns) {
    MakeQueues();
    // Must come before StartTask, because the task creates its time-out timer as it starts.
    cec_partners::FailNextEngineTimerCreate();
    StartTask();
    EXPECT_TRUE(log_.contains("peiConfigCECTask: Error creating CEC Xmit Timeout timer"));
    EXPECT_EQ(h_->cecXmitTimeoutTimer, 0u);
    ASSERT_EQ(PEiConfigureInstallCECEventCallback(pe(), HostCallback, h_), PE_SUCCESS);
    ASSERT_EQ(peSendCecTaskMsg(CECTASK_MSGTYPE_CABLE_IN, h_, 0), PE_SUCCESS);
    ASSERT_TRUE(WaitSettled(h_));
    // The bare "event 0" also shows that the host was called on the CEC task with the mutex free,
    // since HostCallback would have added a suffix otherwise. No physical address is armed, so
    // SetPhysAddr fails and no further partner is called.
    EXPECT_EQ(cec_partners::Calls(), (std::vector<std::string>{"event 0", "SetPhysAddr"}));
}

// The spacing after the last acknowledged transmission, as the OS clock
// measures the wait: the rest of 17 ms, all 17 ms when the clock reads
// earlier than the stored time, nothing once 17 ms have passed or before any
// acknowledgement. Only a polling message's wait is traced.
struct SpacingCase {
    const char* name;
    // When false, the stored time is 0, which stands for no acknowledgement yet.
    bool acknowledged;
    i64 ackOffsetMs;  // the acknowledgement's time relative to the clock now
    // Null for an ordinary message, whose wait is not traced.
    const char* caller;
    u64 waitUs;
    const char* trace;  // the end of the caller's trace line; "": nothing logged
};
// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const SpacingCase& c, std::ostream* os) { *os << c.name; }
class CecSpacingTest : public CecBareTest, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(CecSpacingTest, WaitsTheRestOfSeventeenMilliseconds) {
    const SpacingCase& c = GetParam();
    g_peDebugCec = 1;
    (void)OS_TaskDelayMsec(20);  // an acknowledgement 17 ms back is after the clock's start
    const u32 now = peGetTimeMsec();
    // With an offset of -5 the stored time lies 5 ms back, leaving 17 - 5 = 12 ms, or 12000 us.
    // With +1000 it lies ahead of the clock, and the full 17000 us are expected.
    h_->cecLastAckTime = c.acknowledged ? static_cast<u32>(now + c.ackOffsetMs) : 0;
    const u64 before = OS_GetTicks64();
    PeCecWaitSpacing(h_, c.caller);
    // Exact equality is possible because the clock is virtual.
    EXPECT_EQ(OS_GetTicks64() - before, c.waitUs);
    // A case with an empty trace requires a wholly empty log. It also never builds a string from
    // the caller, which may be null.
    if (*c.trace)
        EXPECT_TRUE(log_.contains(std::string(c.caller) + ": cec polling msg xmit requested " + c.trace))
            << log_.text();
    else
        EXPECT_EQ(log_.text(), "");
}
constexpr const char* kPoll = "peiConfigCECAcquireLogAddr";
INSTANTIATE_TEST_SUITE_P(Clock, CecSpacingTest,
                         ::testing::Values(SpacingCase{"ClockEarlierThanTheAcknowledgement", true, 1000,
                                                       kPoll, 17000, "too soon (0ms), delaying 17 msecs"},
                                           SpacingCase{"MessageWithClockEarlier", true, 1000, nullptr, 17000,
                                                       ""},
                                           SpacingCase{"FiveMillisecondsPassed", true, -5, kPoll, 12000,
                                                       "too soon (5ms), delaying 12 msecs"},
                                           SpacingCase{"SeventeenPassed", true, -17, kPoll, 0, ""},
                                           SpacingCase{"NothingAcknowledged", false, 0, kPoll, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The end of the task deletes every CEC timer, stops CEC on the output (its
// callback carries the handle) and leaves the state uninitialised; the host
// interface then answers as for a task that never ran.
TEST_F(CecBareTest, EndingTheTaskDeletesItsTimersAndStopsCecOnTheOutput) {
    MakeQueues();
    g_peDebugCec = 1;
    StartTask();
    OS_ACCOUNTING running{};  // the task and its time-out timer
    OS_GetAccounting(&running);
    {
        // The task is already running and shares the handle, so its fields are changed under the
        // mutex. The scope ends before StopTask, leaving the mutex free for the task's exit.
        PeConfigLock lock(h_->cecMutex);
        h_->hdmiOutput = bdvd_output_hdmi_open(1);
        ASSERT_EQ(
            OS_TimerCreateParam(&h_->cecAcqAddrTimer, peiConfigCECAcqAddrTimerProc, static_cast<void*>(h_)),
            0);
        ASSERT_EQ(OS_TimerCreateParam(&h_->cecXmitRetryTimer, peiConfigCECXmitRetryTimerProc,
                                      static_cast<void*>(h_)),
                  0);
        // Only this timer is armed. It would be due after 100 ms, so the 200 ms delay after the
        // task's end would show it firing if it still existed.
        ASSERT_EQ(OS_TimerSetMsec(h_->cecAcqAddrTimer, 100), 0);
        ASSERT_EQ(bdvd_output_hdmi_enable_cec(h_->hdmiOutput, peiConfigCECMessage_cb, h_), bdvd_ok);
    }
    StopTask();

    EXPECT_EQ(StateOf(h_), CEC_STATE_UNINITIALIZED);
    EXPECT_EQ(h_->cecXmitTimeoutTimer, 0u);
    EXPECT_EQ(h_->cecAcqAddrTimer, 0u);
    EXPECT_EQ(h_->cecXmitRetryTimer, 0u);
    OS_ACCOUNTING ended{};
    OS_GetAccounting(&ended);
    // The first count was taken before the two extra timers were made. From n running timers the
    // number rises to n + 2, and deleting all three leaves n - 1.
    EXPECT_EQ(ended.timers + 1, running.timers);  // its own and the two made here, gone
    EXPECT_EQ(ended.tasks + 1, running.tasks);
    EXPECT_FALSE(standin::cec::Enabled());
    EXPECT_TRUE(log_.contains("peiConfigCECTask: EXIT"));
    (void)OS_TaskDelayMsec(200);
    EXPECT_FALSE(log_.contains("peiConfigCECAcqAddrTimerProc")) << "a deleted timer fired";

    EXPECT_EQ(PEiConfigureInstallCECEventCallback(pe(), HostCallback, h_), PE_INVALID_STATE);
    EXPECT_TRUE(log_.contains("PEiConfigureInstallCECEventCallback: CEC Task is not initialized!"));
    EXPECT_EQ(PEiConfigureIsCECIdle(pe()), 1u);
}

}  // namespace
