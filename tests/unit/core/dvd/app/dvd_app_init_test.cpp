// DvdAppInitialize with a failure injected at each step that can fail: it
// returns -1, logs its line and leaves no task, queue, timer or semaphore, nor
// a callback attached to the reader or the engine; the two navigation timers
// failing are logged and the start goes on; a second start while running is
// refused; and a whole run (initialise, un-initialise) leaves nothing either,
// not even a removal of the previous disc's resume file.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>

#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/trickmode/trickmode.h"
#include "dvd_app_rig.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "doubles/next_symbol.h"
#include "runtime/temp_root.h"

namespace {

// The step at which the replacement functions below fail. The four semaphore steps must stay
// adjacent and in order of creation, because OS_SemBCreate works out which creation to fail from
// their distance to FirstSemaphore.
enum class Step {
    None,
    AttachDr,
    RegisterPe,
    FirstSemaphore,
    SecondSemaphore,
    ThirdSemaphore,
    FourthSemaphore,
    Queue,
    NavCmdTimer,
    NavTimer,
    Watchdog,
    Task,
    GraphicsMode
};
// Atomic because other OS tasks can enter the replacement functions while a test arms or disarms
// the failure.
std::atomic<Step> gFail{Step::None};
std::atomic<u32> gSemaphoresMade{0};  // since the failure was armed
// Recorded by OS_MsgQCreate when the navigator's own queue is made, and read by the last test of
// the file.
std::atomic<u32> gQueueDepth{0}, gQueueSize{0};

}  // namespace

// The test program defines the library's function under the same name, so calls arrive here first.
// NextSymbol finds the real one, looked up once and kept in the static, and all calls but the
// failing one are passed on to it.
extern "C" i32 DRAttachEventHandler(void* dr, DR_EVENT_HANDLER fn, void* context) {
    static const auto real = NextSymbol<i32 (*)(void*, DR_EVENT_HANDLER, void*)>("DRAttachEventHandler");
    return gFail == Step::AttachDr ? -1 : real(dr, fn, context);
}
extern "C" u32 PERegisterForEvents(void* pe, PE_EVENT_CALLBACK fn, u64 mask, void* context) {
    static const auto real = NextSymbol<u32 (*)(void*, PE_EVENT_CALLBACK, u64, void*)>("PERegisterForEvents");
    // Here the injected failure is 1, not the -1 of the reader's function: this function returns
    // an unsigned status.
    return gFail == Step::RegisterPe ? 1 : real(pe, fn, mask, context);
}
extern "C" u32 OS_SemBCreate(u32 options, u32 initial) {
    static const auto real = NextSymbol<u32 (*)(u32, u32)>("OS_SemBCreate");
    // One read of the atomic, so that the range test and the arithmetic work on the same step.
    const Step fail = gFail;
    // Creations are counted only while a semaphore step is armed, because the increment comes
    // after the range test. For ThirdSemaphore the distance is 2, plus 1 makes 3: the third
    // creation returns 0, and those before and after it go through.
    if (fail >= Step::FirstSemaphore && fail <= Step::FourthSemaphore &&
        ++gSemaphoresMade == static_cast<u32>(fail) - static_cast<u32>(Step::FirstSemaphore) + 1)
        return 0;
    return real(options, initial);
}
extern "C" u32 OS_MsgQCreate(u32 depth, u32 size, u32 options) {
    static const auto real = NextSymbol<u32 (*)(u32, u32, u32)>("OS_MsgQCreate");
    // Other queues may be created through the same call, so only one with the navigator's message
    // size and depth is recorded or failed.
    if (size == sizeof(tagNAV_MSG) && depth == kNavQueueDepth) {
        gQueueDepth = depth;
        gQueueSize = size;
        if (gFail == Step::Queue) return 0;
    }
    return real(depth, size, options);
}
// The OS layer's C++ entry points behind OS_TimerCreate and OS_TaskSpawnParam.
int OS_TimerCreateAny(u32* timer, u32 (*invoke)(void*, void*), void* fn, void* context) {
    // This is a C++ function, so its lookup needs the mangled name. The string encodes the
    // parameter types and has to change together with the signature.
    static const auto real = NextSymbol<int (*)(u32*, u32(*)(void*, void*), void*, void*)>(
        "_Z17OS_TimerCreateAnyPjPFjPvS0_ES0_S0_");
    // Nothing in the call names the timer; the address of its callback is what tells the three
    // apart.
    if (gFail == Step::Watchdog && fn == reinterpret_cast<void*>(&watchdog_timer)) return -1;
    if (gFail == Step::NavCmdTimer && fn == reinterpret_cast<void*>(&nav_cmd_timer)) return -1;
    if (gFail == Step::NavTimer && fn == reinterpret_cast<void*>(&nav_timer_expire)) return -1;
    return real(timer, invoke, fn, context);
}
u32 OS_TaskSpawnAny(const char* name, u32 priority, u32 stack, u32 (*invoke)(void*, void*), void* fn,
                    void* argument) {
    static const auto real = NextSymbol<u32 (*)(const char*, u32, u32, u32 (*)(void*, void*), void*, void*)>(
        "_Z15OS_TaskSpawnAnyPKcjjPFjPvS1_ES1_S1_");
    // Only the navigator's task is refused, recognised by its name. Other tasks still start.
    if (gFail == Step::Task && std::strcmp(name, "NavTask") == 0) return 0xFFFFFFFF;
    return real(name, priority, stack, invoke, fn, argument);
}
extern "C" i32 PEiStreamCtrlSetGraphicsMode(void* pe, _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode) {
    static const auto real =
        NextSymbol<i32 (*)(void*, _tagPE_ISTEAMCTRL_GRAPHICS_MODE)>("PEiStreamCtrlSetGraphicsMode");
    return gFail == Step::GraphicsMode ? -1 : real(pe, mode);
}

