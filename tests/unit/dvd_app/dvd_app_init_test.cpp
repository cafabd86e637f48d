// DvdAppInitialize with a failure injected at each step that can fail: it
// returns -1, logs its line and leaves no task, queue, timer or semaphore;
// and a whole run (initialise, un-initialise) leaves nothing either.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "core/dvd/dvd_regs.h"
#include "core/dvd/trickmode.h"
#include "dvd_app_rig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "support/next_symbol.h"

namespace {

// Fails one chosen step of DvdAppInitialize at a time and checks what is left afterwards. The
// functions below replace the ones of the same name in this binary: each looks at gFail and either
// returns its failure value or forwards to the next definition, which NextSymbol finds. A test
// sets gFail, runs the initialisation on fresh engine handles and then reads the navigator's
// globals, the log and the leak check. With gFail at None every replacement forwards, so the last
// test uses the same path for a whole run.
enum class Step { None, AttachDr, RegisterPe, Queue, Watchdog, Task, GraphicsMode };
std::atomic<Step> gFail{Step::None};
std::atomic<u32> gQueueDepth{0}, gQueueSize{0};

}  // namespace

extern "C" i32 DRAttachEventHandler(void* dr, DR_EVENT_HANDLER fn, void* context) {
    static const auto real = NextSymbol<i32 (*)(void*, DR_EVENT_HANDLER, void*)>("DRAttachEventHandler");
    return gFail == Step::AttachDr ? -1 : real(dr, fn, context);
}
extern "C" u32 PERegisterForEvents(void* pe, PE_EVENT_CALLBACK fn, u64 mask, void* context) {
    static const auto real = NextSymbol<u32 (*)(void*, PE_EVENT_CALLBACK, u64, void*)>("PERegisterForEvents");
    // Each replacement fails in its own function's terms: nonzero here, 0 for a queue handle,
    // 0xFFFFFFFF for a task id.
    return gFail == Step::RegisterPe ? 1 : real(pe, fn, mask, context);
}
extern "C" u32 OS_MsgQCreate(u32 depth, u32 size, u32 options) {
    static const auto real = NextSymbol<u32 (*)(u32, u32, u32)>("OS_MsgQCreate");
    // Both message size and depth must match, so any other queue is created unrecorded and never
    // fails.
    if (size == sizeof(tagNAV_MSG) && depth == kNavQueueDepth) {
        gQueueDepth = depth;
        gQueueSize = size;
        if (gFail == Step::Queue) return 0;
    }
    return real(depth, size, options);
}
// The OS layer's C++ entry points behind OS_TimerCreate and OS_TaskSpawnParam.
int OS_TimerCreateAny(u32* timer, u32 (*invoke)(void*, void*), void* fn, void* context) {
    // The lookup goes by the mangled C++ name, which encodes the parameter types; a changed
    // signature needs a new string here.
    static const auto real = NextSymbol<int (*)(u32*, u32(*)(void*, void*), void*, void*)>(
        "_Z17OS_TimerCreateAnyPjPFjPvS0_ES0_S0_");
    // The callback's address picks out the watchdog, so other timers are still created while this
    // step fails.
    if (gFail == Step::Watchdog && fn == reinterpret_cast<void*>(&watchdog_timer)) return -1;
    return real(timer, invoke, fn, context);
}
u32 OS_TaskSpawnAny(const char* name, u32 priority, u32 stack, u32 (*invoke)(void*, void*), void* fn,
                    void* argument) {
    static const auto real = NextSymbol<u32 (*)(const char*, u32, u32, u32 (*)(void*, void*), void*, void*)>(
        "_Z15OS_TaskSpawnAnyPKcjjPFjPvS1_ES1_S1_");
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
    // Runs even when an ASSERT leaves the test early, so an injected failure cannot reach the next
    // test.
    void TearDown() override { gFail = Step::None; }
    OsLeakCheck leaks_;
};

TEST_F(DvdAppInit, AFailureAtAnyStepUnwindsEverythingMade) {
    struct Case {
        Step step;
        const char* line;
    };
    const Case cases[] = {
        {Step::AttachDr, "DRAttachEventHandler FAILED"},
        {Step::RegisterPe, "PEiStreamCtrlRegisterForEvents FAILED"},
        {Step::Queue, "DvdAppInitialize: Failed to create msg q!"},
        {Step::Watchdog, "DvdAppInitialize: Failed to create watchdog timer!"},
        {Step::Task, "DvdAppInitialize: Failed to create navtask!"},
        {Step::GraphicsMode, "DvdAppInitialize: Failed to set graphics mode!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Taken before the handles exist and checked after the inner scope has destroyed them, so
        // each case is measured alone.
        OsLeakCheck leaks;
        {
            dvdapp_test::EngineHandles engine;
            LogCapture log;
            gFail = c.step;
            EXPECT_EQ(DvdAppInitialize(nullptr, engine.dr, engine.pe), -1);
            // Reset before the scope ends, so the handles are taken down with every call
            // forwarding.
            gFail = Step::None;
            EXPECT_TRUE(log.contains(c.line)) << log.text();
            EXPECT_EQ(fNavRunning.load(), 0u);
            EXPECT_EQ(queue_nav.load(), 0u);
            EXPECT_EQ(ulNavTaskID, 0u);
            EXPECT_EQ(watchDogTimer, 0u);
            EXPECT_EQ(tPE, nullptr);
        }
        leaks.expectNothingLeft();
    }
}

TEST_F(DvdAppInit, ARunStartsIdleWithTheQueueItsMessagesNeedAndEndsWithNothingLeft) {
    {
        dvdapp_test::EngineHandles engine;
        ASSERT_EQ(DvdAppInitialize(nullptr, engine.dr, engine.pe), 0);
        EXPECT_EQ(fNavRunning.load(), 1u);
        EXPECT_EQ(nav_state.load(), u32{NAV_STATE_IDLE});
        // The replacement records only a depth equal to kNavQueueDepth, so the literal 80 pins
        // that constant.
        EXPECT_EQ(gQueueDepth.load(), 80u);
        EXPECT_EQ(gQueueSize.load(), sizeof(tagNAV_MSG));
        EXPECT_NE(watchDogTimer, 0u);
        EXPECT_EQ(get_sprm(13), kParentalOff);
        EXPECT_EQ(DvdAppUnInitialize(), 0);
        EXPECT_EQ(fNavRunning.load(), 0u);
        EXPECT_EQ(fKillNavTasks.load(), 1u);
    }
    leaks_.expectNothingLeft();
    // The un-initialise leaves this flag at 1; clearing it keeps it out of later tests in the
    // process.
    fKillNavTasks = 0;
}

}  // namespace
