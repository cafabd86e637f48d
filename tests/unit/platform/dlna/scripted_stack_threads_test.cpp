// The scripted stack's reports run on tasks of their own while other tasks
// browse and the stack is stopped: nothing is lost, nothing outlives the
// stop, and (under ThreadSanitizer) nothing races.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "dlna/bdlna.h"
#include "dlna/dlna_control.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "runtime/wait_until.h"

namespace {

namespace sd = standin::dlna;

// Atomic because several reports can be in their callbacks at once, each on a task of its own,
// while the test reads the counts.
struct Counts {
    std::atomic<int> added{0};
    std::atomic<int> removed{0};
    std::atomic<u32> hold{0};  // each added report waits on it when set
};

// Counts before it waits, so added == 4 means that four reports have entered the callback, whether
// or not they have been released.
void Added(void* context, const char*) {
    auto* c = static_cast<Counts*>(context);
    c->added++;
    if (const u32 hold = c->hold.load()) (void)OS_SemTakeTrack(hold, OS_WAIT_FOREVER, __FILE__, __LINE__);
}
void Removed(void* context, const char*) { static_cast<Counts*>(context)->removed++; }

// All 30 entries lie directly under the root, so a browse of the root for ten always has ten to
// return.
sd::Device Server(int n) {
    sd::Device d;
    d.udn = "uuid:" + std::to_string(n);
    d.friendlyName = "server " + std::to_string(n);
    for (int i = 0; i < 30; ++i) {
        sd::Entry e;
        e.id = std::to_string(i);
        e.parentId = "0";
        e.title = "entry " + std::to_string(i);
        e.cls = "object.item.audioItem";
        d.entries.push_back(e);
    }
    return d;
}

// One for each browsing task. It lives in the test's frame, so the task has to be joined before
// the test ends.
struct Browser {
    BDlna_DmpHandle dmp;
    std::atomic<int> answers{0};
};

// Takes the servers in turn, uuid:0 to uuid:7, and opens and closes its own handles in each round
// while reports arrive. A round counts only if all ten entries came back and the last has a title;
// a skipped or failed round shows up as a missing answer.
u32 Browse(void* arg) {
    auto* b = static_cast<Browser*>(arg);
    for (int round = 0; round < 20; ++round) {
        BDlna_DeviceHandle dev = BDlna_Dmp_CreateDevice(("uuid:" + std::to_string(round % 8)).c_str());
        if (!dev) continue;
        BDlna_DidlHandle didl = BDlna_Didl_Create();
        u32 returned = 0;
        if (BDlna_Dmp_BrowseRootContainer(b->dmp, dev, 0, 10, &returned, nullptr, nullptr, didl) == 0 &&
            returned == 10 && BDlna_Didl_GetTitle(didl, 9))
            b->answers++;
        BDlna_Didl_Destroy(didl);
        BDlna_Dmp_DestroyDevice(dev);
    }
    return 0;
}

// SetUp stops short of BDlna_Start, so that each test can first add servers or set the semaphore
// its callbacks wait on.
class ScriptedStackThreads : public ::testing::Test {
protected:
    void SetUp() override {
        sd::UseBackend(sd::Backend::Scripted);
        sd::Reset();
        BDlna_OpenSettings open;
        BDlna_GetDefaultOpenSettings(&open);
        open.interfaceName = "eth0";
        ASSERT_EQ(BDlna_Initialize(&open), 0);
        BDlna_DmpSettings settings;
        BDlna_Dmp_GetDefaultSettings(&settings);
        settings.deviceAdded = Added;
        settings.deviceRemoved = Removed;
        settings.context = &counts_;
        dmp_ = BDlna_Dmp_Create(&settings);
        ASSERT_NE(dmp_, nullptr);
    }
    void TearDown() override {
        BDlna_Dmp_Destroy(dmp_);
        // The second test has already stopped the stack; the repeated stop has nothing left to
        // end.
        BDlna_Stop();
        BDlna_Uninitialize();
        EXPECT_EQ(sd::OpenHandles(), 0);
        EXPECT_EQ(sd::ReportsRunning(), 0);
        sd::Reset();
        leaks_.expectNothingLeft();
    }
    OsLeakCheck leaks_;
    Counts counts_;
    BDlna_DmpHandle dmp_ = nullptr;
};

TEST_F(ScriptedStackThreads, ReportsRunBesideBrowsingTasks) {
    for (int n = 0; n < 8; ++n) sd::AddDevice(Server(n));
    ASSERT_EQ(BDlna_Start(), 0);
    Browser a{dmp_}, b{dmp_};
    const u32 ta = OS_TaskSpawnParam("BrowseA", 50, 0, Browse, static_cast<void*>(&a), 0u);
    const u32 tb = OS_TaskSpawnParam("BrowseB", 50, 0, Browse, static_cast<void*>(&b), 0u);
    // Servers come and go while both tasks browse. Those removed, uuid:8 to uuid:11, are outside
    // the range being browsed, so no browse may fail because of them.
    for (int n = 8; n < 16; ++n) sd::AddDevice(Server(n));
    for (int n = 0; n < 4; ++n) sd::RemoveDevice("uuid:" + std::to_string(n + 8));
    OS_TaskJoin(ta);
    OS_TaskJoin(tb);
    OS_TaskDelete(ta);
    OS_TaskDelete(tb);
    // Joining the browsers says nothing about the reports, which have tasks of their own, hence
    // the wait: 8 servers from the start and 8 added later make 16, and 4 were removed.
    ASSERT_TRUE(WaitUntil([&] { return counts_.added == 16 && counts_.removed == 4; }));
    // Two tasks with 20 rounds each.
    EXPECT_EQ(a.answers + b.answers, 40);
}

TEST_F(ScriptedStackThreads, AStopWaitsForReportsThatAnotherTaskReleases) {
    // A counting semaphore, because four callbacks wait on it at once and each needs a give of its
    // own.
    const u32 hold = OS_SemCCreateNamed(0, 0, "ReportHold");
    counts_.hold = hold;
    for (int n = 0; n < 4; ++n) sd::AddDevice(Server(n));
    ASSERT_EQ(BDlna_Start(), 0);
    ASSERT_TRUE(WaitUntil([&] { return counts_.added == 4; })) << "all four wait in their callbacks";
    sd::AddDevice(Server(9), 60000);
    // What a reader does before it stops the stack: let its reports go.
    const u32 releaser = OS_TaskSpawnParam(
        "Release", 50, 0,
        +[](void* h) -> u32 {
            // One give for each waiting callback. With fewer, a callback would wait forever and
            // the stop with it.
            for (int i = 0; i < 4; ++i) OS_SemGive(*static_cast<u32*>(h));
            return 0;
        },
        const_cast<u32*>(&hold), 0u);
    // Runs beside the releaser and returns once the four callbacks are through. The report for
    // uuid:9 is still in its delay and is dropped.
    BDlna_Stop();
    // Checked without a wait: the reports must be over by the time the stop returns.
    EXPECT_EQ(sd::ReportsRunning(), 0);
    EXPECT_EQ(counts_.added, 4) << "the delayed one never fired";
    // The task reads the semaphore through a pointer to the local variable hold, so it must have
    // ended before the semaphore is deleted and the variable goes.
    OS_TaskJoin(releaser);
    OS_TaskDelete(releaser);
    OS_SemDelete(hold);
}

}  // namespace
