// Hold and continue, suspend and resume with the register backup, stop, and
// the refusals and null handles of every handler.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "scenario_fixture.h"

namespace scen {
namespace {

using Calls = std::vector<std::string>;

// A command queued for the engine task, as a waiting caller posts it.
void QueueCommand() {
    // The tests look for this message afterwards: a handler that clears the queue must have
    // removed it, while messages posted later by the stop stay.
    ASSERT_EQ(pbcEngineSendMessage(PBCENGINE_MSGTYPE_COMMAND, PbcGetHandle(), PBC_CMD_SKIP_NEXT, 0, 0, 0), 0);
}

TEST_F(ScenarioTest, HoldRaisesTheAbortGuardBeforeTheReaderStops) {
    // A reader waiting for a clip to be enabled ends its command only once an
    // abort is pending; its stop returns only then.
    QueueCommand();
    // Starts at 0 so that the 1 seen later can only come from the hold itself.
    h_->abortPending = 0;
    h_->engineState = PBC_STATE_PAUSED;
    Playing(2, 123456);
    h_->engineState = PBC_STATE_PAUSED;
    h_->stillCountdown = 4;
    h_->jumpInProgress = 1;
    ASSERT_EQ(PbcPbScenarioHold(&*h_, 0, 0, 0), 0);
    // This is the value recorded at the moment of the reader's stop. The check of abortPending
    // further down sees only the final value and would also pass if the guard were raised too
    // late.
    EXPECT_EQ(abortPendingAtDRStop(), 1u);
    EXPECT_EQ(calls(), (Calls{"DRStop", "Flush 0", "Flush 1", "Flush 2", "Flush 3", "ResumeStream 0",
                              "ResumeStream 1"}));
    // The order shows here: the queue is cleared first and the reader's stop posts its message
    // afterwards. Clearing after the stop would lose the abort-complete message too.
    EXPECT_EQ(Queued(), std::vector<uintptr_t>{PBCENGINE_MSGTYPE_ABORT_COMPLETE})
        << "the queued command is gone";
    EXPECT_EQ(h_->abortPending, 1u);
    EXPECT_EQ(h_->engineState, PBC_STATE_HELD);
    EXPECT_EQ(h_->heldPlayItem, 2u);
    EXPECT_EQ(h_->heldTime, 123456u);
    EXPECT_EQ(h_->heldState, PBC_STATE_PAUSED);
    // No item is current during a hold, so continue has to take its position from heldPlayItem and
    // heldTime.
    EXPECT_EQ(h_->currentPlayItem, kPbcNoPlayItem);
    EXPECT_EQ(h_->stillCountdown, 0u);
    EXPECT_EQ(h_->jumpInProgress, 0u);
}

TEST_F(ScenarioTest, ContinueStartsTheHeldItemQuietlyAndRestoresTheState) {
    struct Case {
        u8 playbackType;
        u32 state;
        u8 index;
    };
    // Both cases hold item 1 at 333000 and must return there. They differ in playback type and
    // engine state, and in the shuffle index, which has to reach the item start unchanged.
    for (const Case& c : {Case{1, PBC_STATE_PLAYING, 255}, Case{3, PBC_STATE_PAUSED, 4}}) {
        SCOPED_TRACE(c.playbackType);
        Reset();
        Load(ThreeItems(c.playbackType, 9));
        script().shuffleIndex = c.index;
        Playing(1, 333000);
        h_->engineState = c.state;
        h_->playRate = 1;
        ASSERT_EQ(PbcPbScenarioHold(&*h_, 0, 0, 0), 0);
        ASSERT_EQ(PbcPbScenarioContinue(&*h_, 0, 0, 0), 0);
        ASSERT_EQ(plays().size(), 1u);
        const PlayCall& p = plays()[0];
        // Previous and target are both the held item 1, although the hold has set currentPlayItem
        // to kPbcNoPlayItem.
        EXPECT_EQ(p.previous, 1);
        EXPECT_EQ(p.item, 1);
        EXPECT_EQ(p.time, 333000u);
        EXPECT_EQ(p.rate, 1u);
        EXPECT_EQ(p.index, c.index);
        EXPECT_EQ(p.notifySuppressed, 1u);
        EXPECT_EQ(p.configure, 0u);
        EXPECT_EQ(h_->engineState, c.state);
    }
    // The continue above has left the held state, so a second one is refused.
    Reset();
    EXPECT_EQ(PbcPbScenarioContinue(&*h_, 0, 0, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioContinue: not in hold state!"));

    h_->engineState = PBC_STATE_HELD;
    // A failed item start leaves the engine held, so the saved position is not given up and
    // continue can be tried again.
    script().playItemResult = -1;
    EXPECT_EQ(PbcPbScenarioContinue(&*h_, 0, 0, 0), -1);
    EXPECT_EQ(h_->engineState, PBC_STATE_HELD);
}

TEST_F(ScenarioTest, HoldNeedsPlayOrPause) {
    // Refusing a second hold protects the first: going ahead would overwrite heldState with
    // PBC_STATE_HELD, and continue would have no play or pause state to return to.
    for (u32 state : {PBC_STATE_STOPPED, PBC_STATE_HELD}) {
        h_->engineState = state;
        EXPECT_EQ(PbcPbScenarioHold(&*h_, 0, 0, 0), -1);
    }
    EXPECT_TRUE(log_.contains("PbcPbScenarioHold: not playing!"));
    EXPECT_TRUE(calls().empty());
}

// Stop, resume and a start by play item clear the queue before stopping: the
// stop's abort-complete message and its guard against stale stream events
// must survive.
TEST_F(ScenarioTest, StopKeepsTheAbortCompleteOfItsStop) {
    QueueCommand();
    h_->playRate = 2000;
    ASSERT_EQ(PbcPbScenarioStop(&*h_, 0, 0, 0), 0);
    EXPECT_EQ(calls(), Calls{"StopPL 0"});
    EXPECT_EQ(Queued(), std::vector<uintptr_t>{PBCENGINE_MSGTYPE_ABORT_COMPLETE});
    EXPECT_EQ(h_->abortPending, 1u);
    EXPECT_EQ(h_->engineState, PBC_STATE_STOPPED);
    EXPECT_EQ(h_->playRate, 0u);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].event, PLAYCTRL_EVENT_STOPPED);
    EXPECT_EQ(events_[0].value, 0xFFFFFFFFu);

    // Stopped already: nothing happens.
    Reset();
    events_.clear();
    // Stopping a stopped engine succeeds with 0 instead of being refused, but raises no second
    // event.
    ASSERT_EQ(PbcPbScenarioStop(&*h_, 0, 0, 0), 0);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(events_.empty());

    h_->engineState = PBC_STATE_PLAYING;
    // When the playlist stop fails, the handler returns the error before raising the stopped
    // event, so listeners are not told of a stop that did not happen.
    script().stopResult = -1;
    EXPECT_EQ(PbcPbScenarioStop(&*h_, 0, 0, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioStop: Failed to stop playlist"));
    EXPECT_TRUE(events_.empty());
}

TEST_F(ScenarioTest, SuspendAndResumeReturnToTheBackedUpPosition) {
    playlists()[1] = mplsfix::mplsFile(ThreeItems());
    Playing(2, 200000);
    // Register 5 is the probe for the backup: 3 when suspended, changed to 1 while the other
    // playlist plays, and 3 again after the resume.
    ASSERT_EQ(PbcRegSetPSR(5, 3), 0);
    ASSERT_EQ(PbcPbScenarioSuspend(&*h_, 0, 0, 0), 0);
    EXPECT_EQ(calls(), Calls{"StopPL 1"});
    EXPECT_EQ(h_->backupValid, 1u);
    EXPECT_EQ(h_->engineState, PBC_STATE_STOPPED);

    // Something else plays meanwhile.
    Reset();
    // The resume loads playlist 1 again by its number, so its bytes are put back after the reset.
    playlists()[1] = mplsfix::mplsFile(ThreeItems());
    // Register 6 holds the playlist number. With 5 in it the resume finds a playlist other than
    // the saved 1, which is why newPlaylist is expected to be 1.
    ASSERT_EQ(PbcRegSetPSR(6, 5), 0);
    Playing(0, 100000);
    ASSERT_EQ(PbcRegSetPSR(5, 1), 0);
    QueueCommand();
    script().peState = 3;
    ASSERT_EQ(PbcPbScenarioResume(&*h_, 0, 0, 0), 0);
    // The playlist running now is stopped before the saved one is loaded and started.
    EXPECT_EQ(calls(), (Calls{"StopPL 1", "MPLSLoad 1", "StartPL"}));
    EXPECT_EQ(Queued(), std::vector<uintptr_t>{PBCENGINE_MSGTYPE_ABORT_COMPLETE});
    EXPECT_EQ(h_->abortPending, 1u);
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(starts()[0].playlist, 1u);
    EXPECT_EQ(starts()[0].item, 2);
    EXPECT_EQ(starts()[0].time, 200000u);
    EXPECT_EQ(starts()[0].index, 255);
    EXPECT_EQ(starts()[0].newPlaylist, 1u) << "another playlist played in between";
    EXPECT_EQ(Psr(5), 3u);
    // A resume uses up the backup, so the second one below is refused until another suspend has
    // made a new one.
    EXPECT_EQ(h_->backupValid, 0u);
    EXPECT_EQ(h_->engineState, PBC_STATE_PLAYING);

    EXPECT_EQ(PbcPbScenarioResume(&*h_, 0, 0, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioResume: Backup registers not valid!"));
}

TEST_F(ScenarioTest, ARandomPlaylistKeepsItsOrderAcrossSuspend) {
    playlists()[1] = mplsfix::mplsFile(ThreeItems(2, 9));
    Load(ThreeItems(2, 9));
    ASSERT_EQ(PbcPbScenarioSuspend(&*h_, 0, 0, 0), 0);
    // The shuffle order is saved before anything else, ahead of the playlist's stop.
    EXPECT_EQ(calls().front(), "BackupRandomShuffle");
    Reset();
    playlists()[1] = mplsfix::mplsFile(ThreeItems(2, 9));
    script().shuffleIndex = 6;
    script().peState = 3;
    ASSERT_EQ(PbcPbScenarioResume(&*h_, 0, 0, 0), 0);
    // There is no StopPL because the suspend left the engine stopped. The order is restored
    // between load and start: it belongs to the loaded playlist, and the start already needs the
    // index 6 taken from it.
    EXPECT_EQ(calls(), (Calls{"MPLSLoad 1", "RestoreRandomShuffle", "StartPL"}));
    EXPECT_EQ(starts()[0].index, 6);
    EXPECT_EQ(starts()[0].newPlaylist, 0u) << "the same playlist, stream control running";
}

TEST_F(ScenarioTest, AResumeToAPlaylistNumberBeyondFiveDigitsIsRefused) {
    // 123456 has six digits, one too many. The suspend still accepts it; the resume refuses the
    // number before it loads or stops anything.
    ASSERT_EQ(PbcRegSetPSR(6, 123456), 0);
    ASSERT_EQ(PbcPbScenarioSuspend(&*h_, 0, 0, 0), 0);
    Reset();
    EXPECT_EQ(PbcPbScenarioResume(&*h_, 0, 0, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioResume: Invalid playlist number"));
    EXPECT_TRUE(calls().empty());
}

// With the engine stopped and no backup made, each handler in the table must return -1, log its
// own reason and leave the reader and decoders alone.
TEST_F(ScenarioTest, HandlersRefuseWhatTheStateDoesNotAllow) {
    h_->engineState = PBC_STATE_STOPPED;
    struct Case {
        int (*handler)(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
        const char* message;
    };
    const Case cases[] = {
        {PbcPbScenarioLinkPI, "PbcPbScenarioLinkPI: Playback is stopped!"},
        {PbcPbScenarioLinkTime, "PbcPbScenarioLinkTime: Playback is stopped!"},
        {PbcPbScenarioLinkMark, "PbcPbScenarioLinkMark: Playback is stopped!"},
        {PbcPbScenarioSuspend, "PbcPbScenarioSuspend: PBC Engine is stopped!"},
        {PbcPbScenarioResume, "PbcPbScenarioResume: Backup registers not valid!"},
        {PbcPbScenarioContinue, "PbcPbScenarioContinue: not in hold state!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.handler(&*h_, 0, 0, 0), -1);
        // The log is not cleared between rounds, so a check proves something only because each
        // message names its handler.
        EXPECT_TRUE(log_.contains(c.message));
    }
    EXPECT_TRUE(calls().empty());
}

TEST_F(ScenarioTest, ANullHandleIsRefusedByEveryHandler) {
    struct Case {
        int (*handler)(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
        const char* message;
    };
    const Case cases[] = {
        {PbcPbScenarioPlayPLPI, "PbcPbScenarioPlayPLPI: NULL handle!"},
        {PbcPbScenarioLinkPI, "PbcPbScenarioLinkPI: NULL handle!"},
        {PbcPbScenarioPlayPLMark, "PbcPbScenarioPlayPLMark: NULL handle!"},
        {PbcPbScenarioLinkMark, "PbcPbScenarioLinkMark: NULL handle!"},
        {PbcPbScenarioPlayPLTime, "PbcPbScenarioPlayPLTime: NULL handle!"},
        {PbcPbScenarioLinkTime, "PbcPbScenarioLinkTime: NULL handle!"},
        {PbcPbScenarioSuspend, "PbcPbScenarioSuspend: NULL handle!"},
        {PbcPbScenarioResume, "PbcPbScenarioResume: playback control engine not created!"},
        {PbcPbScenarioHold, "PbcPbScenarioHold: NULL handle!"},
        {PbcPbScenarioContinue, "PbcPbScenarioContinue: playback control engine not created!"},
        {PbcPbScenarioSkipNext, "PbcPbScenarioSkipNext: NULL handle!"},
        {PbcPbScenarioSkipPrev, "PbcPbScenarioSkipPrev: NULL handle!"},
        {PbcPbScenarioRestartPoint, "PbcPbScenarioRestartPoint: NULL handle!"},
        {PbcPbScenarioRepeat, "PbcPbScenarioRepeeat: NULL handle!"},
        {PbcPbScenarioStop, "PbcPbScenarioStop: NULL handle!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A null handle gives -2, which sets it apart from the -1 of a handler refused by the
        // engine's state.
        EXPECT_EQ(c.handler(nullptr, 0, 0, 0), -2);
        EXPECT_TRUE(log_.contains(c.message));
    }
}

}  // namespace
}  // namespace scen
