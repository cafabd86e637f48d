// Who receives a user event: the BD-J application (by its key-interest
// table or by code) or user-operation control, and the user time-out reset
// outside BD-J titles.
#include <string>

#include "eventmgr_fixture.h"

namespace {

using evdoubles::Calls;
using evdoubles::Operations;
using evdoubles::Set;

const std::string kPressPlay = "BDJ_UserEvent(7, 415, 1)";

TEST_F(EventMgrTest, NullHandleIsRefusedWithoutAnyCall) {
    // The refusal comes before anything else, so not even the semaphore is taken, and the caller
    // gets -2 rather than the 0 of an ordinary command.
    EXPECT_EQ(EventMgrProcessCmd(nullptr, MODMGR_PLAY, 0), -2);
    EXPECT_TRUE(log_.contains("EventMgrProcessCmd: NULL pointer!"));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(EventMgrTest, OutsideBDJTitlesEveryEventResetsTheUserTimeoutAndKeyReleasesStopThere) {
    for (u32 titleType : {MODMGR_TITLE_NONE, MODMGR_TITLE_HDMV_MOVIE, MODMGR_TITLE_HDMV_INTERACTIVE}) {
        // The release codes. Outside BD-J titles they have no operation behind them, so the exact
        // call list below ends once the semaphore is given back.
        for (u32 release : {21u, 22u, 23u, 24u, 27u, 43u, 52u}) {
            evdoubles::Reset();
            EXPECT_EQ(Process(titleType, release), 0) << "title type " << titleType << " code " << release;
            EXPECT_EQ(Calls(), (::Calls{"PlayCtrlTakeSemaphore()", "PlayCtrlResetUserTimeout() [held]",
                                        "PlayCtrlGiveSemaphore()"}))
                << "title type " << titleType << " code " << release;
            EXPECT_TRUE(evdoubles::StatusEvents().empty());
        }
    }
    evdoubles::Reset();
    // The contrast to the releases: a key press gets the same time-out reset and then its
    // operation. The semaphore is given back before the operation starts, not held across it.
    EXPECT_EQ(Process(MODMGR_TITLE_HDMV_MOVIE, MODMGR_MOVE_UP_SELECTED_BUTTON), 0);
    EXPECT_EQ(Calls(), (::Calls{"PlayCtrlTakeSemaphore()", "PlayCtrlResetUserTimeout() [held]",
                                "PlayCtrlGiveSemaphore()", "UOCtrlMoveUpSelectedButton()"}));
    EXPECT_FALSE(log_.contains("failed to process UO"));
}

// The playback keys a BD-J interactive application may claim, by their bit.
struct ClaimableKey {
    u32 code;
    u32 parameter;
    // Counted from the least significant bit, so play, bit 31, is 0x80000000 in the table.
    int bit;
    const char* pressed;    // the key event when claimed
    const char* operation;  // the user operation when not
};
// Some codes share a bit because they share a key: both stops use 30, skip to previous and restart
// use 26, pause on and off use 25. Claiming one therefore claims the other, and the application
// sees the same key code for both.
const ClaimableKey kClaimable[] = {
    {MODMGR_PLAY, 0, 31, "BDJ_UserEvent(7, 415, 1)", "ModMgrUOPPlay()"},
    {MODMGR_STOP, 0, 30, "BDJ_UserEvent(7, 413, 1)", "ModMgrUOPStop(0)"},
    {MODMGR_STOP, 2, 30, "BDJ_UserEvent(7, 413, 1)", "ModMgrUOPStop(2)"},
    {MODMGR_FORWARD_PLAY, 2000, 29, "BDJ_UserEvent(7, 417, 1)", "UOCtrlForwardPlay(2000)"},
    {MODMGR_BACKWARD_PLAY, 2000, 28, "BDJ_UserEvent(7, 412, 1)", "UOCtrlBackwardPlay(2000)"},
    {MODMGR_SKIP_TO_NEXT_POINT, 0, 27, "BDJ_UserEvent(7, 425, 1)", "UOCtrlSkipToNextPoint(&n)"},
    {MODMGR_SKIP_TO_PREV_POINT, 0, 26, "BDJ_UserEvent(7, 424, 1)", "UOCtrlSkipToPrevPoint(&n)"},
    {MODMGR_RESTART_POINT, 0, 26, "BDJ_UserEvent(7, 424, 1)", "UOCtrlRestartPoint(&n)"},
    {MODMGR_PAUSE_ON, 0, 25, "BDJ_UserEvent(7, 19, 1)", "UOCtrlPauseOn()"},
    {MODMGR_PAUSE_OFF, 0, 25, "BDJ_UserEvent(7, 19, 1)", "UOCtrlPauseOff()"},
    {MODMGR_STILL_OFF, 0, 24, "BDJ_UserEvent(7, 462, 1)", "UOCtrlStillOff()"},
    {MODMGR_SECONDARY_AUDIO_ENABLE, 1, 23, "BDJ_UserEvent(7, 463, 1)", "UOCtrlSecondaryAudioEnable(1)"},
    {MODMGR_SECONDARY_VIDEO_ENABLE, 1, 22, "BDJ_UserEvent(7, 464, 1)", "UOCtrlSecondaryVideoEnable(1)"},
    {MODMGR_PG_TEXTST_ENABLE, 1, 21, "BDJ_UserEvent(7, 465, 1)", "UOCtrlPGandSTEnable(1)"},
};

TEST_F(EventMgrTest, InABDJInteractiveTitleEachPlaybackKeyFollowsItsOwnKeyInterestBit) {
    // Play remapping stays out of the way: play state 0 keeps play as play.
    for (const ClaimableKey& k : kClaimable) {
        // For play the two tables are 0x80000000 and 0x7FFFFFFF. The second would expose a test
        // for any non-zero table, or a bit mixed up with its neighbour.
        for (bool claimed : {true, false}) {
            evdoubles::Reset();
            Set().playState = 0;
            // Every other bit set when not claimed: only the key's own bit counts.
            Set().keyInterest = claimed ? (1u << k.bit) : ~(1u << k.bit);
            EXPECT_EQ(Process(MODMGR_TITLE_BDJ_INTERACTIVE, k.code, k.parameter), 0) << k.code;
            // Exactly one entry is expected, so a claimed key must not also run its user
            // operation, and an unclaimed one must not also reach the application.
            EXPECT_EQ(Operations(), (::Calls{claimed ? k.pressed : k.operation}))
                << "code " << k.code << " parameter " << k.parameter
                << (claimed ? " claimed" : " not claimed");
        }
    }
}

TEST_F(EventMgrTest, AStopWithoutUOPTestIsAlwaysAUserOperationInABDJTitle) {
    // All bits are set, the stop bit 30 included, so the application would get the key if the
    // table counted. Parameter 1 takes the stop past it, unlike 0 and 2, which follow the bit.
    Set().keyInterest = 0xFFFFFFFFu;
    EXPECT_EQ(Process(MODMGR_TITLE_BDJ_INTERACTIVE, MODMGR_STOP, 1), 0);
    EXPECT_EQ(Operations(), (::Calls{"ModMgrUOPStop(1)"}));
    // The result alone would not show whether the table was read and then ignored, so the full
    // call list is searched as well.
    for (const std::string& c : Calls()) EXPECT_EQ(c.find("BDJ_GetKeyInterestTable"), std::string::npos);
}

TEST_F(EventMgrTest, ABDJMovieTitleNeverReadsTheKeyInterestTable) {
    for (const ClaimableKey& k : kClaimable) {
        evdoubles::Reset();
        // Every key is claimed here, so any use of the table would turn the expected user
        // operation into an application event.
        Set().keyInterest = 0xFFFFFFFFu;
        Set().playState = 0;
        EXPECT_EQ(Process(MODMGR_TITLE_BDJ_MOVIE, k.code, k.parameter), 0);
        EXPECT_EQ(Operations(), (::Calls{k.operation})) << k.code;
        for (const std::string& c : Calls())
            EXPECT_EQ(c.find("BDJ_GetKeyInterestTable"), std::string::npos) << k.code;
    }
}

TEST_F(EventMgrTest, AKeyInterestTableThatCannotBeReadClaimsNothing) {
    Set().keyInterest = 0xFFFFFFFFu;
    // The read fails while the value behind it claims every key. Play must still become a user
    // operation, which shows that the result is checked before the bits are used.
    Set().keyInterestResult = -1;
    Set().playState = 0;
    EXPECT_EQ(Process(MODMGR_TITLE_BDJ_INTERACTIVE, MODMGR_PLAY), 0);
    EXPECT_EQ(Operations(), (::Calls{"ModMgrUOPPlay()"}));
}

TEST_F(EventMgrTest, NavigationKeysGoToTheBDJApplicationAsPressOrRelease) {
    struct Case {
        u32 code;
        u32 parameter;
        const char* event;
    };
    // The last argument of the event is 1 for a press and 0 for a release. Pop-up on and pop-up
    // off are both presses of the same key, 461, because the application decides itself what the
    // key does. A colour key takes its code from the parameter: 2 gives 405, while 7 matches no
    // colour and is still sent, with key code 0.
    const Case cases[] = {
        {MODMGR_MOVE_UP_SELECTED_BUTTON, 0, "BDJ_UserEvent(7, 38, 1)"},
        {MODMGR_UP_RELEASE, 0, "BDJ_UserEvent(7, 38, 0)"},
        {MODMGR_MOVE_DOWN_SELECTED_BUTTON, 0, "BDJ_UserEvent(7, 40, 1)"},
        {MODMGR_DOWN_RELEASE, 0, "BDJ_UserEvent(7, 40, 0)"},
        {MODMGR_MOVE_LEFT_SELECTED_BUTTON, 0, "BDJ_UserEvent(7, 37, 1)"},
        {MODMGR_LEFT_RELEASE, 0, "BDJ_UserEvent(7, 37, 0)"},
        {MODMGR_MOVE_RIGHT_SELECTED_BUTTON, 0, "BDJ_UserEvent(7, 39, 1)"},
        {MODMGR_RIGHT_RELEASE, 0, "BDJ_UserEvent(7, 39, 0)"},
        {MODMGR_ACTIVATE_BUTTON, 0, "BDJ_UserEvent(7, 10, 1)"},
        {MODMGR_ACTIVATE_RELEASE, 0, "BDJ_UserEvent(7, 10, 0)"},
        {MODMGR_SELECT_AND_ACTIVATE_BUTTON, 23, "BDJ_UserEvent(7, 51, 1)"},
        {MODMGR_POPUP_ON, 0, "BDJ_UserEvent(7, 461, 1)"},
        {MODMGR_POPUP_OFF, 0, "BDJ_UserEvent(7, 461, 1)"},
        {MODMGR_POPUP_RELEASE, 0, "BDJ_UserEvent(7, 461, 0)"},
        {MODMGR_COLOUR_KEY, 2, "BDJ_UserEvent(7, 405, 1)"},
        {MODMGR_COLOUR_KEY, 7, "BDJ_UserEvent(7, 0, 1)"},
        {MODMGR_COLOUR_KEY_RELEASE, 2, "BDJ_UserEvent(7, 405, 0)"},
    };
    for (u32 titleType : {MODMGR_TITLE_BDJ_MOVIE, MODMGR_TITLE_BDJ_INTERACTIVE}) {
        for (const Case& c : cases) {
            evdoubles::Reset();
            EXPECT_EQ(Process(titleType, c.code, c.parameter), 0) << c.code;
            // Compares all calls, not just the operations, so this also rules out a time-out
            // reset, a semaphore taken, or a read of the key-interest table for these keys.
            EXPECT_EQ(Calls(), (::Calls{c.event})) << "title type " << titleType << " code " << c.code;
            EXPECT_TRUE(evdoubles::StatusEvents().empty());
        }
    }
}

TEST_F(EventMgrTest, OtherCodesInABDJTitleAreUserOperations) {
    // No time-out reset in a BD-J title: the application owns the graphics.
    EXPECT_EQ(Process(MODMGR_TITLE_BDJ_MOVIE, MODMGR_ANGLE_CHANGE, 2), 0);
    // Here too the full call list is compared: a single entry means that neither the semaphore nor
    // the time-out reset came before the operation.
    EXPECT_EQ(Calls(), (::Calls{"UOCtrlAngleChange(2)"}));
    evdoubles::Reset();
    EXPECT_EQ(Process(MODMGR_TITLE_BDJ_INTERACTIVE, MODMGR_MENU_CALL), 0);
    EXPECT_EQ(Calls(), (::Calls{"ModMgrUOPMenuCall()"}));
}

TEST_F(EventMgrTest, AMisauthoredDiscReleasesTheEnterKeyAtOnce) {
    // The special case is switched on through the environment, and value 18 selects the disc it
    // applies to.
    ASSERT_EQ(EnvSet("MISAUTHORED", "18"), 0);
    EXPECT_EQ(Process(MODMGR_TITLE_BDJ_INTERACTIVE, MODMGR_ACTIVATE_BUTTON), 0);
    EXPECT_EQ(Process(MODMGR_TITLE_BDJ_INTERACTIVE, MODMGR_ACTIVATE_RELEASE), 0);
    // The press sends its own release at once, and the real release that follows is still passed
    // on. Two key commands thus give three events, the last of them a second release.
    EXPECT_EQ(Calls(),
              (::Calls{"BDJ_UserEvent(7, 10, 1)", "BDJ_UserEvent(7, 10, 0)", "BDJ_UserEvent(7, 10, 0)"}));

    // Only the enter key, and only for that disc.
    evdoubles::Reset();
    EXPECT_EQ(Process(MODMGR_TITLE_BDJ_INTERACTIVE, MODMGR_MOVE_UP_SELECTED_BUTTON), 0);
    // The variable is set but holds another value, so its mere presence must not trigger the extra
    // release.
    ASSERT_EQ(EnvSet("MISAUTHORED", "31"), 0);
    EXPECT_EQ(Process(MODMGR_TITLE_BDJ_INTERACTIVE, MODMGR_ACTIVATE_BUTTON), 0);
    EXPECT_EQ(Calls(), (::Calls{"BDJ_UserEvent(7, 38, 1)", "BDJ_UserEvent(7, 10, 1)"}));
}

TEST_F(EventMgrTest, ABDJKeyEventSucceedsWhateverTheModuleAnswers) {
    Set().results["BDJ_UserEvent"] = -1;
    // Calls the sender directly, without the routing around it, so the 0 is this function's own
    // answer and not one that a caller turned into success.
    EXPECT_EQ(eventmgrSendBDJUserEvent(MODMGR_POPUP_ON, 0), 0);
    EXPECT_EQ(Calls(), (::Calls{"BDJ_UserEvent(7, 461, 1)"}));
}

}  // namespace
