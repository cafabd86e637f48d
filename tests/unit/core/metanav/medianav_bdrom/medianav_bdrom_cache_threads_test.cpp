// "bdNavCacheTask" beside the BD-ROM adapter's construction: whether it runs
// ("bdnav_disable_precache"), how many stream files of the virtual package it
// opens ("bdnav_precached_files", the application's end of initialisation,
// the adapter's destruction, the end of the listing). The application and
// the virtual file system are scripted (adapter_calls.h); the package's stream
// folder is a plain folder below the test's root. The task's first open is
// held until the constructor (or the destructor) joins it, so that the flag
// the task then sees is known.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "adapter_calls_impl.h"
#include "core/metanav/adapters/medianav_bdrom.h"
#include "recorders/log_capture.h"
#include "doubles/nav_engine_calls_impl.h"
#include "runtime/temp_root.h"
#include "util/env.h"
#include "runtime/wait_until.h"

namespace {

std::atomic<bool> gHoldFirstOpen{false};
std::atomic<u32> gStuckOpen{0};  // a semaphore the next open waits on, as on a file that never answers

bool Joined() { return !adaptercalls::Starting("OS_TaskJoin").empty(); }

}  // namespace

extern "C" int OS_Open(const char* path, u32 options, u32* file) {
    static const auto real = NextSymbol<int (*)(const char*, u32, u32*)>("OS_Open");
    if (gHoldFirstOpen.exchange(false)) {
        EXPECT_TRUE(WaitUntil(Joined, 30000)) << "the task was never joined";
    }
    if (const u32 sem = gStuckOpen.exchange(0)) (void)OS_SemTakeMsec(sem, OS_WAIT_FOREVER);
    return real(path, options, file);
}

namespace {

constexpr int kStreamFiles = 6;

struct CacheCase {
    const char* name;
    std::optional<std::string> disable;  // "bdnav_disable_precache"
    std::optional<std::string> quota;    // "bdnav_precached_files"
    bool initialises;                    // the application's initialisation succeeds
    bool streamFolder;                   // the package has a stream folder
    int opened;                          // the count the task logs; -1: no task
};

class CacheTask : public ::testing::TestWithParam<CacheCase> {
protected:
    void SetUp() override {
        const CacheCase& c = GetParam();
        SetOrUnset("bdnav_disable_precache", c.disable);
        SetOrUnset("bdnav_precached_files", c.quota);
        if (c.streamFolder) {
            for (int i = 1; i <= kStreamFiles; ++i)
                TempRoot::Write(root_.host(std::string(cMediaNav_BDROM::kPackageStreams) + "0000" +
                                           std::to_string(i) + ".m2ts"),
                                {0x47});
        }
        navcalls::Record();
        adaptercalls::Record();
        if (!c.initialises) adaptercalls::Answer("BDROMAppInitialize", -1);
        gHoldFirstOpen = true;
    }
    void TearDown() override {
        gHoldFirstOpen = false;
        adaptercalls::PassThrough();
        navcalls::PassThrough();
        (void)EnvUnset("bdnav_disable_precache");
        (void)EnvUnset("bdnav_precached_files");
    }
    static void SetOrUnset(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ASSERT_EQ(EnvSet(name, value->c_str()), 0);
        } else {
            ASSERT_EQ(EnvUnset(name), 0);
        }
    }

    TempRoot root_{"bdrom_cache"};
    LogCapture log_;
    int loader_ = 0, dr_ = 0, pe_ = 0;
};

