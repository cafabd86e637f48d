// The NAV- and RDI-pack tasks on the virtual clock, with no decoder open (the
// clock reads 0, so a pack waits by the wall-clock rule: the second pack 0.5 s
// after the first is released once 750 ms have passed) and the test as the
// navigator's listener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_capture.h"
#include "unit/pe_consumer_dvd/pack_task_rig.h"

namespace {

using dvdpack::NavPack;
using dvdpack::RdiPack;
using packrig::PackTaskRig;

// Builds a NAV pack covering 45000 ticks of the 90 kHz clock, which is 0.5 s. The default SCR is
// near the top of its range, so the start PTM is the earlier of the two and sets the pack's time
// unless a test passes a smaller SCR.
std::vector<u8> Nav(u32 startPtm, u32 scr = 0xFFFFFF00) {
    return NavPack({.startPtm = startPtm, .endPtm = startPtm + 45000, .scr = scr});
}

// OS ticks are microseconds, so this rounds down to whole milliseconds.
u64 Msec(u64 ticks) { return ticks / 1000; }

TEST(NavPackTask, FirstPackAtOnceThenEachByTheWallClockWithinOneLook) {
    LogCapture log;
    PackTaskRig<cPEConsumer_DVD> rig;
    const u64 posted = OS_GetTicks64();
    u32 done = OS_SemBCreateNamed(0, 0, "pack done");
    // Built by hand rather than through PostPack, because the stream fields must be filled in
    // before the message is copied into its slot.
    auto first = rig.PackMessage(Nav(90000));
    first.stream.vobuNumber = 7;
    first.stream.releaseSemaphore = done;
    rig.Post(first);
    // Counted from its SCR, this pack lies 45000 ticks (0.5 s) after the first and is due after
    // 750 ms. Counted from its start PTM it would lie 9 s after the first and miss the bounds
    // below.
    rig.PostPack(Nav(900000, 135000));  // the SCR is the earlier: T = 135000
    rig.PostPack(Nav(180000));
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.listener.Count() == 3; }));
    // The semaphore starts empty and the timeout is zero, so the take succeeds only if the task
    // has already given it. Three deliveries show that the task is long past the first message.
    EXPECT_EQ(OS_SemTakeMsec(done, 0), 0) << "the first message's completion semaphore was given";
    OS_SemDelete(done);

    const auto d = rig.listener.All();
    EXPECT_LT(Msec(d[0].ticks - posted), 20u);
    for (int i = 1; i < 3; ++i) {
        // Each gap is measured from the delivery before it, so a late release does not add up. The
        // 20 ms above 750 allow for one look at the clock.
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
    EXPECT_EQ(rig.c->m_PackSyncState.load(), 0);
    EXPECT_EQ(rig.c->m_LastNavPackSequence.load(), 0u) << "the last pack's sequence word";
    EXPECT_TRUE(log.contains("NavPackTask: Failed to get video pts"));
    // Ending the task here joins it, so its last log line and its payload releases are complete
    // before they are checked. The rig's destructor then finds no task left to end.
    rig.Terminate();
    EXPECT_TRUE(log.contains(">>>> NavPackTask TERMINATION MESSAGE <<<<"));
    EXPECT_EQ(rig.PayloadsInUse(), 0u);
}

TEST(NavPackTask, FlushDuringAWaitDropsThePackAndTheMarkerRestartsAtOnce) {
    PackTaskRig<cPEConsumer_DVD> rig;
    rig.PostPack(Nav(90000));
    rig.PostPack(Nav(135000));
    // An empty stream means that the task holds the second pack and is waiting for its time. The
    // 200 ms that follow stay well short of the 750 ms at which it would be delivered.
    ASSERT_TRUE(rig.Drained());
    OS_TaskDelayMsec(200);
    // Raises only the flag, with no marker in the stream yet, to show that the flag alone ends the
    // wait and gives the buffer back.
    rig.c->PackFlushPending() = 1;
    OS_TaskDelayMsec(40);
    EXPECT_EQ(rig.PayloadsInUse(), 0u) << "the dropped pack's buffer is back";
    // The marker ends the flush: the task clears the pending flag and forgets the last pack's
    // time.
    rig.PostStopMarker();
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.c->PackFlushPending().load() == 0; }));
    EXPECT_EQ(rig.c->m_LastPackSyncPts.load(), 0);
    const u64 posted = OS_GetTicks64();
    // This pack is some 54 s of stream time after the first. It can arrive within 20 ms only if
    // the task treats it as a first pack again.
    rig.PostPack(Nav(5000000));
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.listener.Count() == 2; }));
    const auto d = rig.listener.All();
    EXPECT_EQ(d[0].startPtm, 90000u);
    EXPECT_EQ(d[1].startPtm, 5000000u);
    EXPECT_LT(Msec(d[1].ticks - posted), 20u);
}

