// The generated disc hdmv_mini/ played from First Playback through its
// titles and menu with real playback control, data path and decoders, the
// module manager driven only by user events as the host sends them: what
// the host hears, which title and playlist run, and what the BD-J module
// stand-in is asked.
#define MODMGR_PLAY_RIG_MAIN
#include "modmgr_play_rig.h"

namespace modmgrplay {
namespace {

class ModMgrScenario : public ModMgrPlay {};

TEST_F(ModMgrScenario, PlayRunsFirstPlaybacksIntroThenJumpsToTitle1) {
    Post(MODMGR_PLAY);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, 0)) << Story();
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, 0)[0].title, kModMgrFirstPlayback);
    EXPECT_EQ(Gpr(0), 1u) << "First Playback's Move r0 1 ran before its PlayPL 0";

    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, 1)) << Story();
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, 1)[0].title, 1u);
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_COMPLETE, 0).size(), 1u) << "the intro played to its end first";
    EXPECT_EQ(TitleType(), MODMGR_TITLE_HDMV_MOVIE);
    EXPECT_EQ(State(), MODMGR_STATE_TITLE_ACTIVE);
    EXPECT_EQ(StatusesOf(USR_EVENT_PLAYING).size(), 1u) << "play reported once";
}

// Title 1's playlist has marks at item 0 0 s and 2 s and item 1 0 s, and
// prohibits time search (user operation 3).
TEST_F(ModMgrScenario, NextChapterReportsTheMarkItReachedAndAProhibitedTimeSearchIsRefused) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    notes_.ClearStatuses();
    Post(MODMGR_SKIP_TO_NEXT_POINT);
    ASSERT_TRUE(WaitForStatus({USR_EVENT_CHAPTER_CHANGE, 0, 2})) << Story();
    ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrChapter) == 2; })) << Story();
    EXPECT_EQ(PsrNow(kPsrPlayItem), 0u);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_MARK, 1)) << Story();
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_MARK, 1).back().value, 1u);

    Post(MODMGR_TIME_SEARCH, 1);
    ASSERT_TRUE(WaitForStatus({USR_EVENT_PROHIBITED, 0, 0})) << Story();
    EXPECT_EQ(PsrNow(kPsrChapter), 2u) << "the search did not move";
    EXPECT_EQ(StatusesOf(USR_EVENT_PLAYING).size(), 0u) << "no success reported for it";
}

// Title 1's movie object has the resume intention: the menu call suspends
// it with its registers backed up, and resume brings it back where it was.
TEST_F(ModMgrScenario, MenuCallEntersTheTopMenuByCallAndResumeReturnsToTheSavedItemAndTime) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    Post(MODMGR_SKIP_TO_NEXT_POINT);
    Post(MODMGR_SKIP_TO_NEXT_POINT);
    ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrPlayItem) == 1; })) << Story();
    const u32 itemStart = PsrNow(kPsrTime);
    ASSERT_TRUE(WaitUntil([&] { return PsrNow(kPsrTime) >= itemStart + 45000; })) << Story();

    Post(MODMGR_MENU_CALL);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, 3)) << Story();
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, 3)[0].title, kModMgrTopMenu);
    EXPECT_EQ(PlayCtrlIsPSRBackupValid(), 1);
    const u32 savedItem = PsrNow(kPsrPlayItem + 32);  // the backup of PSR 7
    const u32 savedTime = PsrNow(kPsrTime + 32);
    EXPECT_EQ(savedItem, 1u);
    EXPECT_GE(savedTime, itemStart + 45000);
    EXPECT_TRUE(WaitForStatus({USR_EVENT_PLAYING, 24, 0})) << "menu call reported";

    const size_t inMenu = Mark();
    Post(MODMGR_RESUME);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, 1, inMenu)) << Story();
    EXPECT_EQ(PsrNow(kPsrTitle), 1u);
    EXPECT_EQ(PsrNow(kPsrPlayItem), savedItem);
    EXPECT_GE(PsrNow(kPsrTime), savedTime) << "not back at the start of the item";
    EXPECT_LT(PsrNow(kPsrTime), savedTime + 3 * 45000);
    EXPECT_EQ(TitleType(), MODMGR_TITLE_HDMV_MOVIE);
    EXPECT_EQ(modmgr::Read(hModMgr->suspended.valid), 0u);
}