namespace {

class DvdAppInit : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so an armed failure cannot leak into the next
    // test.
    void TearDown() override { gFail = Step::None; }
    OsLeakCheck leaks_;
};

// No navigator callback answers the reader's or the engine's events: the
// reader has no handler (-1) and the engine finds no callback (PE_FAILURE,
// where the navigator answers 4 at the begin of stream).
void ExpectNoCallbackAttached(const dvdapp_test::EngineHandles& engine) {
    // Both events are sent through the reader and the engine themselves, so the handles must still
    // be open: call this before `engine` goes out of scope.
    EXPECT_EQ(drNotifyEvent(engine.dr, DR_EVENT_ERROR, nullptr), static_cast<u32>(-1));
    EXPECT_EQ(peSendEvent(engine.pe, PE_EVENT_BEG_OF_STREAM, nullptr), PE_FAILURE);
}

TEST_F(DvdAppInit, AFailureAtAnyStepUnwindsEverythingMade) {
    struct Case {
        Step step;
        const char* line;
    };
    const Case cases[] = {
        {Step::AttachDr, "DRAttachEventHandler FAILED"},
        {Step::RegisterPe, "PEiStreamCtrlRegisterForEvents FAILED"},
        {Step::FirstSemaphore, "DvdAppInitialize: Failed to create nvpck_sem!"},
        {Step::SecondSemaphore, "DvdAppInitialize: Failed to create prm_sem!"},
        {Step::ThirdSemaphore, "DvdAppInitialize: Failed to create semPlayrate!"},
        {Step::FourthSemaphore, "DvdAppInitialize: Failed to create the time display's semaphore!"},
        {Step::Queue, "DvdAppInitialize: Failed to create msg q!"},
        {Step::Watchdog, "DvdAppInitialize: Failed to create watchdog timer!"},
        {Step::Task, "DvdAppInitialize: Failed to create navtask!"},
        {Step::GraphicsMode, "DvdAppInitialize: Failed to set graphics mode!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case has its own check, made before the handles and used after the inner block has
        // closed them, so a leftover is charged to the step that caused it.
        OsLeakCheck leaks;
        {
            dvdapp_test::EngineHandles engine;
            LogCapture log;
            // Without this reset the count would carry over. After the first semaphore case it
            // stands at 1, so in the second case the very first creation would count as 2 and fail
            // in place of the second.
            gSemaphoresMade = 0;
            gFail = c.step;
            EXPECT_EQ(DvdAppInitialize(nullptr, engine.dr, engine.pe), -1);
            gFail = Step::None;
            EXPECT_TRUE(log.contains(c.line)) << log.text();
            // The globals must be back at zero as well as the objects released, since a stale
            // handle would be taken for a live one.
            EXPECT_EQ(fNavRunning.load(), 0u);
            EXPECT_EQ(queue_nav.load(), 0u);
            EXPECT_EQ(nvpck_sem.load(), 0u);
            EXPECT_EQ(ulNavTaskID, 0u);
            EXPECT_EQ(watchDogTimer, 0u);
            EXPECT_EQ(tPE, nullptr);
            ExpectNoCallbackAttached(engine);
        }
        // The callbacks stay silent while this is set, so it is cleared before the next case.
        fKillNavTasks = 0;
        leaks.expectNothingLeft();
    }
}

TEST_F(DvdAppInit, AFailedNavigationTimerIsLoggedAndTheRunGoesOnAndReleasesEverything) {
    const std::pair<Step, const char*> cases[] = {
        {Step::NavCmdTimer, "CreateNavCmdTimer: FAILED with status = -1"},
        {Step::NavTimer, "CreateNavTimer: FAILED with status = -1"},
    };
    for (const auto& [step, line] : cases) {
        SCOPED_TRACE(line);
        OsLeakCheck leaks;
        {
            dvdapp_test::EngineHandles engine;
            LogCapture log;
            gFail = step;
            EXPECT_EQ(DvdAppInitialize(nullptr, engine.dr, engine.pe), 0);
            gFail = Step::None;
            EXPECT_TRUE(log.contains(line)) << log.text();
            EXPECT_EQ(fNavRunning.load(), 1u);
            // The handle of the timer that failed stays 0 while the other one is real, so the
            // un-initialise below has to cope with just one of the two.
            EXPECT_EQ(step == Step::NavCmdTimer ? timer_nav_cmd : timer_nav, 0u);
            EXPECT_NE(step == Step::NavCmdTimer ? timer_nav : timer_nav_cmd, 0u);
            EXPECT_EQ(DvdAppUnInitialize(), 0);
            EXPECT_EQ(timer_nav, 0u);
            EXPECT_EQ(timer_nav_cmd, 0u);
            ExpectNoCallbackAttached(engine);
        }
        fKillNavTasks = 0;
        leaks.expectNothingLeft();
    }
}

TEST_F(DvdAppInit, ASecondStartWhileRunningIsRefusedAndKeepsTheRunningNavigator) {
    {
        dvdapp_test::EngineHandles engine;
        ASSERT_EQ(DvdAppInitialize(nullptr, engine.dr, engine.pe), 0);
        // The handles of the running navigator are kept to show that the refused start replaces
        // none of them.
        const u32 queue = queue_nav.load(), task = ulNavTaskID, sem = nvpck_sem.load();
        LogCapture log;
        EXPECT_EQ(DvdAppInitialize(nullptr, engine.dr, engine.pe), -1);
        EXPECT_TRUE(log.contains("DvdAppInitialize: the navigator is already running!")) << log.text();
        EXPECT_EQ(fNavRunning.load(), 1u);
        EXPECT_EQ(queue_nav.load(), queue);
        EXPECT_EQ(ulNavTaskID, task);
        EXPECT_EQ(nvpck_sem.load(), sem);
        EXPECT_EQ(tPE, engine.pe);
        // The answer 4 comes from the navigator's callback. If the refusal went through the
        // clean-up of a failed start, the callback would be detached and the engine would answer
        // PE_FAILURE.
        EXPECT_EQ(peSendEvent(engine.pe, PE_EVENT_BEG_OF_STREAM, nullptr), 4u)
            << "the running one still answers";
        EXPECT_EQ(DvdAppUnInitialize(), 0);
        ExpectNoCallbackAttached(engine);
    }
    fKillNavTasks = 0;
    leaks_.expectNothingLeft();
}

// The resume paths are the disc's once PLAY has read it: a run that never
// plays leaves a file at the previous run's path alone.
TEST_F(DvdAppInit, ARunWithoutPlayLeavesThePreviousRunsResumeFile) {
    TempRoot dir("dvd_app_resume");
    const std::string path = dir.dir() + "/resume";
    std::ofstream(path) << "old";
    // Puts into the global path buffers what an earlier run would have left there.
    std::snprintf(rsm_file_path, sizeof rsm_file_path, "%s", path.c_str());
    std::snprintf(rsm_tmp_file_path, sizeof rsm_tmp_file_path, "%s_tmp", path.c_str());
    {
        dvdapp_test::EngineHandles engine;
        ASSERT_EQ(DvdAppInitialize(nullptr, engine.dr, engine.pe), 0);
        EXPECT_EQ(DvdAppUnInitialize(), 0);
    }
    fKillNavTasks = 0;
    std::ifstream in(path);
    std::string held;
    in >> held;
    // If the run had removed the file, the stream would fail to open and `held` would stay empty.
    EXPECT_EQ(held, "old");
    // The paths point into this test's temporary directory, so they are emptied before another
    // test can act on them.
    rsm_file_path[0] = rsm_tmp_file_path[0] = '\0';
    leaks_.expectNothingLeft();
}

TEST_F(DvdAppInit, ARunStartsIdleWithTheQueueItsMessagesNeedAndEndsWithNothingLeft) {
    {
        dvdapp_test::EngineHandles engine;
        ASSERT_EQ(DvdAppInitialize(nullptr, engine.dr, engine.pe), 0);
        EXPECT_EQ(fNavRunning.load(), 1u);
        EXPECT_EQ(nav_state.load(), u32{NAV_STATE_IDLE});
        // The literal 80 pins the depth: the replacement records whatever kNavQueueDepth is, so a
        // changed constant shows up here.
        EXPECT_EQ(gQueueDepth.load(), 80u);
        EXPECT_EQ(gQueueSize.load(), sizeof(tagNAV_MSG));
        EXPECT_NE(watchDogTimer, 0u);
        EXPECT_EQ(get_sprm(13), kParentalOff);
        EXPECT_EQ(DvdAppUnInitialize(), 0);
        EXPECT_EQ(fNavRunning.load(), 0u);
        // Un-initialising leaves the flag set, which keeps late callbacks silent. That is why the
        // tests of this file clear it themselves afterwards.
        EXPECT_EQ(fKillNavTasks.load(), 1u);
    }
    leaks_.expectNothingLeft();
    fKillNavTasks = 0;
}

}  // namespace
