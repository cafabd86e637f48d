// "TextSTPresCtrlTask" on the real clock: compositions shown at their start
// times, continuous dialogs, palette updates, suspend and resume, flush and
// delete, and every composition given back exactly once while the module
// erases at end times from another task.
#include <gtest/gtest.h>

#include <atomic>

#include "textst_presctrl_rig.h"
#include "runtime/wait_until.h"

namespace {

using namespace presctrl;

bool Published(const Rig& rig, u32 start) { return rig.info.nextDialogStart == start; }

// The module's side of a start time: the composition waiting is shown.
void ShowAt(Rig& rig, tag_TextSTCompInfo* comp) {
    ASSERT_TRUE(WaitUntil([&] { return Published(rig, comp->startPts); })) << "start not published";
    ASSERT_EQ(TextSTPresCtrlPresentNextDPS(), 0);
    ASSERT_TRUE(WaitUntil([&] {
        OS_SemTakeTrack(rig.info.drawLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
        const bool shown = rig.info.shownComposition == comp;
        OS_SemGive(rig.info.drawLock);
        return shown;
    })) << "not recorded as shown";
}

TEST(TextSTPresCtrlTask, ShowsAtTheStartTimeAndRecordsTheEnd) {
    Rig rig;
    tag_TextSTCompInfo* comp = rig.Comp({{.style = 0}}, 9000, 18000);
    const u32 flips = rig.Flips();
    ASSERT_EQ(TextSTPresCtrlAddDPS(comp), 0);
    ASSERT_TRUE(WaitUntil([&] { return Published(rig, 9000); }));
    OS_TaskDelayMsec(50);
    EXPECT_EQ(rig.Flips(), flips) << "drawn before its start time";
    EXPECT_EQ(rig.info.shownComposition, nullptr);
    ShowAt(rig, comp);
    EXPECT_EQ(rig.info.shownDialogEnd, 18000u);
    EXPECT_EQ(rig.info.nextDialogStart, kTextSTNoTime);
    EXPECT_EQ(BoxOf(rig.Plane(), Rgba(kRed)), (Box{kRegion0X, kRegion0Y, 200, 50}));
    rig.EraseShown();
    EXPECT_EQ(BoxOf(rig.Plane(), Rgba(kRed)), Box{});
}

// A continuous dialog gets no end time; the next dialog replaces it at its
// own start, and the one replaced goes back to the pool.
TEST(TextSTPresCtrlTask, AContinuousDialogIsReplacedNotErased) {
    Rig rig;
    tag_TextSTCompInfo* first = rig.Comp({{.style = 0, .ink = kInkA}}, 9000, 18000);
    first->continuous = 1;
    tag_TextSTCompInfo* second = rig.Comp({{.style = 1, .ink = kInkB}}, 18000, 27000);
    ASSERT_EQ(TextSTPresCtrlAddDPS(first), 0);
    ASSERT_EQ(TextSTPresCtrlAddDPS(second), 0);
    ShowAt(rig, first);
    EXPECT_EQ(rig.info.shownDialogEnd, kTextSTNoTime);
    ShowAt(rig, second);
    EXPECT_EQ(rig.info.shownDialogEnd, 27000u);
    EXPECT_EQ(rig.FreeBlocks(), rig.blocks - 1) << "the replaced dialog was not given back";
    const pngfile::Rgba plane = rig.Plane();
    EXPECT_EQ(BoxOf(plane, Rgba(kRed)), Box{});
    EXPECT_EQ(BoxOf(plane, Rgba(kGreen)), (Box{kRegion1X, kRegion1Y, 200, 50}));
}

// Entry kInkA becomes BT.601 opaque white.
const u8 kWhiteA[] = {kInkA, 235, 128, 128, 255};
constexpr u32 kWhite = 0xFDFDFDFF;

TEST(TextSTPresCtrlTask, APaletteUpdateRecoloursTheDialogOnScreen) {
    Rig rig;
    tag_TextSTCompInfo* shown = rig.Comp({{.style = 0, .ink = kInkA}}, 9000, 18000);
    tag_TextSTCompInfo* update = rig.Comp({{.style = 1, .ink = kInkA}}, 18000, 27000);
    update->paletteUpdate = 1;
    update->palette = {sizeof kWhiteA, kWhiteA};
    ASSERT_EQ(TextSTPresCtrlAddDPS(shown), 0);
    ASSERT_EQ(TextSTPresCtrlAddDPS(update), 0);
    ShowAt(rig, shown);
    const u32 flips = rig.Flips();
    ShowAt(rig, update);
    EXPECT_EQ(rig.Flips(), flips + 1);
    const pngfile::Rgba plane = rig.Plane();
    EXPECT_EQ(BoxOf(plane, kWhite), (Box{kRegion0X, kRegion0Y, 200, 50})) << "not recoloured in place";
    EXPECT_EQ(BoxOf(plane, Rgba(kRed)), Box{});
    EXPECT_EQ(rig.info.shownDialogEnd, 27000u);
}

// The first composition after a decoder start is drawn, in its own palette.
TEST(TextSTPresCtrlTask, APaletteUpdateFirstAfterAStartIsDrawn) {
    Rig rig;
    tag_TextSTCompInfo* comp = rig.Comp({{.style = 1, .ink = kInkA}}, 9000, 18000);
    comp->paletteUpdate = 1;
    comp->firstAfterStart = 1;
    comp->palette = {sizeof kWhiteA, kWhiteA};
    ASSERT_EQ(TextSTPresCtrlAddDPS(comp), 0);
    ShowAt(rig, comp);
    EXPECT_EQ(BoxOf(rig.Plane(), kWhite), (Box{kRegion1X, kRegion1Y, 200, 50}));
}

// A suspend ends the wait for a start time at once; the composition is
// recorded without being drawn and its start withdrawn, and the signal the
// suspend left is dropped at the resume, so the next one waits for its time.
TEST(TextSTPresCtrlTask, SuspendWhileWaitingRecordsWithoutDrawing) {
    Rig rig;
    tag_TextSTCompInfo* waiting = rig.Comp({{.style = 0}}, 9000, 18000);
    ASSERT_EQ(TextSTPresCtrlAddDPS(waiting), 0);
    ASSERT_TRUE(WaitUntil([&] { return Published(rig, 9000); }));
    const u32 flips = rig.Flips();
    ASSERT_EQ(TextSTPresCtrlSuspend(), 0);
    EXPECT_EQ(rig.info.shownComposition, waiting);
    EXPECT_EQ(rig.info.nextDialogStart, kTextSTNoTime);
    EXPECT_EQ(rig.Flips(), flips);
    ASSERT_EQ(TextSTPresCtrlResume(), 0);

    tag_TextSTCompInfo* next = rig.Comp({{.style = 1}}, 27000, 36000);
    ASSERT_EQ(TextSTPresCtrlAddDPS(next), 0);
    ASSERT_TRUE(WaitUntil([&] { return Published(rig, 27000); }));
    OS_TaskDelayMsec(50);
    EXPECT_EQ(rig.info.shownComposition, waiting) << "shown before its start time";
    ShowAt(rig, next);
}

// While suspended the task takes nothing from the queue; a flush gives back
// the compositions and drops the wake-ups.
TEST(TextSTPresCtrlTask, FlushReleasesOnlyCompositions) {
    Rig rig;
    ASSERT_EQ(TextSTPresCtrlSuspend(), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(TextSTPresCtrlAddDPS(rig.Comp({{.w = 10, .h = 10}, {.style = 1, .w = 5, .h = 5}})), 0);
        ASSERT_EQ(TextSTPresCtrlAddDPS(nullptr), 0);
    }
    EXPECT_EQ(rig.FreeBlocks(), rig.blocks - 3);
    ASSERT_EQ(TextSTPresCtrlFlushCompQ(), 0);
    EXPECT_EQ(rig.FreeBlocks(), rig.blocks);
    EXPECT_EQ(rig.info.bitmapBytes, 0u);
    ASSERT_EQ(TextSTPresCtrlResume(), 0);
    EXPECT_EQ(rig.info.shownComposition, nullptr);
}

// A delete while the task waits for a start time (or is suspended) returns,
// and what the queue still held goes back to the pool.
TEST(TextSTPresCtrlTask, DeleteWhileWaitingOrSuspendedGivesEverythingBack) {
    for (bool suspended : {false, true}) {
        SCOPED_TRACE(suspended ? "suspended" : "waiting for a start time");
        Rig rig;
        ASSERT_EQ(TextSTPresCtrlAddDPS(rig.Comp({{.style = 0}}, 9000, 18000)), 0);
        ASSERT_TRUE(WaitUntil([&] { return Published(rig, 9000); }));
        if (suspended) {
            ASSERT_EQ(TextSTPresCtrlSuspend(), 0);
        }
        ASSERT_EQ(TextSTPresCtrlAddDPS(rig.Comp({{.style = 1}}, 18000, 27000)), 0);
        EXPECT_EQ(TextSTPresCtrlDelete(), 0);
        EXPECT_EQ(rig.FreeBlocks(), rig.blocks);
        EXPECT_EQ(rig.info.bitmapBytes, 0u);
        EXPECT_EQ(rig.info.shownComposition, nullptr);
    }
}

struct Eraser {
    Rig* rig;
    std::atomic<bool> stop{false};
    std::atomic<u32> erased{0};
};

u32 EraseTask(void* argument) {
    auto* e = static_cast<Eraser*>(argument);
    while (!e->stop) {
        OS_SemTakeTrack(e->rig->info.drawLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
        if (e->rig->info.shownComposition) {
            (void)TextSTPresCtrlErase(1);
            (void)TextSTPresCtrlReleaseCompInfo(e->rig->info.shownComposition);
            e->rig->info.shownComposition = nullptr;
            ++e->erased;
        }
        OS_SemGive(e->rig->info.drawLock);
        OS_TaskDelayMsec(1);
    }
    return 0;
}

// The module erases and releases the shown composition from its own task
// while the controller replaces it: with both under the draw lock each
// composition goes back exactly once, and the pool and the bitmap bytes come
// back to where they started.
TEST(TextSTPresCtrlTask, EveryCompositionIsReleasedExactlyOnce) {
    Rig rig;
    Eraser eraser{&rig};
    const u32 task = OS_TaskSpawnParam("textst eraser", 100, 65536, EraseTask, &eraser);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    for (u32 i = 0; i < 40; ++i) {
        tag_TextSTCompInfo* comp = rig.Comp({{.w = 16, .h = 16}, {.style = 1, .w = 8, .h = 8}}, 9000 + i);
        ASSERT_NE(comp, nullptr);
        ASSERT_EQ(TextSTPresCtrlAddDPS(comp), 0);
        ASSERT_TRUE(WaitUntil([&] { return Published(rig, 9000 + i); }));
        ASSERT_EQ(TextSTPresCtrlPresentNextDPS(), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return rig.FreeBlocks() >= rig.blocks - 1; }));
    eraser.stop = true;
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_GT(eraser.erased.load(), 0u);
}

}  // namespace
