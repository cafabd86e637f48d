// The stand-in's power states, interrupts, boot reason, watchdog and closed
// caption switches: records of what the engine asked, with their times.
#include <gtest/gtest.h>

#include "decoder/bdvd_power.h"
#include "decoder/bdvd_vbi.h"
#include "decoder/standin_vbi.h"
#include "periph_platform.h"

namespace {

using periph::NowUs;
using periph::RunMs;
using standin::power::Request;

// Adds nothing to the base fixture and only gives these tests their own suite name. None of them
// calls bdvd_init itself, unlike the life cycle test below, which is a plain TEST.
class PowerTest : public periph::PlatformTest {};

TEST_F(PowerTest, PowerStatesAreRecordedInOrder) {
    EXPECT_EQ(bdvd_get_curr_pwr_state(), standin::power::kPowerStateInitial);
    const u64 t0 = NowUs();
    ASSERT_EQ(bdvd_enter_full_power(), bdvd_ok);
    EXPECT_EQ(bdvd_get_curr_pwr_state(), BDVD_POWER_STATE_FULL);
    RunMs(10);
    // The flags are combined into one mode word, which the record must hold unchanged: the check
    // below expects 3.
    ASSERT_EQ(bdvd_enter_drowsy(BDVD_DROWSY_KEEP_CEC | 1), bdvd_ok);
    EXPECT_EQ(bdvd_get_curr_pwr_state(), standin::power::kPowerStateDrowsy);
    RunMs(10);
    ASSERT_EQ(bdvd_enter_dark(), bdvd_ok);
    EXPECT_NE(bdvd_get_curr_pwr_state(), BDVD_POWER_STATE_FULL);

    const auto requests = standin::power::Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].request, Request::FullPower);
    EXPECT_EQ(requests[1].request, Request::Drowsy);
    EXPECT_EQ(requests[1].mode, 3u);
    // t0 is taken before the first request, so only the first RunMs(10) lies between them: 10 ms
    // is 10000 us. The exact comparison holds only while the requests themselves take no time on
    // this clock.
    EXPECT_EQ(requests[1].time_us - t0, 10000u);
    EXPECT_EQ(requests[2].request, Request::Dark);

    standin::power::SetPowerState(BDVD_POWER_STATE_FULL);
    EXPECT_EQ(bdvd_get_curr_pwr_state(), BDVD_POWER_STATE_FULL);
}

TEST_F(PowerTest, TheWatchdogCountsKicksOnlyWhileItRuns) {
    // An argument of 0 is a kick, and the result is the timeout in force. With none set it returns
    // 0 and records nothing, so the kicks counted later start at index 0.
    EXPECT_EQ(bdvd_set_watchdog(0), 0u) << "no watchdog by default";
    EXPECT_TRUE(standin::power::WatchdogKicks().empty());

    standin::power::SetWatchdogTimeout(10);
    const u64 t0 = NowUs();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bdvd_set_watchdog(0), 10u);
        RunMs(2000);
    }
    const auto kicks = standin::power::WatchdogKicks();
    ASSERT_EQ(kicks.size(), 3u);
    EXPECT_EQ(kicks[0] - t0, 0u);
    // Kicks fall at 0, 2 and 4 s; the loop's last RunMs comes after the third kick and does not
    // count.
    EXPECT_EQ(kicks[2] - t0, 4000000u);

    EXPECT_EQ(bdvd_set_watchdog(8), 8u) << "a non-zero timeout (re)starts it";
    EXPECT_EQ(bdvd_set_watchdog(0), 8u);
}

TEST_F(PowerTest, InterruptsAndBootReason) {
    EXPECT_TRUE(standin::power::InterruptsOn());
    ASSERT_EQ(bdvd_enable_disable_interrupts(false), bdvd_ok);
    EXPECT_FALSE(standin::power::InterruptsOn());
    ASSERT_EQ(bdvd_enable_disable_interrupts(true), bdvd_ok);
    // Only the two calls are listed; the initial "on" state is no switch.
    const auto switches = standin::power::InterruptSwitches();
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_FALSE(switches[0].on);
    EXPECT_TRUE(switches[1].on);

    EXPECT_EQ(bdvd_get_boot_reason(), 0u);
    standin::power::SetBootReason(BDVD_BOOT_REASON_MAX);
    EXPECT_EQ(bdvd_get_boot_reason(), BDVD_BOOT_REASON_MAX);
}

// The records start afresh at every bring-up; the test's settings stay.
TEST(PowerLifeCycle, RecordsStartAfreshAtEveryInit) {
    periph::ResetControls();
    // Set before the first init, so it has to outlast two inits and an uninit to be read as 5
    // below.
    standin::power::SetBootReason(5);
    ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
    // Leaves something in the power and caption records, so that finding them empty after the
    // second init proves a reset.
    ASSERT_EQ(bdvd_enter_full_power(), bdvd_ok);
    ASSERT_EQ(bdvd_enable_cc(true), bdvd_ok);
    bdvd_uninit();
    ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
    EXPECT_TRUE(standin::power::Requests().empty());
    EXPECT_EQ(bdvd_get_curr_pwr_state(), standin::power::kPowerStateInitial);
    EXPECT_FALSE(standin::vbi::State().enabled);
    EXPECT_EQ(bdvd_get_boot_reason(), 5u);
    bdvd_uninit();
    // The boot reason outlives bdvd_uninit, so without this reset the 5 could reach a later test
    // that expects 0.
    periph::ResetControls();
}

TEST_F(PowerTest, ClosedCaptionSwitchesAreRecorded) {
    ASSERT_EQ(bdvd_enable_cc(true), bdvd_ok);
    ASSERT_EQ(bdvd_vbi_cc_mute(true), bdvd_ok);
    ASSERT_EQ(bdvd_vbi_cc_mute(false), bdvd_ok);
    const auto cc = standin::vbi::State();
    EXPECT_TRUE(cc.enabled);
    EXPECT_FALSE(cc.muted);
    EXPECT_EQ(cc.enable_calls, 1u);
    // Both directions count as calls, while muted keeps just the last value: true then false gives
    // 2 calls and not muted.
    EXPECT_EQ(cc.mute_calls, 2u);
}

}  // namespace
