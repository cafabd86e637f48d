// Set-up, start and tear-down without a running task: the registrations and
// their failures, and a start whose task cannot be made.
#include "doubles/os_faults.h"
#include "recorders/os_leak_check.h"
#include "vcd_app_rig.h"

namespace vcd_app_test {
namespace {

// No queue made: each test makes what it needs.
class LifecycleTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // AppTest::SetUp leaves a queue behind. The exchange clears the shared handle in the same
        // step that hands it to the delete, so no deleted handle stays visible.
        OS_MsgQDelete(vcd::queue_vcd.exchange(0));
    }
    static const Lines& Teardown() {
        // The reader's stream is given back once the task has ended.
        static const Lines lines = {"DRStop",        "DRDetachEventHandler", "Stop 0",
                                    "PEDetachEvent", "DRDetachStream 0",     "DRReset"};
        return lines;
    }
    // These zeros and nulls are also the state from which a second tear-down makes no reader or
    // engine calls.
    static void ExpectTornDown() {
        EXPECT_EQ(vcd::queue_vcd, 0u);
        EXPECT_EQ(vcd::task_vcd, 0u);
        EXPECT_EQ(vcd::prm_sem, 0u);
        EXPECT_EQ(vcd::tDR, nullptr);
        EXPECT_EQ(vcd::tPE, nullptr);
        EXPECT_EQ(vcd::tLoader, nullptr);
    }
    // Only the address counts: it is passed as the loader and looked for in tLoader.
    int loader_ = 0;
};

TEST_F(LifecycleTest, SetUpRegistersBothCallbacksAndTearDownUndoesIt) {
    OsLeakCheck leaks;
    LogCapture log;
    ASSERT_EQ(VcdAppInitialize(&loader_, navcd::Reader(), navcd::Engine()), 0);
    EXPECT_TRUE(log.contains("vcd_app_01_00_01, May 21, 2007\n"));
    // The engine is registered before the reader, so a failure at the engine leaves the reader's
    // handler unattached.
    EXPECT_EQ(navcd::Lines(), (Lines{"PERegisterForEvents 131167", "DRAttachEventHandler"}));
    EXPECT_EQ(vcd::tLoader, &loader_);
    EXPECT_NE(vcd::prm_sem, 0u);
    navcd::Clear();
    EXPECT_EQ(VcdAppUnInitialize(), 0);
    EXPECT_EQ(navcd::Lines(), Teardown());
    // The kill flag stays up after the tear-down; it is not cleared with the handles.
    EXPECT_EQ(vcd::fKillVCDTask, 1u);
    ExpectTornDown();
    // A second tear-down (the adapter's stop after a failed set-up) has nothing left to undo.
    navcd::Clear();
    EXPECT_EQ(VcdAppUnInitialize(), 0);
    EXPECT_EQ(navcd::Lines(), Lines{});
    leaks.expectNothingLeft();
}

TEST_F(LifecycleTest, AFailedSetUpStepUndoesTheSetUp) {
    // The rows follow the order of the set-up, each failing one step later, with the semaphore
    // made last. A null name picks the OS fault, since creating a semaphore is not a reader or
    // engine call.
    const struct {
        const char* failing;
        const char* line;
        Lines calls;
    } cases[] = {
        {"PERegisterForEvents",
         "VcdAppInitialize() - PERegisterForEvents FAILED",
         {"PERegisterForEvents 131167"}},
        {"DRAttachEventHandler",
         "VcdAppInitialize() - DRAttachEventHandler FAILED",
         {"PERegisterForEvents 131167", "DRAttachEventHandler"}},
        {nullptr,
         "VcdAppInitialize() - OS_SemBCreate FAILED",
         {"PERegisterForEvents 131167", "DRAttachEventHandler"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        OsLeakCheck leaks;
        navcd::Record();
        if (c.failing)
            navcd::Answer(c.failing, -1);
        else
            os_faults::Arm({.call = os_faults::Call::SemB});
        LogCapture log;
        EXPECT_EQ(VcdAppInitialize(&loader_, navcd::Reader(), navcd::Engine()), -1);
        if (!c.failing) {
            EXPECT_TRUE(os_faults::Disarm());
        }
        EXPECT_TRUE(log.contains(c.line));
        Lines expected = c.calls;
        // The whole tear-down is expected whichever step failed. After a failed
        // PERegisterForEvents it still detaches a reader handler that was never attached.
        expected.insert(expected.end(), Teardown().begin(), Teardown().end());
        EXPECT_EQ(navcd::Lines(), expected);
        ExpectTornDown();
        leaks.expectNothingLeft();
    }
}

TEST_F(LifecycleTest, AStartWhoseTaskCannotBeMadeFailsAndKeepsNoQueue) {
    // Both values have to count as a failed spawn. A start that tested for OS_INVALID_HANDLE alone
    // would take 0 for a running task.
    for (u32 handle : {0u, OS_INVALID_HANDLE}) {
        SCOPED_TRACE(handle);
        OsLeakCheck leaks;
        os_faults::Arm({.call = os_faults::Call::Spawn, .name = "VCDTask", .failWith = handle});
        LogCapture log;
        EXPECT_EQ(VcdAppStartNav(), -1);
        EXPECT_TRUE(os_faults::Disarm());
        EXPECT_TRUE(log.contains("VcdAppStartNav: Create VCDTask failed!"));
        // The queue is made for the task, so a start without a task has to delete it again and
        // clear its handle.
        EXPECT_EQ(vcd::queue_vcd, 0u);
        EXPECT_EQ(vcd::task_vcd, 0u);
        leaks.expectNothingLeft();
    }
    OsLeakCheck leaks;
    // Now the queue itself cannot be made, and the start must fail with nothing to clean up.
    os_faults::Arm({.call = os_faults::Call::MsgQ});
    EXPECT_EQ(VcdAppStartNav(), -1);
    EXPECT_TRUE(os_faults::Disarm());
    EXPECT_EQ(vcd::queue_vcd, 0u);
    leaks.expectNothingLeft();
}

}  // namespace
}  // namespace vcd_app_test
