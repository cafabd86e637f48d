// STOP and PLAY: the resumable stop, the full stop, the second STOP, and PLAY
// back to normal speed.
#include <string>

#include "core/dvd/startup/nav_startup.h"
#include "uop_rig.h"

namespace {

class StopPlayTest : public UopRig {};

// The stops tested here report this ahead of their own events, although no test in this fixture
// switches the zoom on.
const SeenEvent kZoomOff{USR_EVENT_ZOOM_OFF, 0, 0};

// STOP moves from playing to the resumable stop, then to the full stop, and is refused after that.
// The p1 of the stopped event tells the two apart: 0 can be resumed, 1 cannot.
TEST_F(StopPlayTest, StopInASequentialTitleIsResumableAndTheSecondStopIsFull) {
    power_on_flag = 1;  // the logo has been shown
    nav_stop(Msg(NAV_MSG_STOP));
    EXPECT_EQ(nav_state, NAV_STATE_RESUME_STOP);
    EXPECT_EQ(player_state, PLAYER_STATE_STOPPED);
    // The state and the chain's mode from before the stop are kept aside, since pgc_mode itself is
    // overwritten with the stop mode. PLAY needs them to go on as before.
    EXPECT_EQ(resume_prev_state, NAV_STATE_PLAY);
    EXPECT_EQ(pre_stop_pgc_mode, PGC_MODE_SEQUENTIAL);
    EXPECT_EQ(pgc_mode, PGC_MODE_STOP);
    EXPECT_EQ(eventsWithoutSplash(), (std::vector<SeenEvent>{kZoomOff, {USR_EVENT_STOPPED, 0, 0}}));
    EXPECT_TRUE(navcalls::Named("DRStop").empty()) << "a resumable stop keeps the reader for PLAY";
    EXPECT_EQ(navcalls::Named("PEiConfigureSetVideoPlaneVisible"),
              (std::vector<navcalls::Call>{{"PEiConfigureSetVideoPlaneVisible", {1, 0}}}));

    clearEvents();
    nav_stop(Msg(NAV_MSG_STOP));
    EXPECT_EQ(nav_state, NAV_STATE_STOPPED);
    EXPECT_EQ(pgc_domain, DOMAIN_FIRST_PLAY);
    EXPECT_EQ(eventsWithoutSplash(), (std::vector<SeenEvent>{kZoomOff, {USR_EVENT_STOPPED, 1, 0}}));
    // The recorder is not cleared between the two stops, so one call in total means that the
    // second STOP made it.
    EXPECT_EQ(navcalls::Named("DRStop").size(), 1u);

    clearEvents();
    nav_stop(Msg(NAV_MSG_STOP));
    EXPECT_EQ(events(), Refused()) << "a third STOP finds the navigator stopped";
}

// Any one of these conditions rules out the resumable stop, so the first STOP goes straight to the
// stopped state. The host then gets a prohibited event with p1 1 ahead of the stopped event.
TEST_F(StopPlayTest, StopOutsideAResumableTitleIsAFullStopAtOnce) {
    const std::pair<const char*, void (*)()> cases[] = {
        {"a menu", [] { pgc_domain = DOMAIN_VMG_MENU; }},
        {"a random PGC", [] { pgc_gi.playback_mode = 0x81; }},
        {"pause forbidden", [] { Forbid(pgc_gi.uop, 19); }},
    };
    for (const auto& [what, set] : cases) {
        SCOPED_TRACE(what);
        Reset();
        set();
        nav_stop(Msg(NAV_MSG_STOP));
        EXPECT_EQ(nav_state, NAV_STATE_STOPPED);
        EXPECT_EQ(resume_prev_state, NAV_STATE_PLAY);
        EXPECT_EQ(
            eventsWithoutSplash(),
            (std::vector<SeenEvent>{kZoomOff, {USR_EVENT_PROHIBITED, 1, 0}, {USR_EVENT_STOPPED, 1, 0}}));
        EXPECT_EQ(navcalls::Named("DRStop").size(), 1u);
        // The rig's Reset empties the events and the log, while the recorded calls are emptied
        // here. Otherwise the next case would count this case's DRStop as well.
        navcalls::Clear();
    }
}

TEST_F(StopPlayTest, StopIsRefusedByItsMaskUnlessAskedWithoutTheTestAndDroppedWithoutANavPack) {
    // Operation 3 is bit 3 of the mask's last byte, so Forbid sets 0x08 in uop[3].
    Forbid(pgc_gi.uop, 3);
    nav_stop(Msg(NAV_MSG_STOP));
    EXPECT_EQ(events(), Refused());
    EXPECT_EQ(nav_state, NAV_STATE_PLAY);

    // The mask stays set; only the events are emptied. The same key with p1 1 therefore passes
    // because of its parameter and not because the operation is allowed again.
    clearEvents();
    nav_stop(Msg(NAV_MSG_STOP, 1));
    EXPECT_EQ(nav_state, NAV_STATE_RESUME_STOP) << "p1 1 skips the user-operation test";

    Reset();
    nv_pck_ready = 0;
    nav_stop(Msg(NAV_MSG_STOP));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(nav_state, NAV_STATE_PLAY);
}

// A p1 of 2 asks for the location to be stored, here with next_vts_sa as its vts_start. The reader
// then stops at the first STOP instead of being kept for PLAY, and the second STOP must not stop
// it twice and withdraws the record.
TEST_F(StopPlayTest, StopWithTheSaveBitStoresTheLocationAndStopsTheReaderAtOnce) {
    next_vts_sa = 1234;
    nav_stop(Msg(NAV_MSG_STOP, 2));
    EXPECT_EQ(nav_state, NAV_STATE_RESUME_STOP);
    EXPECT_EQ(stop_location.resumable, 1);
    EXPECT_EQ(stop_location.vts_start, 1234u);
    EXPECT_EQ(navcalls::Named("DRStop").size(), 1u);

    clearEvents();
    navcalls::Clear();
    nav_stop(Msg(NAV_MSG_STOP));
    EXPECT_EQ(nav_state, NAV_STATE_STOPPED);
    EXPECT_TRUE(navcalls::Named("DRStop").empty()) << "the reader stopped at the first STOP";
    EXPECT_EQ(stop_location.resumable, 0);
}

struct PlayCase {
    u32 from;
    std::vector<SeenEvent> events;
};

TEST_F(StopPlayTest, PlayReturnsATrickAPauseOrAStillToNormalSpeed) {
    const PlayCase cases[] = {
        {NAV_STATE_FAST_FORWARD, {{USR_EVENT_PLAYING, 0, 0}}},
        {NAV_STATE_SLOW_BACKWARD, {{USR_EVENT_PLAYING, 0, 0}}},
        {NAV_STATE_PAUSE, {{USR_EVENT_PLAYING, 0, 0}}},
        {NAV_STATE_PLAY, {}},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.from));
        Reset();
        nav_state = c.from;
        // The trick state is set in every case, also for the one that already plays.
        // PLAYER_STATE_NORMAL afterwards is thus written by nav_play, even where it has no event
        // to report.
        player_state = PLAYER_STATE_FORWARD_TRICK;
        nav_play(Msg(NAV_MSG_PLAY));
        EXPECT_EQ(nav_state, NAV_STATE_PLAY);
        EXPECT_EQ(player_state, PLAYER_STATE_NORMAL);
        EXPECT_EQ(events(), c.events);
    }
}

