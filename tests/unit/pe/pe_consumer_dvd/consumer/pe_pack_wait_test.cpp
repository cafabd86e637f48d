// One look of the pack presentation wait as a table: each row starts from a
// steady pack at normal speed on the video clock and changes what it tests.
#include "pe/pe_consumer_dvd/pe_pack_wait.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using enum tPackWaitVerdict;

constexpr u32 kNow = 5'000'000;
// Start tick count for a pack delivered ms milliseconds before kNow, at 1000 ticks per
// millisecond.
constexpr u32 MsecAgo(u32 ms) { return kNow - ms * 1000; }

// T 10 s, the last pack 0.5 s earlier delivered 100 ms ago, the decoder at 9.8 s.
tPackWaitInput Steady() {
    // L is the last pack's sync time and el the wall-clock time since its delivery in 90 kHz
    // ticks. Here L + el is 855000 + 9000 = 864000 and the decoder is at 882000, both short of T =
    // 900000, so the unchanged row sleeps.
    tPackWaitInput in{};
    in.packSyncState = 0;
    in.target = 900000;
    in.lastSyncPts = 855000;
    in.lastVideoPts = 855000;
    in.speed = 1000;
    in.useVideoClock = true;
    in.cur = 882000;
    // Equal to cur, so the two clocks agree; the second-pack rows move them apart.
    in.stc = 882000;
    in.now = kNow;
    in.tickRate = 1'000'000;
    in.startTicks = MsecAgo(100);
    in.window = kNavPackWait.window;
    // Differs from cur, so the picture counts as moving. Rows for a still picture set the two
    // equal.
    in.prevDecoderPts = 881000;
    return in;
}

struct Case {
    const char* what;
    std::function<void(tPackWaitInput&)> change;
    tPackWaitVerdict verdict;
    // A look may move the start, so every row checks it. Rows that change in.startTicks must
    // repeat the value here.
    u32 startTicks = MsecAgo(100);  // where the look leaves the start tick count
};

