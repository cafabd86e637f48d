// The task on the virtual clock: each frame of the active stream on the
// layer from its start to its end and gone at the next pass, the frames of
// the other streams waiting or giving way to the budget, visibility, a
// change of the active stream, and the render attributes.
#include <gtest/gtest.h>

#include "recorders/log_capture.h"
#include "unit/mst/mst_rig.h"

namespace msttest {
namespace {

// Single-colour frames are fed to the manager, the time is set by hand, and the layer's colour
// tells which frame is up. A test starts the rig, activates a stream, feeds packets and then steps
// the time with at(), which lets the task run before it reads the layer. The journal keeps what
// the plug-ins parsed and drew, and the rig's release log what packets came back, so the tests can
// also tell a redraw from a reuse and a dropped packet from a held one.
constexpr u32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kClear = 0;

class MstTask : public ::testing::Test {
protected:
    // The command letter picks how the plug-in treats the packet: D draws it, S also supplies a
    // start, N leaves the end out, P fails the parse and R the drawing. A pts of -1 stands for a
    // packet without one.
    void feed(u8 id, int pts, char command, u32 duration, u32 colour, const std::string& label) {
        packets_.push_back(Pes(id, pts, Payload(command, duration, colour, label)));
        rig_.feed(packets_.back());
    }
    // The layer after a few passes at this time.
    u32 at(u32 time) {
        // The time goes in before the passes, so that they work with the new value. The check is
        // an EXPECT because an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(MSTUpdateTimeStamp(rig_.manager(), time), MST_STATUS_OK);
        MstRig::Passes(3);
        return MstRig::Shown();
    }
    MstRig rig_;
    LogCapture log_;
    // Holds each packet until the test ends, since the manager works on these bytes and gives them
    // back by address; the budget test compares those addresses with the ones here.
    std::vector<Bytes> packets_;
};

// Both ends of a frame's span belong to it. The first runs from 1000 to 2000, so 999 and 2001 are
// clear; the second runs from 3000 to 3500 and is gone at 3501.
TEST_F(MstTask, FrameShowsFromItsStartThroughItsEnd) {
    void* m = rig_.start();
    ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);
    feed(kStreamA, 1000, 'D', 1000, kRed, "first");
    feed(kStreamA, 3000, 'D', 500, kBlue, "second");
    MstRig::Passes(3);
    EXPECT_EQ(Journal().parsedCount(), 1u) << "no time yet: the head is parsed and waits";
    EXPECT_EQ(Journal().drawnCount(), 0u);
    EXPECT_EQ(MstRig::Shown(), kClear);

    EXPECT_EQ(at(500), kClear);
    EXPECT_EQ(Journal().drawnCount(), 1u) << "drawn off-screen before its start";
    EXPECT_EQ(at(999), kClear);
    EXPECT_EQ(at(1000), kRed);
    EXPECT_EQ(at(2000), kRed);
    // Gone at the next pass after its end: a pass to drop it, one to clear.
    ASSERT_EQ(MSTUpdateTimeStamp(m, 2001), MST_STATUS_OK);
    EXPECT_TRUE(WaitUntil([] { return MstRig::Shown() == kClear; }, 10));
    EXPECT_EQ(at(3000), kBlue);
    EXPECT_EQ(at(3501), kClear);
    const std::vector<PluginEvent> drawn = Journal().drawn();
    ASSERT_EQ(drawn.size(), 2u) << "each frame drawn once";
    EXPECT_EQ(drawn[0].label, "first");
    EXPECT_EQ(drawn[1].label, "second");
    EXPECT_EQ(rig_.releases.given().size(), 2u) << "both packets given back once over";
}

TEST_F(MstTask, FramesWithoutTimesOrFailingAreDropped) {
    struct Row {
        const char* name;
        int pts;
        char command;
        bool shown;
        const char* line;
    };
    // With a PTS of 1000 and a duration of 2000 a frame would span 1000 to 3000, so a look at 1500
    // finds it if it was kept. A missing start or end is a quiet drop; only the failed drawing has
    // a log line to look for.
    const Row rows[] = {
        {"no PTS", -1, 'D', false, nullptr},
        {"no PTS, the plug-in gives a start", -1, 'S', true, nullptr},
        {"no end", 1000, 'N', false, nullptr},
        {"parse fails", 1000, 'P', false, nullptr},
        {"render fails", 1000, 'R', false, "Failed to draw frame"},
        {"good", 1000, 'D', true, nullptr},
    };
    void* m = rig_.start();
    ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);
    for (const Row& row : rows) {
        // Without this a line logged for an earlier row could satisfy the check of a later one.
        log_.clear();
        feed(kStreamA, row.pts, row.command, 2000, kGreen, row.name);
        EXPECT_EQ(at(1500), row.shown ? kGreen : kClear) << row.name;
        if (row.line) {
            EXPECT_TRUE(log_.contains(row.line)) << row.name << ": " << log_.text();
        }
        // Whatever it was, it goes before the next row.
        EXPECT_EQ(at(0x80000000), kClear) << row.name;
        // The next row goes back to 1500, so nothing of this one may stay queued.
        ASSERT_EQ(MSTFlush(m), MST_STATUS_OK);
        EXPECT_FALSE(log_.contains("memory leak")) << row.name;
        // Neither side is reset between rows: both counts climb from 1 to 6, which shows each
        // packet back before the next is fed.
        EXPECT_EQ(rig_.releases.given().size(), packets_.size()) << row.name;
    }
}