// The answer 0x10 makes the task keep the delivered pack's start and end PTM. The next pack whose
// start PTM is at or past that end clears the mark, even when the pack itself is then dropped for
// its DSI.
TEST(NavPackTask, EstdAnswerMarksTheVobuAndAPackNotBelowItsEndCancelsIt) {
    struct Case {
        const char* what;
        std::vector<u8> next;
        size_t delivered;
    };
    auto badDsi = Nav(135000);
    // Bytes 990 and 991 are the length field of the DSI packet, which begins at 986. 0x03F9 is one
    // less than the 1018 bytes that would fill the pack to 2010.
    badDsi[990] = 0x03;
    badDsi[991] = 0xF9;
    auto shortDsi = Nav(200000);
    // Cut after the DSI's four start bytes, so the PCI is whole and its start PTM can still be
    // read.
    shortDsi.resize(990);
    const Case cases[] = {
        {"a good pack at the end PTM", Nav(135000), 2},
        {"a pack with a bad DSI", badDsi, 1},
        {"a pack too short for its DSI, its start PTM read", shortDsi, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        PackTaskRig<cPEConsumer_DVD> rig;
        rig.listener.answer = 0x10;
        rig.PostPack(NavPack({.startPtm = 90000, .endPtm = 135000, .scr = 95000}));
        ASSERT_TRUE(pectest::WaitFor([&] { return rig.listener.Count() == 1; }));
        EXPECT_EQ(rig.c->m_EstdStartPtm.load(), 90000u);
        EXPECT_EQ(rig.c->m_EstdEndPtm.load(), 135000u);
        // Cleared before the next pack is posted, so that delivering the good one does not set a
        // mark of its own.
        rig.listener.answer = 0;
        rig.PostPack(c.next);
        ASSERT_TRUE(rig.Drained());
        ASSERT_TRUE(pectest::WaitFor([&] { return log.contains("ESTD ERROR"); }));
        // 0x20f58 is 135000, the marked end and the start of the first two packs; 0x30d40 is
        // 200000, the start of the short one. Equal values already count as past the end.
        EXPECT_TRUE(log.contains("ESTD ERROR - StartPTM (0x00020f58) >= EndPTM (0x00020f58)") ||
                    log.contains("ESTD ERROR - StartPTM (0x00030d40) >= EndPTM (0x00020f58)"));
        EXPECT_EQ(rig.c->m_EstdEndPtm.load(), 0u);
        // Longer than the 750 ms wait, so the good pack has time to arrive and a bad one would
        // have shown itself.
        OS_TaskDelayMsec(1000);
        EXPECT_EQ(rig.listener.Count(), c.delivered);
        if (c.delivered == 1) {
            EXPECT_TRUE(log.contains("DSI Invalid!"));
        }
        rig.Terminate();
        EXPECT_EQ(rig.PayloadsInUse(), 0u);
    }
}

// 0x11 and 0x30 both contain the bit 0x10 and still set no mark, so the answer is compared as a
// whole value and not as a bit mask.
TEST(NavPackTask, AnAnswerOtherThanEstdChangesNothing) {
    for (u32 answer : {0x0u, 0x11u, 0x30u, 0x80000001u}) {
        SCOPED_TRACE(answer);
        PackTaskRig<cPEConsumer_DVD> rig;
        rig.listener.answer = answer;
        rig.PostPack(Nav(90000));
        rig.PostPack(Nav(100000));
        ASSERT_TRUE(pectest::WaitFor([&] { return rig.listener.Count() == 2; }));
        EXPECT_EQ(rig.c->m_EstdEndPtm.load(), 0u);
        EXPECT_EQ(rig.c->m_EstdStartPtm.load(), 0u);
    }
}

TEST(NavPackTask, BadAndShortPacksAreDroppedWithTheirLine) {
    struct Case {
        size_t length;
        size_t flip;  // a byte turned wrong, or none
        const char* line;
    };
    // The lengths step across the end of the PCI packet: 985 bytes cut it short, while 986 hold it
    // whole and move the complaint to the DSI. The flips damage single header bytes in packs of
    // full length.
    const Case cases[] = {
        {0, 0, "PCI Invalid!"},      {22, 0, "PCI Invalid!"},   {500, 0, "PCI Invalid!"},
        {985, 0, "PCI Invalid!"},    {986, 0, "DSI Invalid!"},  {1008, 0, "DSI Invalid!"},
        {2010, 3, "PCI Invalid!"},   {2010, 6, "PCI Invalid!"}, {2010, 989, "DSI Invalid!"},
        {2010, 992, "DSI Invalid!"},
    };
    LogCapture log;
    PackTaskRig<cPEConsumer_DVD> rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        SCOPED_TRACE(c.flip);
        // The same line is expected in several cases, so one left from an earlier case would
        // satisfy the wait.
        log.clear();
        auto pack = Nav(90000);
        if (c.flip) pack[c.flip] ^= 0x01;
        pack.resize(c.length);
        rig.PostPack(pack);
        ASSERT_TRUE(rig.Drained());
        ASSERT_TRUE(pectest::WaitFor([&] { return log.contains(c.line); }));
        EXPECT_TRUE(log.contains("src/pe/pe_consumer_dvd, "));
    }
    EXPECT_EQ(rig.listener.Count(), 0u);
    EXPECT_EQ(rig.c->m_PackSyncState.load(), 1) << "a dropped pack leaves the first-pack state";
    // No bad pack has counted as the first, so this good one is delivered without a wait.
    const u64 posted = OS_GetTicks64();
    rig.PostPack(Nav(1009));
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.listener.Count() == 1; }));
    EXPECT_LT(Msec(rig.listener.All()[0].ticks - posted), 20u);
    rig.Terminate();
    EXPECT_EQ(rig.PayloadsInUse(), 0u);
}

