// Bringing the engine up, unwinding a failed start, and the shutdown.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/metanav/medium/medium.h"
#include "core/metanav/engine/metanav.h"
#include "core_doubles.h"
#include "dr/dr_base/dr_handle.h"
#include "recorders/log_capture.h"
#include "engine/metanav_env.h"
#include "pe/pe_app/pe_app.h"
#include "recording_nav.h"

namespace {

bool Called(const std::string& call) {
    for (const auto& c : standin::vfs::Calls())
        if (c == call) return true;
    return false;
}

TEST(MetaNavInitialize, BringsTheModulesUpAndShutdownLeavesNothing) {
    MetaNavEnv env;
    ASSERT_EQ(env.Up({.initParam = 0x1234}), 0u);
    cMetaNav& e = *env.engine();
    EXPECT_EQ(e.m_InitParam, 0x1234u);
    EXPECT_NE(e.m_hDR, nullptr);
    EXPECT_NE(e.m_hCmdQueue.load(), 0u);
    EXPECT_NE(e.m_hCmdTask, 0u);
    EXPECT_NE(e.m_pMedium, nullptr);
    ASSERT_NE(cMetaNav::m_PE, nullptr);
    EXPECT_EQ(gPE, cMetaNav::m_PE);
    EXPECT_NE(cMetaNav::m_PE, nullptr);
    EXPECT_EQ(e.m_CryptoReady, 1u);
    EXPECT_EQ(e.m_CurlReady, 1u);
    EXPECT_GT(e.m_PowerFd, 0);
    EXPECT_TRUE(standin::vfs::IsOpen());
    EXPECT_EQ(standin::vfs::PersistentRoot(), "/mnt/pstor/ps");
    EXPECT_TRUE(Called("OpenModule(null, /mnt/pstor/ps)"));

    env.Down();
    EXPECT_EQ(cMetaNav::m_PE, nullptr);
    EXPECT_EQ(gPE, nullptr);
    EXPECT_FALSE(standin::vfs::IsOpen());
    env.ExpectNothingLeft();
}

TEST(MetaNavInitialize, PrefersTheNonVolatileRootWhenBothExist) {
    MetaNavEnv env;
    ASSERT_EQ(env.Up({.psnvRoot = true}), 0u);
    EXPECT_EQ(standin::vfs::PersistentRoot(), "/mnt/psnv/ps");
    env.Down();
    env.ExpectNothingLeft();
}

TEST(MetaNavInitialize, WithoutThePowerDeviceStillSucceeds) {
    MetaNavEnv env;
    LogCapture log;
    ASSERT_EQ(env.Up({.powerDevice = false}), 0u);
    EXPECT_LT(env.engine()->m_PowerFd, 0);
    EXPECT_TRUE(log.contains("src/core/metanav/metanav::Initialize() -- Cannot open PM device!"));
    env.Down();
    env.ExpectNothingLeft();
}

// One failure injected per step; each unwinds to an object with no modules.
struct InitFailure {
    const char* name;
    MetaNavEnv::Options options;
    std::function<void(cMetaNav&)> before;  // on the constructed object, before Initialize
    const char* line;
};

class MetaNavInitializeFailure : public ::testing::TestWithParam<InitFailure> {
protected:
    void SetUp() override { coretest::Reset(); }
    void TearDown() override { coretest::Reset(); }
};

// The medium object is up with its two tasks and two timers when the stream
// control fails: the unwind has all four to end.
void ExpectMediumRunning(const cMetaNav& e) {
    ASSERT_NE(e.m_pMedium, nullptr);
    EXPECT_NE(e.m_pMedium->discTask, 0u);
    EXPECT_NE(e.m_pMedium->usbTask, 0u);
    EXPECT_NE(e.m_pMedium->pollTimer, 0u);
    EXPECT_NE(e.m_pMedium->watchdogTimer, 0u);
}

TEST_P(MetaNavInitializeFailure, UnwindsAndLeavesNothingBehind) {
    const InitFailure& f = GetParam();
    MetaNavEnv env;
    LogCapture log;
    MetaNavEnv::Options options = f.options;
    options.initialize = false;
    ASSERT_EQ(env.Up(options), 0u);
    cMetaNav& e = *env.engine();
    if (f.before) f.before(e);

    EXPECT_EQ(e.Initialize(tag_METANAV_INIT_STRUCT{}), 1u);
    EXPECT_TRUE(log.contains(f.line)) << log.text();
    EXPECT_EQ(e.m_hCmdTask, 0u);
    EXPECT_EQ(e.m_hCmdQueue.load(), 0u);
    EXPECT_EQ(e.m_pMedium, nullptr);
    EXPECT_EQ(e.m_hDR, nullptr);
    EXPECT_EQ(e.Loader(), nullptr);
    EXPECT_EQ(cMetaNav::m_PE, nullptr);
    EXPECT_EQ(e.m_CurlReady, 0u);
    EXPECT_EQ(e.m_CryptoReady, 0u);
    EXPECT_FALSE(UsrIsInitialized());
    EXPECT_FALSE(standin::vfs::IsOpen());

    env.Down();
    env.ExpectNothingLeft();
}

constexpr const char* kPrefix = "src/core/metanav/metanav::Initialize() ";

INSTANTIATE_TEST_SUITE_P(
    Steps, MetaNavInitializeFailure,
    ::testing::Values(
        InitFailure{"NoMemoryForTheDiscReader",
                    {},
                    [](cMetaNav&) { faults::FailAllocation(sizeof(tDRHandle)); },
                    "src/core/metanav/metanav::Initialize() --  COULD NOT CREATE DR"},
        InitFailure{"CommandTaskCannotStart",
                    {},
                    [](cMetaNav&) { coretest::FailTaskSpawn("MetaSimpleCmdTask"); },
                    "src/core/metanav/metanav::Initialize() --  COULD NOT CREATE TASKS"},
        InitFailure{"TlsAlreadySetUp",
                    {},
                    [](cMetaNav& e) { e.m_CryptoReady = 1; },
                    "src/core/metanav/metanav::InitCrypto() -- called more than once!"},
        InitFailure{"HttpAlreadySetUp",
                    {},
                    [](cMetaNav& e) { e.m_CurlReady = 1; },
                    "src/core/metanav/metanav::Initialize() -- libcurl is already init"},
        InitFailure{"NoPersistentRoot",
                    {.pstorRoot = false},
                    nullptr,
                    "src/core/metanav/metanav::Initialize() Cannot find /mnt/psnv/ps or /mnt/pstor/ps!"},
        InitFailure{"VfsRefuses",
                    {},
                    [](cMetaNav&) { standin::vfs::FailOpenModule(1); },
                    "src/core/metanav/metanav::Initialize() NS_VFS::OpenModule() FAILURE"},
        InitFailure{"NoMemoryForTheMedium",
                    {},
                    [](cMetaNav&) { faults::FailAllocation(sizeof(cMedium)); },
                    "src/core/metanav/metanav::Initialize() --  COULD NOT CREATE m_pMedium"},
        // The disc task and both timers are up by then.
        InitFailure{"MediumCannotStartItsUsbTask",
                    {},
                    [](cMetaNav&) { coretest::FailTaskSpawn("MediumUSBTask"); },
                    "src/core/metanav/metanav::Initialize() --  COULD NOT CREATE m_pMedium"},
        InitFailure{"StreamControlFails",
                    {},
                    [](cMetaNav& e) { coretest::FailStreamCtrlCreate([&e] { ExpectMediumRunning(e); }); },
                    "src/core/metanav/metanav::Initialize() --  PECreateiStreamCtrl FAILED"}),
    [](const auto& info) { return std::string(info.param.name); });

// The presentation engine is one per process: a second one cannot be made.
TEST(MetaNavInitialize, FailedPresentationEngineUnwindsWithoutTouchingTheOtherOne) {
    MetaNavEnv env;
    LogCapture log;
    ASSERT_EQ(env.Up({.initialize = false}), 0u);
    void* other = nullptr;
    ASSERT_EQ(PECreate(&other, 23), 0u);

    EXPECT_EQ(env.engine()->Initialize(tag_METANAV_INIT_STRUCT{}), 1u);
    EXPECT_TRUE(log.contains("src/core/metanav/metanav::Initialize() -- PECreate returned a NULL pointer!"));
    EXPECT_EQ(env.engine()->m_hCmdQueue.load(), 0u);
    EXPECT_EQ(env.engine()->m_hDR, nullptr);
    // The task was never made; nor was the file system opened, so closing it fails.
    EXPECT_TRUE(log.contains("cMetaNav:: NS_VFS::CloseModule() FAILURE!"));

    env.Down();
    EXPECT_EQ(PEDelete(other), 0u);
    env.ExpectNothingLeft();
}

// A second engine whose start fails must not take the first one's TLS locks
// with it: its unwind leaves every OS object of the first in place.
TEST(MetaNavInitialize, SecondEngineFailingLeavesTheFirstOnesLocks) {
    MetaNavEnv env;
    ASSERT_EQ(env.Up(), 0u);
    void* const pe = cMetaNav::m_PE;
    {
        OsLeakCheck untouched;
        auto* second = new cMetaNav();  // clears the class-wide handle
        EXPECT_EQ(second->Initialize(tag_METANAV_INIT_STRUCT{}), 1u);
        delete second;
        // The unwind takes the host's registry down, as a failed start does; bring it back
        // so that only what belongs to the first engine is counted.
        ASSERT_EQ(UsrInitialize(), 0);
        untouched.expectNothingLeft();
    }
    cMetaNav::m_PE = pe;  // the first engine's, for its shutdown
    env.Down();
    env.ExpectNothingLeft();
}

// An unbound adapter outlives the stop of the shutdown; it is deleted only
// once the command task has ended, never beside it.
TEST(MetaNavInitialize, ShutdownDeletesAnUnboundAdapterAfterTheCommandTask) {
    MetaNavEnv env;
    ASSERT_EQ(env.Up(), 0u);
    cMetaNav* const e = env.engine();
    auto record = RecordingNav::Install(*e, MEDIA_FORMAT_BDROM, MEDIUM_DISC);
    record->unbound = 1;
    u32 taskAtDelete = 0xFFFFFFFFu;
    record->onDelete = [&] { taskAtDelete = e->m_hCmdTask; };
    env.Down();
    EXPECT_EQ(record->deleted, 1);
    EXPECT_EQ(taskAtDelete, 0u);
    env.ExpectNothingLeft();
}

TEST(MetaNavInitialize, ShutdownOfAnObjectNeverInitialisedTouchesNothing) {
    MetaNavEnv env;
    LogCapture log;
    ASSERT_EQ(env.Up({.initialize = false}), 0u);
    env.Down();
    // The stop is still asked for, and refused for want of a queue.
    EXPECT_TRUE(log.contains("src/core/metanav/metanav::SendLocalCommand() -- Q handle is null"));
    env.ExpectNothingLeft();
}

TEST(MetaNavInitialize, ManyCyclesLeaveNoTaskQueueSemaphoreTimerOrMemory) {
    MetaNavEnv env;
    ASSERT_EQ(env.Up({.initialize = false}), 0u);
    env.Down();
    OsLeakCheck leaks;
    for (int i = 0; i < 200; ++i) {
        auto* e = new cMetaNav();
        ASSERT_EQ(e->Initialize(tag_METANAV_INIT_STRUCT{}), 0u) << "cycle " << i;
        delete e;
    }
    leaks.expectNothingLeft();
}

}  // namespace
