// The NAV- and RDI-pack tasks on the virtual clock, with no decoder open
// unless a test opens one (the clock reads 0, so a pack waits by the
// wall-clock rule: the second pack 0.5 s after the first is released once
// 750 ms have passed) and the test as the navigator's listener.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "decoder/standin_decode.h"
#include "recorders/log_capture.h"
#include "unit/pe/pe_consumer_dvd/consumer/pack_task_rig.h"

namespace {

using dvdpack::NavPack;
using dvdpack::RdiPack;
using packrig::PackTaskRig;

// The default SCR lies far above the start PTMs used here. A pack's sync time T is the earlier of
// its SCR and start PTM, so T is startPtm unless a test passes a smaller SCR. The VOBU ends 45000
// ticks of 90 kHz, 0.5 s, after its start.
std::vector<u8> Nav(u32 startPtm, u32 scr = 0xFFFFFF00) {
    return NavPack({.startPtm = startPtm, .endPtm = startPtm + 45000, .scr = scr});
}

// OS ticks are microseconds here.
u64 Msec(u64 ticks) { return ticks / 1000; }

// Each later pack is 45000 ticks after its predecessor, which is 500 ms. With no decoder clock it
// is released once the elapsed time passes that gap plus a margin of 22500 ticks, or 250 ms, hence
// 750 ms. The 20 ms on top allow for the task's polling.
TEST(NavPackTask, FirstPackAtOnceThenEachByTheWallClockWithinOneLook) {
    LogCapture log;
    PackTaskRig<cPEConsumer_DVD> rig;
    const u64 posted = OS_GetTicks64();
    u32 done = OS_SemBCreateNamed(0, 0, "pack done");
    auto first = rig.PackMessage(Nav(90000));
    first.stream.vobuNumber = 7;
    first.stream.releaseSemaphore = done;
    rig.Post(first);
    rig.PostPack(Nav(900000, 135000));  // the SCR is the earlier: T = 135000
    rig.PostPack(Nav(180000));
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 3; }));
    // A timeout of 0 only takes a semaphore that has already been given, so this proves the task
    // gave it by the time the packs were delivered.
    EXPECT_EQ(OS_SemTakeMsec(done, 0), 0) << "the first message's completion semaphore was given";
    OS_SemDelete(done);

    const auto d = rig.All();
    EXPECT_LT(Msec(d[0].ticks - posted), 20u);
    for (int i = 1; i < 3; ++i) {
        const u64 gap = Msec(d[i].ticks - d[i - 1].ticks);
        EXPECT_GE(gap, 750u) << i;
        EXPECT_LE(gap, 770u) << i;
    }
    EXPECT_EQ(d[0].event, PE_EVENT_NAV_PACK);
    EXPECT_EQ(d[0].startPtm, 90000u);
    EXPECT_EQ(d[1].scr, 135000u);
    EXPECT_EQ(d[0].input, 0u);
    EXPECT_EQ(rig.c->m_LastPackSyncPts.load(), 180000);
    EXPECT_EQ(rig.c->m_LastPackVideoPts.load(), 0) << "no read succeeded";
    // State 0 is the steady state, reached once the first and second packs are through.
    EXPECT_EQ(rig.c->m_PackSyncState.load(), 0);
    EXPECT_EQ(rig.c->m_LastNavPackSequence.load(), 0u) << "the last pack's sequence word";
    EXPECT_TRUE(log.contains("NavPackTask: Failed to get video pts"));
    rig.Terminate();
    EXPECT_TRUE(log.contains(">>>> NavPackTask TERMINATION MESSAGE <<<<"));
    EXPECT_EQ(rig.PayloadsInUse(), 0u);
}

// Taken as an ordinary time, 0xFFFFFFFF would lie about 13 hours after the first pack, so the
// short bound proves that the value bypasses the wait. It is still stored as the last sync time.
TEST(NavPackTask, ASyncTimeOfAllOnesIsPresentedWithoutAWait) {
    PackTaskRig<cPEConsumer_DVD> rig;
    rig.PostPack(Nav(90000));
    const u64 posted = OS_GetTicks64();
    rig.PostPack(NavPack({.startPtm = 0xFFFFFFFF, .scr = 0xFFFFFFFF}));
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 2; }));
    EXPECT_LT(Msec(rig.All()[1].ticks - posted), 20u);
    EXPECT_EQ(rig.c->m_LastPackSyncPts.load(), 0xFFFFFFFF);
}

