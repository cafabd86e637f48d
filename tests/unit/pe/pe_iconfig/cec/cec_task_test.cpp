// The CEC task inside a whole configuration, on the virtual clock: the host's
// callback switches CEC on and off, the virtual TV's cable brings cable-in
// and cable-out, and the task's messages move the state. The address
// acquisition and the transmission are doubles here (cec_partners.h), so
// that the task's own handling is seen apart from theirs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cec_partners.h"
#include "cec_test_support.h"
#include "decoder/standin_cec.h"
#include "decoder/standin_hdmi.h"
#include "recorders/log_capture.h"
#include "rigs/pe_config_env.h"

namespace {

using namespace cec_test;
using cec_partners::HostCallback;
namespace hdmi = standin::hdmi;
namespace bus = standin::cec;
using Calls = std::vector<std::string>;

constexpr const char* kCableInBanner = "[ CEC inactive (HPD asserted) ]";
// The tests also wait for this text to learn that a cable-out has been handled, since a cable-out
// leaves the state as it was and gives them no change there to wait for.
constexpr const char* kCableOutBanner = "[ CEC active but HPD is deasserted ]";
constexpr const char* kDisabledBanner = "[ CEC Inactive - Disabled by User Interface ]";

class CecTaskTest : public PeConfigTest {
protected:
    // The doubles go in before the base class brings up the configuration, so that the task finds
    // them in place from its first step. The task reaches the inactive state on its own thread,
    // hence the wait before a test may begin.
    void SetUp() override {
        cec_partners::Reset();
        cec_partners::UseDoubles();
        PeConfigTest::SetUp();
        ASSERT_TRUE(WaitUntil([this] { return StateOf(config()) == CEC_STATE_INACTIVE; }));
    }
    // The configuration goes first, while the doubles are still in place for whatever the task
    // does as it ends; only then is their record cleared.
    void TearDown() override {
        PeConfigTest::TearDown();
        cec_partners::Reset();
    }

    // Never null once SetUp has run; saying so keeps the optimiser from
    // warning about stores through a null handle.
    tagICONFIGUREHANDLE* h() const {
        tagICONFIGUREHANDLE* handle = config();
        if (!handle) std::abort();
        return handle;
    }

    // The handle also serves as the host's context. A failed ASSERT in this helper, as in CableIn
    // and GoActive, leaves only the helper and not the test that called it.
    void Install() { ASSERT_EQ(PEiConfigureInstallCECEventCallback(pe(), HostCallback, h()), PE_SUCCESS); }

    // Callback installed, TV plugged, cable-in handled.
    void CableIn() {
        // Counted relative to earlier calls, so that a cable-in is recognised by one more read of
        // the address whatever the record already holds.
        const u32 before = cec_partners::Count("SetPhysAddr");
        Install();
        hdmi::Plug();
        // The count alone is not enough: the address is read in the middle of the handling, and
        // the state change and the scheduling of a retry come after it. TaskSettled covers that
        // remainder.
        ASSERT_TRUE(
            WaitUntil([&] { return cec_partners::Count("SetPhysAddr") == before + 1 && TaskSettled(h()); }));
    }

    // Through a cable-in with the physical address 1.2.3.4 to the active
    // state, holding the candidate at `index`.
    void GoActive(i8 index) {
        // Has to come before the cable-in, because the task reads the address while handling it.
        // With none armed the state would stay inactive and the check below would fail.
        cec_partners::ArmPhysAddr(1, 2, 3, 4);
        CableIn();
        ASSERT_EQ(StateOf(h()), CEC_STATE_ACQUIRE_ADDR);
        {
            // The task shares the index, so it is written under the mutex. The block ends before
            // the message is sent, which leaves the mutex free when the task wakes.
            PeConfigLock lock(h()->cecMutex);
            h()->cecAddrIndex = index;
        }
        // Stands in for the end of a successful acquisition, which the doubles never report by
        // themselves. The task accepts this message only in the acquire state, hence the check
        // before it.
        ASSERT_EQ(peSendCecTaskMsg(CECTASK_MSGTYPE_LOGADDR_ACQUIRED, h(), 0), PE_SUCCESS);
        ASSERT_TRUE(WaitSettled(h()));
        ASSERT_EQ(StateOf(h()), CEC_STATE_ACTIVE);
    }

