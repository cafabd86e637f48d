// The IG decoder's tasks on the real clock: creation, runs and stops and
// deletion join every task and leave nothing behind; the feeder waits for
// the parse task around the ring.
#include <gtest/gtest.h>

#include "ig_pes.h"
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

TEST(IgTasks, FeederGoesRoundTheRingBehindTheParseTask) {
    IgRig rig;
    tag_IGInfo* info = rig.make();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(IGRun(info, false), IG_STATUS_OK);
    // Three laps of the ring in bounded packets of 60,000 bytes.
    const igpes::Bytes packet = igpes::Packet(igpes::Pattern(60000, 5), igpes::Header{0x100});
    const u32 packets = 3 * kIgRingBytes / 60000;
    for (u32 i = 0; i < packets; ++i)
        ASSERT_EQ(IGAddData(info, packet.data(), static_cast<u32>(packet.size()), false), IG_STATUS_OK) << i;
    ASSERT_EQ(IGStop(info), IG_STATUS_OK);
}

}  // namespace