// The flush works in two steps: the flag alone makes the waiting task drop its pack, and the stop
// marker then resets the sync state and clears the flag.
TEST(NavPackTask, FlushDuringAWaitDropsThePackAndTheMarkerRestartsAtOnce) {
    PackTaskRig<cPEConsumer_DVD> rig;
    rig.PostPack(Nav(90000));
    rig.PostPack(Nav(135000));
    ASSERT_TRUE(rig.Drained());
    // 200 ms is well inside the second pack's 750 ms wait, so the flag arrives while the task is
    // holding that pack.
    OS_TaskDelayMsec(200);
    rig.c->PackFlushPending() = 1;
    OS_TaskDelayMsec(40);
    // Checked before the marker is posted, so the buffer must have come back through the flag
    // alone.
    EXPECT_EQ(rig.PayloadsInUse(), 0u) << "the dropped pack's buffer is back";
    rig.PostStopMarker();
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.c->PackFlushPending().load() == 0; }));
    EXPECT_EQ(rig.c->m_LastPackSyncPts.load(), 0);
    const u64 posted = OS_GetTicks64();
    // This time is over 54 s past the first pack. Delivery within 20 ms shows that the marker put
    // the task back in its first-pack state.
    rig.PostPack(Nav(5000000));
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 2; }));
    const auto d = rig.All();
    EXPECT_EQ(d[0].startPtm, 90000u);
    EXPECT_EQ(d[1].startPtm, 5000000u);
    EXPECT_LT(Msec(d[1].ticks - posted), 20u);
}

// An answer of 0x10 to a delivered pack stores that pack's start and end PTM. The next pack whose
// start is not below the stored end clears the end mark, and it does so even when the pack itself
// is then dropped for its DSI.
TEST(NavPackTask, EstdAnswerMarksTheVobuAndAPackNotBelowItsEndCancelsIt) {
    struct Case {
        const char* what;
        std::vector<u8> next;
        size_t delivered;
        const char* line;
    };
    auto badDsi = Nav(135000);
    badDsi[990] = 0x03;
    badDsi[991] = 0xF9;
    auto shortDsi = Nav(200000);
    shortDsi.resize(990);
    auto oneByteShort = Nav(300000);
    oneByteShort.resize(dvdpack::kPackBytes - 1);
    // The log prints the PTMs in hex: 0x20f58 is 135000, 0x30d40 is 200000 and 0x493e0 is 300000.
    // The first two rows test equality, which already counts as reaching the end.
    const Case cases[] = {
        {"a good pack at the end PTM", Nav(135000), 2, "StartPTM (0x00020f58) >= EndPTM (0x00020f58)"},
        {"a pack with a bad DSI", badDsi, 1, "StartPTM (0x00020f58) >= EndPTM (0x00020f58)"},
        {"a pack too short for its DSI fields", shortDsi, 1, "StartPTM (0x00030d40) >= EndPTM (0x00020f58)"},
        {"a pack one byte short of its DSI packet", oneByteShort, 1,
         "StartPTM (0x000493e0) >= EndPTM (0x00020f58)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        PackTaskRig<cPEConsumer_DVD> rig;
        rig.Answer(0x10);
        rig.PostPack(NavPack({.startPtm = 90000, .endPtm = 135000, .scr = 95000}));
        ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 1; }));
        EXPECT_EQ(rig.c->m_EstdStartPtm.load(), 90000u);
        EXPECT_EQ(rig.c->m_EstdEndPtm.load(), 135000u);
        // The answer goes back to 0 before the next pack, or the delivered pack of the first row
        // would set new marks and the check for a zero end would fail.
        rig.Answer(0);
        rig.PostPack(c.next);
        ASSERT_TRUE(rig.Drained());
        ASSERT_TRUE(pectest::WaitFor([&] { return log.contains("ESTD ERROR"); }));
        EXPECT_TRUE(log.contains(std::string("ESTD ERROR - ") + c.line)) << log.text();
        EXPECT_EQ(rig.c->m_EstdEndPtm.load(), 0u);
        // Long enough for the good pack, due 750 ms after the first, to be delivered.
        OS_TaskDelayMsec(1000);
        EXPECT_EQ(rig.Count(), c.delivered);
        if (c.delivered == 1) {
            EXPECT_TRUE(log.contains("DSI Invalid!"));
        }
        rig.Terminate();
        EXPECT_EQ(rig.PayloadsInUse(), 0u);
    }
}

