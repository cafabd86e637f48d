// Power states: the boot cycle, standby and its wake-ups, the refused
// transitions, and what the power device is told.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/metanav/engine/metanav.h"
#include "decoder/standin_power.h"
#include "recorders/log_capture.h"
#include "engine/metanav_env.h"
#include "ntfy/ntfy.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "recording_nav.h"

namespace {

using standin::powerdev::Requests;

// Reduces the device's recorded requests to their codes, so that a test can compare a whole
// sequence at once; masks, flags and arguments are checked separately where they matter.
std::vector<u32> RequestCodes() {
    std::vector<u32> codes;
    for (const auto& r : Requests()) codes.push_back(r.request);
    return codes;
}

// The output side's power calls from the `from`th on.
std::vector<standin::power::PowerRequest> PlatformPowerCalls(size_t from) {
    // Both iterators must come from this one vector. The start is clamped to its size, so a `from`
    // beyond the end gives an empty list: with 3 calls and `from` 5, it starts at 3, which is the
    // end.
    const auto all = standin::power::Requests();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

// The output format the configuration was last given.
_tagPE_ICONFIGURE_VIDEO_FORMAT VideoOutput() {
    // Reads the field straight from the handle, so the presentation engine must exist when this is
    // called.
    return static_cast<tagPEHANDLE*>(cMetaNav::m_PE)->hIConfigure->videoFormat;
}

class MetaNavPower : public MetaNavTest {
protected:
    // The status events of power transitions, in order; display changes the
    // output side reports meanwhile are left out.
    std::vector<u32> PowerEvents() const {
        std::vector<u32> types;
        constexpr u32 kPower[] = {USR_EVENT_POWERED_UP,    USR_EVENT_POWER_OFF,      USR_EVENT_DARK,
                                  USR_EVENT_WOKEN_BY_HDMI, USR_EVENT_WOKEN_BY_TIMER, USR_EVENT_SPLASH_SCREEN};
        // Filtering keeps the order of arrival, which the tests compare.
        for (u32 t : env_.EventTypes())
            if (std::ranges::find(kPower, t) != std::end(kPower)) types.push_back(t);
        return types;
    }
};

TEST_F(MetaNavPower, BootCycleToFullPowerInOrder) {
    cMetaNav& e = *engine();
    // Calls made while the environment came up are counted here and skipped later, so that just
    // those of this cycle are compared.
    const size_t platformCallsBefore = standin::power::Requests().size();
    EXPECT_EQ(e.BootupToFullPower(1), 0u);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].request, POWER_SET_MASK);
    // Forcing adds the timer bit to the default mask: 0x5F | 0x20 = 0x7F. That bit lets the timer
    // end the standby further down.
    EXPECT_EQ(Requests()[0].mask, 0x5Fu | POWER_EVENT_TIMER);
    EXPECT_EQ(Requests()[0].flag, 1u);

    ASSERT_EQ(e.CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 0), 0u);
    ASSERT_EQ(DrainCommandTask(e), 0u);
    EXPECT_EQ(e.m_PowerState.load(), 2u);

    ASSERT_EQ(e.CommandHandler(ZEBU_COMMAND_DARK, 0), 0u);
    // No drain is needed after dark or standby, since both return after the transition has run.
    // The power toggle is queued here and has to be drained.
    EXPECT_EQ(e.m_PowerState.load(), 3u);
    EXPECT_FALSE(standin::power::InterruptsOn());

    // The forced timer wake: standby returns at once.
    standin::powerdev::Wake(POWER_EVENT_TIMER);
    // The wake has to be posted before this call: standby holds its caller until the device wakes,
    // and this thread could not post it afterwards.
    ASSERT_EQ(e.CommandHandler(ZEBU_COMMAND_STANDBY, 0), 0u);
    EXPECT_EQ(e.m_PowerState.load(), 4u);
    EXPECT_EQ(e.m_WakeReasons.load(), 4u);

    e.m_VideoOutput = 9;  // restored at power-up
    ASSERT_EQ(e.CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 0), 0u);
    ASSERT_EQ(DrainCommandTask(e), 0u);
    EXPECT_EQ(e.m_PowerState.load(), 1u);
    EXPECT_EQ(VideoOutput(), 9u);

    EXPECT_EQ(PowerEvents(), (std::vector<u32>{USR_EVENT_POWER_OFF, USR_EVENT_DARK, USR_EVENT_WOKEN_BY_TIMER,
                                               USR_EVENT_SPLASH_SCREEN, USR_EVENT_POWERED_UP}));
    EXPECT_EQ(RequestCodes(), (std::vector<u32>{POWER_SET_MASK, POWER_GO_DARK, POWER_GO_STANDBY,
                                                POWER_GO_ACTIVE, POWER_SET_MASK}));
    const auto requests = Requests();
    EXPECT_EQ(requests[3].argument, 0u);
    // The forced timer wake lasts for one cycle: the mask sent at power-up is the plain 0x5F
    // again, with its flag back at 0.
    EXPECT_EQ(requests[4].mask, 0x5Fu);
    EXPECT_EQ(requests[4].flag, 0u);
    const auto platform = PlatformPowerCalls(platformCallsBefore);
    using R = standin::power::Request;
    ASSERT_EQ(platform.size(), 3u);
    EXPECT_EQ(platform[0].request, R::Dark);
    EXPECT_EQ(platform[1].request, R::Drowsy);
    EXPECT_EQ(platform[1].mode, 3u);
    EXPECT_EQ(platform[2].request, R::FullPower);

    // Full power back to off: the output goes to its off format.
    ASSERT_EQ(e.CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 0), 0u);
    ASSERT_EQ(DrainCommandTask(e), 0u);
    EXPECT_EQ(e.m_PowerState.load(), 2u);
    EXPECT_EQ(PowerEvents().back(), 27u);
    // The output had been put back to 9 by the power-up, so 21 can only come from this power-down.
    EXPECT_EQ(VideoOutput(), 21u);
}