TEST_F(StopPlayTest, PlayOnAnInvalidDiscAnswersTwoAndWhileACommandListRunsIsDropped) {
    nav_state = NAV_STATE_INVALID_DISC;
    nav_play(Msg(NAV_MSG_PLAY));
    EXPECT_EQ(events(), (std::vector<SeenEvent>{{USR_EVENT_PROHIBITED, 2, 0}}));

    // A waiting command list makes PLAY return without an event, whereas an invalid disc is
    // answered with p1 2. save_rsm_on_exit is set to a known value to show that the dropped key
    // left it alone.
    Reset();
    nav_state = NAV_STATE_FAST_FORWARD;
    WAIT_NEXT_CMD = 1;
    save_rsm_on_exit = 1;
    nav_play(Msg(NAV_MSG_PLAY));
    EXPECT_EQ(nav_state, NAV_STATE_FAST_FORWARD);
    EXPECT_EQ(save_rsm_on_exit, 1) << "a dropped PLAY changes nothing";
}

// With buttons on a menu, PLAY is refused while the menu plays but still ends a pause, so the
// pause has to be considered before the refusal.
TEST_F(StopPlayTest, PlayWithButtonsInAMenuRefusesUnlessItActivatesOrEndsThePause) {
    pgc_domain = DOMAIN_VMG_MENU;
    ShowButtons(3);
    nav_play(Msg(NAV_MSG_PLAY));
    EXPECT_EQ(events(), Refused());

    Reset();
    pgc_domain = DOMAIN_VMG_MENU;
    ShowButtons(3);
    nav_state = NAV_STATE_PAUSE;
    player_state = PLAYER_STATE_PAUSE;
    nav_play(Msg(NAV_MSG_PLAY));
    EXPECT_EQ(nav_state, NAV_STATE_PLAY) << "the pause key ends the pause";
    EXPECT_EQ(events(), (std::vector<SeenEvent>{{USR_EVENT_PLAYING, 0, 0}}));
}

TEST_F(StopPlayTest, PlayFromAResumeStopShowsTheVideoAndPlaysTheStoredLocation) {
    power_on_flag = 1;
    nav_stop(Msg(NAV_MSG_STOP));
    ASSERT_EQ(nav_state, NAV_STATE_RESUME_STOP);
    // The stop has hidden the video plane and sent its own events. Both records are emptied so
    // that the checks below see what PLAY alone did.
    navcalls::Clear();
    clearEvents();
    nav_play(Msg(NAV_MSG_PLAY));
    EXPECT_EQ(nav_state, NAV_STATE_PLAY);
    EXPECT_EQ(player_state, PLAYER_STATE_NORMAL);
    EXPECT_EQ(pgc_mode, PGC_MODE_SEQUENTIAL) << "the chain's mode comes back";
    EXPECT_EQ(navcalls::Named("PEiConfigureSetVideoPlaneVisible"),
              (std::vector<navcalls::Call>{{"PEiConfigureSetVideoPlaneVisible", {1, 1}}}));
    const std::vector<SeenEvent> seen = eventsWithoutSplash();
    // front() on an empty vector is undefined, so the test ends here if nothing was sent. The rest
    // of the list is left open; the playing event only has to come first.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (SeenEvent{USR_EVENT_PLAYING, 0, 0}));
}

}  // namespace