// The answer is compared as a whole word: 0x11 and 0x30 both contain the bit 0x10 and still must
// not mark anything. The second pack is 10000 ticks later, so it is released after about 361 ms.
TEST(NavPackTask, AnAnswerOtherThanEstdChangesNothing) {
    for (u32 answer : {0x0u, 0x11u, 0x30u, 0x80000001u}) {
        SCOPED_TRACE(answer);
        PackTaskRig<cPEConsumer_DVD> rig;
        rig.Answer(answer);
        rig.PostPack(Nav(90000));
        rig.PostPack(Nav(100000));
        ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 2; }));
        EXPECT_EQ(rig.c->m_EstdEndPtm.load(), 0u);
        EXPECT_EQ(rig.c->m_EstdStartPtm.load(), 0u);
    }
}

// The PCI needs the first 986 bytes and the DSI the first 2010, and the PCI is checked first: 985
// bytes fail on the PCI, 986 to 2009 on the DSI. The last four rows keep the full length and
// damage a single byte.
TEST(NavPackTask, BadAndShortPacksAreDroppedWithTheirLine) {
    struct Case {
        size_t length;
        // An offset of 0 means no damage, so byte 0 itself can't be chosen.
        size_t flip;  // a byte turned wrong, or none
        const char* line;
    };
    const Case cases[] = {
        {0, 0, "PCI Invalid!"},    {22, 0, "PCI Invalid!"},     {500, 0, "PCI Invalid!"},
        {985, 0, "PCI Invalid!"},  {986, 0, "DSI Invalid!"},    {1008, 0, "DSI Invalid!"},
        {1009, 0, "DSI Invalid!"}, {2009, 0, "DSI Invalid!"},   {2010, 3, "PCI Invalid!"},
        {2010, 6, "PCI Invalid!"}, {2010, 989, "DSI Invalid!"}, {2010, 992, "DSI Invalid!"},
    };
    LogCapture log;
    PackTaskRig<cPEConsumer_DVD> rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        SCOPED_TRACE(c.flip);
        // Several rows expect the same text, so a line left by an earlier row would satisfy the
        // wait below.
        log.clear();
        auto pack = Nav(90000);
        if (c.flip) pack[c.flip] ^= 0x01;
        pack.resize(c.length);
        rig.PostPack(pack);
        ASSERT_TRUE(rig.Drained());
        ASSERT_TRUE(pectest::WaitFor([&] { return log.contains(c.line); }));
        EXPECT_TRUE(log.contains("src/pe/pe_consumer_dvd, "));
    }
    EXPECT_EQ(rig.Count(), 0u);
    EXPECT_EQ(rig.c->m_PackSyncState.load(), 1) << "a dropped pack leaves the first-pack state";
    const u64 posted = OS_GetTicks64();
    rig.PostPack(Nav(90000));  // both packets whole: 2,010 bytes
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 1; }));
    // The dropped packs left no sync time behind, so the first good pack is presented without a
    // wait.
    EXPECT_LT(Msec(rig.All()[0].ticks - posted), 20u);
    rig.Terminate();
    EXPECT_EQ(rig.PayloadsInUse(), 0u);
}

// The end message is queued behind a pack that waits 750 ms, and it must not overtake it. Its hold
// word stays 0, so nothing delays it further.
TEST(NavPackTask, EndOfStreamReachesTheListenerAfterTheLastPack) {
    PackTaskRig<cPEConsumer_DVD> rig;
    int context = 0;
    rig.PostPack(Nav(90000));
    rig.PostPack(Nav(135000));
    tDemuxOutputMessage end{};
    end.stream.endOfStream = 1;
    end.stream.context = &context;
    rig.Post(end);
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 3; }));
    const auto d = rig.All();
    EXPECT_EQ(d[0].event, PE_EVENT_NAV_PACK);
    EXPECT_EQ(d[1].event, PE_EVENT_NAV_PACK);
    EXPECT_EQ(d[2].event, PE_EVENT_END_OF_STREAM);
    EXPECT_GE(d[2].ticks, d[1].ticks);
}

