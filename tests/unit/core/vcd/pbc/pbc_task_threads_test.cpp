// "VCDTask" itself: spawned on pbc_main with its queue, it takes messages
// until message 15 and leaves no timer, buffer or task behind.
#include "core/vcd/pbc/pbc.h"
#include "recorders/log_capture.h"
#include "doubles/nav_calls_impl.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "runtime/wait_until.h"

namespace vcd_pbc_test {
namespace {

using namespace vcd;

TEST(PbcTask, MessageFifteenEndsTheTaskAndNothingIsLeft) {
    OsLeakCheck leaks;
    LogCapture log;
    queue_vcd = OS_MsgQCreate(kQueueDepth, sizeof(VcdMessage), 0);
    ASSERT_NE(queue_vcd, 0u);
    const u32 task = OS_TaskSpawnParam("VCDTask", kTaskPriority, kTaskStack, pbc_main, nullptr, 0);
    ASSERT_NE(task, 0xFFFFFFFFu);
    ASSERT_EQ(post_message(99, 0, 0, 0, OS_WAIT_FOREVER), 0);
    ASSERT_EQ(post_message(VCD_MSG_TIMER, 0, 0, 0, OS_WAIT_FOREVER), 0);  // nothing waits yet
    ASSERT_TRUE(WaitUntil([&] { return log.contains("Message not recognized!"); }));
    ASSERT_EQ(post_message(VCD_MSG_EXIT, 0, 0, 0, OS_WAIT_FOREVER), 0);
    EXPECT_EQ(OS_TaskJoin(task), 0);
    EXPECT_EQ(OS_TaskDelete(task), 0);
    EXPECT_TRUE(log.contains("pbc_main() -- MSG_PBC_TASK_EXIT"));
    EXPECT_EQ(fKillVCDTask, 1u);
    EXPECT_EQ(g_psd_addr, nullptr);
    EXPECT_EQ(g_lot_addr, nullptr);
    EXPECT_EQ(apause_timer, 0u);
    EXPECT_EQ(pbc_mode, MODE_NOT_STARTED);
    EXPECT_EQ(OS_MsgQDelete(queue_vcd), 0);
    queue_vcd = 0;
    fKillVCDTask = 0;
    leaks.expectNothingLeft();
}

}  // namespace
}  // namespace vcd_pbc_test