TEST_F(MetaNavPower, PowerUpForAnEjectTellsTheDevice) {
    // The device is told to go active when the toggle starts from state 4; from state 1 the same
    // command powers down.
    engine()->m_PowerState = 4;
    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 8), 0u);
    ASSERT_EQ(DrainCommandTask(*engine()), 0u);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].request, POWER_GO_ACTIVE);
    EXPECT_EQ(requests[0].argument, POWER_ACTIVE_FOR_EJECT);
    // The mask request reuses the record of the first.
    EXPECT_EQ(requests[1].request, POWER_SET_MASK);
    EXPECT_EQ(requests[1].argument, POWER_ACTIVE_FOR_EJECT);
}

// The transitions that change nothing (refused or ignored), from every state.
struct Unchanged {
    // Written straight into m_PowerState before the command is sent, so each case starts there
    // without the transitions that normally lead to it.
    u32 state;
    ZEBU_COMMAND command;
    bool refusedLine;  // "Invalid Standby State!" logged
};

class MetaNavPowerUnchanged : public MetaNavPower, public ::testing::WithParamInterface<Unchanged> {};

TEST_P(MetaNavPowerUnchanged, StateAndDeviceStayAsTheyWere) {
    const Unchanged& c = GetParam();
    engine()->m_PowerState = c.state;
    LogCapture log;
    ASSERT_EQ(engine()->CommandHandler(c.command, 0), 0u);
    ASSERT_EQ(DrainCommandTask(*engine()), 0u);
    EXPECT_EQ(engine()->m_PowerState.load(), c.state);
    // An unchanged state is not enough: the device must get no request and the host no event
    // either.
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(env_.Events().empty());
    EXPECT_EQ(log.contains("src/core/metanav/metanav::PowerToggle() -- Invalid Standby State!"),
              c.refusedLine);
}

// A toggle from 2 or 3 is refused with a log line, while standby and dark are ignored silently.
// The states missing here are those where the command acts, such as standby from 3 and 4 or dark
// from 2 and 4.
INSTANTIATE_TEST_SUITE_P(
    Table, MetaNavPowerUnchanged,
    ::testing::Values(Unchanged{2, ZEBU_COMMAND_POWER_TOGGLE, true},
                      Unchanged{3, ZEBU_COMMAND_POWER_TOGGLE, true},
                      Unchanged{0, ZEBU_COMMAND_STANDBY, false}, Unchanged{1, ZEBU_COMMAND_STANDBY, false},
                      Unchanged{2, ZEBU_COMMAND_STANDBY, false}, Unchanged{0, ZEBU_COMMAND_DARK, false},
                      Unchanged{1, ZEBU_COMMAND_DARK, false}, Unchanged{3, ZEBU_COMMAND_DARK, false}));

