// The watchdog service and its kicker "Wdog_Kicker", on the stand-in's
// watchdog and the virtual clock. The kicker lives as long as the process,
// so every case runs in a fresh process of this binary (a death test's
// child) where none was spawned yet; the child's failed checks come back on
// its standard error.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "decoder/standin_power.h"
#include "recorders/log_capture.h"
#include "doubles/next_symbol.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/power/pe_iconfig_power.h"
#include "rigs/pe_config_env.h"

// ---- spawns of the kicker, seen and (when armed) refused ---------------------------

namespace {

struct KickerSpawns {
    std::atomic<u32> attempts{0};
    std::atomic<u32> priority{0};
    std::atomic<u32> stack{0};
    std::atomic<bool> refuse{false};
    std::atomic<u32> refusal{OS_INVALID_HANDLE};
};
KickerSpawns g_kickerSpawns;

}  // namespace

// This binary's definition takes precedence over the OS layer's.
u32 OS_TaskSpawnAny(const char* name, u32 priority, u32 stack, u32 (*invoke)(void* fn, void* argument),
                    void* fn, void* argument) {
    using Spawn = u32 (*)(const char*, u32, u32, u32 (*)(void*, void*), void*, void*);
    static const Spawn real = NextSymbol<Spawn>("_Z15OS_TaskSpawnAnyPKcjjPFjPvS1_ES1_S1_");
    if (name && std::strcmp(name, kPeWatchdogTaskName) == 0) {
        g_kickerSpawns.attempts.fetch_add(1);
        g_kickerSpawns.priority.store(priority);
        g_kickerSpawns.stack.store(stack);
        if (g_kickerSpawns.refuse.load()) return g_kickerSpawns.refusal.load();
    }
    return real(name, priority, stack, invoke, fn, argument);
}