TEST_P(CacheTask, OpensItsQuotaOnceTheApplicationHasInitialisedOrStopsWithTheAdapter) {
    const CacheCase& c = GetParam();
    auto* nav = new cMediaNav_BDROM(&loader_, &dr_, &pe_, "/mnt/cdrom", 0x130240);
    EXPECT_EQ(nav->IsAlive(), c.initialises ? 1u : 0u);
    if (c.initialises && c.opened >= 0) {
        // The constructor waited for the task.
        EXPECT_TRUE(log_.contains("CacheTask: pre-cached")) << log_.text();
        EXPECT_EQ(adaptercalls::Starting("OS_TaskDelete").size(), 1u);
    }
    delete nav;
    if (c.opened < 0) {
        EXPECT_FALSE(log_.contains("CacheTask(): Starting Task"));
        EXPECT_TRUE(adaptercalls::Starting("OS_Task").empty());
        return;
    }
    EXPECT_TRUE(log_.contains("CacheTask(): Starting Task"));
    EXPECT_TRUE(log_.contains("CacheTask: pre-cached " + std::to_string(c.opened) + " file opens")) << log_.text();
    if (!c.streamFolder) {
        EXPECT_TRUE(log_.contains("CacheTask(): ERROR Couldn't open STREAM directory"));
    }
    // Joined and deleted exactly once, by whoever ended it.
    EXPECT_EQ(adaptercalls::Starting("OS_TaskJoin").size(), 1u);
    EXPECT_EQ(adaptercalls::Starting("OS_TaskDelete").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CacheTask,
    ::testing::Values(CacheCase{"DisabledByY", "y", std::nullopt, true, true, -1},
                      CacheCase{"DisabledByAnythingButN", "no", std::nullopt, true, true, -1},
                      // With no quota the task ends after the file it was opening.
                      CacheCase{"EnabledByN", "n", std::nullopt, true, true, 1},
                      CacheCase{"EnabledWhenUnset", std::nullopt, std::nullopt, true, true, 1},
                      CacheCase{"QuotaOpensThatMany", std::nullopt, "4", true, true, 4},
                      CacheCase{"QuotaPastTheListing", std::nullopt, "10", true, true, kStreamFiles},
                      // The application never finishes: the destruction stops the task.
                      CacheCase{"StoppedByTheDestruction", std::nullopt, "10", false, true, 1},
                      CacheCase{"NoStreamFolder", std::nullopt, "10", true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A cache task stuck in an open must not hold the start for good: past the
// join's bound the construction fails, the log names the task, and the task,
// told to stop, ends by itself later without touching the deleted adapter.
TEST(CacheTaskStuck, TheStartFailsAtTheJoinsBoundNamingTheTaskThatDidNotEnd) {
    TempRoot root{"bdrom_cache_stuck"};
    for (int i = 1; i <= 3; ++i)
        TempRoot::Write(root.host(std::string(cMediaNav_BDROM::kPackageStreams) + "0000" + std::to_string(i) +
                                  ".m2ts"),
                        {0x47});
    ASSERT_EQ(EnvUnset("bdnav_disable_precache"), 0);
    ASSERT_EQ(EnvSet("bdnav_precached_files", "3"), 0);
    navcalls::Record();
    adaptercalls::Record();
    LogCapture log;
    const u32 sem = OS_SemBCreateNamed(0, 0, "a stuck open");
    ASSERT_NE(sem, 0u);
    gStuckOpen = sem;
    int loader = 0, dr = 0, pe = 0;
    OS_ACCOUNTING start{};
    OS_GetAccounting(&start);
    const u64 before = OS_GetTicks64();
    auto* nav = new cMediaNav_BDROM(&loader, &dr, &pe, "/mnt/cdrom", 0x130240);
    const u64 took = OS_GetTicks64() - before;
    EXPECT_EQ(nav->IsAlive(), 0u);
    EXPECT_TRUE(log.contains("cMediaNav_BDROM: task \"bdNavCacheTask\" did not end within 5000 ms")) << log.text();
    EXPECT_GE(took, 5000000u);
    if (OS_GetClock() == OS_CLOCK_VIRTUAL) {
        EXPECT_LT(took, 5100000u) << "the bound, not more";
    }
    delete nav;
    EXPECT_FALSE(log.contains("CacheTask: pre-cached")) << "still stuck";
    EXPECT_EQ(adaptercalls::Starting("OS_TaskJoin").size(), 1u) << "the destruction does not wait again";
    EXPECT_EQ(OS_SemGive(sem), 0);
    // Told to stop, it ends after the open it was in.
    EXPECT_TRUE(WaitUntil([&] { return log.contains("CacheTask: pre-cached 1 file opens"); }, 30000)) << log.text();
    EXPECT_TRUE(WaitUntil([&] {
        OS_ACCOUNTING a{};
        OS_GetAccounting(&a);
        return a.tasks == start.tasks;
    }, 30000)) << "the task freed itself";
    EXPECT_EQ(OS_SemDelete(sem), 0);
    adaptercalls::PassThrough();
    navcalls::PassThrough();
    (void)EnvUnset("bdnav_precached_files");
}

}  // namespace