TEST_F(MetaNavPower, SpuriousWakeUpIsSleptThroughAndBothReasonsReported) {
    engine()->m_PowerState = 3;
    // Both wakes are posted ahead of the command. The first carries no event bits, so standby must
    // go back to sleep; the second ends it. That is why two GO_STANDBY requests are expected.
    standin::powerdev::Wake(0);
    standin::powerdev::Wake(POWER_EVENT_HDMI | POWER_EVENT_TIMER);
    LogCapture log;
    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_STANDBY, 0), 0u);
    EXPECT_EQ(RequestCodes(), (std::vector<u32>{POWER_GO_STANDBY, POWER_GO_STANDBY}));
    EXPECT_TRUE(log.contains("src/core/metanav/metanav::Standby() -- Spurious wakeup, powering back down!"));
    // The logged value is the raw event word, with both bits set: 0x2000 for HDMI and 0x20 for the
    // timer.
    EXPECT_TRUE(log.contains("Woken up by HDMI (event.events is 0x00002020)!"));
    // Wake reasons are combined as bits: 2 for HDMI plus 4 for the timer gives 6.
    EXPECT_EQ(engine()->m_WakeReasons.load(), 6u);
    EXPECT_EQ(PowerEvents(), (std::vector<u32>{USR_EVENT_WOKEN_BY_HDMI, USR_EVENT_WOKEN_BY_TIMER}));
    EXPECT_EQ(engine()->m_PowerState.load(), 4u);
}

TEST_F(MetaNavPower, UpgradeWakeIsRecordedWithoutAnEvent) {
    engine()->m_PowerState = 4;
    engine()->m_WakeReasons = 4;  // from an earlier standby: cleared by this one
    standin::powerdev::Wake(POWER_EVENT_UPG);
    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_STANDBY, 0), 0u);
    // The old reason is replaced, not added to: keeping the earlier 4 would give 5.
    EXPECT_EQ(engine()->m_WakeReasons.load(), 1u);
    EXPECT_TRUE(env_.Events().empty());
}

// Shared between the test and the host task it spawns. It lives on the test's stack, so the task
// has to be joined before the test returns, and `done` is atomic because both sides use it.
struct StandbyCall {
    cMetaNav* engine;
    std::atomic<u32> done{0};
};

u32 StandbyThread(void* arg) {
    auto* call = static_cast<StandbyCall*>(arg);
    (void)call->engine->CommandHandler(ZEBU_COMMAND_STANDBY, 0);
    // Set after CommandHandler has returned, so a 1 means that the standby call is over.
    call->done = 1;
    return 0;
}

TEST_F(MetaNavPower, StandbyHoldsTheCallerUntilTheBoxWakes) {
    engine()->m_PowerState = 3;
    StandbyCall call{engine()};
    const u32 host = OS_TaskSpawnParam("HostStandby", 128, 0x10000, StandbyThread, &call, 0);
    ASSERT_NE(host, OS_INVALID_HANDLE);
    // Waits until the device is really in standby. Without this, the delay below might just
    // measure a task that had not started yet, and `done` would be 0 for the wrong reason.
    ASSERT_TRUE(WaitUntil([] { return standin::powerdev::StandbyWaiting(); }));
    (void)OS_TaskDelayMsec(500);
    EXPECT_EQ(call.done.load(), 0u);
    // The state stays at 3 for the whole sleep and moves to 4 after the wake, so state 4 means
    // that standby has ended.
    EXPECT_EQ(engine()->m_PowerState.load(), 3u);

    standin::powerdev::Wake(POWER_EVENT_HDMI);
    // The join comes before the delete and before `done` is read again, so the task has finished
    // with `call` by then.
    ASSERT_EQ(OS_TaskJoin(host), 0);
    OS_TaskDelete(host);
    EXPECT_EQ(call.done.load(), 1u);
    EXPECT_EQ(engine()->m_PowerState.load(), 4u);
    EXPECT_EQ(PowerEvents(), (std::vector<u32>{30}));
}