// The menu's page shows button 1 selected; button 2 (Move r1 2, EQ r1 2,
// JumpTitle 2) shares its overlap group and is enabled as the menu's own
// program would, then reached with the down key. The page's own mask
// prohibits activate (user operation 19) while it is shown, so the activate
// key is refused; select-and-activate (20) is allowed and runs the button.
TEST_F(ModMgrScenario, KeysOnTheMenuReachTheIgDecoderAndTheActivatedButtonStartsTitle2) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    Post(MODMGR_MENU_CALL);
    ASSERT_TRUE(WaitUntil(
        [&] { return reports_.Of(pbcplay::Report::Pe, PE_EVENT_IG_PAGE_ACTIVATED).size() >= 2; }, 60000))
        << Story();
    ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrButton) == 1; })) << Story();
    ASSERT_EQ(PlayCtrlEnableButton(2), 0);
    Post(MODMGR_MOVE_DOWN_SELECTED_BUTTON);
    ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrButton) == 2; })) << Story();
    notes_.ClearStatuses();
    Post(MODMGR_ACTIVATE_BUTTON);
    ASSERT_TRUE(WaitForStatus({USR_EVENT_PROHIBITED, 0, 0})) << Story();
    EXPECT_EQ(PsrNow(kPsrTitle), kModMgrTopMenu);
    Post(MODMGR_SELECT_AND_ACTIVATE_BUTTON, 2);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, 4)) << Story();
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, 4)[0].title, 2u);
    EXPECT_EQ(Gpr(1), 2u) << "the button's program ran before its jump";
    EXPECT_EQ(TitleType(), MODMGR_TITLE_HDMV_INTERACTIVE);
}

// Title 2 sets a 2-second navigation timer and holds a still; the timer's
// object 4 jumps back to title 1.
TEST_F(ModMgrScenario, TheNavigationTimerOfTitle2ExpiresAfterItsSecondsAndJumps) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    const u64 searched = OS_GetTicks64();
    Post(MODMGR_TITLE_SEARCH, 2);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, 4)) << Story();
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, 4)[0].title, 2u);
    const size_t inTitle2 = Mark();
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_NAV_TIMER_EXPIRED, kAny)) << Story();
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, 1, inTitle2)) << Story();
    const Seen back = SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, 1).back();
    EXPECT_EQ(back.title, 1u);
    // The timer counts down on playback control's free-running one-second
    // tick, so the first of its two seconds may be cut short by the tick's
    // phase: it expires no sooner than one whole second after it was set.
    const u64 tickRate = OS_GetTickRate();
    EXPECT_GE(SeenOf(PLAYCTRL_EVENT_NAV_TIMER_EXPIRED, kAny)[0].at, searched + tickRate)
        << "not before its second tick";
    EXPECT_EQ(PsrNow(9), 0u) << "the timer is spent";
}

TEST_F(ModMgrScenario, StopPausesTheTitleThenASecondStopTerminatesIt) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    Post(MODMGR_STOP, 0);
    EXPECT_EQ(State(), MODMGR_STATE_STOPPED);
    EXPECT_TRUE(WaitForStatus({USR_EVENT_STOPPED, 0, 0})) << "a resume point is left";
    ASSERT_TRUE(WaitUntil([] { return PlayCtrlGetState() == PBC_STATE_PAUSED; })) << Story();
    EXPECT_EQ(PsrNow(kPsrTitle), 1u);

    Post(MODMGR_STOP, 0);
    EXPECT_EQ(State(), MODMGR_STATE_NO_TITLE);
    EXPECT_EQ(TitleType(), MODMGR_TITLE_NONE);
    EXPECT_TRUE(WaitForStatus({USR_EVENT_STOPPED, 1, 0})) << "no resume point";
    EXPECT_EQ(PsrNow(kPsrTitle), kModMgrFirstPlayback);
    ASSERT_TRUE(WaitUntil([] { return PlayCtrlGetState() == PBC_STATE_STOPPED; })) << Story();
}

