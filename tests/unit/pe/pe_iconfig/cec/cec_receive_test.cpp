// Messages other devices send: fetched one per CEC event, checked against
// their length, passed to the host or answered with <Feature Abort>. On a
// bare configuration handle whose CEC task holds logical address 4, with
// or without a host callback, on the virtual clock.
#include <gtest/gtest.h>

#include <memory>

#include "cec_bus_support.h"
#include "recorders/os_leak_check.h"

namespace {

using namespace cec_bus;
using Bytes_ = std::vector<u8>;

// Cases print as their names in failure messages.
template <class Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CecReceiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        cec_partners::Reset();
        ASSERT_TRUE(bare_->Make());
        ASSERT_TRUE(bare_->MakeQueues());
        ASSERT_TRUE(bare_->StartTask());
        h_ = bare_->h();
        g_peDebugCec = 1;
        hdmi::Plug();  // the cable; no cable callbacks are installed
        PeConfigLock lock(h_->cecMutex);
        h_->hdmiOutput = bdvd_output_hdmi_open(1);
        ASSERT_NE(h_->hdmiOutput, nullptr);
        ASSERT_EQ(bdvd_output_hdmi_enable_cec(h_->hdmiOutput, peiConfigCECMessage_cb, h_), bdvd_ok);
        ASSERT_EQ(bdvd_output_hdmi_set_cec_addr(h_->hdmiOutput, 4), bdvd_ok);
        PeCecAddrIndex(h_).store(0);
        h_->cecPhysAddr[0] = 0x10;
        h_->cecPhysAddr[1] = 0x00;
        PeCecState(h_).store(CEC_STATE_ACTIVE);
    }
    void TearDown() override {
        EXPECT_TRUE(bare_->StopTask());
        bare_.reset();
        leaks_.expectNothingLeft();
        g_peDebugCec = 2;
        cec_partners::Reset();
    }
    void InstallHost() {
        PeConfigLock lock(h_->cecMutex);
        h_->cecEventCallback = &HostEvents::Callback;
        h_->cecEventContext = &host_;
    }
    // Until the injected frames are off the bus (the longest takes 388.5 ms)
    // and the task has handled everything, replies included.
    bool Settle() {
        (void)OS_TaskDelayMsec(600);
        return WaitUntil([this] {
            return cec_test::TaskSettled(h_) && PeCecXmitState(h_).load() == CEC_XMIT_IDLE &&
                   h_->cecXmitQueue->NumFull() == 0;
        });
    }

    OsLeakCheck leaks_;
    std::unique_ptr<cec_test::BareCec> bare_ = std::make_unique<cec_test::BareCec>();
    tagICONFIGUREHANDLE* h_ = nullptr;
    LogCapture log_;
    HostEvents host_;
};

struct ReceiveCase {
    const char* name;
    bool host;         // a host callback is installed
    u32 state;         // the CEC state
    bus::Frame frame;  // sent by a device
    bool toHost;       // the host receives it
    Bytes_ reply;      // what the player answers the initiator; empty: nothing
    const char* line;  // a line logged, or ""
};
class CecReceiveTableTest : public CecReceiveTest, public ::testing::WithParamInterface<ReceiveCase> {};

