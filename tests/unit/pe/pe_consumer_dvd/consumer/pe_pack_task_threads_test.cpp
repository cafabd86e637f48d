// The pack tasks on the real clock, with the stream-control side (rate
// changes, the flush flag, the reset's exit flag) written from the test's
// own task while the pack tasks poll them.
#include <gtest/gtest.h>

#include "unit/pe/pe_consumer_dvd/consumer/pack_task_rig.h"

namespace {

using dvdpack::NavPack;
using dvdpack::RdiPack;
using packrig::PackTaskRig;

void SetSpeed(cPEConsumer& c, u32 speed) {
    _tagPE_ISTREAMCTRL_PLAYRATE rate = c.PlayRate();
    rate.rate = speed;
    c.SetPlayRate(rate);
}

TEST(PackTaskThreads, FlushDropsTheWaitingPackAndAResetEndsAPause) {
    PackTaskRig<cPEConsumer_DVD> rig;
    // Off normal speed, with no decoder clock moving, nothing releases the
    // second pack however slowly the tasks run: it is still waiting at the flush.
    SetSpeed(*rig.c, 500);
    rig.PostPack(NavPack({.startPtm = 90000, .scr = 90000}));
    rig.PostPack(NavPack({.startPtm = 135000, .scr = 135000}));
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 1; }));
    ASSERT_TRUE(rig.Drained());
    for (u32 speed : {2000u, 500u, 0u, 500u}) {
        SetSpeed(*rig.c, speed);
        OS_TaskDelayMsec(10);
    }
    EXPECT_EQ(rig.Count(), 1u);
    rig.c->PackFlushPending() = 1;
    rig.PostStopMarker();
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.c->PackFlushPending().load() == 0; }));
    rig.PostPack(NavPack({.startPtm = 900000, .scr = 900000}));
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 2; }));
    EXPECT_EQ(rig.All()[1].startPtm, 900000u) << "the pack waiting at the flush was dropped";

    SetSpeed(*rig.c, 0);
    rig.PostPack(NavPack({.startPtm = 945000, .scr = 945000}));
    OS_TaskDelayMsec(300);
    rig.Terminate();
    EXPECT_EQ(rig.Count(), 2u);
    EXPECT_EQ(rig.PayloadsInUse(), 0u);
}

// The two DVD-VR consumers' tasks share the class's previous decoder clock.
TEST(PackTaskThreads, TwoRdiTasksWaitSideBySide) {
    PackTaskRig<cPEConsumer_VRM> main(PE_ISTREAMCTRL_INPUT_MAIN);
    PackTaskRig<cPEConsumer_VRM> second(main, PE_ISTREAMCTRL_INPUT_PG);
    for (auto* rig : {&main, &second}) {
        rig->PostPack(RdiPack({.sync = 90000}));
        rig->PostPack(RdiPack({.sync = 99000}));  // 100 ms later: released after 350 ms
    }
    ASSERT_TRUE(pectest::WaitFor([&] { return main.Count() == 2 && second.Count() == 2; }));
    EXPECT_EQ(main.All()[1].input, 0u);
    EXPECT_EQ(second.All()[1].input, 1u);
}

}  // namespace