// ---- the BD-J title ----

TEST_F(ModMgrScenario, TheBdjTitleLoadsItsObjectByNameAndItsScriptPlaysItsPlaylistToTheTitlesEnd) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    Post(MODMGR_TITLE_SEARCH, kBdjTitle);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, 2)) << Story();
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, 2)[0].title, kBdjTitle);
    EXPECT_EQ(BdjCalls("LoadBDJO"), std::vector<std::string>{std::string("LoadBDJO(") + kBdjObjectPath + ")"})
        << "the object's own name, not the title number";
    EXPECT_EQ(BdjCalls("RunBDJO").size(), 1u);
    EXPECT_EQ(TitleType(), MODMGR_TITLE_BDJ_MOVIE);

    // The playlist's end reaches the object, whose script then ends the title.
    ASSERT_TRUE(WaitUntil([] { return standin::bdj::ScriptsFinished() == 1; }, 60000)) << Story();
    const auto steps = standin::bdj::StepLog();
    EXPECT_EQ(steps, (std::vector<std::string>{"call PlayCtrlPlayPLPlayItem(2, 0) = 0", "waited 12",
                                               "callback 1 0x0 wait 0 = 0", "end"}));
    ASSERT_TRUE(WaitUntil([] { return State() == MODMGR_STATE_NO_TITLE; })) << Story();
    EXPECT_EQ(TitleType(), MODMGR_TITLE_NONE);
    EXPECT_EQ(PsrNow(kPsrTitle), kModMgrFirstPlayback);
}

// In a BD-J movie title the arrows go to the BD-J module as key events
// while the playback keys stay user operations: the key-interest table,
// which would claim next point here, is only read in interactive titles.
TEST_F(ModMgrScenario, InTheBdjTitleArrowsReachTheBdjModuleAndPlaybackKeysUserOperationControl) {
    SetBdjScript("call PlayCtrlPlayPLPlayItem 2 0\nwait 99\n", /*keyInterest=*/1u << 27);
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    Post(MODMGR_TITLE_SEARCH, kBdjTitle);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, 2)) << Story();
    standin::bdj::ClearEvents();
    notes_.ClearStatuses();

    Post(MODMGR_MOVE_UP_SELECTED_BUTTON);
    Post(MODMGR_UP_RELEASE);
    ASSERT_TRUE(WaitUntil([] { return BdjCalls("UserEvent").size() >= 2; })) << Story();
    EXPECT_EQ(BdjCalls("UserEvent"), (std::vector<std::string>{"UserEvent(38, 1)", "UserEvent(38, 0)"}));

    Post(MODMGR_SKIP_TO_NEXT_POINT);
    ASSERT_TRUE(WaitForStatus({USR_EVENT_CHAPTER_CHANGE, 0, 2})) << Story();
    EXPECT_EQ(BdjCalls("UserEvent").size(), 2u) << "next point was no key event";
    EXPECT_TRUE(BdjCalls("GetKeyInterestTable").empty());
}

// Title 4 is an interactive BD-J title: there the object's key-interest
// table decides which playback keys are the application's.
class InteractiveBdjTitle : public ModMgrScenario {
protected:
    static constexpr u32 kClaimsPlay = 1u << 31, kClaimsStop = 1u << 30, kClaimsNextPoint = 1u << 27,
                         kClaimsPause = 1u << 25;

    // Title 1, then title 4 by title search, its object holding `keyInterest`
    // and playing playlist 2; the BD-J events and statuses so far forgotten.
    void EnterWith(u32 keyInterest) {
        SetBdjScript("call PlayCtrlPlayPLPlayItem 2 0\nwait 99\n", keyInterest, kBdjInteractiveObject);
        ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
        Post(MODMGR_TITLE_SEARCH, kBdjInteractiveTitle);
        ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, 2)) << Story();
        ASSERT_EQ(TitleType(), MODMGR_TITLE_BDJ_INTERACTIVE);
        ASSERT_EQ(PsrNow(kPsrTitle), kBdjInteractiveTitle);
        standin::bdj::ClearEvents();
        notes_.ClearStatuses();
    }
    static std::vector<std::string> UserEvents() { return BdjCalls("UserEvent"); }
};

