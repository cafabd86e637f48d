// "TextSTDecoderTask" over ranges of the writer's dialogs, with the
// presentation controller taking what it queues: the bitmap bytes alive say
// which dialogs were decoded, and come back to zero once the controller has
// released every composition.
#include <gtest/gtest.h>

#include "recorders/log_capture.h"
#include "textst/textst_presctrl.h"
#include "textst/textst_presctrl_state.h"
#include "textst_decoder_rig.h"
#include "runtime/wait_until.h"

namespace {

using textst_rig::Rig;

u32 BitmapBytes(tag_TextSTInfo* info) {
    OS_SemTakeTrack(info->poolLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const u32 bytes = info->bitmapBytes;
    OS_SemGive(info->poolLock);
    return bytes;
}

u32 RegionBytes(Rig& rig, u32 dialog) {
    tag_TextSTCompInfo* c = rig.parse(dialog);
    u32 sum = 0;
    for (u8 r = 0; c && r < c->numberOfRegions; ++r) {
        const tag_TextSTRegionStyle& s = rig.style(c->regionStyle[r]);
        sum += u32{s.regionWidth} * s.regionHeight;
    }
    return sum;
}

// The module's quiet point: the controller suspended (its waiting
// composition becomes the shown one), the decoder stopped, the queue flushed,
// the shown composition released.
void Quiesce(tag_TextSTInfo* info) {
    ASSERT_EQ(TextSTPresCtrlSuspend(), 0);
    ASSERT_EQ(TextSTDecoderStop(), 0);
    ASSERT_EQ(TextSTPresCtrlFlushCompQ(), 0);
    ASSERT_EQ(TextSTPresCtrlReleaseCompInfo(info->shownComposition), 0);
    info->shownComposition = nullptr;
    ASSERT_EQ(TextSTPresCtrlResume(), 0);
}

// The decoder has queued a range of `count` dialogs: the controller waits
// with the first for its start, the rest are in its queue. The bytes alone do
// not say so: they are counted before a dialog is drawn.
bool RangeQueued(const tag_TextSTInfo* info, u32 firstStart, u32 count) {
    return count == 0 || (info->nextDialogStart == firstStart &&
                          OS_MsgQNumMsgs(g_textstPresCtrl->compQueue) == static_cast<int>(count - 1));
}

class DecoderTask : public testing::Test {
protected:
    void SetUp() override {
        rig.info->nextDialogStart = kTextSTNoTime;
        ASSERT_EQ(TextSTPresCtrlCreate(rig.info.get()), 0);
    }
    void TearDown() override {
        Quiesce(rig.info.get());
        ASSERT_EQ(TextSTPresCtrlDelete(), 0);
        EXPECT_EQ(rig.info->bitmapBytes, 0u) << "a composition was not released";
    }
    Rig rig{"styles"};
};

TEST_F(DecoderTask, RangesDecodeFromFirstToLast) {
    struct Case {
        u32 first, last;
    } cases[] = {{2, 2}, {1, 3}, {0, kTextSTNoDialog}, {6, kTextSTNoDialog}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " to " + std::to_string(c.last));
        // Parsed before the task runs: the module's text converter is the
        // decoder task's alone.
        u32 want = 0, count = 0;
        for (u32 i = c.first; i < rig.info->numberOfDialogs && i <= c.last; ++i, ++count)
            want += RegionBytes(rig, i);
        const tag_TextSTCompInfo* first = count ? rig.parse(c.first) : nullptr;
        const u32 firstStart = first ? first->startPts : kTextSTNoTime;
        ASSERT_EQ(TextSTDecoderStart(c.first, c.last), 0);
        EXPECT_TRUE(WaitUntil([&] { return RangeQueued(rig.info.get(), firstStart, count); }));
        ASSERT_EQ(TextSTDecoderStop(), 0);
        EXPECT_EQ(BitmapBytes(rig.info.get()), want) << "decoded past the range";
        Quiesce(rig.info.get());
        EXPECT_EQ(BitmapBytes(rig.info.get()), 0u);
    }
}

// With the budget all but used up the task waits for room; a stop ends the
// wait, and nothing is decoded after it returned, even when room comes.
TEST_F(DecoderTask, StopEndsTheWaitForBitmapBudget) {
    constexpr u32 kTaken = kTextSTBitmapBudget - 1000;
    rig.info->bitmapBytes = kTaken;
    ASSERT_EQ(TextSTDecoderStart(0, kTextSTNoDialog), 0);
    OS_TaskDelayMsec(120);
    ASSERT_EQ(TextSTDecoderStop(), 0);
    OS_SemTakeTrack(rig.info->poolLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    rig.info->bitmapBytes = 0;
    OS_SemGive(rig.info->poolLock);
    OS_TaskDelayMsec(120);
    EXPECT_EQ(BitmapBytes(rig.info.get()), 0u);
}

// After a range that ended on its own, a stopped range that waits for room
// decodes nothing once room comes.
TEST_F(DecoderTask, StoppedRangeAfterAFinishedOneDecodesNothingMore) {
    // Parsed before the task runs: the module's text converter is the
    // decoder task's alone.
    const u32 one = RegionBytes(rig, 7);
    const tag_TextSTCompInfo* seven = rig.parse(7);
    ASSERT_NE(seven, nullptr);
    const u32 start = seven->startPts;
    ASSERT_EQ(TextSTDecoderStart(7, 7), 0);
    EXPECT_TRUE(WaitUntil([&] { return RangeQueued(rig.info.get(), start, 1); }));
    ASSERT_EQ(BitmapBytes(rig.info.get()), one);
    OS_TaskDelayMsec(20);  // the task has given its acknowledgement
    OS_SemTakeTrack(rig.info->poolLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    rig.info->bitmapBytes = kTextSTBitmapBudget - 1000;  // the next range waits for room
    OS_SemGive(rig.info->poolLock);
    ASSERT_EQ(TextSTDecoderStart(0, kTextSTNoDialog), 0);
    OS_TaskDelayMsec(30);
    ASSERT_EQ(TextSTDecoderStop(), 0);
    OS_SemTakeTrack(rig.info->poolLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    rig.info->bitmapBytes = one;
    OS_SemGive(rig.info->poolLock);
    OS_TaskDelayMsec(120);
    EXPECT_EQ(BitmapBytes(rig.info.get()), one) << "the stopped range went on decoding";
}

TEST_F(DecoderTask, RegionsAsLargeAsTheBudgetAreRefused) {
    rig.style(0).regionWidth = 2048;
    rig.style(0).regionHeight = 1024;
    LogCapture log;
    ASSERT_EQ(TextSTDecoderStart(0, 0), 0);
    EXPECT_TRUE(WaitUntil(
        [&] { return log.contains("TextSTDecoderTask: Bitmap Size Invalid! DPS=0, Size=2097152"); }));
    ASSERT_EQ(TextSTDecoderStop(), 0);
    EXPECT_EQ(BitmapBytes(rig.info.get()), 0u);
}

}  // namespace
