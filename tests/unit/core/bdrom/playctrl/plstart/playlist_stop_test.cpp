// Playlist stop and completion: the stale-event fence goes up before the
// reader stops and its abort-complete message is posted under abortSafe;
// the output and registers are put back; a pop-up that will not close is
// reported without leaving the stop half done; completion reports its
// reason, with the location of a clip that is not available.
#include <string>
#include <vector>

#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "plstart_fixture.h"

namespace {

using plstart::Find;
using plstart::Lines;
using plstart::Scripted;

// Adds Playing() to the shared PlaylistControl fixture, which supplies handle_, log_ and the
// register helpers the tests use.
class PlaylistStop : public PlaylistControl {
protected:
    // Gives the playback fields values that differ from the ones they must hold after a stop, so a
    // field the stop forgets to reset shows up. A field newly reset by the stop needs a starting
    // value here as well as a check in the first test.
    void Playing() {
        handle_->engineState = PBC_STATE_PLAYING;
        handle_->playRate = 1000;
        handle_->playBackward = 1;
        handle_->currentPlayItem = 2;
        handle_->itemTransitionFlags = 1;
        handle_->jumpInProgress = 1;
        handle_->pendingSubResumeItem = 1;
        handle_->repeatJumpPending = 1;
        handle_->repeatMode = 4;
        // The four repeat values start at a sum of 1 + 2 + 3 + 4 = 10, which lets the test check
        // them with one sum that must be 0.
        handle_->repeatAItem = 1;
        handle_->repeatBItem = 2;
        handle_->repeatATime = 3;
        handle_->repeatBTime = 4;
        for (auto& pending : handle_->prefillPending) pending = 1;
    }
};

TEST_F(PlaylistStop, NullHandle) { EXPECT_EQ(PbcPLCtrlStopPL(nullptr, 0), -2); }

TEST_F(PlaylistStop, FencesStaleEventsBeforeTheReaderStopsAndPostsTheirEndUnderAbortSafe) {
    Playing();
    // Lowered first, so that the 1 seen inside DRStop can only have been raised by this stop.
    handle_->abortPending = 0;
    ASSERT_EQ(PbcPLCtrlStopPL(&*handle_, 0), 0);
    // The DRStop double samples abortPending while it is being called. A value of 0xEE instead of
    // 0 or 1 would mean that no sample was taken.
    EXPECT_EQ(plstart::AbortPendingAtDRStop(), 1u);
    EXPECT_EQ(handle_->abortPending, 1u);  // until the engine handles the message
    EXPECT_TRUE(plstart::AbortSafeHeldAtPost());
    // The whole log is compared, so an extra call fails the test just as a missing or misplaced
    // one does. Inputs 0 to 3 are flushed, but only 0 and 1 are resumed. The message comes last,
    // after the output has been put back.
    const std::vector<std::string> order = {
        "DRStop",
        "PEiStreamCtrlFlush(0)",
        "PEiStreamCtrlFlush(1)",
        "PEiStreamCtrlFlush(2)",
        "PEiStreamCtrlFlush(3)",
        "PEiStreamCtrlResumeStream(0)",
        "PEiStreamCtrlResumeStream(1)",
        "PEiStreamCtrlResumeFromIdle(0)",
        "PEiStreamCtrlResumeFromIdle(1)",
        "PEiConfigureSetAspectRatio(1,1)",
        "pbcEngineSendMessage(4)",
    };
    EXPECT_EQ(plstart::Log(), order);

    EXPECT_EQ(handle_->engineState, PBC_STATE_STOPPED);
    EXPECT_EQ(handle_->playRate, 0u);
    EXPECT_EQ(handle_->playBackward, 0u);
    EXPECT_EQ(handle_->currentPlayItem, kPbcNoPlayItem);
    EXPECT_EQ(handle_->itemTransitionFlags, 0u);
    EXPECT_EQ(handle_->jumpInProgress, 0u);
    EXPECT_EQ(handle_->pendingSubResumeItem, kPbcNoPlayItem);
    EXPECT_EQ(handle_->repeatJumpPending, 0u);
    EXPECT_EQ(handle_->repeatMode, 0u);
    EXPECT_EQ(handle_->repeatAItem + handle_->repeatBItem + handle_->repeatATime + handle_->repeatBTime, 0u);
    for (const auto& pending : handle_->prefillPending) EXPECT_EQ(pending, 0u);
}

// A begin or end handler fails the playlist before it gave abortSafe back.
TEST_F(PlaylistStop, AStopWhileTheCallerHoldsAbortSafePostsWithoutWaitingForIt) {
    // The test takes the semaphore on its own thread, as a failing handler would hold it. A stop
    // that waited for it without a limit would never return, since nobody else is there to give
    // it.
    ASSERT_EQ(OS_SemTakeTrack(handle_->abortSafe, OS_NO_WAIT, __FILE__, __LINE__), 0);
    EXPECT_EQ(PbcPLCtrlStopPL(&*handle_, 0), 0);
    EXPECT_NE(Find("pbcEngineSendMessage(4)"), -1);
    // Still the caller's to give.
    EXPECT_NE(OS_SemTakeTrack(handle_->abortSafe, OS_NO_WAIT, __FILE__, __LINE__), 0);
    // This give must succeed before the next stop, which is the case where abortSafe is free and
    // the stop takes it itself.
    EXPECT_EQ(OS_SemGive(handle_->abortSafe), 0);
    // And free again after a stop that took it.
    EXPECT_EQ(PbcPLCtrlStopPL(&*handle_, 0), 0);
    // Succeeds without waiting only if the second stop gave the semaphore back.
    EXPECT_EQ(OS_SemTakeTrack(handle_->abortSafe, OS_NO_WAIT, __FILE__, __LINE__), 0);
    EXPECT_EQ(OS_SemGive(handle_->abortSafe), 0);
}

TEST_F(PlaylistStop, AFullEngineQueueIsLoggedAndTheStopStillSucceeds) {
    Scripted().engineSend = -1;
    EXPECT_EQ(PbcPLCtrlStopPL(&*handle_, 0), 0);
    EXPECT_TRUE(
        log_.contains("PbcPLCtrlStopPL: PBCENGINE_MSGTYPE_ABORT_COMPLETE: pbcEngineSendMessage FAILED."));
}

TEST_F(PlaylistStop, TheDisplayAspectRatioGoesBack) {
    const struct {
        u32 display;
        const char* call;
    } cases[] = {
        {0, "PEiConfigureSetAspectRatio(1,1)"}, {1, "PEiConfigureSetAspectRatio(1,1)"},
        {2, "PEiConfigureSetAspectRatio(2,1)"}, {3, "PEiConfigureSetAspectRatio(3,1)"},
        {4, "PEiConfigureSetAspectRatio(4,1)"}, {0xFFFFFFFF, "PEiConfigureSetAspectRatio(4,1)"},
    };
    // Values 1 to 4 are passed on unchanged, 0 is treated as 1, and 0xFFFFFFFF ends up as 4. The
    // second argument is 1 in each row.
    for (const auto& c : cases) {
        // Empties the log, so that Lines returns this row's call alone. The handle is not touched
        // by Reset.
        plstart::Reset();
        handle_->displayAspectRatio = c.display;
        ASSERT_EQ(PbcPLCtrlStopPL(&*handle_, 0), 0);
        EXPECT_EQ(Lines("PEiConfigureSetAspectRatio"), (std::vector<std::string>{c.call})) << c.display;
    }
}

// In each row the low byte of PSR 14 becomes 0xFF. The byte above it changes only where it was
// 0xFE: 0x0000FE05 ends as 0x0000FFFF, while 0x4000FD01 keeps its 0xFD and ends as 0x4000FDFF.
TEST_F(PlaylistStop, NoSecondaryAudioAndNoPendingSecondaryVideoAfterAStop) {
    const struct {
        u32 before, after;
    } cases[] = {
        {0x0000FE05, 0x0000FFFF},  // an asynchronous secondary video chosen, not running
        {0x00000305, 0x000003FF},
        {0x8000FE00, 0x8000FFFF},  // the flags above stay
        {0x4000FD01, 0x4000FDFF},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(PbcRegSetPSR(14, c.before), 0);
        ASSERT_EQ(PbcPLCtrlStopPL(&*handle_, 0), 0);
        EXPECT_EQ(Psr(14), c.after) << std::hex << c.before;
    }
}

TEST_F(PlaylistStop, AnOpenPopUpIsClosedAndItsBaseViewRequestWithdrawnInStereoscopicOutput) {
    const struct {
        u32 outputMode;  // PSR 22 bit 0
        u8 bbAfter;
    } cases[] = {{1, 0x2}, {0, 0x3}};
    // Both rows start with flags 0x3. With PSR 22 bit 0 set, the stop clears 0x1 and leaves 0x2,
    // the trick-play request; with the bit clear, both requests stay. The close command is sent
    // either way.
    for (const auto& c : cases) {
        // Has to come before the scripting below, because it replaces the whole script with the
        // defaults.
        plstart::Reset();
        Scripted().popupOn = 1;
        Scripted().ssMode = 1;
        ASSERT_EQ(PbcRegSetPSR(22, c.outputMode), 0);
        handle_->videoBBFlags = 0x3;  // the pop-up and trick play
        ASSERT_EQ(PbcPLCtrlStopPL(&*handle_, 0), 0);
        EXPECT_EQ(Lines("PEiStreamCtrlSendIGCmd"), (std::vector<std::string>{"PEiStreamCtrlSendIGCmd(1)"}));
        EXPECT_EQ(handle_->videoBBFlags, c.bbAfter) << c.outputMode;
    }
    ASSERT_EQ(PbcRegSetPSR(22, 0), 0);

    // The default script reports no open pop-up, so this last stop must send no command at all.
    plstart::Reset();
    EXPECT_EQ(PbcPLCtrlStopPL(&*handle_, 0), 0);
    EXPECT_TRUE(Lines("PEiStreamCtrlSendIGCmd").empty());
}

TEST_F(PlaylistStop, APopUpThatWillNotCloseFailsTheStopButEverythingElseIsStopped) {
    Playing();
    Scripted().popupOn = 1;
    // The close command is logged and then answered with -1. The stop returns that failure, but
    // only after the rest of its work is done, which the checks below establish.
    Scripted().igCommand = -1;
    EXPECT_EQ(PbcPLCtrlStopPL(&*handle_, 0), -1);
    // The fence comes down again only through the abort-complete message.
    EXPECT_NE(Find("pbcEngineSendMessage(4)"), -1);
    EXPECT_EQ(handle_->engineState, PBC_STATE_STOPPED);
    EXPECT_EQ(handle_->currentPlayItem, kPbcNoPlayItem);
}

class PlaylistComplete : public PlaylistControl {};

TEST_F(PlaylistComplete, ReportsTheReasonAndStopsAPlaylistStillPlaying) {
    ASSERT_NO_FATAL_FAILURE(Load("bdrom_play", 1));
    const struct {
        u32 reason;
        u32 state;
    } cases[] = {{0, PBC_STATE_PLAYING}, {4, PBC_STATE_PAUSED}, {33, PBC_STATE_HELD}, {0, PBC_STATE_STOPPED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reason << " in state " << c.state);
        plstart::Reset();
        // 11, 12 and 13 are markers that match neither the item (1) nor the time (5000) passed to
        // the completion, so a location written by mistake would be noticed.
        ASSERT_EQ(PbcRegSetPSR(5, 11), 0);
        ASSERT_EQ(PbcRegSetPSR(7, 12), 0);
        ASSERT_EQ(PbcRegSetPSR(8, 13), 0);
        handle_->engineState = c.state;
        // An unusual result, so that getting -7 back shows that the completion returns what
        // DRQueueControl answered.
        Scripted().queueControl = -7;
        EXPECT_EQ(PbcPLCtrlPlaylistComplete(&*handle_, c.reason, 1, 5000), -7);
        EXPECT_EQ(handle_->engineState, PBC_STATE_STOPPED);
        // A playlist that is already stopped is not stopped a second time, yet its reason is still
        // reported and the reader's queue is still told.
        EXPECT_EQ(Lines("DRStop").size(), c.state == PBC_STATE_STOPPED ? 0u : 1u);
        const auto events = plstart::Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].event, c.reason);
        EXPECT_FALSE(events[0].hasData);
        // The location stays where the presentation left it.
        EXPECT_EQ(Psr(5), 11u);
        EXPECT_EQ(Psr(7), 12u);
        EXPECT_EQ(Psr(8), 13u);
        // The reader takes no further play commands for this playlist.
        EXPECT_EQ(plstart::Log().back(), "DRQueueControl(0,1)");
    }
}

