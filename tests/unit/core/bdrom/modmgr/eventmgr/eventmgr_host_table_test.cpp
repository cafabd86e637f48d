// The host's commands against the disc's user-operation mask, through the
// event manager and user-operation control itself: for each title type,
// whether the command reaches playback control, is prohibited (and the
// running BD-J application told which operation) or fails, and the status
// event the host receives.
#include <string>

#include "eventmgr_fixture.h"

namespace {

using evdoubles::Operations;
using evdoubles::Set;
using evdoubles::StatusEvents;

// Sends single host commands through the event manager with user-operation control running for
// real, so the disc's mask is applied by the code that reads it. Run loads the doubles from a Row,
// processes the command and compares the calls made, the result and the host's events. The table
// covers allowed, masked and inadmissible commands; the last test covers failures below
// user-operation control. Calls are noted under their playback-control or BD-J names here, because
// the UOCtrl functions themselves leave no note.
const evdoubles::StatusEvent kProhibited{0, 0, 0, 0};

// Mask bits count from the top: Uo(0) is bit 63 and Uo(4) is bit 59. k must stay within 0 to 63,
// or the subtraction wraps and the shift is undefined.
constexpr u64 Uo(u32 k) { return u64{1} << (63 - k); }

// One command and everything it should cause. An empty calls list means nothing got past the
// checks, and an empty events list means the host hears nothing.
struct Row {
    const char* name;
    u64 mask;
    u32 titleType;
    u32 code;
    uintptr_t parameter;
    ::Calls calls;  // what reaches playback control and the BD-J module
    i32 result;
    Events events;
};

class HostCommandTable : public EventMgrTest {
protected:
    void Run(const Row& r) {
        // All rows run inside one test, so SetUp does not separate them and each row has to clear
        // the doubles itself.
        evdoubles::Reset();
        Set().realUOCtrl = true;
        Set().uopMask = r.mask;
        // The host is told the point plus one, which is why the skip rows expect 3 in their
        // events.
        Set().point = 2;
        // Reset does not touch this flag, so it is set for both kinds of title. The masked BD-J
        // rows expect a BDJ_SystemEvent notice; the masked HDMV rows expect none.
        bdjModuleOpen =
            (r.titleType == MODMGR_TITLE_BDJ_MOVIE || r.titleType == MODMGR_TITLE_BDJ_INTERACTIVE) ? 1 : 0;
        EXPECT_EQ(Process(r.titleType, r.code, r.parameter), r.result) << r.name;
        EXPECT_EQ(Operations(), r.calls) << r.name;
        EXPECT_EQ(StatusEvents(), r.events) << r.name;
        // Checked for each row, since the next Reset would wipe out an unbalanced take before
        // TearDown could see it.
        EXPECT_EQ(evdoubles::SemaphoreDepth(), 0) << r.name;
    }
};

// A prohibited command still returns 0; the refusal shows only in the events and, for BD-J titles,
// in the notice.
TEST_F(HostCommandTable, EachCommandMeetsTheMaskOfItsTitle) {
    const u32 none = MODMGR_TITLE_NONE, hdmvMovie = MODMGR_TITLE_HDMV_MOVIE,
              hdmvMenu = MODMGR_TITLE_HDMV_INTERACTIVE, bdjMovie = MODMGR_TITLE_BDJ_MOVIE,
              bdjMenu = MODMGR_TITLE_BDJ_INTERACTIVE;
    // In the BD-J notices the third number is the masked operation, the same k as in Uo(k): Uo(11)
    // gives "BDJ_SystemEvent(7, 13, 11, 0)". Calls that follow the mask check are expected to be
    // "[held]", while the BD-J key press is not and goes through even though Uo(14) is set.
    const Row rows[] = {
        {"next chapter", 0, hdmvMovie, 5, 0, {"PlayCtrlSkipToNextPoint(&n, 1) [held]"}, 0, {{10, 0, 3, 0}}},
        {"next chapter masked", Uo(4), hdmvMovie, 5, 0, {}, 0, {kProhibited}},
        {"previous chapter, only next masked",
         Uo(4),
         hdmvMovie,
         6,
         0,
         {"PlayCtrlSkipToPrevPoint(&n, 1) [held]"},
         0,
         {{10, 1, 3, 0}}},
        {"next chapter masked in a BD-J title",
         Uo(4),
         bdjMovie,
         5,
         0,
         {"BDJ_SystemEvent(7, 13, 4, 0) [held]"},
         0,
         {kProhibited}},
        {"chapter search", 0, hdmvMovie, 3, 2, {"PlayCtrlLinkMark(2, 1) [held]"}, 0, {{2, 0, 0, 0}}},
        {"chapter search masked", Uo(2), hdmvMovie, 3, 2, {}, 0, {kProhibited}},
        {"chapter search past the last chapter", 0, hdmvMovie, 3, 10, {}, 0, {kProhibited}},
        {"chapter search in a menu title", 0, hdmvMenu, 3, 2, {}, 0, {kProhibited}},
        {"pause", 0, hdmvMovie, 11, 0, {"PlayCtrlPauseOn() [held]"}, 0, {{1, 0, 0, 0}}},
        {"pause masked", Uo(8), hdmvMenu, 11, 0, {}, 0, {kProhibited}},
        {"pause masked in a BD-J title",
         Uo(8),
         bdjMovie,
         11,
         0,
         {"BDJ_SystemEvent(7, 13, 8, 0) [held]"},
         0,
         {kProhibited}},
        {"pause without a title", 0, none, 11, 0, {}, 0, {kProhibited}},
        {"pause off is never masked",
         ~u64{0},
         hdmvMovie,
         12,
         0,
         {"PlayCtrlPauseOff() [held]"},
         0,
         {{2, 0, 0, 0}}},
        {"fast forward", 0, bdjMenu, 14, 2000, {"PlayCtrlForwardPlay(2000) [held]"}, 0, {{8, 2000, 0, 0}}},
        {"fast forward masked",
         Uo(11),
         bdjMenu,
         14,
         2000,
         {"BDJ_SystemEvent(7, 13, 11, 0) [held]"},
         0,
         {kProhibited}},
        {"slow forward", 0, hdmvMovie, 14, 500, {"PlayCtrlForwardPlay(500) [held]"}, 0, {{6, 500, 0, 0}}},
        {"button up", 0, hdmvMenu, 17, 0, {"PlayCtrlMoveUpSelectedButton() [held]"}, 0, {}},
        {"button up masked", Uo(14), hdmvMenu, 17, 0, {}, 0, {kProhibited}},
        {"button up in a BD-J title is the application's key",
         Uo(14),
         bdjMovie,
         17,
         0,
         {"BDJ_UserEvent(7, 38, 1)"},
         0,
         {}},
        {"angle", 0, bdjMovie, 38, 2, {"PlayCtrlAngleChange(2) [held]"}, 0, {}},
        {"angle masked", Uo(23), hdmvMovie, 38, 2, {}, 0, {kProhibited}},
        {"angle in a BD-J menu title, masked",
         Uo(23),
         bdjMenu,
         38,
         2,
         {"BDJ_SystemEvent(7, 13, 23, 0) [held]"},
         0,
         {kProhibited}},
        {"another operation's bit", Uo(8), hdmvMovie, 38, 2, {"PlayCtrlAngleChange(2) [held]"}, 0, {}},
    };
    for (const Row& r : rows) Run(r);
}

TEST_F(HostCommandTable, APlaybackControlFailureOrAnUnreadableMaskFailsTheCommand) {
    Set().realUOCtrl = true;
    // The failure is set on the playback-control name. With `realUOCtrl` on, a result stored under
    // a UOCtrl name would not be looked up.
    Set().results["PlayCtrlPauseOn"] = -1;
    EXPECT_EQ(Process(MODMGR_TITLE_HDMV_MOVIE, MODMGR_PAUSE_ON), -1);
    EXPECT_EQ(Operations(), (::Calls{"PlayCtrlPauseOn() [held]"}));
    EXPECT_TRUE(StatusEvents().empty());
    EXPECT_TRUE(log_.contains("UOCtrlPauseOn: Failed to pause!"));
    EXPECT_TRUE(log_.contains("eventmgrGenerateUO: failed to process UO 11!"));

    evdoubles::Reset();
    // Reset does not clear the captured log. Without this, the "UO 11" line from the first part
    // would satisfy the check below.
    log_.clear();
    // Reset also put this back to false, so each part has to switch it on again.
    Set().realUOCtrl = true;
    // With no readable mask the pause must not be attempted at all, so no operation is expected,
    // and no prohibition is reported either.
    Set().maskResult = -1;
    EXPECT_EQ(Process(MODMGR_TITLE_HDMV_MOVIE, MODMGR_PAUSE_ON), -1);
    EXPECT_TRUE(Operations().empty());
    EXPECT_TRUE(StatusEvents().empty());
    EXPECT_TRUE(log_.contains("eventmgrGenerateUO: failed to process UO 11!"));

    // A point operation playback control cannot make is a refusal, not a failure.
    evdoubles::Reset();
    log_.clear();
    Set().realUOCtrl = true;
    Set().results["PlayCtrlSkipToNextPoint"] = -1;
    EXPECT_EQ(Process(MODMGR_TITLE_HDMV_MOVIE, MODMGR_SKIP_TO_NEXT_POINT), 0);
    EXPECT_EQ(StatusEvents(), (Events{kProhibited}));
    EXPECT_FALSE(log_.contains("failed to process UO"));
}

}  // namespace
