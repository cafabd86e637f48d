// The physical address from the TV's EDID and the acquisition of a logical
// address by polling, on the stand-in bus with the virtual TV, on the
// virtual clock.
#include <gtest/gtest.h>

#include "cec_bus_support.h"

namespace {

using namespace cec_bus;
using cec_test::StateOf;
using Addresses = std::vector<u8>;

// Cases print as their names in failure messages.
template <class Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CecAddrTest : public CecBusTest {};

TEST_F(CecAddrTest, TvAloneGivesAddressFourAfterThreeUnansweredPolls) {
    PlugTv();
    EXPECT_EQ(PolledAddresses(), (Addresses{4, 4, 4})) << Describe(PlayerFrames());
    EXPECT_EQ(StateOf(h()), CEC_STATE_ACTIVE);
    EXPECT_EQ(bus::LogicalAddress(), 4);
    EXPECT_TRUE(cec_test::LoggedBare(log_.text(), "[ CEC Cable-In:  EDID physAddr='1.0.0.0' ]"))
        << log_.text();
    EXPECT_TRUE(cec_test::LoggedBare(log_.text(), "[ CEC Active: LogAddr: 4, PhysAddr: 1.0.0.0 ]"));

    // The first poll follows the round's start by 100 ms; each further poll
    // starts 200 ms after the previous one went unanswered.
    const std::vector<bus::LogEntry> polls = PlayerFrames();
    ASSERT_EQ(polls.size(), 3u);
    const std::vector<u64> cableIn =
        LineTimesMs(log_.text(), "Acquire Address Retry timer set for 100 msecs");
    ASSERT_EQ(cableIn.size(), 1u);
    EXPECT_EQ(StartUs(polls[0]) / 1000, cableIn[0] + 100);
    for (std::size_t i = 1; i < polls.size(); ++i)
        EXPECT_EQ(StartUs(polls[i]), polls[i - 1].time_us + 200000);

    u32 physical = 0;
    u8 logical = 0;
    ASSERT_EQ(PEiConfigureGetCECAddresses(pe(), &physical, &logical), PE_SUCCESS);
    EXPECT_EQ(physical, 0x1000u);
    EXPECT_EQ(logical, 4);
    const std::vector<HostEvents::Event> events = host_.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, CEC_EVENT_INACTIVE);
    EXPECT_EQ(events[1].type, CEC_EVENT_ACTIVE);
    EXPECT_FALSE(events[1].withMessage);
}

// Other playback devices acknowledge their addresses; the first acquisition
// moves on at each acknowledgement and ends, at the latest, once each
// candidate has been polled.
struct TakenCase {
    const char* name;
    Addresses taken;
    Addresses polls;
    u8 logical;  // 15: none was free
};
class CecTakenTest : public CecAddrTest, public ::testing::WithParamInterface<TakenCase> {};