// The end message travels in the same stream as the packs, so it is reported only after the second
// pack has waited out its 750 ms.
TEST(NavPackTask, EndOfStreamReachesTheListenerAfterTheLastPack) {
    PackTaskRig<cPEConsumer_DVD> rig;
    int context = 0;
    rig.PostPack(Nav(90000));
    rig.PostPack(Nav(135000));
    tDemuxOutputMessage end{};
    end.stream.endOfStream = 1;
    end.stream.context = &context;
    rig.Post(end);
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.listener.Count() == 3; }));
    const auto d = rig.listener.All();
    EXPECT_EQ(d[0].event, PE_EVENT_NAV_PACK);
    EXPECT_EQ(d[1].event, PE_EVENT_NAV_PACK);
    EXPECT_EQ(d[2].event, PE_EVENT_END_OF_STREAM);
    EXPECT_GE(d[2].ticks, d[1].ticks);
}

// An end message with cellFlag set is held back while m_bStepHold is set. An abort or a cleared
// hold lets the end through to the listener, whereas a reset ends the task without reporting it.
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
        EXPECT_EQ(rig.listener.Count(), 0u) << "held while the step hold lasts";
        const u64 released = OS_GetTicks64();
        if (how == Release::Abort) rig.c->m_bAbortSend = 1;
        if (how == Release::StepCleared) rig.c->m_bStepHold = 0;
        if (how == Release::Reset) {
            rig.Terminate();
            EXPECT_EQ(rig.listener.Count(), 0u) << "a reset reports no end";
            continue;
        }
        ASSERT_TRUE(pectest::WaitFor([&] { return rig.listener.Count() == 1; }));
        EXPECT_LE(Msec(rig.listener.All()[0].ticks - released), 100u);
        // In the abort case the test never clears the hold, so the task must have done it.
        EXPECT_EQ(rig.c->m_bStepHold.load(), 0u);
        EXPECT_EQ(rig.listener.All()[0].event, PE_EVENT_END_OF_STREAM);
    }
}

// Waits with no end of their own: a pause, and an ESTD whose clock never
// steps back (no decoder). Only the reset's exit flag ends them.
TEST(NavPackTask, AResetEndsAWaitThatNothingElseWouldEnd) {
    for (bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "pause" : "ESTD pending");
        PackTaskRig<cPEConsumer_DVD> rig;
        rig.listener.answer = paused ? 0 : 0x10;
        // The end PTM of 900000 lies above both later packs, so neither of them cancels the mark
        // by reaching it.
        rig.PostPack(NavPack({.startPtm = 90000, .endPtm = 900000, .scr = 95000}));
        ASSERT_TRUE(pectest::WaitFor([&] { return rig.listener.Count() == 1; }));
        rig.listener.answer = 0;
        if (paused) {
            _tagPE_ISTREAMCTRL_PLAYRATE rate = rig.c->PlayRate();
            rate.rate = 0;
            rig.c->SetPlayRate(rate);
        }
        // The task holds the first of these and the second stays queued. That leaves one of the
        // two slots free for the termination message, and both payloads must come back.
        rig.PostPack(Nav(135000));
        rig.PostPack(Nav(180000));
        OS_TaskDelayMsec(10000);
        EXPECT_EQ(rig.listener.Count(), 1u);
        rig.Terminate();
        EXPECT_EQ(rig.listener.Count(), 1u) << "no pack is presented during a reset";
        EXPECT_EQ(rig.PayloadsInUse(), 0u);
    }
}