TEST_P(CecReceiveTableTest, IsPassedOnOrAnswered) {
    const ReceiveCase& c = GetParam();
    if (c.host) InstallHost();
    cec_test::ForceState(h_, c.state);
    bus::ClearLog();
    bus::InjectFrame(c.frame);
    ASSERT_TRUE(Settle());

    const std::vector<_tagCEC_MESSAGE> got = host_.messages();
    if (c.toHost) {
        ASSERT_EQ(got.size(), 1u);
        const _tagCEC_MESSAGE& m = got[0];
        EXPECT_EQ(m.initiator, c.frame.initiator);
        EXPECT_EQ(m.destination, c.frame.destination);
        EXPECT_EQ(m.length, c.frame.bytes.size());
        EXPECT_EQ(Bytes(m), c.frame.bytes);
        for (std::size_t i = c.frame.bytes.size(); i < 15; ++i)
            EXPECT_EQ(m.operands[i - 1], 0) << "operand " << i - 1;
    } else {
        EXPECT_TRUE(got.empty());
    }
    const std::vector<bus::LogEntry> sent = PlayerFrames();
    if (c.reply.empty()) {
        EXPECT_TRUE(sent.empty()) << Describe(sent);
    } else {
        ASSERT_EQ(sent.size(), 1u) << Describe(sent);
        EXPECT_EQ(sent[0].initiator, 4);
        EXPECT_EQ(sent[0].destination, c.frame.initiator);
        EXPECT_EQ(sent[0].bytes, c.reply);
        EXPECT_TRUE(log_.contains("peiConfigHandleCECMessage: Send FeatureAbort response"));
    }
    if (*c.line) {
        EXPECT_TRUE(log_.contains(c.line)) << log_.text();
    }
}
constexpr u32 kActive = CEC_STATE_ACTIVE;
INSTANTIATE_TEST_SUITE_P(
    Frames, CecReceiveTableTest,
    ::testing::Values(
        ReceiveCase{"ToHost",
                    true,
                    kActive,
                    {0, 4, {0x8F}},
                    true,
                    {},
                    "CEC Msg Received: SRC=0 DST=4 LEN=1 [ 0x8f ]"},
        ReceiveCase{"ToHostWithOperands", true, kActive, {0, 4, {0x44, 0x41}}, true, {}, ""},
        ReceiveCase{"LongestToHost",
                    true,
                    kActive,
                    {0, 4, {0x47, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
                    true,
                    {},
                    ""},
        ReceiveCase{"BroadcastToHost", true, kActive, {0, 15, {0x36}}, true, {}, ""},
        ReceiveCase{
            "AbortIsAnsweredDespiteAHost", true, kActive, {0, 4, {0xFF}}, false, {0x00, 0xFF, 0x01}, ""},
        ReceiveCase{"AbortBroadcastIsNotAnswered", true, kActive, {0, 15, {0xFF}}, false, {}, ""},
        ReceiveCase{"PollIsNeitherPassedOnNorAnswered",
                    true,
                    kActive,
                    {0, 4, {}},
                    false,
                    {},
                    "CEC Msg Received: SRC=0 DST=4 Polling Message"},
        ReceiveCase{
            "NoHostAnswersWithFeatureAbort", false, kActive, {0, 4, {0x8F}}, false, {0x00, 0x8F, 0x01}, ""},
        ReceiveCase{"NoHostAnswersNoBroadcast", false, kActive, {0, 15, {0x8F}}, false, {}, ""},
        ReceiveCase{"NoHostAnswersNobodyUnregistered", false, kActive, {15, 4, {0x8F}}, false, {}, ""},
        // The reply is refused while CEC is not active.
        ReceiveCase{"NoReplyDuringAcquisition",
                    false,
                    CEC_STATE_ACQUIRE_ADDR,
                    {0, 4, {0x8F}},
                    false,
                    {},
                    "peiConfigHandleCECMessage: PEiConfigureTransmitCECMessage() failed!"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each received message is fetched by its own event, each fetch posting the
// next, until nothing waits.
TEST_F(CecReceiveTest, BurstIsFetchedOneMessageAtATimeInOrder) {
    InstallHost();
    for (u8 opcode : {0x44, 0x45, 0x46, 0x8F}) bus::InjectFrame({0, 4, {opcode}});
    ASSERT_TRUE(Settle());
    std::vector<u8> opcodes;
    for (const _tagCEC_MESSAGE& m : host_.messages()) opcodes.push_back(m.opcode);
    EXPECT_EQ(opcodes, (Bytes_{0x44, 0x45, 0x46, 0x8F}));
    EXPECT_EQ(h_->cecTaskQueue->NumFull(), 0u);
}

// A fetch whose reported length does not fit the buffer is dropped before
// anything of it is read; the next message is handled as usual.
class CecBadLengthTest : public CecReceiveTest, public ::testing::WithParamInterface<u32> {};

TEST_P(CecBadLengthTest, DropsTheMessageAndGoesOn) {
    InstallHost();
    cec_partners::MisreportReceivedLength(GetParam());
    bus::InjectFrame({0, 4, {0x44, 0x41}});
    bus::InjectFrame({0, 4, {0x8F}});
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(log_.contains("peiConfigHandleCECMessage: CEC Message Receive gave " +
                              std::to_string(GetParam()) + " bytes for a 15-byte buffer, message dropped"))
        << log_.text();
    const std::vector<_tagCEC_MESSAGE> got = host_.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].opcode, 0x8F);
    EXPECT_TRUE(PlayerFrames().empty());
}
INSTANTIATE_TEST_SUITE_P(Lengths, CecBadLengthTest, ::testing::Values(16u, 255u, 0xFFFFFFFFu));

// A completion the platform reports while nothing of the engine's is in
// progress changes nothing; a message received after it is fetched as usual.
TEST_F(CecReceiveTest, CompletionWithNothingInProgressChangesNothing) {
    InstallHost();
    {
        PeConfigLock lock(h_->cecMutex);
        const u8 opcode = 0x83;
        ASSERT_EQ(bdvd_output_hdmi_xmit_cec_message(h_->hdmiOutput, 0, &opcode, 1), bdvd_ok);
    }
    bus::InjectFrame({0, 4, {0x8F}});
    ASSERT_TRUE(Settle());
    ASSERT_EQ(PlayerFrames().size(), 1u);
    EXPECT_EQ(PlayerFrames()[0].outcome, bus::Answer::Ack);
    EXPECT_TRUE(log_.contains("peiConfigHandleCECMessage:  Xmit Status: 0, Recv Status: 1")) << log_.text();
    EXPECT_FALSE(log_.contains("was acknowledged"));
    EXPECT_EQ(h_->cecLastAckTime, 0u);
    EXPECT_EQ(PeCecXmitState(h_).load(), CEC_XMIT_IDLE);
    ASSERT_EQ(host_.messages().size(), 1u);
    EXPECT_EQ(host_.messages()[0].opcode, 0x8F);
}

// The frame checker on its own: lengths against the buffer they came in.
struct FrameCase {
    const char* name;
    std::size_t bufferSize;
    u32 length;
    bool accepted;
};
class CecFrameCheckTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CecFrameCheckTest, AcceptsOnlyWhatTheBufferHolds) {
    const FrameCase& c = GetParam();
    std::vector<u8> buffer(c.bufferSize);
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<u8>(0x10 + i);
    _tagCEC_MESSAGE out{};
    std::memset(&out, 0xEE, sizeof out);
    const _tagCEC_MESSAGE before = out;
    ASSERT_EQ(PeCecReceivedMessage(4, 0, buffer, c.length, out), c.accepted);
    if (!c.accepted) {
        EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0) << "a refused frame wrote its output";
        return;
    }
    EXPECT_EQ(out.destination, 4);
    EXPECT_EQ(out.initiator, 0);
    EXPECT_EQ(out.length, c.length);
    EXPECT_EQ(out.opcode, c.length ? 0x10 : 0);
    for (u32 i = 0; i < sizeof out.operands; ++i)
        EXPECT_EQ(out.operands[i], i + 1 < c.length ? 0x11 + i : 0) << "operand " << i;
}
INSTANTIATE_TEST_SUITE_P(
    Lengths, CecFrameCheckTest,
    ::testing::Values(FrameCase{"Poll", 15, 0, true}, FrameCase{"OpcodeOnly", 15, 1, true},
                      FrameCase{"Full", 15, 15, true}, FrameCase{"OneOver", 15, 16, false},
                      FrameCase{"Huge", 15, 0xFFFFFFFF, false}, FrameCase{"PastAShortBuffer", 4, 5, false},
                      FrameCase{"LargeBufferStillAtMostFifteen", 32, 16, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The engine's answer to a received message.
TEST(CecAnswerTest, FeatureAbortRepliesToTheInitiatorWithTheOpcodeAndReasonOne) {
    _tagCEC_MESSAGE m{};
    m.destination = 4;
    m.initiator = 5;
    m.length = 2;
    m.opcode = 0x44;
    m.operands[0] = 0x41;
    const _tagCEC_MESSAGE reply = PeCecFeatureAbortFor(m);
    EXPECT_EQ(reply.destination, 5);
    EXPECT_EQ(reply.length, 3);
    EXPECT_EQ(reply.opcode, 0x00);
    EXPECT_EQ(reply.operands[0], 0x44);
    EXPECT_EQ(reply.operands[1], 1);
    EXPECT_EQ(reply.operands[2], 0);
}

}  // namespace