TEST_F(MetaNavPower, BootupToFullPowerOnlyBeforeTheFirstToggle) {
    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 0), 0u);
    ASSERT_EQ(DrainCommandTask(*engine()), 0u);
    ASSERT_EQ(engine()->m_PowerState.load(), 2u);
    // Once the first toggle has moved the state to 2, the call is refused with 1 and sends no mask
    // to the device.
    EXPECT_EQ(engine()->BootupToFullPower(1), 1u);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(MetaNavPower, PowerDownStopsNavigationAndBringsBDLiveStorageHome) {
    auto record = RecordingNav::Install(*engine(), MEDIA_FORMAT_DVD_V, MEDIUM_USB_A);
    engine()->m_PowerState = 1;
    // BD-Live storage sits on a different medium from the navigator, so its return to the internal
    // one is due to the power-down and not to the stop of navigation on USB A.
    engine()->m_BDLiveDevice = MEDIUM_USB_B;
    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 5), 0u);
    ASSERT_EQ(DrainCommandTask(*engine()), 0u);
    EXPECT_EQ(engine()->m_PowerState.load(), 2u);
    // A DVD navigator hears of the power toggle before it is stopped.
    EXPECT_EQ(record->Commands(), (std::vector<std::pair<u32, u32>>{{ZEBU_COMMAND_POWER_TOGGLE, 5}}));
    EXPECT_EQ(engine()->m_MediaNav.load(), nullptr);
    EXPECT_EQ(record->deleted, 1);
    EXPECT_EQ(engine()->m_BDLiveDevice.load(), static_cast<u32>(MEDIUM_INTERNAL));
    EXPECT_EQ(env_.CountEvents(USR_EVENT_POWER_OFF), 1u);
    EXPECT_EQ(PowerEvents().back(), 27u);
}

// The drive and the USB media really go at power-down, before the toggle
// returns: the handle is destroyed, the records are cleared and their removal
// is reported ahead of the "off" event.
TEST_F(MetaNavPower, PowerDownDestroysTheDriveAndForgetsUsbMedia) {
    cMetaNav& e = *engine();
    ASSERT_TRUE(env_.PowerUp());
    // The drive handle may appear after the power-up has completed, so the test waits for it;
    // otherwise the count of 1 below could be read too early.
    ASSERT_TRUE(WaitUntil([&] { return e.Loader() != nullptr; }));
    DRIVE_INFO drive{};
    DriveGetInfo(&drive);
    EXPECT_EQ(drive.handles, 1u);
    ASSERT_EQ(NtfyPostMount("/dev/sda1", "/mnt/removable/usba"), NTFY_OK);
    // The mount is handled after the notification returns. Waiting for the formats event ensures
    // that the USB record is filled in before its path is read.
    ASSERT_TRUE(env_.WaitForEvent(USR_EVENT_MEDIUM_FORMATS));
    ASSERT_STREQ(e.GetAvailableMediumInfo(MEDIUM_USB_A).path, "/mnt/removable/usba");
    // Clears what the power-up and the mount reported, so that the events examined later come from
    // the power-down.
    env_.ClearEvents();

    ASSERT_EQ(e.CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 0), 0u);
    ASSERT_EQ(DrainCommandTask(e), 0u);
    EXPECT_EQ(e.m_PowerState.load(), 2u);
    EXPECT_EQ(e.Loader(), nullptr);
    DriveGetInfo(&drive);
    EXPECT_EQ(drive.handles, 0u);
    EXPECT_EQ(drive.started, 0u);
    // Fetched again after the toggle: path, device and format must all be empty, not just one of
    // them.
    const ZEBU_MEDIUM_INFO usb = e.GetAvailableMediumInfo(MEDIUM_USB_A);
    EXPECT_STREQ(usb.path, "");
    EXPECT_STREQ(usb.device, "");
    EXPECT_EQ(usb.format, 0u);

    // Just these two event types are kept, so their relative order can be checked whatever else is
    // reported in between.
    std::vector<ZEBU_STATUS_EVENT> seen;
    for (const auto& ev : env_.Events())
        if (ev.type == USR_EVENT_MEDIUM_REMOVED || ev.type == USR_EVENT_POWER_OFF) seen.push_back(ev);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, USR_EVENT_MEDIUM_REMOVED);
    EXPECT_EQ(seen[0].p1, static_cast<uintptr_t>(MEDIUM_USB_A));
    EXPECT_EQ(seen[1].type, USR_EVENT_POWER_OFF);
}

class MetaNavPowerForcedByEnvironment : public MetaNavPower {
protected:
    MetaNavEnv::Options Options() override { return {.env = {{"FORCE_BOOTUP_TO_FULLPOWER", "1"}}}; }
};

TEST_F(MetaNavPowerForcedByEnvironment, MaskGetsTheTimerWake) {
    // The argument is 0, so the timer bit and the flag can come from the environment variable
    // alone.
    EXPECT_EQ(engine()->BootupToFullPower(0), 0u);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].mask, 0x7Fu);
    EXPECT_EQ(Requests()[0].flag, 1u);
}