TEST_F(MstTask, HiddenAndForcedOffClearTheLayerAndShowingRedrawsWithoutParsing) {
    void* m = rig_.start();
    ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);
    feed(kStreamA, 1000, 'D', 5000, kRed, "kept");
    ASSERT_EQ(at(1500), kRed);
    // The second round steps the time back from 1700 to 1600. Both lie within the frame's 1000 to
    // 6000, so visibility alone decides what the layer shows.
    for (u32 visibility : {2u, 1u}) {
        ASSERT_EQ(MSTShowHide(m, visibility), MST_STATUS_OK);
        EXPECT_EQ(at(1600), kClear) << visibility;
        ASSERT_EQ(MSTShowHide(m, 0), MST_STATUS_OK);
        EXPECT_EQ(at(1700), kRed) << visibility;
    }
    EXPECT_EQ(Journal().parsedCount(), 1u);
    EXPECT_EQ(Journal().drawnCount(), 1u) << "shown again from the drawn surface";
}

// The new stream's plug-in draws into a surface of its own description: the
// half-size one's ink lands where the full-size one's did only once scaled.
TEST_F(MstTask, SwitchingTheActiveStreamWhileAFrameShows) {
    void* m = rig_.start({{kStreamA, 2}, {kStreamB, 3}});
    ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);
    // Both frames span 1000 to 6000 and the times below stay inside that, so a change on the layer
    // comes from the switch and not from a frame ending.
    feed(kStreamA, 1000, 'D', 5000, kRed, "a");
    feed(kStreamB, 1000, 'D', 5000, kGreen, "b");
    ASSERT_EQ(at(2000), kRed);
    ASSERT_EQ(MSTStreamActivate(m, kStreamB), MST_STATUS_OK);
    EXPECT_EQ(at(2100), kGreen);
    ASSERT_EQ(MSTStreamDeactivate(m), MST_STATUS_OK);
    EXPECT_EQ(at(2200), kClear);
    ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);
    EXPECT_EQ(at(2300), kRed) << "the first stream's frame waited";
    std::vector<std::string> labels;
    for (const PluginEvent& e : Journal().drawn()) labels.push_back(e.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"a", "b", "a"})) << "a surface change draws again";
}

