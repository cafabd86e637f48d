// The navigator with tasks: "VCDTask" started and ended through the
// interface, and the end message reaching a task whose queue was full.
#include <atomic>

#include "doubles/nav_calls_impl.h"
#include "recorders/os_leak_check.h"
#include "runtime/temp_root.h"
#include "vcd_app_rig.h"
#include "runtime/wait_until.h"

namespace vcd_app_test {
namespace {

class TaskTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        OS_MsgQDelete(vcd::queue_vcd.exchange(0));
    }
    void TearDown() override {
        if (vcd::queue_vcd || vcd::task_vcd) VcdAppUnInitialize();
        AppTest::TearDown();
    }
    // No disc: the task's start finds nothing below the test's own root.
    TempRoot root_{"vcd_app", "root"};
    int loader_ = 0;
};

// Needs the real "VCDTask": the task takes the start message and ends on the
// tear-down's end message.
TEST_F(TaskTest, StartNavRunsTheTaskAndTearDownEndsIt) {
    OsLeakCheck leaks;
    ASSERT_EQ(VcdAppInitialize(&loader_, navcd::Reader(), navcd::Engine()), 0);
    ASSERT_EQ(VcdAppStartNav(), 0);
    EXPECT_NE(vcd::task_vcd, 0u);
    const u32 queue = vcd::queue_vcd;
    ASSERT_NE(queue, 0u);
    EXPECT_TRUE(WaitUntil([queue] { return OS_MsgQNumMsgs(queue) == 0; }))
        << "the start message was not taken";
    EXPECT_EQ(VcdAppUnInitialize(), 0);
    EXPECT_EQ(vcd::task_vcd, 0u);
    EXPECT_EQ(vcd::queue_vcd, 0u);
    leaks.expectNothingLeft();
}

std::atomic<uintptr_t> first_taken{0};

// Stands in for the task: busy until the tear-down has queued, then takes
// what comes first.
u32 BusyTask(void*) {
    const u32 queue = vcd::queue_vcd;
    while (OS_MsgQNumMsgs(queue) != 1) (void)OS_TaskDelayMsec(1);
    vcd::VcdMessage m{};
    if (OS_MsgQReceive(queue, &m, sizeof m, OS_NO_WAIT) == 0) first_taken = m.id;
    return 0;
}

// A full queue cannot take the end message: the tear-down empties it, so
// that the task is told to end and the join returns.
TEST_F(TaskTest, TheEndMessageReachesATaskWhoseQueueWasFull) {
    OsLeakCheck leaks;
    ASSERT_EQ(VcdAppInitialize(&loader_, navcd::Reader(), navcd::Engine()), 0);
    vcd::queue_vcd = OS_MsgQCreate(vcd::kQueueDepth, sizeof(vcd::VcdMessage), 0);
    FillQueue();
    vcd::tagNAV_VCD_LOCATION host{};
    host.size = 16;
    ASSERT_NE(vcd::location_slot_take(&host), nullptr);
    first_taken = 0;
    vcd::task_vcd = OS_TaskSpawnParam("VCDTask", vcd::kTaskPriority, vcd::kTaskStack, BusyTask, nullptr, 0);
    LogCapture log;
    EXPECT_EQ(VcdAppUnInitialize(), 0);
    EXPECT_TRUE(log.contains("OS_MsgQSend FAILED!, src/core/vcd/vcd_app, "));
    EXPECT_EQ(first_taken, vcd::VCD_MSG_EXIT);
    EXPECT_EQ(vcd::queue_vcd, 0u);
    EXPECT_EQ(vcd::task_vcd, 0u);
    leaks.expectNothingLeft();
    // Slots carried by dropped keys are free again.
    for (u32 i = 0; i < vcd::kQueueDepth; ++i) EXPECT_NE(vcd::location_slot_take(&host), nullptr);
}

std::atomic<bool> sender_returned{false};
std::atomic<i32> sender_posted{-2};

u32 WaitingSender(void*) {
    sender_posted = vcd::post_message(vcd::VCD_MSG_KEY, vcd::KEY_PLAY, 0, 0, OS_WAIT_FOREVER);
    sender_returned = true;
    return 0;
}

u32 TearDownTask(void*) { return static_cast<u32>(VcdAppUnInitialize()); }

// The real "VCDTask" is held before its first message (the test keeps the
// time semaphore its start takes) with its queue full and a sender waiting
// for room: the tear-down neither leaves the sender waiting nor hangs in its
// join.
TEST_F(TaskTest, StoppingWhileASenderWaitsForRoomReturnsTheSenderAndTheTearDown) {
    OsLeakCheck leaks;
    ASSERT_EQ(VcdAppInitialize(&loader_, navcd::Reader(), navcd::Engine()), 0);
    ASSERT_EQ(OS_SemTakeMsec(vcd::time_sem.load(), 0), OS_OK);
    ASSERT_EQ(VcdAppStartNav(), 0);
    const u32 queue = vcd::queue_vcd;
    while (OS_MsgQNumMsgs(queue) < static_cast<int>(vcd::kQueueDepth))
        ASSERT_EQ(vcd::post_key(vcd::KEY_PLAY), 0);
    sender_returned = false;
    sender_posted = -2;
    const u32 sender = OS_TaskSpawnParam("TestSender", 128, 8192, WaitingSender, nullptr, 0);
    OS_TaskDelayMsec(20);
    EXPECT_FALSE(sender_returned) << "the sender waits for room";
    LogCapture log;
    const u32 teardown = OS_TaskSpawnParam("TestTearDown", 128, 8192, TearDownTask, nullptr, 0);
    OS_TaskDelayMsec(20);
    OS_SemGive(vcd::time_sem.load());
    EXPECT_EQ(OS_TaskJoinMsec(teardown, 10000), OS_OK) << "the tear-down hangs";
    OS_TaskDelete(teardown);
    EXPECT_EQ(OS_TaskJoinMsec(sender, 10000), OS_OK) << "the sender hangs";
    OS_TaskDelete(sender);
    EXPECT_TRUE(sender_returned);
    EXPECT_TRUE(log.contains("OS_MsgQSend FAILED!, src/core/vcd/vcd_app, "))
        << "the queue was full at the stop";
    EXPECT_EQ(vcd::queue_vcd, 0u);
    EXPECT_EQ(vcd::task_vcd, 0u);
    leaks.expectNothingLeft();
}

}  // namespace
}  // namespace vcd_app_test