TEST_P(CecTakenTest, FirstAcquisitionTakesTheFirstFreeCandidate) {
    const TakenCase& c = GetParam();
    for (u8 address : c.taken) bus::SetAnswer(address, bus::Answer::Ack);
    PlugTv("tv_4block.edid");
    EXPECT_EQ(PolledAddresses(), c.polls) << Describe(PlayerFrames());
    EXPECT_EQ(bus::LogicalAddress(), c.logical);

    u32 physical = 0;
    u8 logical = 0;
    if (c.logical == 15) {
        // Nothing more is polled, CEC is not active and reads as idle.
        EXPECT_TRUE(
            log_.contains("peiConfigCECAcquireLogAddr: Could not acquire a registered logical CEC "
                          "address, using Unregistered (15)"));
        (void)OS_TaskDelayMsec(3000);
        EXPECT_EQ(PolledAddresses(), c.polls);
        EXPECT_EQ(StateOf(h()), CEC_STATE_INACTIVE);
        EXPECT_EQ(h()->cecAddrIndex, -1);
        EXPECT_EQ(PEiConfigureIsCECIdle(pe()), 1u);
        EXPECT_EQ(PEiConfigureGetCECAddresses(pe(), &physical, &logical), PE_INVALID_STATE);
        EXPECT_EQ(host_.count(CEC_EVENT_ACTIVE), 0u);
    } else {
        ASSERT_EQ(PEiConfigureGetCECAddresses(pe(), &physical, &logical), PE_SUCCESS);
        EXPECT_EQ(physical, 0x2100u);
        EXPECT_EQ(logical, c.logical);
        EXPECT_EQ(host_.count(CEC_EVENT_ACTIVE), 1u);
    }
}
INSTANTIATE_TEST_SUITE_P(Cable, CecTakenTest,
                         ::testing::Values(TakenCase{"FourTaken", {4}, {4, 8, 8, 8}, 8},
                                           TakenCase{"FourAndEightTaken", {4, 8}, {4, 8, 11, 11, 11}, 11},
                                           TakenCase{"EightTaken", {8}, {4, 4, 4}, 4},
                                           TakenCase{"AllTaken", {4, 8, 11}, {4, 8, 11}, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

// A poll after an acknowledged one waits until 17 ms have passed since the
// acknowledgement.
TEST_F(CecAddrTest, PollsKeepSeventeenMillisecondsAfterAnAcknowledgement) {
    bus::SetAnswer(4, bus::Answer::Ack);
    PlugTv();
    const std::vector<bus::LogEntry> polls = PlayerFrames();
    ASSERT_GE(polls.size(), 2u);
    EXPECT_EQ(polls[0].outcome, bus::Answer::Ack);
    EXPECT_EQ(StartUs(polls[1]), polls[0].time_us + 17000) << Describe(polls);
    EXPECT_TRUE(log_.contains("cec polling msg xmit requested too soon (0ms), delaying 17 msecs"))
        << log_.text();
}

// After a re-plug the acquisition starts at the address held before, which
// counts its first poll as a retry.
struct ReplugCase {
    const char* name;
    Addresses takenAfterUnplug;
    Addresses polls;
    u8 logical;
};
class CecReplugTest : public CecAddrTest, public ::testing::WithParamInterface<ReplugCase> {};

TEST_P(CecReplugTest, StartsAtTheAddressHeldBefore) {
    const ReplugCase& c = GetParam();
    bus::SetAnswer(4, bus::Answer::Ack);
    PlugTv();
    ASSERT_EQ(bus::LogicalAddress(), 8);
    bus::SetAnswer(4, bus::Answer::Nack);
    hdmi::Unplug();
    ASSERT_TRUE(WaitUntil([this] { return h()->cecHotPlug.load() == 0 && cec_test::TaskSettled(h()); }));
    for (u8 address : c.takenAfterUnplug) bus::SetAnswer(address, bus::Answer::Ack);

    PlugTv();
    EXPECT_EQ(PolledAddresses(), c.polls) << Describe(PlayerFrames());
    EXPECT_EQ(bus::LogicalAddress(), c.logical);
    EXPECT_EQ(StateOf(h()), c.logical == 15 ? CEC_STATE_INACTIVE : CEC_STATE_ACTIVE);
}
INSTANTIATE_TEST_SUITE_P(Cable, CecReplugTest,
                         ::testing::Values(ReplugCase{"EightStillFree", {}, {8, 8}, 8},
                                           ReplugCase{"EightTakenMeanwhile", {8}, {8, 11, 11, 11}, 11},
                                           ReplugCase{"EightAndElevenTaken", {8, 11}, {8, 11, 4, 4, 4}, 4},
                                           ReplugCase{"AllTaken", {4, 8, 11}, {8, 11, 4}, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

// The physical address as the platform reports it: a capabilities result of
// 10 (no preferred format) counts as valid; without an address CEC stays
// inactive and nothing is polled.
struct PhysCase {
    const char* name;
    const char* edid;  // "": a sink without EDID
    bool override;     // the platform's answer below instead of the EDID's
    u32 result;
    const char* physical;
    const char* line;  // "": the address is taken
};
class CecPhysAddrTest : public CecAddrTest, public ::testing::WithParamInterface<PhysCase> {};

TEST_P(CecPhysAddrTest, IsTakenOrKeepsCecInactive) {
    const PhysCase& c = GetParam();
    if (c.override) cec_partners::OverrideCapabilities(c.result, c.physical);
    PlugTv(c.edid);
    if (!*c.line) {
        EXPECT_EQ(StateOf(h()), CEC_STATE_ACTIVE);
        EXPECT_EQ(h()->cecPhysAddr[0], 0x12);
        EXPECT_EQ(h()->cecPhysAddr[1], 0x34);
        return;
    }
    EXPECT_TRUE(log_.contains(std::string("peiConfigCECSetPhysAddr: ") + c.line)) << log_.text();
    (void)OS_TaskDelayMsec(500);
    EXPECT_TRUE(PlayerFrames().empty()) << Describe(PlayerFrames());
    EXPECT_EQ(StateOf(h()), CEC_STATE_INACTIVE);
    EXPECT_EQ(h()->cecPhysAddr[0], 0xFF);
    EXPECT_EQ(h()->cecPhysAddr[1], 0xFF);
    EXPECT_FALSE(bus::Enabled());
}
INSTANTIATE_TEST_SUITE_P(
    Sinks, CecPhysAddrTest,
    ::testing::Values(PhysCase{"NoEdid", "", false, 0, "", "NO EDID AVAILABLE, CEC will stay inactive"},
                      PhysCase{"DviMonitor", "monitor_720p.edid", false, 0, "",
                               "CEC Physical Address is invalid (F.F.F.F), CEC will stay inactive"},
                      PhysCase{"NoPreferredFormat", "tv_1080p.edid", true, bdvd_err_no_preferred_format,
                               "1.2.3.4", ""},
                      PhysCase{"CapabilitiesFailed", "tv_1080p.edid", true, bdvd_err_failed, "1.2.3.4",
                               "bdvd_output_hdmi_get_capabilities failed 1, CEC will stay inactive"},
                      PhysCase{"TooFewFields", "tv_1080p.edid", true, bdvd_ok, "1.2.3",
                               "CEC Physical Address is invalid (1.2.3), CEC will stay inactive"},
                      PhysCase{"NotHexadecimal", "tv_1080p.edid", true, bdvd_ok, "1.x.0.0",
                               "CEC Physical Address is invalid (1.x.0.0), CEC will stay inactive"},
                      // Eight characters and no zero: read no further than the record.
                      PhysCase{"Unterminated", "tv_1080p.edid", true, bdvd_ok, "1.2.3.4X", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CecPhysAddrNullTest, RefusesANullHandle) {
    LogCapture log;
    EXPECT_EQ(peiConfigCECSetPhysAddr(nullptr), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("peiConfigCECSetPhysAddr: iConfig context handle is NULL!"));
}

// Polls the platform refuses to start are tried again every 200 ms; at the
// seventh refusal the CEC logic is reset and a round starts again from the
// candidate, which then counts its first poll as a retry.
TEST_F(CecAddrTest, RefusedPollsAreRetriedAndTooManyResetTheCecLogic) {
    bus::RefuseTransmissions(7);
    PlugTv();
    const std::string text = log_.text();
    EXPECT_EQ(cec_test::Occurrences(text,
                                    "peiConfigCECAcquireLogAddr: Polling Message to addr 4 failed, "
                                    "bdvd_output_hdmi_test_cec_addr returned 1"),
              7u)
        << text;
    EXPECT_EQ(
        cec_test::Occurrences(
            text, "peiConfigCECAcquireLogAddr: Too many retries acquiring logical addr, reset CEC hardware"),
        1u);
    const std::vector<u64> refused = LineTimesMs(text, "Polling Message to addr 4 failed");
    ASSERT_EQ(refused.size(), 7u);
    for (std::size_t i = 1; i < refused.size(); ++i) EXPECT_EQ(refused[i], refused[i - 1] + 200);
    EXPECT_EQ(PolledAddresses(), (Addresses{4, 4})) << Describe(PlayerFrames());
    EXPECT_EQ(StartUs(PlayerFrames()[0]) / 1000, refused.back() + 100);
    EXPECT_EQ(bus::LogicalAddress(), 4);
    EXPECT_EQ(StateOf(h()), CEC_STATE_ACTIVE);
}

// A poll that nobody completes is polled again 200 ms after the 1100 ms
// time-out (here the transmitter stays busy with it, so the retries are
// refused until the reset brings it back).
TEST_F(CecAddrTest, PollWithoutCompletionTimesOutAfter1100Milliseconds) {
    bus::SetAnswer(4, bus::Answer::NoAnswer);
    hdmi::SetTvEdid(Edid("tv_1080p.edid"));
    hdmi::Plug();
    ASSERT_TRUE(WaitUntil(
        [this] {
            return log_.contains("peiConfigCECTransmitTimeoutProc: Polling Message to addr 4 timed out");
        },
        3000));
    bus::SetAnswer(4, bus::Answer::Nack);
    ASSERT_TRUE(WaitIdle());

    const std::string text = log_.text();
    const std::vector<u64> sent = LineTimesMs(text, "Sending Polling Message to CEC Address 4");
    const std::vector<u64> timedOut = LineTimesMs(text, "Polling Message to addr 4 timed out, retrying...");
    ASSERT_EQ(timedOut.size(), 1u) << text;
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(timedOut[0], sent[0] + 1100);
    EXPECT_EQ(sent[1], timedOut[0] + 200);
    EXPECT_EQ(bus::LogicalAddress(), 4);
    EXPECT_EQ(StateOf(h()), CEC_STATE_ACTIVE);
}

// A poll that completes with a status other than acknowledged or not
// acknowledged is polled again 200 ms later, like one that timed out, with
// its retry counted: the round goes on and ends with an address.
struct FailedPollCase {
    const char* name;
    Addresses taken;
    Addresses polls;
    u8 logical;
};
class CecFailedPollTest : public CecAddrTest, public ::testing::WithParamInterface<FailedPollCase> {};

TEST_P(CecFailedPollTest, IsPolledAgainAndTheAcquisitionEnds) {
    const FailedPollCase& c = GetParam();
    for (u8 address : c.taken) bus::SetAnswer(address, bus::Answer::Ack);
    cec_partners::ReportXmitStatus(7);  // the first poll's completion
    PlugTv();
    EXPECT_TRUE(
        log_.contains("peiConfigHandleCECMessage: CEC Message failed to be transmitted, xmit_status is 7"))
        << log_.text();
    const std::vector<bus::LogEntry> polls = PlayerFrames();
    EXPECT_EQ(PolledAddresses(), c.polls) << Describe(polls);
    ASSERT_GE(polls.size(), 2u);
    EXPECT_EQ(StartUs(polls[1]), polls[0].time_us + 200000);
    EXPECT_EQ(StateOf(h()), CEC_STATE_ACTIVE);
    EXPECT_EQ(bus::LogicalAddress(), c.logical);
    EXPECT_EQ(host_.count(CEC_EVENT_ACTIVE), 1u);
}
INSTANTIATE_TEST_SUITE_P(Cable, CecFailedPollTest,
                         ::testing::Values(
                             // the failure counts as the first of three unanswered polls
                             FailedPollCase{"FreeCandidate", {}, {4, 4, 4}, 4},
                             // a failed poll takes nothing: 4 answers when polled again
                             FailedPollCase{"TakenCandidate", {4}, {4, 4, 8, 8, 8}, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CecAddrTest, AddressQueryRefusesOutsideTheActiveState) {
    u32 physical = 0;
    u8 logical = 0;
    EXPECT_EQ(PEiConfigureGetCECAddresses(pe(), &physical, &logical), PE_INVALID_STATE);
    EXPECT_TRUE(log_.contains("PEiConfigureGetCECAddresses: CEC is not in ACTIVE state"));
    EXPECT_EQ(PEiConfigureGetCECAddresses(nullptr, &physical, &logical), PE_INVALID_PARAM);
    EXPECT_EQ(PEiConfigureGetCECAddresses(pe(), nullptr, &logical), PE_INVALID_PARAM);
    EXPECT_EQ(PEiConfigureGetCECAddresses(pe(), &physical, nullptr), PE_INVALID_PARAM);
    EXPECT_TRUE(log_.contains("PEiConfigureGetCECAddresses: Null pointer (handle="));
    tagPEHANDLE bare{};
    EXPECT_EQ(PEiConfigureGetCECAddresses(&bare, &physical, &logical), PE_INVALID_STATE);
    EXPECT_TRUE(log_.contains("PEiConfigureGetCECAddresses: iConfigure handle is NULL!"));
}

// A retry timer that cannot be made stops the acquisition until the next
// cable-in.
TEST_F(CecAddrTest, WithoutAnAcquisitionTimerNothingIsPolled) {
    hdmi::SetTvEdid(Edid("tv_1080p.edid"));
    cec_partners::FailNextEngineTimerCreate();
    hdmi::Plug();
    ASSERT_TRUE(WaitUntil([this] {
        return log_.contains(
                   "peiConfigCECScheduleAcqAddrRetry: Error creating CEC Acquire Address Retry timer") &&
               cec_test::TaskSettled(h());
    }));
    (void)OS_TaskDelayMsec(500);
    EXPECT_TRUE(PlayerFrames().empty());
    EXPECT_EQ(StateOf(h()), CEC_STATE_ACQUIRE_ADDR);
    EXPECT_EQ(h()->cecAcqAddrTimer, 0u);

    hdmi::Unplug();
    ASSERT_TRUE(WaitUntil([this] { return h()->cecHotPlug.load() == 0 && cec_test::TaskSettled(h()); }));
    hdmi::Plug();
    ASSERT_TRUE(WaitUntil([this] { return StateOf(h()) == CEC_STATE_ACTIVE; }, 5000));
    EXPECT_EQ(PolledAddresses(), (Addresses{4, 4, 4}));
}

}  // namespace