TEST_F(InteractiveBdjTitle, ClaimedKeysAndArrowsReachTheBdjModuleAndTheOtherKeysUserOperationControl) {
    ASSERT_NO_FATAL_FAILURE(EnterWith(kClaimsPlay | kClaimsNextPoint | kClaimsPause));
    const u32 chapter = PsrNow(kPsrChapter);
    ASSERT_EQ(PsrNow(1), 1u) << "the first audio stream plays";

    Post(MODMGR_PLAY);
    Post(MODMGR_SKIP_TO_NEXT_POINT);
    Post(MODMGR_PAUSE_ON);
    Post(MODMGR_MOVE_UP_SELECTED_BUTTON);
    Post(MODMGR_MOVE_DOWN_SELECTED_BUTTON);
    Post(MODMGR_MOVE_LEFT_SELECTED_BUTTON);
    Post(MODMGR_MOVE_RIGHT_SELECTED_BUTTON);
    Post(MODMGR_RIGHT_RELEASE);
    ASSERT_TRUE(WaitUntil([] { return UserEvents().size() >= 8; })) << Story();
    EXPECT_EQ(UserEvents(),
              (std::vector<std::string>{"UserEvent(415, 1)", "UserEvent(425, 1)", "UserEvent(19, 1)",
                                        "UserEvent(38, 1)", "UserEvent(40, 1)", "UserEvent(37, 1)",
                                        "UserEvent(39, 1)", "UserEvent(39, 0)"}));
    EXPECT_TRUE(notes_.Statuses().empty()) << "the application's keys are no user operations";
    EXPECT_EQ(PsrNow(kPsrChapter), chapter) << "next point was the application's";
    EXPECT_NE(PlayCtrlGetState(), PBC_STATE_PAUSED) << "pause was the application's";

    // Keys outside the table: a point key the table could claim, a stream
    // change, a title search.
    Post(MODMGR_PRIMARY_AUDIO_CHANGE, 2);
    ASSERT_TRUE(WaitUntil([] { return PsrNow(1) == 2; })) << Story();
    Post(MODMGR_RESTART_POINT);
    ASSERT_TRUE(WaitUntil([&] { return !StatusesOf(USR_EVENT_CHAPTER_CHANGE).empty(); })) << Story();
    EXPECT_EQ(StatusesOf(USR_EVENT_CHAPTER_CHANGE)[0].p1, 1u) << "a point backwards";
    const size_t inTitle4 = Mark();
    Post(MODMGR_TITLE_SEARCH, 1);
    ASSERT_TRUE(WaitForStatus({USR_EVENT_PLAYING, 0, 0})) << Story();
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, 1, inTitle4)) << Story();
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, 1, inTitle4)[0].title, 1u);
    EXPECT_EQ(BdjCalls("TerminateBDJO").size(), 1u) << "the BD-J object was ended";
    EXPECT_EQ(UserEvents().size(), 8u) << "no key event for them";
    EXPECT_TRUE(StatusesOf(USR_EVENT_PROHIBITED).empty()) << Story();
}

// A stop with parameter 1 is never the application's, even when its table
// claims stop (the plain stop then is): it ends the title.
TEST_F(InteractiveBdjTitle, AStopWithParameter1EndsTheTitleThoughTheTableClaimsStop) {
    ASSERT_NO_FATAL_FAILURE(EnterWith(kClaimsStop));
    Post(MODMGR_STOP, 0);
    ASSERT_TRUE(WaitUntil([] { return UserEvents().size() >= 1; })) << Story();
    EXPECT_EQ(UserEvents(), std::vector<std::string>{"UserEvent(413, 1)"});
    EXPECT_EQ(State(), MODMGR_STATE_TITLE_ACTIVE);
    EXPECT_TRUE(notes_.Statuses().empty()) << "the application's key";

    Post(MODMGR_STOP, 1);
    EXPECT_TRUE(WaitForStatus({USR_EVENT_STOPPED, 1, 0})) << "no resume point after a BD-J title";
    EXPECT_EQ(State(), MODMGR_STATE_NO_TITLE);
    EXPECT_EQ(TitleType(), MODMGR_TITLE_NONE);
    EXPECT_EQ(BdjCalls("TerminateBDJO").size(), 1u);
    EXPECT_EQ(UserEvents().size(), 1u);
}

