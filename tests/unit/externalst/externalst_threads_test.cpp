// The hand-over between the caller and the parser task on the real clock
// (run under ThreadSanitizer): stops land wherever the task happens to be,
// the caller shows and hides meanwhile, and a stop never returns while the
// task is inside a step, so the parse-uninit never frees text under it.
#include <gtest/gtest.h>

#include <atomic>

#include "doubles/externalst_doubles.h"
#include "externalst/Source/ExternalST_api.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"

namespace externalst_test {
namespace {

std::atomic<bool> g_inside{false};
std::atomic<bool> g_overlap{false};
std::atomic<u32> g_uninits{0};

void SlowStep(tagEXTERNALST_INFO*) {
    g_inside = true;
    (void)OS_TaskDelayMsec(3);
    g_inside = false;
}

i32 CheckedUnInit(tagEXTERNALST_INFO* h) {
    if (g_inside.load()) g_overlap = true;
    OS_MemFree(h->pui8Text);
    h->pui8Text = nullptr;
    h->bParseInit = 0;
    ++g_uninits;
    return 0;
}

std::atomic<bool> g_toggling{false};
std::atomic<tagEXTERNALST_INFO*> g_handle{nullptr};

// A second caller thread that shows and hides all the time.
u32 Shower(void*) {
    for (i32 i = 0; g_toggling.load(); ++i) {
        (void)ExternalSTShow(g_handle.load(), i % 2);
        (void)OS_TaskDelayMsec(1);
    }
    return 0;
}

TEST(ExternalStThreads, StopsAnywhereWhileTheCallerTogglesShow) {
    OsLeakCheck leaks;
    UseScript({.entries = {{0, 45 * 1030, "a"}, {45 * 1040, 45 * 1060, "b"}, {45 * 1061, 45 * 9000, "c"}},
               .onParse = SlowStep});
    tagEXTERNALST_INFO* h = nullptr;
    ASSERT_EQ(ExternalSTCreate(&h, reinterpret_cast<void*>(0x5E5E)), 0);
    const u8 image[8] = {};
    ASSERT_EQ(ExternalSTAddData(h, image, sizeof image, 3, 5), 0);
    InstallScriptedFormat();
    gpfnExtSTParseUnInit = CheckedUnInit;
    g_handle = h;
    g_toggling = true;
    const u32 shower = OS_TaskSpawnParam("shower", 100, 0, Shower, nullptr, 0);
    ASSERT_NE(shower, OS_INVALID_HANDLE);
    // Before the task wakes, just after, in the start delay, among the steps.
    const u32 stopAfterMs[] = {0, 1, 400, 1015, 1045, 1200, 0, 1070};
    for (u32 ms : stopAfterMs) {
        SCOPED_TRACE(ms);
        VideoTimeRunsFrom(0);
        ASSERT_EQ(ExternalSTParserStart(h), 0);
        if (ms) (void)OS_TaskDelayMsec(ms);
        ASSERT_EQ(ExternalSTParserStop(h), 0);
        EXPECT_FALSE(g_inside.load()) << "the stop returned while the task was inside a step";
        EXPECT_EQ(__atomic_load_n(&gbExtSTParserRunning, __ATOMIC_ACQUIRE), 0u);
        EXPECT_EQ(h->ui32ParseState, EXTST_PARSE_NEXT);
    }
    g_toggling = false;
    EXPECT_EQ(OS_TaskJoin(shower), 0);
    (void)OS_TaskDelete(shower);
    EXPECT_FALSE(g_overlap.load());
    EXPECT_EQ(g_uninits.load(), std::size(stopAfterMs));
    ASSERT_EQ(ExternalSTDelete(h), 0);
    ClearSlots();
    VideoTimeOff();
    leaks.expectNothingLeft();
}

}  // namespace
}  // namespace externalst_test
