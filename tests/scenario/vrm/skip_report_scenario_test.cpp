// A skip is a search play: the entry point it lands on is the one the
// navigator then reports, counted once over the program.
#include <gtest/gtest.h>

#include "core/vrm/vrm_uop.h"
#include "vrm_nav_rig.h"

namespace {

class SkipReport : public vrmnav::VrmNavRig {};

// A forward skip from entry point 1 plays entry point 2 and reports it.
TEST_F(SkipReport, AForwardSkipReportsTheEntryPointItPlays) {
    Send(VRM_MSG_PG_PLAY, 1);
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_PLAY));
    tagVRM_PLAY_INFO info{};
    ASSERT_TRUE(WaitFor([&] { return VRM_SMM_GetCurPlayInfo(&info) == 0 && info.usEp == 1; }));
    const size_t mark = HostEvents().size();
    ASSERT_EQ(VRM_UOP_ForwardSkip(), 0u);
    EXPECT_TRUE(WaitForHostEvent({USR_EVENT_CHAPTER_CHANGE, 0, 2, 0}, mark));
    ASSERT_TRUE(WaitFor([&] { return VRM_SMM_GetCurPlayInfo(&info) == 0 && info.ullTime > 230000; }));
    EXPECT_EQ(info.usEp, 2u);
}

}  // namespace