TEST_F(PlaylistComplete, AClipThatIsNotAvailableSetsTheLocationBeforeItIsReported) {
    ASSERT_NO_FATAL_FAILURE(Load("bdrom_play", 1));
    const u32 time = Item(2).IN_time;
    handle_->engineState = PBC_STATE_PLAYING;
    // Only mask 1 yields a mark here, with index 2. PSR 5 is expected to be 3, one above that
    // index, so a lookup with another mask would give a different number.
    Scripted().markIndex = [](u16, u32, u8 mask) { return mask == 1 ? 2 : 0; };
    Scripted().playListTimeValue = 405000;
    EXPECT_EQ(PbcPLCtrlPlaylistComplete(&*handle_, 31, 2, time), 0);
    const auto events = plstart::Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, 31u);
    ASSERT_TRUE(events[0].hasData);
    EXPECT_EQ(events[0].value, 405000u);
    // These are the register values RecordEvent read during the callback, so they prove that the
    // location was already set when the host heard of the event, not merely by the time the call
    // returned.
    EXPECT_EQ(events[0].psr7, 2u);
    EXPECT_EQ(events[0].psr5, 3u);
    EXPECT_EQ(events[0].psr8, time);
    // Stopped before it was reported.
    EXPECT_LT(Find("DRStop"), Find("Event(31,405000)"));
}

}  // namespace
