// The host's messages on an active CEC: queued, handed to the stand-in bus
// one at a time, spaced, retried and timed out, on the virtual clock.
#include <gtest/gtest.h>

#include <atomic>

#include "cec_bus_support.h"
#include "recorders/os_leak_check.h"

namespace {

using namespace cec_bus;
using cec_test::StateOf;
using Bytes_ = std::vector<u8>;

// Cases print as their names in failure messages.
template <class Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CecXmitTest : public CecBusTest {
protected:
    void SetUp() override {
        CecBusTest::SetUp();
        GoActive();
    }
    u32 Send(u8 destination, Bytes_ bytes) {
        _tagCEC_MESSAGE m = Message(destination, std::move(bytes));
        return PEiConfigureTransmitCECMessage(pe(), &m);
    }
};

TEST_F(CecXmitTest, AcknowledgedMessageGoesOutOnceAndTheReplyReachesTheHost) {
    // The TV answers <Give Physical Address> with a broadcast <Report Physical Address>.
    bus::AddReply(0, 0x83, {.initiator = 0, .destination = 15, .bytes = {0x84, 0x00, 0x00, 0x00}});
    ASSERT_EQ(Send(0, {0x83}), PE_SUCCESS);
    ASSERT_TRUE(WaitIdle());

    const std::vector<bus::LogEntry> frames = PlayerFrames();
    ASSERT_EQ(frames.size(), 1u) << Describe(frames);
    EXPECT_EQ(frames[0].initiator, 4);
    EXPECT_EQ(frames[0].destination, 0);
    EXPECT_EQ(frames[0].bytes, (Bytes_{0x83}));
    EXPECT_EQ(frames[0].outcome, bus::Answer::Ack);
    EXPECT_TRUE(log_.contains("peiConfigCECTransmitReady: cec msg xmit requested: Dst=0 Opcode=0x83 Len=1"));
    EXPECT_TRUE(
        log_.contains("peiConfigHandleCECMessage: CEC Message (da=0,len=1,op=0x83) was acknowledged"));
    EXPECT_EQ(PeCecXmitState(h()).load(), CEC_XMIT_IDLE);
    EXPECT_NE(h()->cecLastAckTime, 0u);

    ASSERT_TRUE(WaitUntil([this] { return host_.messages().size() == 1; }));
    const _tagCEC_MESSAGE reply = host_.messages()[0];
    EXPECT_EQ(reply.initiator, 0);
    EXPECT_EQ(reply.destination, 15);
    EXPECT_EQ(Bytes(reply), (Bytes_{0x84, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(log_.contains("CEC Msg Received: SRC=0 DST=15 LEN=4 [ 0x84 0x00 0x00 0x00 ]")) << log_.text();
}

// Not acknowledged: sent again 300 ms after each refusal, three times in
// all, then dropped; the next queued message follows at once.
TEST_F(CecXmitTest, UnacknowledgedMessageIsSentThreeTimes300MillisecondsApart) {
    ASSERT_EQ(Send(5, {0x8F}), PE_SUCCESS);
    ASSERT_EQ(Send(0, {0x83}), PE_SUCCESS);
    ASSERT_TRUE(WaitIdle());

    const std::vector<bus::LogEntry> frames = PlayerFrames();
    ASSERT_EQ(frames.size(), 4u) << Describe(frames);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].destination, 5);
        EXPECT_EQ(frames[i].outcome, bus::Answer::Nack);
    }
    EXPECT_EQ(StartUs(frames[1]), frames[0].time_us + 300000);
    EXPECT_EQ(StartUs(frames[2]), frames[1].time_us + 300000);
    EXPECT_EQ(StartUs(frames[3]), frames[2].time_us);
    EXPECT_EQ(frames[3].destination, 0);
    EXPECT_EQ(frames[3].outcome, bus::Answer::Ack);
    EXPECT_EQ(cec_test::Occurrences(log_.text(), "Xmit Retry timer set for 300 msecs!"), 2u);
    EXPECT_TRUE(log_.contains(
        "peiConfigHandleCECMessage: Dropping xmit msg (da=5,len=1,op=0x8f), exceeded max (2) retries!"));
}

// No completion within 1100 ms: the CEC logic is reset (the logical address
// set again) and the message sent again; a refusal after a time-out counts
// against the same two retries.
struct TimeoutCase {
    const char* name;
    bus::Answer afterFirst;  // the destination's answer from the second send on
    std::vector<u64> startGapsUs;
    u32 timeouts;
};
class CecXmitTimeoutTest : public CecXmitTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(CecXmitTimeoutTest, ResetsAndResendsWhileRetriesAreLeft) {
    const TimeoutCase& c = GetParam();
    bus::SetAnswer(5, bus::Answer::NoAnswer);
    ASSERT_EQ(Send(5, {0x46}), PE_SUCCESS);
    ASSERT_EQ(Send(0, {0x83}), PE_SUCCESS);
    ASSERT_TRUE(WaitUntil([] { return PlayerFrames().size() == 1; }));
    bus::SetAnswer(5, c.afterFirst);
    ASSERT_TRUE(WaitIdle());