    // Being a member, it is built before SetUp runs, so lines printed while the configuration
    // starts are captured as well. Tests that want an empty log clear it themselves.
    LogCapture log_;
};

TEST_F(CecTaskTest, RunsInactiveWithItsTimeoutTimerAndIgnoresTheCableUntilAHostCallbackIsInstalled) {
    // Minus one means that no candidate is held yet; the indices start at 0.
    EXPECT_EQ(h()->cecAddrIndex, -1);
    EXPECT_NE(h()->cecXmitTimeoutTimer, 0u);
    EXPECT_EQ(h()->cecAcqAddrTimer, 0u);  // made on first use
    EXPECT_EQ(h()->cecXmitRetryTimer, 0u);
    EXPECT_EQ(hdmi::Settings().cec_connect, nullptr);

    // The platform has no connect callback at this point, so plugging has no way to reach the
    // task. The delay further down gives a late event time to show itself.
    hdmi::Plug();
    ASSERT_TRUE(WaitSettled(h()));
    (void)OS_TaskDelayMsec(50);
    EXPECT_EQ(hdmi::Callbacks().cec_connect, 0u);
    EXPECT_EQ(StateOf(h()), CEC_STATE_INACTIVE);
    EXPECT_FALSE(log_.contains(kCableInBanner));
    EXPECT_TRUE(cec_partners::Calls().empty());
}

// The TV is already on the cable when the host installs its callback: the
// platform reports the connection and the task takes it as a cable-in.
TEST_F(CecTaskTest, CableInWithoutAPhysicalAddressTellsTheHostAndStaysInactive) {
    hdmi::Plug();
    Install();
    // On its own a settled task could also mean that the event has not arrived yet, so the call is
    // awaited first and the end of its handling second.
    ASSERT_TRUE(WaitUntil([] { return cec_partners::Count("SetPhysAddr") == 1; }));
    ASSERT_TRUE(WaitSettled(h()));

    const bdvd_output_hdmi_settings s = hdmi::Settings();
    EXPECT_EQ(s.cec_connect, &peiConfigCECConnect_cb);
    // The callbacks receive the configuration handle as their context; tests further down call
    // them directly with the same handle.
    EXPECT_EQ(s.cec_connect_context, h());
    EXPECT_EQ(s.cec_disconnect, &peiConfigCECDisconnect_cb);
    EXPECT_EQ(s.cec_disconnect_context, h());
    EXPECT_NE(h()->hdmiOutput, nullptr);

    // The host hears of the inactive state first, on the task, unlocked, with
    // no message; only then is the physical address read.
    EXPECT_EQ(cec_partners::Calls(), (Calls{"event 0", "SetPhysAddr"}));
    EXPECT_TRUE(LoggedBare(log_.text(), kCableInBanner)) << log_.text();
    EXPECT_EQ(StateOf(h()), CEC_STATE_INACTIVE);
    // The flag follows the cable and the state follows the address: plugged in without a physical
    // address gives 1 here and an inactive state.
    EXPECT_EQ(h()->cecHotPlug.load(), 1u);
    EXPECT_FALSE(bus::Enabled());
}

TEST_F(CecTaskTest, CableInWithAPhysicalAddressEnablesCecAndStartsARoundOfAcquisition) {
    cec_partners::ArmPhysAddr(1, 0, 0, 0);
    CableIn();
    EXPECT_EQ(cec_partners::Calls(), (Calls{"event 0", "SetPhysAddr", "ScheduleAcqAddrRetry(1)"}));
    EXPECT_EQ(StateOf(h()), CEC_STATE_ACQUIRE_ADDR);
    EXPECT_TRUE(bus::Enabled());
    EXPECT_EQ(h()->cecPhysAddr[0], 0x10);
    EXPECT_EQ(h()->cecPhysAddr[1], 0x00);
}

// A re-plug resets the transmit side and the physical address but keeps the
// candidate index, so the next acquisition starts where the last one held.
TEST_F(CecTaskTest, ReplugResetsTransmitSideStopsTimersAndKeepsTheCandidate) {
    // Candidate 1 differs from both the starting value -1 and the first index 0, so a reset of the
    // index could not pass unnoticed at the end.
    GoActive(1);
    hdmi::Unplug();
    // The unplug reaches the task by way of a message. Waiting for the banner first rules out a
    // task that looks settled only because the message is still to come.
    ASSERT_TRUE(WaitUntil([this] { return log_.contains(kCableOutBanner) && TaskSettled(h()); }));
    EXPECT_TRUE(LoggedBare(log_.text(), kCableOutBanner));
    EXPECT_EQ(StateOf(h()), CEC_STATE_ACTIVE);  // a cable-out changes no state
    EXPECT_EQ(h()->cecHotPlug.load(), 0u);

    {
        // Builds an unfinished transmission by hand: in progress, two retries used, the timeout
        // running. Each value differs from what a reset leaves, so the checks after the re-plug
        // prove that the reset took place.
        PeConfigLock lock(h()->cecMutex);
        PeCecXmitState(h()).store(CEC_XMIT_IN_PROGRESS);
        h()->cecRetryCount = 2;
        h()->cecAddrStopIndex = 0;
        ASSERT_EQ(OS_TimerSetMsec(h()->cecXmitTimeoutTimer, 1100), 0);
    }
    // Without an address the second cable-in ends in the inactive state. Were it still armed, the
    // task would go on to acquire and the address bytes would read 0x12 0x34 and not the cleared
    // value.
    cec_partners::DisarmPhysAddr();
    log_.clear();
    hdmi::Plug();
    ASSERT_TRUE(WaitUntil([] { return cec_partners::Count("SetPhysAddr") == 2; }));
    ASSERT_TRUE(WaitSettled(h()));

    EXPECT_EQ(StateOf(h()), CEC_STATE_INACTIVE);
    EXPECT_EQ(PeCecXmitState(h()).load(), CEC_XMIT_IDLE);
    EXPECT_EQ(h()->cecRetryCount, 0);
    // Both bytes at 0xFF, that is F.F.F.F, mark an address that is not known.
    EXPECT_EQ(h()->cecPhysAddr[0], 0xFF);
    EXPECT_EQ(h()->cecPhysAddr[1], 0xFF);
    EXPECT_EQ(h()->cecAddrIndex, 1);
    EXPECT_EQ(h()->cecAddrStopIndex, 0);
    EXPECT_FALSE(bus::Enabled());
    // Starts at 1 so that the 0 expected below must come from the timer and not from the variable
    // itself.
    u32 left = 1;
    ASSERT_EQ(OS_TimerGetTimeMsec(h()->cecXmitTimeoutTimer, &left), 0);
    EXPECT_EQ(left, 0u);
    (void)OS_TaskDelayMsec(1500);
    // The timer was set to 1100 ms and the delay runs 1500 ms past the re-plug, so a timer that
    // was still running would have fired by now.
    EXPECT_EQ(cec_partners::Count("TransmitTimeoutProc"), 0u) << "the stopped timer fired";
}

class CecRedundantCableTest : public CecTaskTest, public ::testing::WithParamInterface<bool> {
protected:
    PeConfigEnv::Options Options() override {
        PeConfigEnv::Options o;
        // With the parameter false the variable is not set at all, and the same events must then
        // leave no trace lines.
        if (GetParam()) o.env = {{"pe_debug_cec", "y"}};
        return o;
    }
};

// A second cable-in or cable-out without the other between is only traced,
// and the trace follows pe_debug_cec.
TEST_P(CecRedundantCableTest, IsOnlyTraced) {
    const bool trace = GetParam();
    CableIn();
    // The cable is still in, so the second event is raised by calling the platform's callback
    // directly.
    peiConfigCECConnect_cb(h());
    ASSERT_TRUE(WaitSettled(h()));
    // The count stays at one: a redundant cable-in must not read the address again or start
    // another round of acquisition.
    EXPECT_EQ(cec_partners::Count("SetPhysAddr"), 1u);
    EXPECT_EQ(Occurrences(log_.text(), kCableInBanner), 1u);
    EXPECT_EQ(log_.contains("peiConfigCECTask: received redundant cable-in event"), trace);
    EXPECT_EQ(log_.contains("peiConfigCECConnect_cb: CEC Connect/Cable-In Event"), trace);

    hdmi::Unplug();
    ASSERT_TRUE(WaitUntil([this] { return log_.contains(kCableOutBanner) && TaskSettled(h()); }));
    peiConfigCECDisconnect_cb(h());
    ASSERT_TRUE(WaitSettled(h()));
    EXPECT_EQ(Occurrences(log_.text(), kCableOutBanner), 1u);
    EXPECT_EQ(log_.contains("peiConfigCECTask: received redundant cable-out event"), trace);
    EXPECT_EQ(log_.contains("peiConfigCECDisconnect_cb: CEC Disconnect/Cable-Out Event"), trace);
}
INSTANTIATE_TEST_SUITE_P(Trace, CecRedundantCableTest, ::testing::Bool());

// A candidate index and the logical address that the task must take when it goes active holding
// it.
struct ActiveCase {
    i8 index;
    u8 logical;
};
class CecGoingActiveTest : public CecTaskTest, public ::testing::WithParamInterface<ActiveCase> {};

TEST_P(CecGoingActiveTest, SetsTheAddressFlushesWaitingMessagesAndTellsTheHost) {
    cec_partners::ArmPhysAddr(1, 2, 3, 4);
    CableIn();
    {
        PeConfigLock lock(h()->cecMutex);
        h()->cecAddrIndex = GetParam().index;
    }
    // Both messages are queued while the address is still being acquired, so going active finds
    // them waiting.
    ASSERT_TRUE(
        QueueXmit(h(), {.destination = 0, .initiator = 0, .length = 2, .opcode = 0x83, .operands = {}}));
    ASSERT_TRUE(
        QueueXmit(h(), {.destination = 5, .initiator = 0, .length = 1, .opcode = 0x8F, .operands = {}}));

    ASSERT_EQ(peSendCecTaskMsg(CECTASK_MSGTYPE_LOGADDR_ACQUIRED, h(), 0), PE_SUCCESS);
    ASSERT_TRUE(WaitSettled(h()));

    EXPECT_EQ(StateOf(h()), CEC_STATE_ACTIVE);
    EXPECT_EQ(bus::LogicalAddress(), GetParam().logical);
    const std::string text = log_.text();
    EXPECT_TRUE(LoggedBare(
        text, "[ CEC Active: LogAddr: " + std::to_string(GetParam().logical) + ", PhysAddr: 1.2.3.4 ]"))
        << text;
    // The fields are the destination, the length and the opcode, the last in lower-case hex: 0x8F
    // is printed as 0x8f.
    EXPECT_NE(text.find("peiConfigCECTask: flushing unsent CEC message [DA=0,LEN=2,OP=0x83]"),
              std::string::npos);
    EXPECT_NE(text.find("peiConfigCECTask: flushing unsent CEC message [DA=5,LEN=1,OP=0x8f]"),
              std::string::npos);
    EXPECT_EQ(h()->cecXmitQueue->NumFull(), 0u);
    // The active event comes last, and no transmit call stands in the list: the waiting messages
    // are dropped, not sent.
    EXPECT_EQ(cec_partners::Calls(), (Calls{"event 0", "SetPhysAddr", "ScheduleAcqAddrRetry(1)", "event 1"}));
}
// Indices 0, 1 and 2 give 4, 8 and 11, the logical addresses of playback devices in CEC. Index -1,
// no candidate held, gives 15, the unregistered address.
INSTANTIATE_TEST_SUITE_P(Candidates, CecGoingActiveTest,
                         ::testing::Values(ActiveCase{-1, 15}, ActiveCase{0, 4}, ActiveCase{1, 8},
                                           ActiveCase{2, 11}));

// The platform's CEC callback, given the handle at cable-in, brings every bus
// event to the task as a CEC message.
TEST_F(CecTaskTest, FramesOnTheBusReachTheTaskAsCecMessages) {
    // Candidate 0 holds logical address 4, so the first frame is addressed to this device and the
    // second, to 15, is a broadcast. Both have to arrive.
    GoActive(0);
    bus::InjectFrame({.initiator = 0, .destination = 4, .bytes = {0x8F}});
    bus::InjectFrame({.initiator = 0, .destination = 15, .bytes = {0x36}});
    ASSERT_TRUE(WaitUntil([] { return cec_partners::Count("HandleCECMessage") == 2; }));
    ASSERT_TRUE(WaitSettled(h()));
    // Checked again once the task has settled, because the wait returns at the second message and
    // would not see a third.
    EXPECT_EQ(cec_partners::Count("HandleCECMessage"), 2u);
}

// Each message type goes to its handler only in the states that accept it;
// the others print their message, or nothing, and change no state.
struct DispatchCase {
    // Also becomes the suffix of the generated test's name, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    u32 state;
    u32 type;
    const char* call;  // the partner called, or ""
    const char* log;   // a line printed, or "": nothing printed at all
};
class CecDispatchTest : public CecTaskTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(CecDispatchTest, FollowsTheState) {
    const DispatchCase& c = GetParam();
    // Setting the state directly skips the cable-in and its partner calls, so the call list
    // afterwards holds only what this one message caused.
    ForceState(h(), c.state);
    log_.clear();
    ASSERT_EQ(peSendCecTaskMsg(c.type, h(), 0), PE_SUCCESS);
    ASSERT_TRUE(WaitSettled(h()));