// No object of the disc calls title 3, so the test posts what the HDMV
// module reports for a CallTitle 3 in title 1. The object then asks for
// title 0xFFFE: back to the suspended HDMV title where it was.
TEST_F(ModMgrScenario, ATitleChangeToFffeResumesTheSuspendedHdmvTitle) {
    SetBdjScript("call PlayCtrlPlayPLPlayItem 2 0\nwait 35\ncallback 0 0xFFFE\n");
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    Post(MODMGR_SKIP_TO_NEXT_POINT);
    ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrChapter) == 2; })) << Story();
    ASSERT_EQ(ModMgrAddHDMVEvent(MODMGR_HDMV_CALL_TITLE, kBdjTitle), 0);

    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, 2)) << Story();
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, 2)[0].title, kBdjTitle);
    const size_t inBdj = Mark();
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, 1, inBdj)) << Story();
    ASSERT_TRUE(WaitUntil([] { return TitleType() == MODMGR_TITLE_HDMV_MOVIE; })) << Story();
    EXPECT_EQ(PsrNow(kPsrTitle), 1u);
    EXPECT_EQ(PsrNow(kPsrChapter), 2u) << "resumed at the chapter it left";
    EXPECT_EQ(BdjCalls("TerminateBDJO").size(), 1u) << "the BD-J object was ended";
    EXPECT_EQ(modmgr::Read(hModMgr->suspended.valid), 0u);
}

// With title repeat the end of the BD-J title loads its object again (and
// only loads it: the module runs what it loaded itself).
TEST_F(ModMgrScenario, ABdjTitleEndWithRepeatLoadsTheObjectAgain) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    Post(MODMGR_TITLE_SEARCH, kBdjTitle);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, 2)) << Story();
    Post(MODMGR_REPEAT, 2);
    ASSERT_TRUE(WaitForStatus({USR_EVENT_REPEAT, 2, 0})) << Story();
    ASSERT_TRUE(WaitUntil([] { return BdjCalls("LoadBDJO").size() == 2; }, 60000)) << Story();
    EXPECT_EQ(BdjCalls("LoadBDJO"),
              (std::vector<std::string>(2, std::string("LoadBDJO(") + kBdjObjectPath + ")")));
    EXPECT_EQ(State(), MODMGR_STATE_TITLE_ACTIVE) << "the title goes on";
    EXPECT_EQ(TitleType(), MODMGR_TITLE_BDJ_MOVIE);
    EXPECT_EQ(standin::vfs::TitleNumber(), static_cast<int>(kBdjTitle));
}

class ModMgrWithoutBdj : public ModMgrPlay {
protected:
    ModMgrWithoutBdj() { bdjEnabled_ = 0; }
};

// The HDMV titles play as before; the BD-J title is refused without a call
// to the module, and so is everything from creation to deletion.
TEST_F(ModMgrWithoutBdj, NoBdjCallIsMadeAtAll) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    Post(MODMGR_TITLE_SEARCH, kBdjTitle);
    Post(MODMGR_STOP, 0);  // handled after the search: the search is done by then
    EXPECT_EQ(PsrNow(kPsrTitle), 1u) << "title 1 goes on";
    EXPECT_TRUE(log_.contains("eventmgrGenerateUO: failed to process UO 2!")) << log_.text();
    Post(MODMGR_STOP, 0);
    ASSERT_EQ(ModMgrDelete(), 0);
    EXPECT_TRUE(standin::bdj::Calls().empty()) << Joined(standin::bdj::Calls());
}

}  // namespace
}  // namespace modmgrplay
