// The angle change on the angle disc's three-angle item: only PSR 3 while
// nothing plays; while playing the refusals, the seamless change at the
// reader's next change point (what the reader is told, which context slot
// the restart fills, the abort, the settling sleep), the non-seamless
// change through a jump to the time presented, and an item without angles.
#include <string>
#include <vector>

#include "angle_fixture.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"

namespace {

using angletest::InOrder;
using angletest::Lines;
using angletest::Scripted;

constexpr u32 kSeamless = 1;
constexpr u32 kNonSeamless = 2;

std::string Restart(u32 item, u32 time, u32 advanceRing, u32 connection) {
    return "PbcPLCtrlPlayPlayitem(0," + std::to_string(item) + "," + std::to_string(time) + ",0,1000,255,0," +
           std::to_string(advanceRing) + "," + std::to_string(connection) + ",0,0)";
}

class AngleChange : public LoadedPlaylist {};

TEST_F(AngleChange, WhileNothingPlaysOnlyTheLowByteOfPsr3TakesTheAngle) {
    ASSERT_NO_FATAL_FAILURE(Load("angle", kSeamless));
    const struct {
        u32 state;
        PbcParam angle;
        u32 psr3;
    } cases[] = {
        {PBC_STATE_STOPPED, 2, 0xAB02},
        {PBC_STATE_HELD, 3, 0xAB03},
        {PBC_STATE_STOPPED, 0x107, 0xAB07},  // unchecked, low 8 bits
        {PBC_STATE_HELD, 0, 0xAB00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        angletest::Reset();
        ASSERT_EQ(PbcRegSetPSR(3, 0xAB01), 0);
        handle_->engineState = c.state;
        EXPECT_EQ(PbcAvPresAngleChange(&*handle_, c.angle, 0, 0), 0);
        EXPECT_EQ(Psr(3), c.psr3);
        EXPECT_EQ(angletest::Log(),
                  (std::vector<std::string>{"Event(8," + std::to_string(c.psr3 & 0xFF) + ")"}))
            << "nothing reaches the reader";
    }
}

TEST_F(AngleChange, RefusalsAndIgnoredAnglesLeavePsr3AndTheReaderAlone) {
    ASSERT_NO_FATAL_FAILURE(Load("angle", kSeamless));
    ASSERT_EQ(Item(0).number_of_angles, 3u);
    EXPECT_EQ(PbcAvPresAngleChange(nullptr, 2, 0, 0), -2);
    EXPECT_TRUE(log_.contains("PbcAvPresAngleChange: NULL handle!"));

    const struct {
        const char* name;
        PbcParam angle;
        u32 contextPlaylist;
        int result;
        const char* logged;
    } cases[] = {
        {"angle 0", 0, kSeamless, -1, "PbcAvPresAngleChange: Invalid Param!"},
        {"beyond the register", PbcParam{0x100000002ull}, kSeamless, -1, "out of range"},
        {"reader in another playlist", 2, kNonSeamless, -1, "PbcAvPresAngleChange: WRONG PLAYLIST!"},
        {"beyond the item's angles", 4, kSeamless, 0, nullptr},
        {"the angle in force", 1, kSeamless, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        angletest::Reset();
        Scripted().current = &current_;
        current_.playlist = c.contextPlaylist;
        ASSERT_EQ(PbcRegSetPSR(3, 1), 0);
        EXPECT_EQ(PbcAvPresAngleChange(&*handle_, c.angle, 0, 0), c.result);
        EXPECT_EQ(Psr(3), 1u);
        if (c.logged) {
            EXPECT_TRUE(log_.contains(c.logged)) << log_.text();
        }
        EXPECT_TRUE(Lines("Event(").empty());
        EXPECT_TRUE(Lines("DRStopAtPoint").empty());
        EXPECT_TRUE(Lines("PbcPLCtrlPlayPlayitem").empty());
        if (!angletest::Log().empty()) ExpectQueuesEnabledAgain();
    }
}

// The reader stops at its next change point and replays up to it; the item
// is read on from there in the new angle's clip, as a seamless angle change.
TEST_F(AngleChange, SeamlessChangeRestartsTheItemAtTheReadersNextChangePoint) {
    ASSERT_NO_FATAL_FAILURE(Load("angle", kSeamless));
    ASSERT_EQ(Item(0).is_seamless_angle_change, 1u);
    const u32 point = Item(0).IN_time + 45000;
    const struct {
        const char* name;
        int dropped;
        u32 advanceRing;
    } cases[] = {
        // The dropped play command's slot was never read: the restart takes it.
        {"queued item dropped", 0, 0},
        // The slot in force is still being read up to the change point.
        {"nothing queued", -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        angletest::Reset();
        Scripted().current = &current_;
        Scripted().dropped = c.dropped;
        Scripted().changePoint = point;
        Scripted().concerned = &current_;
        current_.endTime = Item(0).OUT_time;
        current_.nextQueued = 0;
        handle_->abortPending = 0;
        ASSERT_EQ(PbcRegSetPSR(3, 1), 0);

        const u64 before = OS_GetTicks64();
        EXPECT_EQ(PbcAvPresAngleChange(&*handle_, 3, 0, 0), 0);
        const u64 slept = (OS_GetTicks64() - before) * 1000 / OS_GetTickRate();

        EXPECT_EQ(Psr(3), 3u);
        EXPECT_TRUE(InOrder({"DRQueueControl(0,1)", "DRQueueControl(0,2)", "DRStopAtPoint(1)",
                             "pbcEngineSendMessage(4)", Restart(0, point, c.advanceRing, 7),
                             "DRQueueControl(0,0)", "Event(8,3)"}))
            << LogText();
        EXPECT_EQ(Lines("PbcPLCtrlPlayPlayitem").size(), 1u);
        EXPECT_EQ(angletest::AbortPendingAtPost(), 1u) << "set before the abort is posted";
        EXPECT_TRUE(angletest::AbortSafeHeldAtPost());
        EXPECT_EQ(current_.endTime, point) << "the context read up to the change point ends there";
        EXPECT_EQ(current_.nextQueued, 1u);
        EXPECT_GE(slept, 500u) << "the engine lets the reader settle";
    }
}

TEST_F(AngleChange, SeamlessChangeWithoutAChangePointLeftWaitsForTheNextItem) {
    ASSERT_NO_FATAL_FAILURE(Load("angle", kSeamless));
    Scripted().stopAtPoint = -1;
    Scripted().concerned = &current_;
    ASSERT_EQ(PbcRegSetPSR(3, 1), 0);
    // The playlist's only item: nothing follows it to start in the new angle.
    EXPECT_EQ(PbcAvPresAngleChange(&*handle_, 2, 0, 0), 0);
    EXPECT_EQ(Psr(3), 2u);
    EXPECT_TRUE(Lines("PbcPLCtrlPlayPlayitem").empty());
    EXPECT_TRUE(Lines("pbcEngineSendMessage").empty()) << "nothing to abort";
    EXPECT_EQ(handle_->abortPending, 0u);
    EXPECT_TRUE(InOrder({"DRStopAtPoint(1)", "DRQueueControl(0,0)", "Event(8,2)"})) << LogText();
}

TEST_F(AngleChange, AFailedRestartRaisesNoEventAndFreesTheQueue) {
    ASSERT_NO_FATAL_FAILURE(Load("angle", kSeamless));
    Scripted().changePoint = Item(0).IN_time;
    Scripted().concerned = &current_;
    Scripted().playItem = -1;
    ASSERT_EQ(PbcRegSetPSR(3, 1), 0);
    EXPECT_EQ(PbcAvPresAngleChange(&*handle_, 2, 0, 0), -1);
    EXPECT_TRUE(log_.contains("PbcAvPresAngleChange: Failed to play playitem!"));
    EXPECT_TRUE(Lines("Event(").empty());
    ExpectQueuesEnabledAgain();

    angletest::Reset();
    Scripted().current = &current_;
    Scripted().stopAtPoint = -3;  // the reader is not set up for BD-ROM
    ASSERT_EQ(PbcRegSetPSR(3, 1), 0);
    EXPECT_EQ(PbcAvPresAngleChange(&*handle_, 2, 0, 0), -1);
    EXPECT_TRUE(Lines("PbcPLCtrlPlayPlayitem").empty());
    EXPECT_TRUE(Lines("Event(").empty());
    ExpectQueuesEnabledAgain();
}

// Without seamless angle change the item is re-entered at the playlist time
// of the picture presented, keeping the speed.
TEST_F(AngleChange, NonSeamlessChangeJumpsToTheTimePresented) {
    ASSERT_NO_FATAL_FAILURE(Load("angle", kNonSeamless));
    ASSERT_EQ(Item(0).is_multi_angle, 1u);
    ASSERT_EQ(Item(0).is_seamless_angle_change, 0u);
    Scripted().videoPts = Item(0).IN_time + 60000;
    ASSERT_EQ(PbcRegSetPSR(3, 1), 0);
    EXPECT_EQ(PbcAvPresAngleChange(&*handle_, 2, 0, 0), 0);
    EXPECT_EQ(Psr(3), 2u);
    EXPECT_TRUE(InOrder(
        {"PEiStreamCtrlPause", "PbcPbScenarioLinkTime(60000,0,1)", "DRQueueControl(0,0)", "Event(8,2)"}))
        << LogText();
    EXPECT_TRUE(Lines("DRStopAtPoint").empty());

    // A picture from before the item gives no playlist time: no jump.
    angletest::Reset();
    Scripted().current = &current_;
    Scripted().videoPts = Item(0).IN_time - 1;
    EXPECT_EQ(PbcAvPresAngleChange(&*handle_, 3, 0, 0), 0);
    EXPECT_EQ(Psr(3), 3u);
    EXPECT_TRUE(Lines("PbcPbScenarioLinkTime").empty());
    EXPECT_EQ(Lines("Event(8,3)").size(), 1u);

    angletest::Reset();
    Scripted().current = &current_;
    Scripted().videoPts = Item(0).IN_time;
    Scripted().linkTime = -1;
    EXPECT_EQ(PbcAvPresAngleChange(&*handle_, 1, 0, 0), -1);
    EXPECT_TRUE(Lines("Event(").empty());
    ExpectQueuesEnabledAgain();
}

TEST_F(AngleChange, AnItemWithoutAnglesTakesAnyAngleIntoPsr3AndReadsOn) {
    ASSERT_NO_FATAL_FAILURE(Load("hdmv", 1));
    ASSERT_EQ(Item(0).is_multi_angle, 0u);
    ASSERT_EQ(PbcRegSetPSR(3, 1), 0);
    EXPECT_EQ(PbcAvPresAngleChange(&*handle_, 7, 0, 0), 0);
    EXPECT_EQ(Psr(3), 7u);
    EXPECT_EQ(Lines("Event(8,7)").size(), 1u);
    EXPECT_TRUE(Lines("PEiStreamCtrlPause").empty());
    EXPECT_TRUE(Lines("PbcPbScenarioLinkTime").empty());
    EXPECT_TRUE(Lines("DRStopAtPoint").empty());
    ExpectQueuesEnabledAgain();
}

}  // namespace