    EXPECT_EQ(cec_partners::Calls(), *c.call ? Calls{c.call} : Calls{});
    if (*c.log) {
        EXPECT_TRUE(log_.contains(c.log)) << log_.text();
    } else {
        EXPECT_EQ(log_.text(), "");
    }
    // This holds for the accepted messages too, since the partners are doubles that only record
    // the call.
    EXPECT_EQ(StateOf(h()), c.state);
    ForceState(h(), CEC_STATE_INACTIVE);
}
constexpr const char* kAcquiredElsewhere =
    "peiConfigCECTask: CECTASK_MSGTYPE_LOGADDR_ACQUIRED rcvd when not in CEC_STATE_ACQUIRE_ADDR";
constexpr const char* kNextElsewhere =
    "peiConfigCECTask: CECTASK_MSGTYPE_ACQUIRE_NEXT_ADDR rcvd when not in CEC_STATE_ACQUIRE_ADDR";
// The acquired message in the acquire state is left out because it does change the state;
// CecGoingActiveTest covers it. The last two rows send types the task does not know, which it
// prints in hex and otherwise ignores.
INSTANTIATE_TEST_SUITE_P(
    Types, CecDispatchTest,
    ::testing::Values(
        DispatchCase{"AcquiredWhenInactive", CEC_STATE_INACTIVE, CECTASK_MSGTYPE_LOGADDR_ACQUIRED, "",
                     kAcquiredElsewhere},
        DispatchCase{"AcquiredWhenActive", CEC_STATE_ACTIVE, CECTASK_MSGTYPE_LOGADDR_ACQUIRED, "",
                     kAcquiredElsewhere},
        DispatchCase{"NextWhenInactive", CEC_STATE_INACTIVE, CECTASK_MSGTYPE_ACQUIRE_NEXT_ADDR, "",
                     kNextElsewhere},
        DispatchCase{"NextWhenActive", CEC_STATE_ACTIVE, CECTASK_MSGTYPE_ACQUIRE_NEXT_ADDR, "",
                     kNextElsewhere},
        DispatchCase{"NextWhenAcquiring", CEC_STATE_ACQUIRE_ADDR, CECTASK_MSGTYPE_ACQUIRE_NEXT_ADDR,
                     "AcquireLogAddr", ""},
        DispatchCase{"RetryWhenInactive", CEC_STATE_INACTIVE, CECTASK_MSGTYPE_ACQUIRE_RETRY, "AcquireLogAddr",
                     ""},
        DispatchCase{"RetryWhenActive", CEC_STATE_ACTIVE, CECTASK_MSGTYPE_ACQUIRE_RETRY, "AcquireLogAddr",
                     ""},
        DispatchCase{"ReadyWhenInactive", CEC_STATE_INACTIVE, CECTASK_READY_TO_TRANSMIT, "", ""},
        DispatchCase{"ReadyWhenAcquiring", CEC_STATE_ACQUIRE_ADDR, CECTASK_READY_TO_TRANSMIT, "", ""},
        DispatchCase{"ReadyWhenActive", CEC_STATE_ACTIVE, CECTASK_READY_TO_TRANSMIT, "TransmitReady", ""},
        DispatchCase{"MessageWhenInactive", CEC_STATE_INACTIVE, CECTASK_MSGTYPE_CEC_MESSAGE,
                     "HandleCECMessage", ""},
        DispatchCase{"MessageWhenAcquiring", CEC_STATE_ACQUIRE_ADDR, CECTASK_MSGTYPE_CEC_MESSAGE,
                     "HandleCECMessage", ""},
        DispatchCase{"Nine", CEC_STATE_INACTIVE, 9, "", "peiConfigCECTask(): ERROR -- INVALID COMMAND (0x9)"},
        DispatchCase{"Large", CEC_STATE_ACTIVE, 0xABCD, "",
                     "peiConfigCECTask(): ERROR -- INVALID COMMAND (0xabcd)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CecTaskTest, InvalidMessagesGoBackToTheFreeList) {
    // Three times the queue's depth: if handling an invalid message kept its entry, the free list
    // would run dry after at most one depth of messages and the send would fail. Settling after
    // each one keeps the queue from filling merely because the test is quick.
    for (int i = 0; i < 3 * static_cast<int>(kCecTaskQueueDepth); ++i) {
        ASSERT_EQ(peSendCecTaskMsg(9, h(), 0), PE_SUCCESS) << "message " << i;
        ASSERT_TRUE(WaitSettled(h()));
    }
}

// A null callback switches CEC off; a callback installed again while the TV
// is off the cable registers the cable callbacks but starts nothing until
// the next cable-in.
TEST_F(CecTaskTest, NullCallbackSwitchesCecOffUntilACallbackAndACableInFollow) {
    GoActive(0);
    ASSERT_TRUE(
        QueueXmit(h(), {.destination = 4, .initiator = 0, .length = 1, .opcode = 0x36, .operands = {}}));
    {
        // Together with the queued message this leaves three things for the switch-off to clear:
        // the queue, the transmit state and the retry count.
        PeConfigLock lock(h()->cecMutex);
        PeCecXmitState(h()).store(CEC_XMIT_RETRY_WAIT);
        h()->cecRetryCount = 1;
    }
    log_.clear();
    // The context passed is not null, yet both the callback and the context must read null
    // afterwards.
    ASSERT_EQ(PEiConfigureInstallCECEventCallback(pe(), nullptr, h()), PE_SUCCESS);
    ASSERT_TRUE(WaitSettled(h()));

    EXPECT_TRUE(LoggedBare(log_.text(), kDisabledBanner)) << log_.text();
    EXPECT_TRUE(
        log_.contains("peiConfigRegisterConnectCallbacks: flushing unsent CEC message [DA=4,LEN=1,OP=0x36]"));
    EXPECT_EQ(StateOf(h()), CEC_STATE_INACTIVE);
    EXPECT_FALSE(bus::Enabled());
    const bdvd_output_hdmi_settings off = hdmi::Settings();
    EXPECT_EQ(off.cec_connect, nullptr);
    EXPECT_EQ(off.cec_connect_context, nullptr);
    EXPECT_EQ(off.cec_disconnect, nullptr);
    EXPECT_EQ(off.cec_disconnect_context, nullptr);
    EXPECT_EQ(h()->cecEventCallback, nullptr);
    EXPECT_EQ(h()->cecEventContext, nullptr);
    EXPECT_EQ(h()->cecXmitQueue->NumFull(), 0u);
    EXPECT_EQ(PeCecXmitState(h()).load(), CEC_XMIT_IDLE);
    EXPECT_EQ(h()->cecRetryCount, 0);
    EXPECT_EQ(h()->cecPhysAddr[0], 0xFF);
    // The flag drops although the TV is still on the cable; the unplug comes only further down.
    EXPECT_EQ(h()->cecHotPlug.load(), 0u);

    hdmi::Unplug();  // no cable callbacks: nothing reaches the task
    (void)OS_TaskDelayMsec(50);
    Install();
    ASSERT_TRUE(WaitSettled(h()));
    (void)OS_TaskDelayMsec(50);
    EXPECT_EQ(hdmi::Settings().cec_connect, &peiConfigCECConnect_cb);
    // Still the one read from GoActive: installing the callback with the cable out has not led to
    // another.
    EXPECT_EQ(cec_partners::Count("SetPhysAddr"), 1u);
    EXPECT_EQ(StateOf(h()), CEC_STATE_INACTIVE);

    hdmi::Plug();
    // The first of the two calls belongs to GoActive. The address armed there is still in force,
    // so this cable-in goes straight on to acquisition.
    ASSERT_TRUE(WaitUntil([] { return cec_partners::Count("ScheduleAcqAddrRetry(1)") == 2; }));
    EXPECT_EQ(StateOf(h()), CEC_STATE_ACQUIRE_ADDR);
    EXPECT_TRUE(bus::Enabled());
}

TEST_F(CecTaskTest, InstallingACallbackChangesNoState) {
    // The TV is plugged in and a callback is already installed. Taking the second installation for
    // a new cable-in would throw the state back to inactive.
    GoActive(2);
    Install();
    ASSERT_TRUE(WaitSettled(h()));
    EXPECT_EQ(StateOf(h()), CEC_STATE_ACTIVE);
    EXPECT_TRUE(bus::Enabled());
}

// The busy mask of the idle query, one cause at a time and together.
struct BusyCase {
    const char* name;
    u32 state;
    u32 xmitState;
    bool xmitWaiting;
    bool taskBusy;
    // One bit for each cause: 0x01 acquiring an address, 0x02 a transmit state other than idle,
    // 0x04 messages in the transmit queue, 0x08 the task at work. With all four present the mask
    // is 0x0F.
    u32 mask;  // 0: idle
};
class CecIdleTest : public CecTaskTest, public ::testing::WithParamInterface<BusyCase> {
protected:
    PeConfigEnv::Options Options() override {
        PeConfigEnv::Options o;
        // The query answers only yes or no, so the cause is read from the mask line in the log,
        // with the CEC trace switched on.
        o.env = {{"pe_debug_cec", "y"}};
        return o;
    }
};

TEST_P(CecIdleTest, ReportsEveryCause) {
    const BusyCase& c = GetParam();
    {
        PeConfigLock lock(h()->cecMutex);
        PeCecState(h()).store(c.state);
        PeCecXmitState(h()).store(c.xmitState);
    }
    if (c.xmitWaiting) {
        // An empty message will do, since only the fact that something is queued counts.
        ASSERT_TRUE(QueueXmit(h(), {}));
    }
    if (c.taskBusy) h()->cecTaskBusy.store(1);
    log_.clear();

    EXPECT_EQ(PEiConfigureIsCECIdle(pe()), c.mask == 0 ? 1u : 0u);
    char line[32];
    // Three hex digits, so all causes together read 0x00f. In the idle cases the line sought is
    // the one with 0x000, and it must be absent.
    std::snprintf(line, sizeof line, "CECIdle mask = 0x%03x", c.mask);
    EXPECT_EQ(log_.contains(line), c.mask != 0) << log_.text();

    // The causes were set by hand, so they are taken back by hand; teardown then meets an idle,
    // inactive task.
    h()->cecTaskBusy.store(0);
    PeCecFlushXmitQueue(h(), "test");
    ForceState(h(), CEC_STATE_INACTIVE);
    PeCecXmitState(h()).store(CEC_XMIT_IDLE);
}
INSTANTIATE_TEST_SUITE_P(
    Causes, CecIdleTest,
    ::testing::Values(BusyCase{"Inactive", CEC_STATE_INACTIVE, CEC_XMIT_IDLE, false, false, 0},
                      BusyCase{"Active", CEC_STATE_ACTIVE, CEC_XMIT_IDLE, false, false, 0},
                      BusyCase{"Acquiring", CEC_STATE_ACQUIRE_ADDR, CEC_XMIT_IDLE, false, false, 0x01},
                      BusyCase{"Sending", CEC_STATE_ACTIVE, CEC_XMIT_IN_PROGRESS, false, false, 0x02},
                      BusyCase{"RetryWait", CEC_STATE_ACTIVE, CEC_XMIT_RETRY_WAIT, false, false, 0x02},
                      BusyCase{"Queued", CEC_STATE_ACTIVE, CEC_XMIT_IDLE, true, false, 0x04},
                      BusyCase{"TaskBusy", CEC_STATE_INACTIVE, CEC_XMIT_IDLE, false, true, 0x08},
                      BusyCase{"All", CEC_STATE_ACQUIRE_ADDR, CEC_XMIT_RETRY, true, true, 0x0F}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CecHostInterfaceTest, RefusesWithoutHandleConfigurationOrTask) {
    LogCapture log;
    // Zero-initialised, so it is a valid PE handle that carries no configuration.
    tagPEHANDLE bare{};
    EXPECT_EQ(PEiConfigureInstallCECEventCallback(nullptr, HostCallback, nullptr), PE_INVALID_PARAM);
    EXPECT_TRUE(log.contains("PEiConfigureInstallCECEventCallback: Null pointer (handle="));
    EXPECT_EQ(PEiConfigureInstallCECEventCallback(&bare, HostCallback, nullptr), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("PEiConfigureInstallCECEventCallback: iConfigure handle is NULL!"));

    // A missing PE handle reads as idle, a missing configuration as busy.
    EXPECT_EQ(PEiConfigureIsCECIdle(nullptr), 1u);
    EXPECT_TRUE(log.contains("PEiConfigureIsCECIdle(): ERROR -- PE handle is NULL"));
    EXPECT_EQ(PEiConfigureIsCECIdle(&bare), 0u);
    EXPECT_TRUE(log.contains("PEiConfigureIsCECIdle(): ERROR -- PEiConfigure is not created"));
}

class CecDisabledTest : public PeConfigTest {
protected:
    PeConfigEnv::Options Options() override {
        PeConfigEnv::Options o;
        o.env = {{"pe_disable_cec", "y"}};
        return o;
    }
};

TEST_F(CecDisabledTest, AnswersAsForATaskThatNeverStarted) {
    LogCapture log;
    // A zero task handle shows that pe_disable_cec kept the task from being created, although the
    // configuration itself exists.
    ASSERT_EQ(config()->cecTask, 0u);
    // The same code as for a missing configuration; only the log line tells the two refusals
    // apart.
    EXPECT_EQ(PEiConfigureInstallCECEventCallback(pe(), HostCallback, config()), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("PEiConfigureInstallCECEventCallback: CEC Task is not initialized!"));
    // Without a task nothing can be under way, so the answer is idle, unlike the busy answer for a
    // missing configuration.
    EXPECT_EQ(PEiConfigureIsCECIdle(pe()), 1u);
    // The refused installation must not have registered the cable callbacks with the platform
    // either.
    EXPECT_EQ(hdmi::Settings().cec_connect, nullptr);
}

}  // namespace
