// A manager's whole life, many times over: nothing of it stays behind.
#include <gtest/gtest.h>

#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "unit/mst/mst_rig.h"

namespace msttest {
namespace {

// Runs 200 full manager lives, from create to delete, on one rig, with the same four packets fed
// to each. Totals gathered across the lives are compared only after the last delete.
TEST(MstCycles, TwoHundredLivesLeaveNothingBehind) {
    MstRig rig;
    LogCapture log;
    // Taken once the rig has opened its layer, so the final comparison leaves out what the rig
    // itself still holds.
    const standin::graphics::Live graphicsBefore = standin::graphics::LiveObjects();
    OsLeakCheck leaks;
    std::vector<Bytes> packets;
    // Gives timestamps 1000, 1100, 1200 and 1300, alternating stream A and stream B.
    for (int i = 0; i < 4; ++i)
        packets.push_back(
            Pes(i % 2 ? kStreamB : kStreamA, 1000 + 100 * i, Payload('D', 5000, 0xFFFF0000, "c")));
    u64 fed = 0;
    for (int cycle = 0; cycle < 200; ++cycle) {
        void* m = nullptr;
        ASSERT_EQ(MSTCreate(&m, 1920, 1080, pDfb), MST_STATUS_OK) << cycle;
        for (u8 id : {kStreamA, kStreamB}) {
            const auto a = Attributes(2);
            ASSERT_EQ(MSTStreamInitialize(m, id, &a), MST_STATUS_OK);
        }
        ASSERT_EQ(MSTRun(m, 512000), MST_STATUS_OK);
        ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);
        for (const Bytes& p : packets) {
            // The item only points at the packet's bytes, so the vector must outlive every cycle.
            const MST_DATA_ITEM item{p.data(), static_cast<u32>(p.size()), &rig.releases, nullptr,
                                     &ReleaseLog::Release};
            ASSERT_EQ(MSTAddData(m, &item), MST_STATUS_OK);
            fed += p.size();
        }
        ASSERT_EQ(MSTUpdateTimeStamp(m, 1500), MST_STATUS_OK);
        // Every other life ends with a frame drawn and on the layer.
        MstRig::Passes(cycle % 2 ? 3 : 0);
        // Odd cycles get here after a 15 ms wait, even ones with none.
        ASSERT_EQ(MSTFlush(m), MST_STATUS_OK);
        ASSERT_EQ(MSTStop(m), MST_STATUS_OK);
        ASSERT_EQ(MSTDelete(m), MST_STATUS_OK);
    }
    leaks.expectNothingLeft();
    EXPECT_EQ(standin::batom::LiveObjects(), standin::batom::Live{});
    const standin::graphics::Live graphics = standin::graphics::LiveObjects();
    EXPECT_EQ(graphics.surfaces, graphicsBefore.surfaces);
    EXPECT_EQ(graphics.managers, graphicsBefore.managers);
    EXPECT_EQ(graphics.layerInterfaces, graphicsBefore.layerInterfaces);
    EXPECT_EQ(Journal().live(), 0);
    // The log lives in the rig and adds up over 800 buffers, so a missing or repeated release
    // shifts the sum.
    EXPECT_EQ(rig.releases.bytes(), fed);
    // Without a drawn frame, the zero counts above would prove little.
    EXPECT_GT(Journal().drawnCount(), 0u);
    EXPECT_FALSE(log.contains("memory leak")) << log.text();
    EXPECT_TRUE(log.errorLines().empty()) << log.text();
}

}  // namespace
}  // namespace msttest