namespace {

// Failed checks of a child, reported when it exits.
class Checks {
public:
    void Expect(bool ok, int line, const char* what) {
        if (!ok) failures_ += "line " + std::to_string(line) + ": " + what + "\n";
    }
    [[noreturn]] void Exit() const {
        std::fputs(failures_.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(failures_.empty() ? 0 : 1);
    }

private:
    std::string failures_;
};
#define CHECK_THAT(checks, condition) (checks).Expect((condition), __LINE__, #condition)

template <class Body>
void InFreshProcess(Body body) {
    EXPECT_EXIT(
        {
            Checks checks;
            body(checks);
            checks.Exit();
        },
        ::testing::ExitedWithCode(0), "");
}

u32 LiveTasks() {
    OS_ACCOUNTING a{};
    OS_GetAccounting(&a);
    return a.tasks;
}

u32 Occurrences(const std::string& text, const std::string& needle) {
    u32 n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Kicks after `from`, as offsets in microseconds.
std::vector<u64> KicksAfter(std::size_t from, u64 start) {
    const auto all = standin::power::WatchdogKicks();
    std::vector<u64> out;
    for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i] - start);
    return out;
}

constexpr const char* kStarting =
    "peiConfigStartWatchdogService: starting watchdog service task to kick watchdog every";

TEST(WatchdogDeathTest, OneKickerPerProcessKicksAtAQuarterOfTheTimeout) {
    InFreshProcess([](Checks& checks) {
        LogCapture log;
        standin::power::ResetControls();
        standin::power::SetWatchdogTimeout(10);
        const u32 tasks = LiveTasks();
        const u64 start = OS_GetTicks64();
        peiConfigStartWatchdogService();
        CHECK_THAT(checks, log.contains(std::string(kStarting) + " 2 seconds"));
        CHECK_THAT(checks, g_kickerSpawns.attempts == 1);
        CHECK_THAT(checks, g_kickerSpawns.priority == 127);
        CHECK_THAT(checks, g_kickerSpawns.stack == 16384);
        CHECK_THAT(checks, PeWatchdogKickerTask() != 0);
        CHECK_THAT(checks, LiveTasks() == tasks + 1);

        const std::size_t rearmed = standin::power::WatchdogKicks().size();
        CHECK_THAT(checks, rearmed == 1);  // the service's own call re-arms it
        (void)OS_TaskDelayMsec(6500);
        CHECK_THAT(checks, (KicksAfter(rearmed, start) == std::vector<u64>{2000000, 4000000, 6000000}));

        // A second start (another creation of the configuration) re-arms the
        // watchdog and leaves the one kicker alone.
        const u32 kicker = PeWatchdogKickerTask();
        const std::size_t before = standin::power::WatchdogKicks().size();
        peiConfigStartWatchdogService();
        CHECK_THAT(checks, standin::power::WatchdogKicks().size() == before + 1);
        CHECK_THAT(checks, g_kickerSpawns.attempts == 1);
        CHECK_THAT(checks, PeWatchdogKickerTask() == kicker);
        CHECK_THAT(checks, LiveTasks() == tasks + 1);
        CHECK_THAT(checks, Occurrences(log.text(), kStarting) == 1);
    });
}

TEST(WatchdogDeathTest, NoRunningWatchdogStartsNoKickerUntilOneRuns) {
    InFreshProcess([](Checks& checks) {
        LogCapture log;
        standin::power::ResetControls();
        const u32 tasks = LiveTasks();
        peiConfigStartWatchdogService();
        CHECK_THAT(checks, log.contains("peiConfigStartWatchdogService: watchdog is not running"));
        CHECK_THAT(checks, g_kickerSpawns.attempts == 0);
        CHECK_THAT(checks, PeWatchdogKickerTask() == 0);
        CHECK_THAT(checks, LiveTasks() == tasks);

        standin::power::SetWatchdogTimeout(9);
        peiConfigStartWatchdogService();
        CHECK_THAT(checks, log.contains(std::string(kStarting) + " 2 seconds"));
        CHECK_THAT(checks, PeWatchdogKickerTask() != 0);
    });
}

class WatchdogSpawnFailureDeathTest : public ::testing::TestWithParam<u32> {};

TEST_P(WatchdogSpawnFailureDeathTest, IsLoggedAndTheNextStartTriesAgain) {
    const u32 refusal = GetParam();
    InFreshProcess([refusal](Checks& checks) {
        LogCapture log;
        standin::power::ResetControls();
        standin::power::SetWatchdogTimeout(12);
        g_kickerSpawns.refusal = refusal;
        g_kickerSpawns.refuse = true;
        const u32 tasks = LiveTasks();
        peiConfigStartWatchdogService();
        CHECK_THAT(checks,
                   log.contains("peiConfigStartWatchdogService: Error spawning PE watchdog service task"));
        CHECK_THAT(checks, PeWatchdogKickerTask() == 0);
        CHECK_THAT(checks, LiveTasks() == tasks);

        g_kickerSpawns.refuse = false;
        peiConfigStartWatchdogService();
        CHECK_THAT(checks, g_kickerSpawns.attempts == 2);
        CHECK_THAT(checks, PeWatchdogKickerTask() != 0);
        CHECK_THAT(checks, LiveTasks() == tasks + 1);
    });
}

INSTANTIATE_TEST_SUITE_P(Watchdog, WatchdogSpawnFailureDeathTest, ::testing::Values(OS_INVALID_HANDLE, 0u),
                         [](const auto& info) {
                             return info.param ? std::string("Invalid") : std::string("Zero");
                         });

TEST(WatchdogDeathTest, ATimeoutBelowFourSecondsKicksFourTimesASecond) {
    InFreshProcess([](Checks& checks) {
        LogCapture log;
        standin::power::ResetControls();
        standin::power::SetWatchdogTimeout(3);
        const u64 start = OS_GetTicks64();
        peiConfigStartWatchdogService();
        CHECK_THAT(checks, log.contains(std::string(kStarting) + " 0 seconds"));
        CHECK_THAT(checks,
                   log.contains("peiConfigStartWatchdogService: watchdog timeout of 3 seconds is below 4 "
                                "seconds: kicking every 250 ms"));
        const std::size_t rearmed = standin::power::WatchdogKicks().size();
        (void)OS_TaskDelayMsec(1100);
        CHECK_THAT(checks, (KicksAfter(rearmed, start) == std::vector<u64>{250000, 500000, 750000, 1000000}));
    });
}

TEST(WatchdogDeathTest, TwoHundredConfigurationsLeaveNothingButTheOneKicker) {
    InFreshProcess([](Checks& checks) {
        OS_ACCOUNTING baseline{};
        {
            PeConfigEnv env;
            standin::power::SetWatchdogTimeout(10);  // after the environment reset the controls
            OS_GetAccounting(&baseline);
            CHECK_THAT(checks, env.Up());
            const u32 kicker = PeWatchdogKickerTask();
            CHECK_THAT(checks, kicker != 0);
            OS_ACCOUNTING first{};
            OS_GetAccounting(&first);
            for (int i = 0; i < 200; ++i) {
                (void)PEDeleteiConfigure(env.pe());
                if (PECreateiConfigure(env.pe()) != PE_SUCCESS) {
                    CHECK_THAT(checks, !"PECreateiConfigure failed");
                    break;
                }
            }
            OS_ACCOUNTING last{};
            OS_GetAccounting(&last);
            CHECK_THAT(checks, last.tasks == first.tasks);
            CHECK_THAT(checks, last.queues == first.queues);
            CHECK_THAT(checks, last.semaphores == first.semaphores);
            CHECK_THAT(checks, last.timers == first.timers);
            CHECK_THAT(checks, last.allocations == first.allocations);
            CHECK_THAT(checks, g_kickerSpawns.attempts == 1);
            CHECK_THAT(checks, PeWatchdogKickerTask() == kicker);
            env.Down();
        }
        OS_ACCOUNTING after{};
        OS_GetAccounting(&after);
        CHECK_THAT(checks, after.tasks == baseline.tasks + 1);  // the kicker, for the rest of the process
        CHECK_THAT(checks, after.queues == baseline.queues);
        CHECK_THAT(checks, after.semaphores == baseline.semaphores);
        CHECK_THAT(checks, after.timers == baseline.timers);
        CHECK_THAT(checks, after.allocations == baseline.allocations);

        // The teardown left it kicking.
        const std::size_t kicks = standin::power::WatchdogKicks().size();
        (void)OS_TaskDelayMsec(2100);
        CHECK_THAT(checks, standin::power::WatchdogKicks().size() > kicks);
    });
}

}  // namespace
