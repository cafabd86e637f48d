// The IG decoder's tasks on the real clock: creation, runs and stops and
// deletion join every task and leave nothing behind.
#include <gtest/gtest.h>

#include "ig_rig.h"

namespace {

TEST(IgTasks, RunsStopsAndDeletionEndEveryTask) {
    for (const bool twoPlanes : {false, true}) {
        SCOPED_TRACE(twoPlanes ? "two planes" : "one plane");
        IgRig rig;
        tag_IGInfo* info = rig.make(twoPlanes);
        ASSERT_NE(info, nullptr);
        for (int round = 0; round < 3; ++round) {
            ASSERT_EQ(IGRun(info, twoPlanes), IG_STATUS_OK);
            EXPECT_EQ(IGUpdateTimeStamp(info, 1000u * static_cast<u32>(round + 1)), IG_STATUS_OK);
            EXPECT_EQ(IGSynchronize(info, 1), IG_STATUS_OK);
            ASSERT_EQ(IGStop(info), IG_STATUS_OK);
            EXPECT_EQ(info->state, IG_STATE_STOPPED);
        }
    }
}

}  // namespace