// With cellFlag set, the end of stream is held back as long as m_bStepHold is set. An abort or a
// cleared hold lets it through to the listener, while a reset discards it.
TEST(NavPackTask, EndOfStreamWithTheHoldWordWaitsForTheStepHold) {
    enum class Release { Abort, StepCleared, Reset };
    for (Release how : {Release::Abort, Release::StepCleared, Release::Reset}) {
        SCOPED_TRACE(static_cast<int>(how));
        PackTaskRig<cPEConsumer_DVD> rig;
        rig.c->m_bStepHold = 1;
        tDemuxOutputMessage end{};
        end.stream.endOfStream = 1;
        end.stream.cellFlag = 1;
        rig.Post(end);
        OS_TaskDelayMsec(2000);
        EXPECT_EQ(rig.Count(), 0u) << "held while the step hold lasts";
        const u64 released = OS_GetTicks64();
        if (how == Release::Abort) rig.c->m_bAbortSend = 1;
        if (how == Release::StepCleared) rig.c->m_bStepHold = 0;
        if (how == Release::Reset) {
            rig.Terminate();
            EXPECT_EQ(rig.Count(), 0u) << "a reset reports no end";
            continue;
        }
        ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 1; }));
        EXPECT_LE(Msec(rig.All()[0].ticks - released), 100u);
        // In the abort case the test never clears the hold itself, so this shows that the task
        // does.
        EXPECT_EQ(rig.c->m_bStepHold.load(), 0u);
        EXPECT_EQ(rig.All()[0].event, PE_EVENT_END_OF_STREAM);
    }
}

// Waits with no end of their own: a pause, and an ESTD whose clock never
// steps back (no decoder). Only the reset's exit flag ends them.
TEST(NavPackTask, AResetEndsAWaitThatNothingElseWouldEnd) {
    for (bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "pause" : "ESTD pending");
        PackTaskRig<cPEConsumer_DVD> rig;
        rig.Answer(paused ? 0 : 0x10);
        // The end PTM of 900000 lies above the start of both later packs, so neither can cancel
        // the ESTD by reaching it.
        rig.PostPack(NavPack({.startPtm = 90000, .endPtm = 900000, .scr = 95000}));
        ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 1; }));
        // The first answer has already set or not set the marks, so from here only the pause or
        // the pending ESTD holds the packs.
        rig.Answer(0);
        if (paused) {
            _tagPE_ISTREAMCTRL_PLAYRATE rate = rig.c->PlayRate();
            rate.rate = 0;
            rig.c->SetPlayRate(rate);
        }
        // One pack is held in the wait and another is queued behind it, so the reset has to return
        // the buffers of both.
        rig.PostPack(Nav(135000));
        rig.PostPack(Nav(180000));
        // Far beyond the 750 ms after which the wall clock would release the first of them at
        // normal speed.
        OS_TaskDelayMsec(10000);
        EXPECT_EQ(rig.Count(), 1u);
        rig.Terminate();
        EXPECT_EQ(rig.Count(), 1u) << "no pack is presented during a reset";
        EXPECT_EQ(rig.PayloadsInUse(), 0u);
    }
}

// A pack the handle pool has no second handle for waits for one; a flush
// drops it instead, so that the flush, which waits for this task to take its
// marker, returns while the pool stays empty.
TEST(NavPackTask, AFlushEndsTheWaitForAFreeHandle) {
    PackTaskRig<cPEConsumer_DVD> rig;
    // Built before the pool is emptied, because the message needs a payload handle of its own.
    tDemuxOutputMessage m = rig.PackMessage(Nav(90000));
    // Takes references to the same payload until REF_PAYLOAD returns null, which means that no
    // handle is left. They are kept so that they can be released afterwards.
    std::vector<cPayload*> taken;
    OS_TaskLock();
    while (cPayload* copy = REF_PAYLOAD(m.stream.payload)) taken.push_back(copy);
    OS_TaskUnlock();
    ASSERT_FALSE(taken.empty());
    rig.Post(m);
    ASSERT_TRUE(rig.Drained());
    OS_TaskDelayMsec(200);
    rig.c->PackFlushPending() = 1;
    rig.PostStopMarker();
    // An EXPECT rather than an ASSERT, so that the handles below are given back even when this
    // fails.
    EXPECT_TRUE(pectest::WaitFor([&] { return rig.c->PackFlushPending().load() == 0; }, 1000))
        << "the task took the flush marker with the pool still empty";
    OS_TaskLock();
    for (cPayload* copy : taken) globalPayloadManager->ReleasePayload(copy);
    OS_TaskUnlock();
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.c->PackFlushPending().load() == 0; }));
    rig.PostPack(Nav(900000));
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 1; }));
    EXPECT_EQ(rig.All()[0].startPtm, 900000u) << "the pack waiting for a handle was dropped";
    rig.Terminate();
    EXPECT_EQ(rig.PayloadsInUse(), 0u);
}