    const std::vector<bus::LogEntry> frames = PlayerFrames();
    ASSERT_EQ(frames.size(), c.startGapsUs.size() + 2) << Describe(frames);
    for (std::size_t i = 0; i < c.startGapsUs.size(); ++i) {
        EXPECT_EQ(frames[i + 1].destination, 5);
        EXPECT_EQ(StartUs(frames[i + 1]) - StartUs(frames[i]), c.startGapsUs[i]) << i;
    }
    EXPECT_EQ(frames.back().destination, 0) << "the next message follows the dropped one";
    EXPECT_EQ(frames.back().outcome, bus::Answer::Ack);
    EXPECT_EQ(
        cec_test::Occurrences(
            log_.text(),
            "peiConfigCECTransmitTimeoutProc: CEC message transmit command timed out, resetting CEC logic"),
        c.timeouts);
    EXPECT_TRUE(log_.contains("Dropping xmit msg (da=5,len=1,op=0x46), exceeded max (2) retries!"));
    EXPECT_EQ(bus::LogicalAddress(), 4);
    EXPECT_TRUE(bus::Enabled());
    EXPECT_EQ(StateOf(h()), CEC_STATE_ACTIVE);
}
INSTANTIATE_TEST_SUITE_P(
    Answers, CecXmitTimeoutTest,
    ::testing::Values(
        // sent at 0, 1100 and 2200 ms, dropped at the third time-out
        TimeoutCase{"NeverCompleted", bus::Answer::NoAnswer, {1100000, 1100000}, 3},
        // sent at 0 and 1100 ms, refused, sent again 300 ms after the refusal
        TimeoutCase{"RefusedAfterATimeout", bus::Answer::Nack, {1100000, WireUs(1) + 300000}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A message the platform does not take is left to the time-out.
TEST_F(CecXmitTest, MessageThePlatformRefusesGoesAgainAfterTheTimeout) {
    bus::RefuseTransmissions(1);
    ASSERT_EQ(Send(0, {0x83}), PE_SUCCESS);
    ASSERT_TRUE(WaitIdle());
    const std::string text = log_.text();
    EXPECT_TRUE(log_.contains(
        "peiConfigCECTransmitReady: CEC XMIT Msg to addr 0 failed, xmit_cec_message returned 1"));
    EXPECT_TRUE(log_.contains(
        "peiConfigCECTransmitReady: cec msg xmit which was requested: Dst=0 Opcode=0x83 Len=1"));
    const std::vector<u64> refused = LineTimesMs(text, "CEC XMIT Msg to addr 0 failed");
    const std::vector<bus::LogEntry> frames = PlayerFrames();
    ASSERT_EQ(refused.size(), 1u);
    ASSERT_EQ(frames.size(), 1u) << Describe(frames);
    EXPECT_EQ(StartUs(frames[0]) / 1000, refused[0] + 1100);
    EXPECT_EQ(frames[0].outcome, bus::Answer::Ack);
}

TEST_F(CecXmitTest, MessagesKeepSeventeenMillisecondsAfterAnAcknowledgement) {
    ASSERT_EQ(Send(0, {0x83}), PE_SUCCESS);
    ASSERT_EQ(Send(0, {0x8F}), PE_SUCCESS);
    ASSERT_TRUE(WaitIdle());
    const std::vector<bus::LogEntry> frames = PlayerFrames();
    ASSERT_EQ(frames.size(), 2u) << Describe(frames);
    EXPECT_EQ(StartUs(frames[1]), frames[0].time_us + 17000);
}

// The task's wake-up is posted without waiting and is lost while its queue
// is full. The task is held here in the host's callback (which it calls
// without the CEC mutex) and its queue filled with messages it ignores while
// active, so that every post fails; what is due must still go out once it is
// let go.
class CecXmitLostWakeUpTest : public CecXmitTest {
protected:
    void SetUp() override {
        CecXmitTest::SetUp();
        gate_ = OS_SemBCreate(0, 0);
        ASSERT_NE(gate_, 0u);
        ASSERT_EQ(PEiConfigureInstallCECEventCallback(pe(), &HoldingCallback, this), PE_SUCCESS);
        ASSERT_TRUE(cec_test::WaitSettled(h()));
    }
    void TearDown() override {
        Free();  // a failed test must not leave the task waiting
        EXPECT_TRUE(WaitUntil([this] { return !inside_.load(); }));
        if (gate_) (void)OS_SemDelete(gate_);
        gate_ = 0;
        CecXmitTest::TearDown();
    }
    static void HoldingCallback(void* context, _tagCEC_EVENT_TYPE type, _tagCEC_MESSAGE*) {
        auto* self = static_cast<CecXmitLostWakeUpTest*>(context);
        if (type != CEC_EVENT_MESSAGE_RECEIVED || !self->hold_.exchange(false)) return;
        self->inside_.store(true);
        self->held_.store(true);
        (void)OS_SemTakeTrack(self->gate_, OS_WAIT_FOREVER, __FILE__, __LINE__);
        self->inside_.store(false);
    }
    // The TV sends the player a frame; the task stays in its callback (with
    // the event's message in hand) while its queue fills.
    void HoldTaskWithFullQueue() {
        hold_.store(true);
        bus::InjectFrame({.initiator = 0, .destination = 4, .bytes = {0x8F}});
        ASSERT_TRUE(WaitUntil([this] { return held_.load(); }));
        bool full = false;
        for (u32 i = 0; i <= kCecTaskQueueDepth && !full; ++i)
            full = peSendCecTaskMsg(CECTASK_MSGTYPE_ACQUIRE_RETRY, h(), 0) != PE_SUCCESS;
        ASSERT_TRUE(full);
    }
    void Free() {
        if (gate_) (void)OS_SemGive(gate_);
    }

    u32 gate_ = 0;
    std::atomic<bool> hold_{false};
    std::atomic<bool> held_{false};
    std::atomic<bool> inside_{false};
};

TEST_F(CecXmitLostWakeUpTest, QueuedMessageGoesOut) {
    HoldTaskWithFullQueue();
    ASSERT_EQ(Send(0, {0x83}), PE_SUCCESS);
    EXPECT_TRUE(log_.contains("PEiConfigureTransmitCECMessage: peSendCecTaskMsg(READY_TO_TRANSMIT) failed"))
        << log_.text();
    Free();
    ASSERT_TRUE(WaitIdle()) << log_.text();
    std::vector<bus::LogEntry> sent;
    for (const bus::LogEntry& e : PlayerFrames())
        if (e.bytes == Bytes_{0x83}) sent.push_back(e);
    ASSERT_EQ(sent.size(), 1u) << Describe(PlayerFrames());
    EXPECT_EQ(sent[0].destination, 0);
    EXPECT_EQ(sent[0].outcome, bus::Answer::Ack);
}

TEST_F(CecXmitLostWakeUpTest, MessageDueAgainAfterARefusalGoesOut) {
    ASSERT_EQ(Send(5, {0x8F}), PE_SUCCESS);
    ASSERT_TRUE(WaitUntil([this] { return PeCecXmitState(h()).load() == CEC_XMIT_RETRY_WAIT; }));
    HoldTaskWithFullQueue();
    ASSERT_TRUE(WaitUntil(
        [this] { return log_.contains("peiConfigCECXmitRetryTimerProc: peSendCecTaskMsg failed"); }, 1000))
        << log_.text();
    Free();
    ASSERT_TRUE(WaitIdle()) << log_.text();
    u32 toFive = 0;
    for (const bus::LogEntry& e : PlayerFrames()) toFive += e.destination == 5;
    EXPECT_EQ(toFive, 3u) << Describe(PlayerFrames());
    EXPECT_TRUE(log_.contains("Dropping xmit msg (da=5,len=1,op=0x8f), exceeded max (2) retries!"));
}

// What goes on the wire for a record's length: opcode and length - 1
// operands, a polling message for 0, at most 15 bytes.
struct LengthCase {
    const char* name;
    u8 length;
    std::size_t wireBytes;
    bool truncated;
};
class CecXmitLengthTest : public CecXmitTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(CecXmitLengthTest, SendsOpcodeAndOperandsUpToFifteenBytes) {
    const LengthCase& c = GetParam();
    _tagCEC_MESSAGE m{};
    m.destination = 0;
    m.initiator = 9;  // not the player's to choose: never passed on
    m.length = c.length;
    m.opcode = 0x47;
    for (u8 i = 0; i < sizeof m.operands; ++i) m.operands[i] = static_cast<u8>(0xA0 + i);
    ASSERT_EQ(PEiConfigureTransmitCECMessage(pe(), &m), PE_SUCCESS);
    m = {};  // copied before the call returned
    ASSERT_TRUE(WaitIdle());

    const std::vector<bus::LogEntry> frames = PlayerFrames();
    ASSERT_EQ(frames.size(), 1u) << Describe(frames);
    EXPECT_EQ(frames[0].poll, c.length == 0);
    EXPECT_EQ(frames[0].initiator, 4);
    EXPECT_EQ(frames[0].destination, 0);
    Bytes_ expected;
    if (c.wireBytes > 0) expected.push_back(0x47);
    for (std::size_t i = 1; i < c.wireBytes; ++i) expected.push_back(static_cast<u8>(0xA0 + i - 1));
    EXPECT_EQ(frames[0].bytes, expected);
    EXPECT_EQ(log_.contains("peiConfigCECTransmitReady: CEC msg [opcode=0x47] is too long (" +
                            std::to_string(c.length) + "), truncating..."),
              c.truncated);
    if (c.length == 0) {
        EXPECT_TRUE(
            log_.contains("peiConfigCECTransmitReady: cec msg xmit requested: Dst=0 Polling Message"));
    }
}
INSTANTIATE_TEST_SUITE_P(Lengths, CecXmitLengthTest,
                         ::testing::Values(LengthCase{"Poll", 0, 0, false},
                                           LengthCase{"OpcodeOnly", 1, 1, false},
                                           LengthCase{"Fifteen", 15, 15, false},
                                           LengthCase{"Sixteen", 16, 15, true},
                                           LengthCase{"TwoHundredFiftyFive", 255, 15, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ten messages wait while one is with the platform; an eleventh is dropped
// and the caller hears of it.
TEST_F(CecXmitTest, EleventhWaitingMessageIsDroppedWithAFailure) {
    bus::SetAnswer(5, bus::Answer::NoAnswer);
    ASSERT_EQ(Send(5, {0x46}), PE_SUCCESS);
    ASSERT_TRUE(WaitUntil([this] { return PeCecXmitState(h()).load() == CEC_XMIT_IN_PROGRESS; }));
    for (u8 i = 0; i < kCecXmitQueueDepth; ++i) ASSERT_EQ(Send(0, {0x8F}), PE_SUCCESS) << int(i);
    EXPECT_EQ(Send(0, {0x9F}), PE_FAILURE);
    EXPECT_TRUE(
        log_.contains("PEiConfigureTransmitCECMessage: ERROR - CEC Xmit Msg queue OVERFLOW! Dropping "
                      "message [OP=0x9f, XMST=1, bdvdSt="))
        << log_.text();
    bus::SetAnswer(5, bus::Answer::Nack);
    ASSERT_TRUE(WaitIdle(20000));
    u32 toTv = 0;
    for (const bus::LogEntry& e : PlayerFrames()) {
        toTv += e.destination == 0;
        EXPECT_NE(e.bytes, (Bytes_{0x9F}));
    }
    EXPECT_EQ(toTv, kCecXmitQueueDepth);
}

// The overflow message does not read the platform's status: that read would
// take the completion of the message in flight from the task, which would
// then wait for the time-out and send the acknowledged message again. The
// task is not running here: the test thread takes its steps.
TEST(CecXmitOverflowTest, LeavesThePendingCompletionToTheTask) {
    OsLeakCheck leaks;
    {
        LogCapture log;
        cec_test::BareCec bare;
        ASSERT_TRUE(bare.Make());
        ASSERT_TRUE(bare.MakeQueues());
        tagICONFIGUREHANDLE* h = bare.h();
        g_peDebugCec = 1;
        hdmi::Plug();
        {
            PeConfigLock lock(h->cecMutex);
            h->hdmiOutput = bdvd_output_hdmi_open(1);
            ASSERT_EQ(bdvd_output_hdmi_enable_cec(h->hdmiOutput, peiConfigCECMessage_cb, h), bdvd_ok);
            ASSERT_EQ(bdvd_output_hdmi_set_cec_addr(h->hdmiOutput, 4), bdvd_ok);
            PeCecState(h).store(CEC_STATE_ACTIVE);
        }
        _tagCEC_MESSAGE m = Message(0, {0x83});
        ASSERT_EQ(PEiConfigureTransmitCECMessage(bare.pe(), &m), PE_SUCCESS);
        peiConfigCECTransmitReady(h);
        ASSERT_EQ(PeCecXmitState(h).load(), CEC_XMIT_IN_PROGRESS);
        (void)OS_TaskDelayMsec(100);  // the frame has been acknowledged on the bus
        ASSERT_EQ(PlayerFrames().size(), 1u);

        for (u32 i = 0; i < kCecXmitQueueDepth; ++i)
            ASSERT_EQ(PEiConfigureTransmitCECMessage(bare.pe(), &m), PE_SUCCESS);
        EXPECT_EQ(PEiConfigureTransmitCECMessage(bare.pe(), &m), PE_FAILURE);
        EXPECT_TRUE(log.contains("queue OVERFLOW! Dropping message [OP=0x83, XMST=1, bdvdSt="));

        peiConfigHandleCECMessage(h);
        EXPECT_TRUE(
            log.contains("peiConfigHandleCECMessage: CEC Message (da=0,len=1,op=0x83) was acknowledged"))
            << log.text();
        EXPECT_EQ(PeCecXmitState(h).load(), CEC_XMIT_IDLE);
        {
            PeConfigLock lock(h->cecMutex);
            (void)bdvd_output_hdmi_disable_cec(h->hdmiOutput);
        }
        g_peDebugCec = 2;
    }
    leaks.expectNothingLeft();
}

TEST_F(CecXmitTest, RefusesWithoutHandleMessageOrActiveState) {
    _tagCEC_MESSAGE m = Message(0, {0x83});
    EXPECT_EQ(PEiConfigureTransmitCECMessage(nullptr, &m), PE_INVALID_PARAM);
    EXPECT_EQ(PEiConfigureTransmitCECMessage(pe(), nullptr), PE_INVALID_PARAM);
    EXPECT_TRUE(log_.contains("PEiConfigureTransmitCECMessage: Null pointer (handle="));
    tagPEHANDLE bare{};
    EXPECT_EQ(PEiConfigureTransmitCECMessage(&bare, &m), PE_INVALID_STATE);
    EXPECT_TRUE(log_.contains("PEiConfigureTransmitCECMessage: iConfigure handle is NULL!"));

    hdmi::Unplug();
    bus::SetAnswer(4, bus::Answer::NoAnswer);  // the re-plug's acquisition hangs on its first poll
    hdmi::Plug();
    ASSERT_TRUE(WaitUntil([this] { return StateOf(h()) == CEC_STATE_ACQUIRE_ADDR; }));
    bus::ClearLog();
    EXPECT_EQ(PEiConfigureTransmitCECMessage(pe(), &m), PE_INVALID_STATE);
    EXPECT_TRUE(
        log_.contains("PEiConfigureTransmitCECMessage: CEC is not in ACTIVE state (DA=0, opcode=131)"));
    EXPECT_EQ(h()->cecXmitQueue->NumFull(), 0u);
}

class CecXmitDisabledTest : public PeConfigTest {
protected:
    PeConfigEnv::Options Options() override {
        PeConfigEnv::Options o;
        o.env = {{"pe_disable_cec", "y"}};
        return o;
    }
};

TEST_F(CecXmitDisabledTest, HasNoQueueToSendThrough) {
    LogCapture log;
    _tagCEC_MESSAGE m = Message(0, {0x83});
    EXPECT_EQ(PEiConfigureTransmitCECMessage(pe(), &m), PE_INVALID_STATE);
    EXPECT_EQ(log.text(), "");
    u32 physical = 0;
    u8 logical = 0;
    EXPECT_EQ(PEiConfigureGetCECAddresses(pe(), &physical, &logical), PE_INVALID_STATE);
}

}  // namespace