TEST_F(MstTask, BudgetSweepDropsOnlyTheOtherStreamsFrames) {
    void* m = rig_.start({{kStreamA, 2}, {kStreamB, 2}}, 2000);
    ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);
    MstRig::Passes(2);
    feed(kStreamA, 1000, 'D', 1000, kRed, "active");
    // The labels alone make 4 x 400 = 1600 bytes, close to the 2000 passed to start before any
    // header or the active packet is counted.
    for (int i = 0; i < 4; ++i) {
        std::string label(400, static_cast<char>('0' + i));
        feed(kStreamB, 1000, 'D', 1000, kGreen, label);
    }
    MstRig::Passes(3);
    for (const PluginEvent& e : Journal().parsed())
        EXPECT_EQ(e.channelIndex, 0u) << "B's frames went unparsed";
    EXPECT_TRUE(rig_.releases.given().empty()) << "the active frame holds the oldest bytes";
    EXPECT_EQ(at(1500), kRed);
    ASSERT_EQ(MSTUpdateTimeStamp(m, 2001), MST_STATUS_OK);
    // The active frame ended at 2000. Once it goes, the younger packets behind it can follow, and
    // the comparison below holds them to the order they were fed in as well as to address and
    // size.
    ASSERT_TRUE(WaitUntil([&] { return rig_.releases.given().size() == packets_.size(); }));
    std::vector<Given> expected;
    for (const Bytes& p : packets_) expected.push_back({p.data(), static_cast<u32>(p.size())});
    EXPECT_EQ(rig_.releases.given(), expected);
}

TEST_F(MstTask, RenderAttributesReachThePlugInsAtTheNextPass) {
    void* m = rig_.start();
    MstRig::Passes(2);
    // The plug-ins may already have been given attributes at the start, so the checks below count
    // from here.
    const size_t before = Journal().attributeCalls().size();
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES a{};
    a.count = 3;
    ASSERT_EQ(MSTSetSubtitleRenderAttributes(m, &a), MST_STATUS_OK);
    MstRig::Passes(2);
    std::vector<u32> calls = Journal().attributeCalls();
    ASSERT_EQ(calls.size(), before + 2) << "each channel once";
    EXPECT_EQ(calls.back(), 3u);
    // The same record again changes nothing; one field does.
    ASSERT_EQ(MSTSetSubtitleRenderAttributes(m, &a), MST_STATUS_OK);
    MstRig::Passes(2);
    EXPECT_EQ(Journal().attributeCalls().size(), before + 2);
    // Entry 17 lies far beyond the count of 3, yet changing it counts as a new record: the
    // comparison covers the entries not in use too.
    a.fonts[17].boxHorizontalPadding = 4;
    ASSERT_EQ(MSTSetSubtitleRenderAttributes(m, &a), MST_STATUS_OK);
    MstRig::Passes(2);
    EXPECT_EQ(Journal().attributeCalls().size(), before + 4);
    // A run after a stop hands the attributes to its new plug-ins.
    ASSERT_EQ(MSTStop(m), MST_STATUS_OK);
    const auto text = Attributes(2);
    ASSERT_EQ(MSTStreamInitialize(m, kStreamA, &text), MST_STATUS_OK);
    ASSERT_EQ(MSTRun(m, 512000), MST_STATUS_OK);
    MstRig::Passes(2);
    // One call more, not two, as only stream A was initialized for this run.
    EXPECT_EQ(Journal().attributeCalls().size(), before + 5);
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES none{};
    ASSERT_EQ(MSTSetSubtitleRenderAttributes(m, &none), MST_STATUS_OK);
}

TEST_F(MstTask, StopTakesTheShownFrameOffAndRunAgainStartsFresh) {
    void* m = rig_.start();
    ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);
    feed(kStreamA, 1000, 'D', 5000, kRed, "a");
    ASSERT_EQ(at(1500), kRed);
    ASSERT_EQ(MSTStop(m), MST_STATUS_OK);
    // No pass is awaited here: the layer must be clear and the packet given back by the time
    // MSTStop returns.
    EXPECT_EQ(MstRig::Shown(), kClear);
    EXPECT_EQ(rig_.releases.given().size(), 1u);
    EXPECT_FALSE(log_.contains("memory leak")) << log_.text();
    // Activation and time were reset: a new run shows nothing until both come.
    const auto text = Attributes(2);
    ASSERT_EQ(MSTStreamInitialize(m, kStreamA, &text), MST_STATUS_OK);
    ASSERT_EQ(MSTRun(m, 512000), MST_STATUS_OK);
    feed(kStreamA, 1000, 'D', 5000, kBlue, "b");
    MstRig::Passes(3);
    EXPECT_EQ(MstRig::Shown(), kClear);
    ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);
    EXPECT_EQ(at(1500), kBlue);
}

}  // namespace
}  // namespace msttest