// Gives both classes a pack with the same sync time. The NAV pack has no separate sync field, so
// sync becomes its start PTM, the SCR is set 1000 ticks later to keep it from being the earlier,
// and the start argument is unused.
template <class Consumer>
std::vector<u8> PackAt(u32 sync, u32 start, u32 end) {
    if constexpr (std::is_same_v<Consumer, cPEConsumer_DVD>)
        return NavPack({.startPtm = sync, .endPtm = end, .scr = sync + 1000});
    else
        return RdiPack({.sync = sync, .start = start, .end = end});
}

// What differs between the two classes when WaitWithTheClassRules runs the same steps on each.
struct ClassWait {
    bool releasedPastTheDvdWindow;
    // The DVD clears the mark to 0; DVD-VR keeps the 960000 of its second pack.
    u32 startMarkAfterTheClear;
    // Below 990000, so that it counts as a step back, and different for each class, so that the
    // final check can tell whether they share the previous clock.
    u32 clockAfterTheStepBack;  // 90 kHz
};

// Past the first pack, on a decoder clock 1.5 s beyond the second pack's
// time: a pack of the old time base for the DVD window (1 s), of this one for
// the DVD-VR window (10 s). Then an ESTD answer to that pack, cleared when the
// clock steps back; the DVD clears the start mark with the end mark.
template <class Consumer>
void WaitWithTheClassRules(const ClassWait& expected) {
    SCOPED_TRACE(packrig::Traits<Consumer>::kTask);
    PackTaskRig<Consumer> rig;
    rig.OpenVideoDecoder();
    const auto present = [](u32 clock90k) {
        ASSERT_TRUE(standin::decode::SetPresentedPts(bdvd_decode_primary, clock90k / 2));
    };
    constexpr u32 kSecond = 990000;
    present(90000);
    rig.PostPack(PackAt<Consumer>(90000, 90000, 135000));
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 1; }));

    // 1125000 is 135000 ticks, or 1.5 s, beyond the second pack's time of 990000.
    present(kSecond + 135000);
    rig.Answer(0x10);
    rig.PostPack(PackAt<Consumer>(kSecond, 960000, 1035000));
    if (expected.releasedPastTheDvdWindow) {
        ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 2; }, 40));
    } else {
        OS_TaskDelayMsec(2000);
        EXPECT_EQ(rig.Count(), 1u) << "held while the clock is beyond the window";
        EXPECT_EQ(Consumer::s_PrevDecoderPts.load(), kSecond + 135000);
        // With the clock exactly at the pack's time, the DVD pack is due and leaves on the next
        // look.
        present(kSecond);
        ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 2; }, 40));
    }
    EXPECT_EQ(rig.c->m_EstdEndPtm.load(), 1035000u);
    rig.Answer(0);
    // Set before the third pack is posted, because only a step back seen during a wait clears the
    // marks. The clock is then already past that pack's time of 90000, yet the pending ESTD holds
    // it.
    present(kSecond);
    rig.PostPack(PackAt<Consumer>(90000, 90000, 135000));
    OS_TaskDelayMsec(1000);
    EXPECT_EQ(rig.Count(), 2u) << "held until the clock steps back";
    present(expected.clockAfterTheStepBack);
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 3; }, 40));
    EXPECT_EQ(rig.c->m_EstdEndPtm.load(), 0u);
    EXPECT_EQ(rig.c->m_EstdStartPtm.load(), expected.startMarkAfterTheClear);
    EXPECT_EQ(Consumer::s_PrevDecoderPts.load(), expected.clockAfterTheStepBack);
    rig.Terminate();
    EXPECT_EQ(rig.PayloadsInUse(), 0u);
}

