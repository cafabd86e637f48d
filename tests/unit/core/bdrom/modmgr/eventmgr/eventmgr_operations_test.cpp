// User events as user operations: the admission of each code by title type,
// the operation called, how its result is judged and the status event the
// host receives.
#include <set>
#include <string>

#include "eventmgr_fixture.h"
#include "usrapi/usrapi.h"

namespace {

using evdoubles::Operations;
using evdoubles::Set;
using evdoubles::StatusEvents;

// Checks how the event manager turns a command code into an operation when the UOCtrl functions
// are stood in for as well, so each answer is chosen by the test. A code is first admitted or
// prohibited by title type and state, then its operation is called. An answer of 0 leads to the
// status event, if the operation has one, 1 to a prohibition event and anything else to a log line
// and -1. The later tests take the operations that depart from this pattern: stop, forward play
// and repeat. Cases share one fixture, so the loops reset the doubles, and clear the log where
// they inspect it.
const evdoubles::StatusEvent kProhibited{0, 0, 0, 0};

// One title type and state with the codes it lets through; a code from 1 to 41 missing from the
// set must be prohibited.
struct Admission {
    const char* situation;
    u32 titleType;
    u32 state;
    std::set<u32> carriedOut;  // among codes 1-41
};

// Both ends are included. `more` is taken by value and extended, so calls can be nested to join
// ranges: Range(1, 2, Range(5, 6, {38})) gives 1, 2, 5, 6 and 38.
std::set<u32> Range(u32 first, u32 last, std::set<u32> more = {}) {
    for (u32 c = first; c <= last; ++c) more.insert(c);
    return more;
}

// Tries each code from 1 to 41 in each situation, so a change to the admission of a single code
// shows up by name and number.
TEST_F(EventMgrTest, EachTitleSituationAdmitsItsOwnCodesAndProhibitsTheRest) {
    std::set<u32> allButSearchesAndRepeat = Range(1, 41);
    // Chapter search, time search and repeat are what an HDMV menu title lacks compared with an
    // HDMV movie. The two BD-J rows differ by the same three codes.
    for (u32 c : {3u, 4u, 41u}) allButSearchesAndRepeat.erase(c);
    const Admission table[] = {
        {"BD-J movie", MODMGR_TITLE_BDJ_MOVIE, MODMGR_STATE_TITLE_ACTIVE,
         Range(1, 8, Range(10, 16, Range(29, 36, {38, 41})))},
        {"BD-J interactive", MODMGR_TITLE_BDJ_INTERACTIVE, MODMGR_STATE_TITLE_ACTIVE,
         Range(1, 2, Range(5, 8, Range(10, 16, Range(29, 36, {38}))))},
        // A BD-J title decides before the stopped state does.
        {"BD-J movie, stopped", MODMGR_TITLE_BDJ_MOVIE, MODMGR_STATE_STOPPED,
         Range(1, 8, Range(10, 16, Range(29, 36, {38, 41})))},
        {"HDMV movie, stopped", MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_STOPPED, {1, 2, 8, 9, 10, 41}},
        {"HDMV interactive, stopped",
         MODMGR_TITLE_HDMV_INTERACTIVE,
         MODMGR_STATE_STOPPED,
         {1, 2, 8, 9, 10, 41}},
        {"HDMV movie", MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE, Range(1, 41)},
        {"HDMV interactive", MODMGR_TITLE_HDMV_INTERACTIVE, MODMGR_STATE_TITLE_ACTIVE,
         allButSearchesAndRepeat},
        {"no title", MODMGR_TITLE_NONE, MODMGR_STATE_NO_TITLE, {8, 9}},
    };
    for (const Admission& a : table) {
        for (u32 code = 1; code <= 41; ++code) {
            // Needed for each code, because the checks below look at whether any event or
            // operation was recorded at all.
            evdoubles::Reset();
            Set().playState = 0;  // play stays play
            handle_->titleType = a.titleType;
            handle_->state = a.state;
            // Called directly rather than through Process, which hands a key such as 17 in a BD-J
            // title to the application before admission is decided.
            const i32 result = eventmgrGenerateUO(&*handle_, code, 1);
            // The emptiness test must come first, since front() on an empty vector is undefined.
            const bool prohibited = !StatusEvents().empty() && StatusEvents().front() == kProhibited;
            if (a.carriedOut.count(code)) {
                EXPECT_FALSE(prohibited) << a.situation << " code " << code;
                // Key releases and colour keys have no operation of their own.
                const bool hasOperation = !(code >= 21 && code <= 24) && code != 27;
                EXPECT_EQ(!Operations().empty(), hasOperation) << a.situation << " code " << code;
                // An admitted code without an operation fails with -1, whereas a prohibited code
                // returns 0. The two outcomes must not be confused when codes are added.
                EXPECT_EQ(result, hasOperation ? 0 : -1) << a.situation << " code " << code;
            } else {
                EXPECT_TRUE(prohibited) << a.situation << " code " << code;
                // A prohibited code is reported once and nothing else is sent.
                EXPECT_EQ(StatusEvents().size(), 1u) << a.situation << " code " << code;
                EXPECT_TRUE(Operations().empty()) << a.situation << " code " << code;
                EXPECT_EQ(result, 0) << a.situation << " code " << code;
            }
        }
    }
}

// The host's view of one user operation: what it asked in which title, what
// user-operation control answered for the disc's mask, and what it hears back.
struct HostCase {
    const char* name;
    u32 titleType;
    u32 code;
    uintptr_t parameter;
    // The expected call as noted text, or nullptr when the code must be stopped before any
    // operation is called.
    const char* operation;
    i32 answer;  // 0 the mask allows, 1 it forbids, -1 the call fails
    // -1 also means that the failure must be logged; a refusal gives 0 and no such line.
    i32 result;
    std::vector<evdoubles::StatusEvent> events;
};

TEST_F(EventMgrTest, AHostCommandBecomesItsOperationAndTheHostHearsTheOutcome) {
    const u32 hdmvMovie = MODMGR_TITLE_HDMV_MOVIE, hdmvMenu = MODMGR_TITLE_HDMV_INTERACTIVE;
    const u32 bdjMovie = MODMGR_TITLE_BDJ_MOVIE, bdjMenu = MODMGR_TITLE_BDJ_INTERACTIVE;
    // Skip events carry 0 for next and 1 for previous or restart, then the point plus one: 3 is
    // reported as 4. The subtitle style keeps only its low byte, so 0x1234 arrives as 0x34, which
    // is 52. Backward play at 1000 already counts as fast and gives type 9, where 500 gives type
    // 7.
    const HostCase cases[] = {
        {"menu call", hdmvMovie, 1, 0, "ModMgrUOPMenuCall()", 0, 0, {{2, 24, 0, 0}}},
        {"menu call refused", hdmvMovie, 1, 0, "ModMgrUOPMenuCall()", 1, 0, {kProhibited}},
        {"title search", bdjMenu, 2, 3, "ModMgrUOPTitleSearch(3)", 0, 0, {{2, 0, 0, 0}}},
        {"chapter search", hdmvMovie, 3, 4, "UOCtrlChapterSearch(4)", 0, 0, {{2, 0, 0, 0}}},
        {"chapter search masked", hdmvMovie, 3, 4, "UOCtrlChapterSearch(4)", 1, 0, {kProhibited}},
        {"chapter search failing", hdmvMovie, 3, 4, "UOCtrlChapterSearch(4)", -1, -1, {}},
        {"chapter search in a menu", hdmvMenu, 3, 4, nullptr, 0, 0, {kProhibited}},
        {"time search", bdjMovie, 4, 65, "UOCtrlTimeSearch(65)", 0, 0, {{2, 0, 0, 0}}},
        {"time search in a BD-J menu", bdjMenu, 4, 65, nullptr, 0, 0, {kProhibited}},
        {"next chapter", hdmvMovie, 5, 0, "UOCtrlSkipToNextPoint(&n)", 0, 0, {{10, 0, 4, 0}}},
        {"next chapter masked", hdmvMovie, 5, 0, "UOCtrlSkipToNextPoint(&n)", 1, 0, {kProhibited}},
        {"previous chapter", hdmvMenu, 6, 0, "UOCtrlSkipToPrevPoint(&n)", 0, 0, {{10, 1, 4, 0}}},
        {"restart chapter", bdjMovie, 7, 0, "UOCtrlRestartPoint(&n)", 0, 0, {{10, 1, 4, 0}}},
        {"pause", hdmvMovie, 11, 0, "UOCtrlPauseOn()", 0, 0, {{1, 0, 0, 0}}},
        {"pause masked", bdjMenu, 11, 0, "UOCtrlPauseOn()", 1, 0, {kProhibited}},
        {"pause off", hdmvMovie, 12, 0, "UOCtrlPauseOff()", 0, 0, {{2, 0, 0, 0}}},
        {"still off", hdmvMenu, 13, 0, "UOCtrlStillOff()", 0, 0, {}},
        {"slow backward", hdmvMovie, 15, 500, "UOCtrlBackwardPlay(500)", 0, 0, {{7, 500, 0, 0}}},
        {"fast backward", hdmvMovie, 15, 1000, "UOCtrlBackwardPlay(1000)", 0, 0, {{9, 1000, 0, 0}}},
        {"resume", hdmvMovie, 16, 0, "ModMgrUOPResume()", 0, 0, {}},
        {"resume failing", hdmvMovie, 16, 0, "ModMgrUOPResume()", -1, -1, {}},
        {"button up", hdmvMenu, 17, 0, "UOCtrlMoveUpSelectedButton()", 0, 0, {}},
        {"button up masked", hdmvMenu, 17, 0, "UOCtrlMoveUpSelectedButton()", 1, 0, {kProhibited}},
        {"select button", hdmvMenu, 25, 3, "UOCtrlSelectButton(3)", 0, 0, {}},
        {"select button in a BD-J title", bdjMovie, 25, 3, nullptr, 0, 0, {kProhibited}},
        {"activate", hdmvMenu, 26, 0, "UOCtrlActivateButton()", 0, 0, {}},
        {"number key", hdmvMenu, 28, 12, "UOCtrlSelectAndActivateButton(12)", 0, 0, {}},
        {"audio", bdjMenu, 29, 2, "UOCtrlPrimaryAudioChange(2)", 0, 0, {}},
        {"secondary audio", hdmvMovie, 30, 2, "UOCtrlSecondaryAudioChange(2)", 0, 0, {}},
        {"secondary video", hdmvMovie, 32, 1, "UOCtrlSecondaryVideoChange(1)", 0, 0, {}},
        {"subtitles", hdmvMovie, 34, 3, "UOCtrlPGandSTChange(3)", 0, 0, {}},
        {"PiP subtitles", bdjMovie, 35, 1, "UOCtrlPIPPGandSTChange(1)", 0, 0, {}},
        {"subtitle style", hdmvMovie, 37, 0x1234, "UOCtrlTextSubtitleStyleChange(52)", 0, 0, {}},
        {"subtitle style in a BD-J title", bdjMovie, 37, 1, nullptr, 0, 0, {kProhibited}},
        {"angle", bdjMovie, 38, 2, "UOCtrlAngleChange(2)", 0, 0, {}},
        {"angle masked", hdmvMovie, 38, 2, "UOCtrlAngleChange(2)", 1, 0, {kProhibited}},
        {"pop-up on", hdmvMovie, 39, 0, "UOCtrlPopUpOn()", 0, 0, {}},
        {"pop-up off failing", hdmvMovie, 40, 0, "UOCtrlPopUpOff()", -1, -1, {}},
        {"repeat in a BD-J menu title", bdjMenu, 41, 2, nullptr, 0, 0, {kProhibited}},
        {"play location in a BD-J title", bdjMovie, 9, 0, nullptr, 0, 0, {kProhibited}},
    };
    for (const HostCase& c : cases) {
        evdoubles::Reset();
        Set().point = 3;
        // Building a std::string from a null pointer is undefined, so rows without an operation
        // skip this and leave the results empty.
        if (c.operation) {
            const std::string op(c.operation);
            // The text before the parenthesis is the result key: "UOCtrlChapterSearch(4)" sets the
            // answer for "UOCtrlChapterSearch".
            Set().results[op.substr(0, op.find('('))] = c.answer;
        }
        log_.clear();
        EXPECT_EQ(Process(c.titleType, c.code, c.parameter), c.result) << c.name;
        // A row with answer 1 still expects the call, because there the refusal comes from the
        // operation itself and not from admission.
        EXPECT_EQ(Operations(), c.operation ? Calls{c.operation} : Calls{}) << c.name;
        EXPECT_EQ(StatusEvents(), c.events) << c.name;
        // Compared with the expected failure in both directions, so a stray log line on success is
        // caught too. The closing "!" keeps code 1 from matching a message about code 11.
        EXPECT_EQ(log_.contains("eventmgrGenerateUO: failed to process UO " + std::to_string(c.code) + "!"),
                  c.result == -1)
            << c.name;
    }
}

// Only 0 and 1 have a meaning as answers. A positive value such as 2 must not pass for success or
// for a refusal.
TEST_F(EventMgrTest, AnOperationAnsweringNeitherDoneNorProhibitedIsAFailure) {
    Set().results["UOCtrlPauseOn"] = 2;
    EXPECT_EQ(Process(MODMGR_TITLE_HDMV_MOVIE, MODMGR_PAUSE_ON), -1);
    EXPECT_TRUE(log_.contains("eventmgrGenerateUO: failed to process UO 11!"));
    EXPECT_TRUE(StatusEvents().empty());
}

// The event goes out after the operation, so a failure here returns -1 although the pause has
// already been made. A caller cannot take -1 to mean that nothing happened.
TEST_F(EventMgrTest, AStatusEventTheHostRefusesFailsTheOperationAfterItWasCarriedOut) {
    Set().statusResult = -1;
    EXPECT_EQ(Process(MODMGR_TITLE_HDMV_MOVIE, MODMGR_PAUSE_ON), -1);
    EXPECT_EQ(Operations(), (Calls{"UOCtrlPauseOn()"}));
    EXPECT_TRUE(log_.contains("eventmgrGenerateUO: failed to send status event!"));
    // An operation without a status event does not ask the host.
    log_.clear();
    // The host would still answer -1, as the doubles are not reset in between. The result of 0
    // therefore shows that it was not asked.
    EXPECT_EQ(Process(MODMGR_TITLE_HDMV_MOVIE, MODMGR_STILL_OFF), 0);
    EXPECT_FALSE(log_.contains("failed to send status event"));
}

TEST_F(EventMgrTest, CodesWithoutAnOperationFailAndCodesFromInvalidOnAreIgnored) {
    // The fixture's handle is an active HDMV movie, which admits all codes from 1 to 41. The -1
    // for 21, 24 and 27 thus comes from the missing operation and not from a prohibition.
    for (u32 code : {0u, 21u, 24u, 27u, 42u, 43u, 44u, 48u, 51u, 52u, 55u}) {
        evdoubles::Reset();
        log_.clear();
        EXPECT_EQ(eventmgrGenerateUO(&*handle_, code, 0), -1) << code;
        EXPECT_TRUE(log_.contains("eventmgrGenerateUO: failed to process UO " + std::to_string(code) + "!"))
            << code;
        EXPECT_TRUE(Operations().empty()) << code;
        EXPECT_TRUE(StatusEvents().empty()) << code;
    }
    // Even where every code is prohibited, 56 and above do nothing at all.
    for (u32 titleType : {MODMGR_TITLE_NONE, MODMGR_TITLE_HDMV_MOVIE, MODMGR_TITLE_BDJ_MOVIE}) {
        // These codes return 0 without an event, unlike the -1 given for 55. 0xFFFFFFFF would slip
        // through if the code were compared as a signed number.
        for (u32 code : {56u, 57u, 1000u, 0xFFFFFFFFu}) {
            evdoubles::Reset();
            EXPECT_EQ(Process(titleType, code), 0) << code;
            EXPECT_TRUE(Operations().empty()) << code;
            EXPECT_TRUE(StatusEvents().empty()) << code;
        }
    }
}

// The parameter carries a pointer here, so it has to stay uintptr_t all the way; narrowing it to
// u32 could lose the upper half of the address.
TEST_F(EventMgrTest, APlayLocationReachesItsOperationWhole) {
    // Only the address matters, as the double does not read the contents.
    alignas(8) static unsigned char location[16];
    const uintptr_t address = reinterpret_cast<uintptr_t>(location);
    EXPECT_EQ(Process(MODMGR_TITLE_HDMV_MOVIE, MODMGR_PLAY_LOCATION, address), 0);
    EXPECT_EQ(Operations(), (Calls{"ModMgrUOPPlayLocation(" + std::to_string(address) + ")"}));
    EXPECT_EQ(StatusEvents(), (Events{{2, 0, 0, 0}}));
}

// In the stop event (type 3) the second value is 0 when a resume point is left and 1 when there is
// none. BD-J titles, a stop while already stopped and the top menu all give 1.
TEST_F(EventMgrTest, StopTellsTheHostWhetherItLeavesAResumePoint) {
    struct Case {
        const char* name;
        u32 titleType;
        u32 state;
        u32 topMenu;
        Events events;
    };
    // The top menu row expects two events in this order: a prohibition with reason 1, saying there
    // is no resume, then the stop event. The stop itself is still carried out.
    const Case cases[] = {
        {"HDMV title", MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE, 0, {{3, 0, 0, 0}}},
        {"HDMV menu title", MODMGR_TITLE_HDMV_INTERACTIVE, MODMGR_STATE_TITLE_ACTIVE, 0, {{3, 0, 0, 0}}},
        {"second stop", MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_STOPPED, 0, {{3, 1, 0, 0}}},
        {"BD-J movie title", MODMGR_TITLE_BDJ_MOVIE, MODMGR_STATE_TITLE_ACTIVE, 0, {{3, 1, 0, 0}}},
        {"BD-J menu title", MODMGR_TITLE_BDJ_INTERACTIVE, MODMGR_STATE_TITLE_ACTIVE, 0, {{3, 1, 0, 0}}},
        {"top menu",
         MODMGR_TITLE_HDMV_INTERACTIVE,
         MODMGR_STATE_TITLE_ACTIVE,
         1,
         {{0, 1, 0, 0}, {3, 1, 0, 0}}},
    };
    for (const Case& c : cases) {
        evdoubles::Reset();
        Set().topMenu = c.topMenu;
        EXPECT_EQ(Process(c.titleType, MODMGR_STOP, 1, c.state), 0) << c.name;
        EXPECT_EQ(Operations(), (Calls{"ModMgrUOPStop(1)"})) << c.name;
        EXPECT_EQ(StatusEvents(), c.events) << c.name;
    }
}

TEST_F(EventMgrTest, ARefusedNoResumeNoticeIsLoggedAndTheStopGoesOn) {
    Set().topMenu = 1;
    // Only the prohibition is refused. statusResult stays 0, so the stop event that follows is
    // accepted and the command returns 0.
    Set().prohibitedResult = -1;
    EXPECT_EQ(Process(MODMGR_TITLE_HDMV_INTERACTIVE, MODMGR_STOP, 0), 0);
    EXPECT_TRUE(log_.contains("eventmgrGenerateUO: failed to send 'no resume' status event!"));
    EXPECT_EQ(Operations(), (Calls{"ModMgrUOPStop(0)"}));
    EXPECT_EQ(StatusEvents(), (Events{{0, 1, 0, 0}, {3, 1, 0, 0}}));
}

// Speed 0 becomes a pause, 1 gives event type 11, 2 to 999 type 6, 1000 type 2 and anything above
// type 8. The cases sit on both sides of each boundary.
TEST_F(EventMgrTest, ForwardPlayChoosesItsOperationAndEventBySpeed) {
    struct Case {
        uintptr_t speed;
        // The rate the doubles report for playback. It decides the outcome only at speed 1000,
        // where an event is sent if the rate was something else, whether faster (2000) or slower
        // (1).
        i32 rateBefore;
        const char* operation;
        Events events;
    };
    const Case cases[] = {
        {0, 1000, "UOCtrlPauseOn()", {{1, 0, 0, 0}}},
        {1, 1000, "UOCtrlForwardPlay(1)", {{11, 1, 0, 0}}},
        {2, 1000, "UOCtrlForwardPlay(2)", {{6, 2, 0, 0}}},
        {999, 1000, "UOCtrlForwardPlay(999)", {{6, 999, 0, 0}}},
        {1000, 2000, "UOCtrlForwardPlay(1000)", {{2, 1000, 0, 0}}},
        {1000, 1, "UOCtrlForwardPlay(1000)", {{2, 1000, 0, 0}}},
        {1000, 1000, "UOCtrlForwardPlay(1000)", {}},  // already at normal speed: nothing to report
        {1001, 1000, "UOCtrlForwardPlay(1001)", {{8, 1001, 0, 0}}},
        {16000, 1000, "UOCtrlForwardPlay(16000)", {{8, 16000, 0, 0}}},
    };
    for (const Case& c : cases) {
        evdoubles::Reset();
        Set().playRate = c.rateBefore;
        EXPECT_EQ(Process(MODMGR_TITLE_HDMV_MOVIE, MODMGR_FORWARD_PLAY, c.speed), 0) << c.speed;
        EXPECT_EQ(Operations(), (Calls{c.operation})) << c.speed;
        EXPECT_EQ(StatusEvents(), c.events) << c.speed << " from rate " << c.rateBefore;
    }
    // A masked forward play reports the refusal, not the speed.
    evdoubles::Reset();
    // The same speed gives a type 8 event when allowed, so the lone prohibition shows that the
    // answer is judged before the event is chosen.
    Set().results["UOCtrlForwardPlay"] = 1;
    EXPECT_EQ(Process(MODMGR_TITLE_HDMV_MOVIE, MODMGR_FORWARD_PLAY, 2000), 0);
    EXPECT_EQ(StatusEvents(), (Events{kProhibited}));
}

// Title repeat and playback repeat exclude each other, so the one not wanted is switched off
// first. The answer that counts is title repeat's for value 2 and playback repeat's for the other
// non-zero values; for 0 both answers are ignored.
TEST_F(EventMgrTest, RepeatSwitchesTitleRepeatAndPlaybackRepeatAndJudgesTheOneThatCounts) {
    struct Case {
        const char* name;
        uintptr_t value;
        // Functions not named here answer 0, so a case lists only the answers that differ from
        // success.
        std::map<std::string, i32> answers;
        Calls operations;
        i32 result;
        Events events;
    };
    // For 0x105 the operation receives the low byte, 5, while the status event carries the whole
    // value, 261. In the case where playback repeat fails for value 2, the -1 is dropped because
    // title repeat's answer decides.
    const Case cases[] = {
        {"off", 0, {}, {"ModMgrUOPRepeatTitle(0)", "UOCtrlRepeat(0)"}, 0, {{12, 0, 0, 0}}},
        {"off whatever the answers",
         0,
         {{"ModMgrUOPRepeatTitle", -1}, {"UOCtrlRepeat", 1}},
         {"ModMgrUOPRepeatTitle(0)", "UOCtrlRepeat(0)"},
         0,
         {{12, 0, 0, 0}}},
        {"title", 2, {}, {"UOCtrlRepeat(0)", "ModMgrUOPRepeatTitle(1)"}, 0, {{12, 2, 0, 0}}},
        {"title refused",
         2,
         {{"ModMgrUOPRepeatTitle", 1}},
         {"UOCtrlRepeat(0)", "ModMgrUOPRepeatTitle(1)"},
         0,
         {kProhibited}},
        {"title, playback repeat failing",
         2,
         {{"UOCtrlRepeat", -1}},
         {"UOCtrlRepeat(0)", "ModMgrUOPRepeatTitle(1)"},
         0,
         {{12, 2, 0, 0}}},
        {"chapter", 4, {}, {"ModMgrUOPRepeatTitle(0)", "UOCtrlRepeat(4)"}, 0, {{12, 4, 0, 0}}},
        {"chapter refused",
         4,
         {{"UOCtrlRepeat", 1}},
         {"ModMgrUOPRepeatTitle(0)", "UOCtrlRepeat(4)"},
         0,
         {kProhibited}},
        {"A-B failing", 6, {{"UOCtrlRepeat", -1}}, {"ModMgrUOPRepeatTitle(0)", "UOCtrlRepeat(6)"}, -1, {}},
        {"low byte only", 0x105, {}, {"ModMgrUOPRepeatTitle(0)", "UOCtrlRepeat(5)"}, 0, {{12, 0x105, 0, 0}}},
    };
    for (const Case& c : cases) {
        evdoubles::Reset();
        // Replaces the whole map, so no answer is left over from an earlier case.
        Set().results = c.answers;
        EXPECT_EQ(Process(MODMGR_TITLE_HDMV_MOVIE, MODMGR_REPEAT, c.value), c.result) << c.name;
        EXPECT_EQ(Operations(), c.operations) << c.name;
        EXPECT_EQ(StatusEvents(), c.events) << c.name;
    }
}

}  // namespace
