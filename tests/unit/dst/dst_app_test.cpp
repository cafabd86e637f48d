// The decoder's calls and its task's state table, ring and clock, through
// the API as the DivX consumer and stream control call it.
#include <gtest/gtest.h>

#include "decoder/standin_bkni.h"
#include "dst/dst.h"
#include "dst_rig.h"
#include "recorders/log_capture.h"

namespace {

using dst_test::DstRig;
using dst_test::Of;
using dst_test::Times;

// Feeds built subtitle packets to the decoder through its API and judges it by return codes, log
// lines, the count of failed checks and what is visible on the graphics surface. The calls reach a
// task that queues packets in a ring and draws or erases on its ticks, so the tests wait in real
// time between adding a packet and looking. A test that changes the settings does so while the
// stream is closed and then opens it. Failure counts and flips only grow, so they are compared
// with a value taken just before.
spuunit::Bitmap Block(u32 w = 16, u32 h = 4, u8 value = 1) { return spuunit::Bitmap(w, h, value); }

// Replaces the plan's text with the two times in milliseconds. Their order is not checked here, so
// a test can ask for an end before the start.
std::vector<u8> Timed(u32 startMs, u32 endMs) {
    dst_test::PacketPlan s = Of(Block(), 400);
    s.text = Times(startMs, endMs);
    return dst_test::Build(s);
}

TEST(DstApi, NullAndNotInitialisedHandlesAndNullArguments) {
    struct Row {
        const char* nullLine;
        int (*call)(void*);
    } rows[] = {
        {"DST Delete NULL context", [](void* h) { return DSTDelete(h); }},
        {"DST Open NULL context", [](void* h) { return DSTOpen(h, nullptr); }},
        {"DST Close NULL context", [](void* h) { return DSTClose(h); }},
        {"DST Show NULL context", [](void* h) { return DSTShow(h, 1); }},
        {"DST GetStatus NULL context", [](void* h) { return DSTGetStatus(h, nullptr); }},
        {"DST AddBuffer NULL context", [](void* h) { return DSTAddBuffer(h, nullptr); }},
    };
    for (const Row& row : rows) {
        // A fresh capture for each row keeps a line logged by an earlier call from satisfying this
        // one.
        LogCapture log;
        const u32 fails = standin::bkni::FailCalls();
        // A null handle gives -2, while the null arguments below give -1, so the two refusals can
        // be told apart.
        EXPECT_EQ(row.call(nullptr), -2) << row.nullLine;
        EXPECT_TRUE(log.contains(row.nullLine)) << log.text();
        EXPECT_EQ(standin::bkni::FailCalls(), fails + 1) << "NULL != pctx";
    }
    EXPECT_EQ(DSTCreate(nullptr), -2);

    // A null argument reaches the task, which refuses it with its line.
    DstRig rig;
    struct ArgRow {
        const char* line;
        int (*call)(void*);
    } args[] = {
        {"DoStatus, NULL param", [](void* h) { return DSTGetStatus(h, nullptr); }},
        {"DoAddData, NULL param", [](void* h) { return DSTAddBuffer(h, nullptr); }},
    };
    for (const ArgRow& row : args) {
        LogCapture log;
        const u32 fails = standin::bkni::FailCalls();
        EXPECT_EQ(row.call(rig.handle), -1);
        EXPECT_TRUE(log.contains(row.line)) << log.text();
        EXPECT_EQ(standin::bkni::FailCalls(), fails + 1);
    }
    // The odd starting value would show any write, even one of zero.
    DST_STATUS status{0xABCD};
    EXPECT_EQ(DSTGetStatus(rig.handle, &status), 0);
    EXPECT_EQ(status.reserved, 0xABCDu) << "nothing is written into the status";
    // A null pointer with a length is refused here, while a valid pointer with length 0 is taken
    // in the ring test.
    DST_CDB_DATA noBuffer{nullptr, 10};
    EXPECT_EQ(DSTAddBuffer(rig.handle, &noBuffer), -1);
    // The stream must be closed first: an open on an open stream also returns -1, which would hide
    // whether the null argument was the cause.
    ASSERT_EQ(DSTClose(rig.handle), 0);
    LogCapture log;
    EXPECT_EQ(DSTOpen(rig.handle, nullptr), -1);
    EXPECT_TRUE(log.contains("DoOpen, NULL param"));
}

TEST(DstApi, StateTableRefusesWhatTheStateDoesNotTake) {
    DstRig rig(false);
    // The rows share one rig and run in order, each starting from the state the last one left, so
    // moving a row changes what it tests. Adding is the one call here that succeeds while closed.
    struct Row {
        const char* name;
        int (*call)(DstRig&);
        int result;
        bool failedCheck;
    } rows[] = {
        // Closed: the calls that need a stream are refused quietly.
        {"show while closed", [](DstRig& r) { return DSTShow(r.handle, 1); }, -1, false},
        {"close while closed", [](DstRig& r) { return DSTClose(r.handle); }, -1, false},
        {"status while closed",
         [](DstRig& r) {
             DST_STATUS s{};
             return DSTGetStatus(r.handle, &s);
         },
         -1, false},
        {"add while closed", [](DstRig& r) { return r.Add(Timed(0, 100)); }, 0, false},
        {"open", [](DstRig& r) { return DSTOpen(r.handle, &r.settings); }, 0, false},
        // Open: a second open is a broken caller.
        {"open while open", [](DstRig& r) { return DSTOpen(r.handle, &r.settings); }, -1, true},
        {"show while open", [](DstRig& r) { return DSTShow(r.handle, 0); }, 0, false},
        {"close", [](DstRig& r) { return DSTClose(r.handle); }, 0, false},
        {"reopen", [](DstRig& r) { return DSTOpen(r.handle, &r.settings); }, 0, false},
    };
    for (const Row& row : rows) {
        const u32 fails = standin::bkni::FailCalls();
        EXPECT_EQ(row.call(rig), row.result) << row.name;
        EXPECT_EQ(standin::bkni::FailCalls(), fails + (row.failedCheck ? 1 : 0)) << row.name;
    }
}

TEST(DstRing, ThirtyNinePacketsFitAndTheLargestSlotHoldsItsBytes) {
    DstRig rig;
    // A stopped clock keeps every packet waiting for its start.
    rig.clock.stopped = true;
    const std::vector<u8> p = Timed(10000, 20000);
    // The first is taken into the tick's hands, and its slot is free again.
    ASSERT_EQ(rig.Add(p), 0);
    // Gives the task time to take the first packet out of the ring. Without the wait it could
    // still hold a slot and the last of the 39 adds would fail.
    DstRig::WaitMs(20);
    for (int i = 0; i < 39; ++i) ASSERT_EQ(rig.Add(p), 0) << i;
    {
        LogCapture log;
        EXPECT_EQ(rig.Add(p), -1);
        EXPECT_TRUE(log.contains("DST CDB full"));
    }
    // Reopening gives a ring with room again, so the refusal that follows can only be due to the
    // size.
    ASSERT_EQ(DSTClose(rig.handle), 0);
    ASSERT_EQ(DSTOpen(rig.handle, &rig.settings), 0);
    // One byte more than 256 KiB. The empty log below tells this refusal from that of a full ring,
    // which logs a line.
    std::vector<u8> big(262145, 0);
    {
        LogCapture log;
        EXPECT_EQ(rig.Add(big), -1);
        EXPECT_TRUE(log.text().empty()) << log.text();
    }
    big.resize(262144);
    EXPECT_EQ(rig.Add(big), 0);
    // An empty packet is taken and passed over.
    const u8 none = 0;
    DST_CDB_DATA empty{&none, 0};
    EXPECT_EQ(DSTAddBuffer(rig.handle, &empty), 0);
}

TEST(DstTimes, ShownAtItsStartErasedAtItsEnd) {
    DstRig rig;
    ASSERT_EQ(rig.Add(Timed(100, 300)), 0);
    // The waits add up from the rig's start, and each look falls 20 ms from the nearest start or
    // end, which leaves room for the tick and for scheduling.
    DstRig::WaitMs(80);
    EXPECT_EQ(DstRig::Visible(), 0u) << "before its start";
    DstRig::WaitMs(40);  // 120 ms
    EXPECT_GT(DstRig::Visible(), 0u) << "after its start";
    DstRig::WaitMs(160);  // 280 ms
    EXPECT_GT(DstRig::Visible(), 0u) << "before its end";
    DstRig::WaitMs(40);  // 320 ms
    EXPECT_EQ(DstRig::Visible(), 0u) << "after its end";

    // The next packet waits for the one before it to end.
    ASSERT_EQ(rig.Add(Timed(400, 500)), 0);
    // Both packets are queued together. The look at 510 ms falls between the first one's end at
    // 500 and this one's start at 520, when nothing may be visible.
    ASSERT_EQ(rig.Add(Timed(520, 600)), 0);
    DstRig::WaitMs(130);  // 450
    EXPECT_GT(DstRig::Visible(), 0u);
    DstRig::WaitMs(60);  // 510
    EXPECT_EQ(DstRig::Visible(), 0u);
    DstRig::WaitMs(30);  // 540
    EXPECT_GT(DstRig::Visible(), 0u);
}

TEST(DstTimes, HideErasesAtOnceAndShowRedrawsAtTheNextTick) {
    DstRig rig;
    ASSERT_EQ(rig.Add(Timed(0, 1000)), 0);
    DstRig::WaitMs(20);
    // Kept as the reference: the same block drawn again later must cover exactly as much.
    const u32 shown = DstRig::Visible();
    ASSERT_GT(shown, 0u);
    ASSERT_EQ(DSTShow(rig.handle, 0), 0);
    EXPECT_EQ(DstRig::Visible(), 0u) << "hide erases before it returns";
    const u32 flips = SpuGraphicsRig::Flips();
    DstRig::WaitMs(50);
    EXPECT_EQ(DstRig::Visible(), 0u);
    // Counted after the hide, over 50 ms and so several ticks. One flip is allowed for; one on
    // each tick would exceed the bound.
    EXPECT_LE(SpuGraphicsRig::Flips(), flips + 1) << "hidden ticks do not flip again and again";
    ASSERT_EQ(DSTShow(rig.handle, 1), 0);
    DstRig::WaitMs(6);
    EXPECT_EQ(DstRig::Visible(), shown);

    // Hidden from before its start: shown before its end draws it.
    ASSERT_EQ(DSTClose(rig.handle), 0);
    rig.settings.initialShow = 0;
    // The new packet's times count from this moment. With the old base, its start at 50 ms would
    // already have passed.
    rig.clock.base = OS_GetTicks64();
    ASSERT_EQ(DSTOpen(rig.handle, &rig.settings), 0);
    ASSERT_EQ(rig.Add(Timed(50, 400)), 0);
    DstRig::WaitMs(100);
    EXPECT_EQ(DstRig::Visible(), 0u);
    // About 100 ms in, the packet is past its start at 50 and well before its end at 400, so
    // showing must draw it even though its start went by unseen.
    ASSERT_EQ(DSTShow(rig.handle, 1), 0);
    DstRig::WaitMs(6);
    EXPECT_EQ(DstRig::Visible(), shown);
    // Close erases.
    ASSERT_EQ(DSTClose(rig.handle), 0);
    EXPECT_EQ(DstRig::Visible(), 0u);
}

TEST(DstTimes, ImmediateModeShowsEachAtOnceUntilTheNext) {
    // The stream is left closed so that immediate mode is already in the settings when it opens.
    DstRig rig(false);
    rig.settings.immediateMode = 1;
    rig.clock.stopped = true;  // times are not looked at
    ASSERT_EQ(DSTOpen(rig.handle, &rig.settings), 0);
    // End before start is taken in immediate mode.
    ASSERT_EQ(rig.Add(Timed(5000, 1000)), 0);
    DstRig::WaitMs(12);  // parsed at one tick, drawn at the next
    const u32 small = DstRig::Visible();
    EXPECT_GT(small, 0u);
    DstRig::WaitMs(500);
    EXPECT_EQ(DstRig::Visible(), small) << "stays past its end";
    // 64 by 8 covers more than the 16 by 4 block, so a larger visible count shows that the new
    // packet was drawn.
    dst_test::PacketPlan wide = Of(Block(64, 8), 100);
    ASSERT_EQ(rig.Add(dst_test::Build(wide)), 0);
    DstRig::WaitMs(12);
    EXPECT_GT(DstRig::Visible(), small) << "the next packet's drawing replaces it";
    ASSERT_EQ(DSTShow(rig.handle, 0), 0);
    EXPECT_EQ(DstRig::Visible(), 0u);
    // Checked last, so it covers the whole run: neither drawing, waiting nor hiding asked for the
    // time.
    EXPECT_EQ(rig.clock.calls.load(), 0u);
}

TEST(DstTimes, CorruptedTextsAndClockFailures) {
    // A malformed start is 0 and shows at once; a malformed end is 0 and
    // fails the order, so the packet is dropped.
    struct Row {
        const char* text;
        // The number is the place of the bad character counted from the first digit of its own
        // time: in 00-00:01.500 the dash is at 2. For the end time the count starts again, so
        // 00:09;00.000 also gives 5.
        const char* line;
        // A start read as 0 still lies before the nine-minute end, so the packet shows. An end
        // read as 0 lies before the 10 ms start, so it is dropped, as is a packet whose start and
        // end are both 0.
        bool shown;
    } rows[] = {
        {"[00-00:01.500-00:09:00.000]", "DST Subtitle duration corrupted 2", true},
        {"[00:00-01.500-00:09:00.000]", "DST Subtitle duration corrupted 5", true},
        {"[00:00:01,500-00:09:00.000]", "DST Subtitle duration corrupted 8", true},
        {"[00:0x:01.500-00:09:00.000]", "DST Subtitle duration corrupted num", true},
        {"[00:00:00.000-00:00:00.000]", nullptr, false},
        {"[00:00:00.010-00:09;00.000]", "DST Subtitle duration corrupted 5", false},
    };
    DstRig rig;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // A shown row would stay up until minute nine and hold back the next packet, so each row
        // gets a new stream.
        ASSERT_EQ(DSTClose(rig.handle), 0);
        ASSERT_EQ(DSTOpen(rig.handle, &rig.settings), 0);
        dst_test::PacketPlan s = Of(Block(), 400);
        s.text = row.text;
        LogCapture log;
        ASSERT_EQ(rig.Add(dst_test::Build(s)), 0);
        DstRig::WaitMs(12);
        if (row.line) {
            EXPECT_EQ(log.count(row.line), 1u) << log.text();
        }
        // The drop line must appear exactly when nothing is shown, so a shown packet that logs it
        // fails as well.
        EXPECT_EQ(log.contains("DST Subtitle header validation failed"), !row.shown) << log.text();
        EXPECT_EQ(DstRig::Visible() > 0, row.shown);
    }
    // A failing clock ends every wait: shown and erased at once.
    ASSERT_EQ(DSTClose(rig.handle), 0);
    ASSERT_EQ(DSTOpen(rig.handle, &rig.settings), 0);
    rig.clock.fail = true;
    LogCapture log;
    const u32 flips = SpuGraphicsRig::Flips();
    // With a working clock this packet would wait a minute, so drawing and erasing within 20 ms
    // can only come from the failure.
    ASSERT_EQ(rig.Add(Timed(60000, 70000)), 0);
    DstRig::WaitMs(20);
    EXPECT_TRUE(log.contains("DST STC function call failed"));
    EXPECT_GE(SpuGraphicsRig::Flips(), flips + 2) << "drawn and erased";
    EXPECT_EQ(DstRig::Visible(), 0u);
}

