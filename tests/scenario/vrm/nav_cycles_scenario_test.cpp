// The navigator started, played, stopped and un-initialised over and over
// on the same engine and reader, as a host that opens and closes the disc's
// navigation would: each round leaves nothing of the OS layer behind and
// every payload back in the pool.
#include <gtest/gtest.h>

#include <string>

#include "recorders/os_leak_check.h"
#include "vrm_nav_rig.h"

namespace {

class NavCycles : public vrmnav::VrmNavRig {
protected:
    NavCycles() { startNavigator_ = false; }

    // One round; the program played turns with the round.
    void Round(int round) {
        ASSERT_TRUE(StartNavigator());
        Send(VRM_MSG_PG_PLAY, static_cast<uintptr_t>(1 + round % 3));
        ASSERT_TRUE(WaitFor([] { return !Plays().empty(); }));
        ASSERT_TRUE(WaitForState(VRM_SMM_STATE_PLAY));
        Send(VRM_MSG_STOP);
        ASSERT_TRUE(WaitForState(VRM_SMM_STATE_STOP));
        StopNavigator();
        ASSERT_TRUE(WaitFor([] { return PoolFull(); })) << "payloads left";
    }
};

TEST_F(NavCycles, TwoHundredStartPlayStopAndUninitialiseRoundsLeaveNothing) {
    // The first round makes what the engine keeps while it is up (the
    // sub-picture renderer that graphics mode 0 brings up, what its first
    // play starts); the rig's tear-down sees that go with the engine.
    ASSERT_NO_FATAL_FAILURE(Round(0));
    const OsLeakCheck leaks;
    for (int round = 1; round <= 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(Round(round));
    }
    leaks.expectNothingLeft();
}

}  // namespace
