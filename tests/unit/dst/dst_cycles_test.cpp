// A decoder's whole life, many times over: nothing of it stays behind.
#include <gtest/gtest.h>

#include "decoder/standin_graphics.h"
#include "dst_rig.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

TEST(DstCycles, TwoHundredLivesLeaveNothingBehind) {
    SpuGraphicsRig graphics;
    ASSERT_TRUE(graphics.up());
    const standin::graphics::Live before = standin::graphics::LiveObjects();
    OsLeakCheck leaks;
    dst_test::Clock clock;
    DST_OPEN_SETTINGS settings{};
    settings.initialShow = 1;
    settings.pSTCFuncCB = &dst_test::Clock::Read;
    settings.pSTCContext = &clock;
    settings.videoWidth = 720;
    settings.videoHeight = 576;
    dst_test::PacketPlan plan = dst_test::Of(spuunit::Bitmap(64, 6, 2), 300);
    const std::vector<u8> packet = dst_test::Build(plan);
    DST_CDB_DATA data{packet.data(), static_cast<u32>(packet.size())};
    for (int cycle = 0; cycle < 200; ++cycle) {
        void* dst = nullptr;
        ASSERT_EQ(DSTCreate(&dst), 0) << cycle;
        ASSERT_EQ(DSTOpen(dst, &settings), 0);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(DSTAddBuffer(dst, &data), 0);
        // Every other life draws before it ends; the odd ones end with
        // their packets still queued, and every fourth without a close.
        if (cycle % 2 == 0) (void)OS_TaskDelayMsec(12);
        if (cycle % 4 != 3) {
            ASSERT_EQ(DSTClose(dst), 0);
        }
        ASSERT_EQ(DSTDelete(dst), 0);
    }
    leaks.expectNothingLeft();
    const standin::graphics::Live after = standin::graphics::LiveObjects();
    EXPECT_EQ(after.surfaces, before.surfaces) << "surfaces left";
    EXPECT_EQ(after.managers, before.managers) << "surface managers left";
    EXPECT_EQ(after.layerInterfaces, before.layerInterfaces) << "layer interfaces left";
}

}  // namespace
