// The reboot hook replaced while another task is inside it: the replacement
// returns only after the old hook's run is over, so its context may be freed
// right after, and runs that begin after the replacement (with the new hook)
// do not hold it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "os/os.h"
#include "sys/sys_reboot.h"

namespace {

// Waits through the OS layer, so that the virtual clock runs the other tasks;
// false when `done` still does not hold after `limitMs`.
template <class Done>
bool WaitFor(Done done, u32 limitMs = 5000) {
    for (u32 waited = 0; !done(); ++waited) {
        if (waited >= limitMs) return false;
        (void)OS_TaskDelayMsec(1);
    }
    return true;
}

struct HookRun {
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> released{false};
};

// The old hook's context, freed by the test as soon as the replacement
// returns: a run still using it then reads freed memory.
struct OldContext {
    std::string label = "old hook context";
    HookRun* run = nullptr;
    HookRun* later = nullptr;  // the run it waits for before ending, if any
};

int OldHook(const char* command, void* context) {
    auto* c = static_cast<OldContext*>(context);
    if (std::string(command) == "probe") {
        (void)OS_TaskDelayMsec(1);
        return 1;
    }
    c->run->started = true;
    (void)OS_TaskDelayMsec(50);
    if (c->later) (void)WaitFor([&] { return c->later->started.load(); });
    const bool intact = c->label == "old hook context";
    c->run->finished = true;
    return intact ? 0 : -2;
}

// Holds its run until the test releases it (or 5 s pass).
int NewHook(const char*, void* context) {
    auto* run = static_cast<HookRun*>(context);
    run->started = true;
    (void)WaitFor([&] { return run->released.load(); });
    run->finished = true;
    return 2;
}

struct Caller {
    const char* command;
    int result = 0;
};

u32 CallOnce(void* self) {
    auto* c = static_cast<Caller*>(self);
    c->result = SysReboot(c->command);
    return 0;
}

// Calls until the new hook answers.
u32 CallUntilNewHook(void* self) {
    auto* c = static_cast<Caller*>(self);
    for (int i = 0; i < 5000 && (c->result = SysReboot(c->command)) == 1; ++i) {
    }
    return 0;
}

void Finish(u32 task) {
    ASSERT_NE(task, 0u);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    EXPECT_EQ(OS_TaskJoin(task), 0);
    (void)OS_TaskDelete(task);
}

TEST(SysRebootThreads, ReplacingTheHookWaitsForTheRunOfTheOldOne) {
    HookRun oldRun;
    auto* old = new OldContext;
    old->run = &oldRun;
    SysSetRebootHook(OldHook, old);
    Caller watchdog{"reboot -f"};
    const u32 task = OS_TaskSpawnParam("reboot_caller", 100, 0, CallOnce, &watchdog);
    ASSERT_TRUE(WaitFor([&] { return oldRun.started.load(); }));

    SysSetRebootHook(nullptr, nullptr);
    EXPECT_TRUE(oldRun.finished) << "returned while the old hook was still running";
    delete old;

    Finish(task);
    EXPECT_EQ(watchdog.result, 0) << "the old hook saw its context intact to the end";
    EXPECT_EQ(SysReboot("reboot -f"), -1) << "the default is back";
}

TEST(SysRebootThreads, RunsOfTheNewHookDoNotHoldTheReplacement) {
    HookRun oldRun, newRun;
    auto* old = new OldContext;
    old->run = &oldRun;
    old->later = &newRun;  // the old run ends only once a new-hook run is under way
    SysSetRebootHook(OldHook, old);
    Caller first{"reboot -f"};
    const u32 firstTask = OS_TaskSpawnParam("reboot_first", 100, 0, CallOnce, &first);
    ASSERT_TRUE(WaitFor([&] { return oldRun.started.load(); }));
    Caller second{"probe"};
    const u32 secondTask = OS_TaskSpawnParam("reboot_second", 100, 0, CallUntilNewHook, &second);

    SysSetRebootHook(NewHook, &newRun);
    EXPECT_TRUE(oldRun.finished);
    EXPECT_TRUE(newRun.started);
    EXPECT_FALSE(newRun.finished) << "the replacement waited for a run of the hook it installed";
    delete old;
    newRun.released = true;

    Finish(firstTask);
    Finish(secondTask);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(second.result, 2);
    SysSetRebootHook(nullptr, nullptr);
}

}  // namespace