const Case kCases[] = {
    {"T = 0 forward leaves", [](tPackWaitInput& in) { in.target = 0; }, Leave},
    {"T = 0 backward in trick play waits for the estimate",
     [](tPackWaitInput& in) {
         // T + el is 0 + 100 x 90 x 2 = 18000, far from passing L = 855000 going backward.
         in.target = 0;
         in.backward = 1;
         in.trick = 1;
         in.speed = 2000;
         in.cur = in.stc = 0;
     },
     Sleep},
    {"steady: the decoder short of T sleeps", [](tPackWaitInput&) {}, Sleep},
    {"steady: the decoder at T leaves", [](tPackWaitInput& in) { in.cur = in.stc = 900000; }, Leave},
    {"still picture: L + el not past T + 22500 sleeps",
     [](tPackWaitInput& in) {
         in.prevDecoderPts = in.cur;
         in.startTicks = MsecAgo(750);  // 855000 + 67500 = T + 22500
     },
     Sleep, MsecAgo(750)},
    {"still picture: L + el past T + 22500 leaves",
     [](tPackWaitInput& in) {
         in.prevDecoderPts = in.cur;
         // One millisecond more than the row above: 855000 + 67590 = 922590, just past 922500.
         in.startTicks = MsecAgo(751);
     },
     Leave, MsecAgo(751)},
    {"wall clock across the tick counter's wrap",
     [](tPackWaitInput& in) {
         // The unsigned difference across the wrap is 800000 ticks, or 800 ms, so L + el = 855000
         // + 72000 = 927000 passes T + 22500.
         in.now = 200'000;
         in.startTicks = 0u - 600'000;  // 800 ms before now
     },
     Leave, 0u - 600'000},
    {"rule h, DVD window: a clock 1.5 s beyond T is an earlier time base",
     [](tPackWaitInput& in) { in.cur = in.stc = 900000 + 135000; }, Sleep},
    {"rule h, DVD-VR window: the same clock releases",
     [](tPackWaitInput& in) {
         in.cur = in.stc = 900000 + 135000;
         in.window = kRdiPackWait.window;
     },
     Leave},
    {"pause on the video clock: holds and the start follows the wall clock",
     [](tPackWaitInput& in) { in.speed = 0; }, Sleep, kNow},
    {"pause: L + (cur - V) past T leaves",
     [](tPackWaitInput& in) {
         in.speed = 0;
         // 855000 + (882000 - 800000) = 937000 passes T. In the row before, V is 855000 and the
         // sum only reaches 882000.
         in.lastVideoPts = 800000;
     },
     Leave, kNow},
    {"pause: the clock difference is a signed 32-bit word",
     [](tPackWaitInput& in) {
         in.speed = 0;
         in.cur = 0x10;
         in.lastVideoPts = 0xFFFFFFF0;  // 0x20 later across the wrap
         // L + 0x20 ends 16 ticks past T. Without the 32-bit wrap the difference would be hugely
         // negative and the pack would stay held.
         in.lastSyncPts = 900000 - 0x10;
     },
     Leave, kNow},
    {"slow motion on the video clock keeps the start", [](tPackWaitInput& in) { in.speed = 500; }, Sleep},
    {"trick forward x4: 100 ms is short of T",
     [](tPackWaitInput& in) {
         in.trick = 1;
         in.speed = 4000;
         // With the decoder clock at 0 only the elapsed time can release the pack: 855000 + 90 x 4
         // x 100 = 891000 is short of T.
         in.cur = in.stc = 0;
     },
     Sleep},
    {"trick forward x4: L + 90 x 4 x 125 ms reaches T",
     [](tPackWaitInput& in) {
         in.trick = 1;
         in.speed = 4000;
         in.cur = in.stc = 0;
         // 855000 + 45000 is exactly T, so in forward trick play reaching T is enough, unlike the
         // margin rules, which must be passed.
         in.startTicks = MsecAgo(125);
     },
     Leave, MsecAgo(125)},
    {"trick below normal speed counts no time",
     [](tPackWaitInput& in) {
         in.trick = 1;
         in.speed = 500;
         // At normal rate 4 s would be 360000 ticks and carry L far past T, so the sleep shows
         // that none of it was counted.
         in.startTicks = MsecAgo(4000);
     },
     Sleep, MsecAgo(4000)},
    {"trick backward x2: T + el not past L sleeps",
     [](tPackWaitInput& in) {
         in.trick = 1;
         in.backward = 1;
         in.speed = 2000;
         in.target = 800000;
         in.startTicks = MsecAgo(305);  // 800000 + 54900 <= 855000
     },
     Sleep, MsecAgo(305)},
    {"trick backward x2: T + el past L leaves",
     [](tPackWaitInput& in) {
         in.trick = 1;
         in.backward = 1;
         in.speed = 2000;
         in.target = 800000;
         // 306 x 90 x 2 = 55080 gives 855080, which is past L; one millisecond less gives 854900,
         // which is not.
         in.startTicks = MsecAgo(306);
     },
     Leave, MsecAgo(306)},
    {"trick backward at speed 1 leaves",
     [](tPackWaitInput& in) {
         in.trick = 1;
         in.backward = 1;
         in.speed = 1;
     },
     Leave},
    {"trick: a start tick count ahead of now (the counter wrapped) leaves",
     [](tPackWaitInput& in) {
         in.trick = 1;
         in.speed = 2000;
         // In unsigned 32-bit arithmetic, one tick ahead of now reads as 0xFFFFFFFF ticks ago.
         in.startTicks = kNow + 1;
     },
     Leave, kNow + 1},
    {"second pack, clocks apart, picture moving: the decoder decides",
     [](tPackWaitInput& in) {
         in.packSyncState = 2;
         // 15000 ticks is the smallest difference that counts as apart; the row with 14999 below
         // still agrees.
         in.stc = in.cur + 15000;
         in.startTicks = MsecAgo(667);  // L + el = 915030: past T, not past T + 22500
     },
     Sleep, MsecAgo(667)},
    {"second pack, clocks apart, picture still: L + el past T leaves",
     [](tPackWaitInput& in) {
         in.packSyncState = 2;
         in.stc = in.cur + 15000;
         // Same times as the row above, but a still picture drops the margin: 915030 only has to
         // pass T = 900000.
         in.prevDecoderPts = in.cur;
         in.startTicks = MsecAgo(667);
     },
     Leave, MsecAgo(667)},
    {"second pack, clocks agree: the 22500 margin holds",
     [](tPackWaitInput& in) {
         in.packSyncState = 2;
         in.stc = in.cur + 14999;
         in.prevDecoderPts = in.cur;
         in.startTicks = MsecAgo(667);
     },
     Sleep, MsecAgo(667)},
    {"audio clock, still and waited: L + el past T + 9000 leaves",
     [](tPackWaitInput& in) {
         in.useVideoClock = false;
         in.prevDecoderPts = in.cur;
         // The shorter margin applies only after a wait: 915030 passes 909000 here, while the next
         // row has the same times on its first look and sleeps.
         in.waited = true;
         in.startTicks = MsecAgo(667);
     },
     Leave, MsecAgo(667)},
    {"audio clock, still on the first look: the decoder decides",
     [](tPackWaitInput& in) {
         in.useVideoClock = false;
         in.prevDecoderPts = in.cur;
         in.startTicks = MsecAgo(667);
     },
     Sleep, MsecAgo(667)},
    {"audio clock in slow motion: the decoder decides",
     [](tPackWaitInput& in) {
         in.useVideoClock = false;
         in.speed = 500;
         in.cur = in.stc = 900000;
     },
     Leave},
    {"ESTD pending: the first look never clears it",
     [](tPackWaitInput& in) {
         in.estdEndPtm = 1;
         // The clock is far below the previous 881000, but before any wait that is not taken as a
         // step back.
         in.cur = 10;
     },
     Sleep},
    {"ESTD pending: a clock at T does not release",
     [](tPackWaitInput& in) {
         in.estdEndPtm = 1;
         in.waited = true;
         // 901000 is past T but also ahead of the previous clock, so the time base has not changed
         // and the ESTD stays pending.
         in.cur = in.prevDecoderPts + 20000;
     },
     Sleep},
    {"ESTD pending: a clock step back clears the marks",
     [](tPackWaitInput& in) {
         in.estdEndPtm = 1;
         in.waited = true;
         in.cur = 10;
     },
     ClearEstdAndLeave},
    {"ESTD pending: backward play without the trick flag clears at once",
     [](tPackWaitInput& in) {
         in.estdEndPtm = 1;
         in.backward = 1;
     },
     ClearEstdAndLeave},
    {"ESTD pending in trick play: the trick rule decides, the marks stay",
     [](tPackWaitInput& in) {
         in.estdEndPtm = 1;
         in.trick = 1;
         in.speed = 4000;
         in.cur = in.stc = 0;
         // The numbers of the x4 row above that reaches T. The verdict is a plain Leave, so the
         // pending mark has no effect on trick play.
         in.startTicks = MsecAgo(125);
     },
     Leave, MsecAgo(125)},
};

// Each row starts from a fresh Steady(), so no change carries over into the next.
TEST(PackWaitLook, Rules) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        tPackWaitInput in = Steady();
        c.change(in);
        const tPackWaitLook look = PackWaitLook(in);
        EXPECT_EQ(look.verdict, c.verdict);
        EXPECT_EQ(look.startTicks, c.startTicks);
    }
}

// Doubling 45001 gives 90002, and the low bit of the input is put back in, giving 90003. The top
// bit is lost in 32 bits, so 0x80000001 becomes 3, and all ones stays all ones.
TEST(PackWaitLook, DecoderClockFrom45kHzKeepsTheLowBitAndWraps) {
    EXPECT_EQ(PackWaitClock90k(45000), 90000);
    EXPECT_EQ(PackWaitClock90k(45001), 90003);
    EXPECT_EQ(PackWaitClock90k(0x80000001), 3);
    EXPECT_EQ(PackWaitClock90k(0xFFFFFFFF), 0xFFFFFFFF);
}

}  // namespace