TEST_F(MetaNavPower, UnforcedBootupSendsTheMaskAsItIs) {
    // Differs from the default 0x5F, which shows that the member is what gets sent; the timer bit
    // 0x20 is not added to it.
    engine()->m_WakeMask = 0x41;
    EXPECT_EQ(engine()->BootupToFullPower(0), 0u);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].mask, 0x41u);
    EXPECT_EQ(Requests()[0].flag, 0u);
}

class MetaNavPowerNoStandby : public MetaNavPower {
protected:
    MetaNavEnv::Options Options() override {
        return {.env = {{"FORCE_BOOTUP_TO_FULLPOWER_NO_STANDBY", "y"}}};
    }
};

TEST_F(MetaNavPowerNoStandby, FirstToggleGoesStraightToFullPower) {
    // The variable makes the engine start in state 4, so the first toggle powers up at once. The
    // request list below therefore has no dark or standby entry.
    ASSERT_EQ(engine()->m_PowerState.load(), 4u);
    ASSERT_TRUE(env_.PowerUp());
    EXPECT_EQ(RequestCodes(), (std::vector<u32>{POWER_GO_ACTIVE, POWER_SET_MASK}));
}

// Without the device every request fails and is logged; the transitions
// still complete, and standby returns at once.
class MetaNavPowerNoDevice : public MetaNavPower {
protected:
    MetaNavEnv::Options Options() override { return {.powerDevice = false}; }
};

TEST_F(MetaNavPowerNoDevice, EveryRequestFailsButTheStatesMoveOn) {
    LogCapture log;
    EXPECT_EQ(engine()->BootupToFullPower(1), 0u);
    ASSERT_TRUE(env_.PowerUp());
    EXPECT_EQ(engine()->m_PowerState.load(), 1u);
    // Standby came back without a wake, so no reason is recorded even though the state moved on.
    EXPECT_EQ(engine()->m_WakeReasons.load(), 0u);
    for (const char* line :
         {"BootupToFullPower() -- Cannot send SET_MASK ioctl!", "Dark() -- Cannot send GO_DARK ioctl!",
          "Standby() -- Cannot send GO_STANDBY ioctl!", "PowerToggle() -- Cannot send GO_ACTIVE ioctl!",
          "PowerToggle() -- Cannot send SET_MASK ioctl!"})
        EXPECT_TRUE(log.contains(std::string("src/core/metanav/metanav::") + line)) << line;
    // The failed requests never reach the device, so its record stays empty; the log lines above
    // are the evidence that they were tried.
    EXPECT_TRUE(Requests().empty());
}

TEST_F(MetaNavPower, FailingDeviceRequestsAreLoggedAndTheStandbyEnds) {
    engine()->m_PowerState = 3;
    standin::powerdev::FailRequests(true);
    LogCapture log;
    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_STANDBY, 0), 0u);
    EXPECT_EQ(engine()->m_PowerState.load(), 4u);
    // A failed request ends the standby after one attempt. It must not be treated like a spurious
    // wake, which sends GO_STANDBY again.
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_TRUE(log.contains("src/core/metanav/metanav::Standby() -- Cannot send GO_STANDBY ioctl!"));
}

TEST_F(MetaNavPower, ProgressLinesOnlyWhenTheHostAsksForThem) {
    LogCapture quiet;
    ASSERT_TRUE(env_.PowerUp());
    // The same power-up at the default print level must leave no progress line; the second half
    // raises the level and looks for them.
    EXPECT_FALSE(quiet.contains("Powering Up..."));

    QAPrintSetLevel(1);
    LogCapture log;
    for (ZEBU_COMMAND c : {ZEBU_COMMAND_POWER_TOGGLE, ZEBU_COMMAND_DARK})
        ASSERT_EQ(engine()->CommandHandler(c, 0), 0u);
    // Posted before the standby command, which would otherwise hold this thread.
    standin::powerdev::Wake(POWER_EVENT_TIMER);
    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_STANDBY, 0), 0u);
    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 0), 0u);
    ASSERT_EQ(DrainCommandTask(*engine()), 0u);
    QAPrintSetLevel(-1);
    const std::string text = log.text();
    size_t at = 0;
    for (const char* line : {"Powering Down...", "Powered Down", "Powering Up...", "Powered Up"}) {
        // Each search starts where the previous line was found, so the four lines must appear in
        // this order. If one is missing, `at` becomes npos and the searches after it fail as well.
        at = text.find(line, at);
        EXPECT_NE(at, std::string::npos) << line;
    }
    EXPECT_EQ(engine()->m_PowerState.load(), 1u);
}

}  // namespace