TEST(PackTasks, EachClassWaitsWithItsWindowAndClearsItsOwnMarks) {
    WaitWithTheClassRules<cPEConsumer_DVD>({false, 0, 180000});
    WaitWithTheClassRules<cPEConsumer_VRM>({true, 960000, 270000});
    EXPECT_EQ(cPEConsumer_DVD::s_PrevDecoderPts.load(), 180000) << "each class keeps its own";
}

// The event reports the sync time, 90000, while the ESTD mark takes the pack's own start, 80000.
TEST(RdiPackTask, DeliversWithTheSyncTimeAndKeepsTheEstdMarksUncompared) {
    LogCapture log;
    PackTaskRig<cPEConsumer_VRM> rig(PE_ISTREAMCTRL_INPUT_PG);
    rig.Answer(0x10);
    const u64 posted = OS_GetTicks64();
    rig.PostPack(RdiPack({.sync = 90000, .start = 80000, .end = 170000}));
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 1; }));
    const auto d = rig.All();
    EXPECT_LT(Msec(d[0].ticks - posted), 20u);
    EXPECT_EQ(d[0].event, PE_EVENT_RDI_PACK);
    EXPECT_EQ(d[0].startPtm, 90000u);
    EXPECT_EQ(d[0].input, 1u);
    EXPECT_EQ(rig.c->m_EstdStartPtm.load(), 80000u);
    EXPECT_EQ(rig.c->m_EstdEndPtm.load(), 170000u);
    rig.Answer(0);
    // The start of 900000 is past the marked end of 170000, which would cancel the ESTD for a NAV
    // pack. The RDI task makes no such comparison.
    rig.PostPack(RdiPack({.sync = 900000, .start = 900000, .end = 950000}));
    ASSERT_TRUE(rig.Drained());
    OS_TaskDelayMsec(2000);
    EXPECT_FALSE(log.contains("ESTD ERROR"));
    EXPECT_EQ(rig.c->m_EstdEndPtm.load(), 170000u) << "pending until the decoder clock steps back";
    EXPECT_EQ(rig.Count(), 1u);
    rig.Terminate();
    EXPECT_TRUE(log.contains(">>>> RdiPackTask TERMINATION MESSAGE <<<<"));
    EXPECT_EQ(rig.PayloadsInUse(), 0u);
}

TEST(RdiPackTask, LaterPacksWaitAndBadOnesAreDroppedWithTheirBytes) {
    LogCapture log;
    PackTaskRig<cPEConsumer_VRM> rig;
    // The log line prints eight bytes whatever the length, with 00 for those the pack lacks: here
    // only the first five are real.
    auto shortPack = RdiPack();
    shortPack.resize(5);
    rig.PostPack(shortPack);
    auto wrong = RdiPack();
    wrong[6] = 0x51;
    rig.PostPack(wrong);
    // These keep an intact head, so their log line shows the normal first eight bytes and only the
    // length gives them away.
    for (std::size_t length : {26u, 27u, 2009u}) {
        auto cut = RdiPack();
        cut.resize(length);
        rig.PostPack(cut);
    }
    ASSERT_TRUE(rig.Drained());
    // The cut packs were posted last, so once their line is there the lines of the two earlier
    // packs are too.
    ASSERT_TRUE(pectest::WaitFor([&] { return log.contains("00 00 01 bf 07 d4 50 00"); }));
    EXPECT_TRUE(log.contains("src/pe/pe_consumer_vrm, "));
    EXPECT_TRUE(log.contains("RDI Invalid! 00 00 01 bf 07 00 00 00"));
    EXPECT_TRUE(log.contains("RDI Invalid! 00 00 01 bf 07 d4 51 00"));
    EXPECT_EQ(rig.Count(), 0u);

    rig.PostPack(RdiPack({.sync = 90000}));
    rig.PostPack(RdiPack({.sync = 135000}));
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.Count() == 2; }));
    const auto d = rig.All();
    EXPECT_GE(Msec(d[1].ticks - d[0].ticks), 750u);
    EXPECT_LE(Msec(d[1].ticks - d[0].ticks), 770u);
    EXPECT_TRUE(log.contains("RdiPackTask: Failed to get video pts"));
}

}  // namespace