TEST(RdiPackTask, DeliversWithTheSyncTimeAndKeepsTheEstdMarksUncompared) {
    LogCapture log;
    PackTaskRig<cPEConsumer_VRM> rig(PE_ISTREAMCTRL_INPUT_PG);
    rig.listener.answer = 0x10;
    const u64 posted = OS_GetTicks64();
    // The three times differ so that the checks can tell them apart: the sync time is the pack's
    // time, while start and end become the marks.
    rig.PostPack(RdiPack({.sync = 90000, .start = 80000, .end = 170000}));
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.listener.Count() == 1; }));
    const auto d = rig.listener.All();
    EXPECT_LT(Msec(d[0].ticks - posted), 20u);
    EXPECT_EQ(d[0].event, PE_EVENT_RDI_PACK);
    EXPECT_EQ(d[0].startPtm, 90000u);
    EXPECT_EQ(d[0].input, 1u);
    EXPECT_EQ(rig.c->m_EstdStartPtm.load(), 80000u);
    EXPECT_EQ(rig.c->m_EstdEndPtm.load(), 170000u);
    rig.listener.answer = 0;
    // Its start is far past the marked end of 170000, which would cancel the mark in the NAV task.
    // The RDI task makes no such comparison, so the mark stays.
    rig.PostPack(RdiPack({.sync = 900000, .start = 900000, .end = 950000}));
    ASSERT_TRUE(rig.Drained());
    OS_TaskDelayMsec(2000);
    EXPECT_FALSE(log.contains("ESTD ERROR"));
    EXPECT_EQ(rig.c->m_EstdEndPtm.load(), 170000u) << "pending until the decoder clock steps back";
    EXPECT_EQ(rig.listener.Count(), 1u);
    rig.Terminate();
    EXPECT_TRUE(log.contains(">>>> RdiPackTask TERMINATION MESSAGE <<<<"));
    EXPECT_EQ(rig.PayloadsInUse(), 0u);
}

TEST(RdiPackTask, LaterPacksWaitAndBadOnesAreDroppedWithTheirBytes) {
    LogCapture log;
    PackTaskRig<cPEConsumer_VRM> rig;
    auto shortPack = RdiPack();
    // The log line shows eight bytes whatever the pack's length; those beyond the five present are
    // printed as 00.
    shortPack.resize(5);
    rig.PostPack(shortPack);
    auto wrong = RdiPack();
    wrong[6] = 0x51;
    rig.PostPack(wrong);
    auto cut = RdiPack();
    cut.resize(26);
    rig.PostPack(cut);
    ASSERT_TRUE(rig.Drained());
    // This is the line of the third pack, whose header is good but whose body is cut. Packs are
    // handled in order, so the other two lines are already in the log.
    ASSERT_TRUE(pectest::WaitFor([&] { return log.contains("00 00 01 bf 07 d4 50 00"); }));
    EXPECT_TRUE(log.contains("src/pe/pe_consumer_vrm, "));
    EXPECT_TRUE(log.contains("RDI Invalid! 00 00 01 bf 07 00 00 00"));
    EXPECT_TRUE(log.contains("RDI Invalid! 00 00 01 bf 07 d4 51 00"));
    EXPECT_EQ(rig.listener.Count(), 0u);

    rig.PostPack(RdiPack({.sync = 90000}));
    rig.PostPack(RdiPack({.sync = 135000}));
    ASSERT_TRUE(pectest::WaitFor([&] { return rig.listener.Count() == 2; }));
    const auto d = rig.listener.All();
    EXPECT_GE(Msec(d[1].ticks - d[0].ticks), 750u);
    EXPECT_LE(Msec(d[1].ticks - d[0].ticks), 770u);
    EXPECT_TRUE(log.contains("RdiPackTask: Failed to get video pts"));
}

}  // namespace