TEST(DstApi, HeaderFailuresDropThePacket) {
    DstRig rig;
    struct Row {
        const char* name;
        std::vector<u8> packet;
    };
    std::vector<Row> rows;
    std::vector<u8> p = Timed(0, 1000);
    // 52 bytes end inside even the plain header, while the rest of the packet would be valid.
    rows.push_back({"shorter than its header", std::vector<u8>(p.begin(), p.begin() + 52)});
    dst_test::PacketPlan wide = Of(Block(), 400);
    // Only the header's width changes and the bitmap stays 16 wide, so the refusal rests on the
    // stated width.
    wide.width = 1921;
    rows.push_back({"width 1921", dst_test::Build(wide)});
    dst_test::PacketPlan offset = Of(Block(), 400);
    // The two field sizes together give the offset just past the last pixel byte, so the bottom
    // field would start where no data is left.
    offset.bottomOffset = static_cast<int>(offset.top_field.size() + offset.bottom_field.size());
    rows.push_back({"bottom field at the packet's end", dst_test::Build(offset)});
    rig.settings.alphaForm = 1;
    ASSERT_EQ(DSTClose(rig.handle), 0);
    // The loop runs after this open, so all the packets above are read in the alpha form, not just
    // the last.
    ASSERT_EQ(DSTOpen(rig.handle, &rig.settings), 0);
    // 56 bytes: a plain header with bytes after it, short of the alpha form's.
    rows.push_back({"alpha form shorter than its header", std::vector<u8>(p.begin(), p.begin() + 56)});
    for (const Row& row : rows) {
        LogCapture log;
        // The add succeeds even for a bad packet, because the header is checked later by the task.
        // The failure shows only in the log after the wait.
        ASSERT_EQ(rig.Add(row.packet), 0) << row.name;
        DstRig::WaitMs(12);
        EXPECT_EQ(log.count("DST Subtitle header validation failed"), 1u) << row.name;
        EXPECT_EQ(DstRig::Visible(), 0u) << row.name;
    }
}

TEST(DstApi, DeleteWithAStreamOpenClosesAndEnds) {
    // Made before the rig and checked after the rig's scope has ended, so whatever the rig itself
    // holds is released by then.
    OsLeakCheck leaks;
    {
        DstRig rig;
        ASSERT_EQ(rig.Add(Timed(0, 10000)), 0);
        DstRig::WaitMs(12);
        ASSERT_GT(DstRig::Visible(), 0u);
        EXPECT_EQ(DSTDelete(rig.handle), 0);
        // The handle is no longer valid after the delete, so the rig must not still hold it when
        // its scope ends.
        rig.handle = nullptr;
        // The packet had nearly ten seconds left, so the delete erased it and not its end time.
        EXPECT_EQ(DstRig::Visible(), 0u);
    }
    leaks.expectNothingLeft();
}

}  // namespace
