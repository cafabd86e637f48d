// The host's commands: each code against the module-manager event it posts
// (or the prohibited-operation event when it has none), the argument rules,
// the stop without a title, failed posts, and the three navigation entries.
#include <gtest/gtest.h>

#include <optional>

#include "app_doubles.h"
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/metanav/engine/metanav_types.h"
#include "status_events.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"

namespace {

// The application as initialised, without building the stack below it.
class Commands : public ::testing::Test {
protected:
    // Setting the flag directly gets the entries past their initialised check without running
    // BDROMAppInitialize. The doubles are reset first, so no call noted or failure chosen by an
    // earlier test carries over.
    void SetUp() override {
        appdoubles::Reset();
        bdromAppInitialized = 1;
    }
    // The flag is global to the binary. Left at 1 it would let CommandsNotInitialised, which sets
    // nothing itself, past the check it expects to be refused by.
    void TearDown() override { bdromAppInitialized = 0; }
    // Other noted calls are filtered out, and the tests compare the whole list, so a second post
    // or a wrong argument fails as surely as a missing post.
    static std::vector<std::string> Posts() { return appdoubles::CallsOf({"ModMgrAddUserEvent"}); }
    // Refusals reach the host as status events and not as noted calls, so a test has to look at
    // both lists to tell a posted code from a refused one.
    std::vector<ZEBU_STATUS_EVENT> Prohibited() const { return status_.Of(USR_EVENT_PROHIBITED); }
    StatusEvents status_;
    // The title must be active for the table test: in MODMGR_STATE_NO_TITLE the stop code would be
    // accepted but post nothing.
    ModMgrHandle mm_{MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE};
};

// Host code -> module-manager event, as the host's remote and the event
// names pair them; every code from 0 to 80 not listed is refused.
const std::pair<u32, u32> kEvents[] = {
    {ZEBU_COMMAND_PAUSE_ON, MODMGR_PAUSE_ON},
    {ZEBU_COMMAND_PAUSE_OFF, MODMGR_PAUSE_OFF},
    {ZEBU_COMMAND_PLAY, MODMGR_PLAY},
    {ZEBU_COMMAND_PLAY_LOCATION, MODMGR_PLAY_LOCATION},
    {ZEBU_COMMAND_STOP, MODMGR_STOP},
    {ZEBU_COMMAND_NEXT_CHAPTER, MODMGR_SKIP_TO_NEXT_POINT},
    {ZEBU_COMMAND_PREV_CHAPTER, MODMGR_SKIP_TO_PREV_POINT},
    {ZEBU_COMMAND_RESTART_CHAPTER, MODMGR_RESTART_POINT},
    {ZEBU_COMMAND_FWD_PLAY, MODMGR_FORWARD_PLAY},
    {ZEBU_COMMAND_BWD_PLAY, MODMGR_BACKWARD_PLAY},
    {ZEBU_COMMAND_REPEAT, MODMGR_REPEAT},
    {ZEBU_COMMAND_ACTIVATE, MODMGR_ACTIVATE_BUTTON},
    {ZEBU_COMMAND_UP, MODMGR_MOVE_UP_SELECTED_BUTTON},
    {ZEBU_COMMAND_DOWN, MODMGR_MOVE_DOWN_SELECTED_BUTTON},
    {ZEBU_COMMAND_LEFT, MODMGR_MOVE_LEFT_SELECTED_BUTTON},
    {ZEBU_COMMAND_RIGHT, MODMGR_MOVE_RIGHT_SELECTED_BUTTON},
    {ZEBU_COMMAND_AUDIO_STREAM, MODMGR_PRIMARY_AUDIO_CHANGE},
    {ZEBU_COMMAND_MENU, MODMGR_MENU_CALL},
    {ZEBU_COMMAND_ANGLE, MODMGR_ANGLE_CHANGE},
    {ZEBU_COMMAND_GOTO_CHAPTER, MODMGR_CHAPTER_SEARCH},
    {ZEBU_COMMAND_GOTO_TITLE, MODMGR_TITLE_SEARCH},
    {ZEBU_COMMAND_GOTO_TIME, MODMGR_TIME_SEARCH},
    {ZEBU_COMMAND_SUBTITLE_DISPLAY, MODMGR_PG_TEXTST_ENABLE},
    {ZEBU_COMMAND_SUBTITLE_STREAM, MODMGR_PG_TEXTST_CHANGE},
    {ZEBU_COMMAND_PIP_SUBTITLE_STREAM, MODMGR_PIP_PG_TEXTST_CHANGE},
    {ZEBU_COMMAND_TEXT_SUBTITLE_STYLE, MODMGR_TEXT_SUBTITLE_STYLE_CHANGE},
    {ZEBU_COMMAND_RESUME, MODMGR_RESUME},
    {ZEBU_COMMAND_STILL_OFF, MODMGR_STILL_OFF},
    {ZEBU_COMMAND_POPUP, MODMGR_POPUP_ON},
    {ZEBU_COMMAND_BUTTON_NUMBER, MODMGR_SELECT_AND_ACTIVATE_BUTTON},
    {ZEBU_COMMAND_COLOUR_KEY, MODMGR_COLOUR_KEY},
    {ZEBU_COMMAND_COLOUR_KEY_RELEASE, MODMGR_COLOUR_KEY_RELEASE},
    {ZEBU_COMMAND_UP_RELEASE, MODMGR_UP_RELEASE},
    {ZEBU_COMMAND_DOWN_RELEASE, MODMGR_DOWN_RELEASE},
    {ZEBU_COMMAND_LEFT_RELEASE, MODMGR_LEFT_RELEASE},
    {ZEBU_COMMAND_RIGHT_RELEASE, MODMGR_RIGHT_RELEASE},
    {ZEBU_COMMAND_ACTIVATE_RELEASE, MODMGR_ACTIVATE_RELEASE},
    {ZEBU_COMMAND_POPUP_RELEASE, MODMGR_POPUP_RELEASE},
    {ZEBU_COMMAND_SECONDARY_AUDIO_STREAM, MODMGR_SECONDARY_AUDIO_CHANGE},
    {ZEBU_COMMAND_SECONDARY_AUDIO_ENABLE, MODMGR_SECONDARY_AUDIO_ENABLE},
    {ZEBU_COMMAND_SECONDARY_VIDEO_STREAM, MODMGR_SECONDARY_VIDEO_CHANGE},
    {ZEBU_COMMAND_SECONDARY_VIDEO_ENABLE, MODMGR_SECONDARY_VIDEO_ENABLE},
};
// This code has no row in kEvents because it acts on the display and playback instead of posting
// an event.
constexpr u32 kHotPlug = ZEBU_COMMAND_HDMI_HOTPLUG;

// An empty result means that the code must be refused. The optional keeps that answer apart from
// every event number, whatever values the events have.
std::optional<u32> EventOf(u32 code) {
    for (const auto& [c, event] : kEvents)
        if (c == code) return event;
    return std::nullopt;
}

// Builds the text under which the double notes a post, both numbers in decimal, so it has to match
// the double's format to the character: an argument of 2 ends the text with ", 2)".
std::string Post(u32 event, uintptr_t argument) {
    return "ModMgrAddUserEvent(" + std::to_string(event) + ", " + std::to_string(argument) + ")";
}

// Sweeping the whole range, gaps included, also catches a code that posts an event without being
// listed in kEvents.
TEST_F(Commands, EachCodePostsItsEventWithTheParameterOrIsProhibited) {
    constexpr uintptr_t kParameter = 2;  // non-zero: the pop-up code turns it on
    for (u32 code = 0; code <= 80; ++code) {
        // The pause toggle would break the common rule, since it posts a forward play with its own
        // argument in place of kParameter.
        if (code == kHotPlug || code == ZEBU_COMMAND_PAUSE_TOGGLE) continue;  // their own tests
        // Both records are emptied for each code, because the checks below expect exactly one post
        // or exactly one refusal.
        appdoubles::Reset();
        status_.Clear();
        // A refused code also answers 0, so the return value alone does not show which of the two
        // happened.
        EXPECT_EQ(BDROMAppCommandHandler(code, kParameter), 0) << code;
        if (const std::optional<u32> event = EventOf(code)) {
            EXPECT_EQ(Posts(), std::vector<std::string>{Post(*event, kParameter)}) << "code " << code;
            EXPECT_TRUE(Prohibited().empty()) << code;
        } else {
            EXPECT_TRUE(Posts().empty()) << "code " << code;
            const std::vector<ZEBU_STATUS_EVENT> refused = Prohibited();
            // This has to be an ASSERT: with an empty list the next lines would read an element
            // that is not there.
            ASSERT_EQ(refused.size(), 1u) << "code " << code;
            EXPECT_EQ(refused[0].p1, 3u);
            // The second parameter hands the refused code back, so the event names the command it
            // belongs to.
            EXPECT_EQ(refused[0].p2, code);
        }
    }
}

// The parameter can choose the event as well as travel with it: the pop-up code with 0 posts
// MODMGR_POPUP_OFF, with 2 it posts MODMGR_POPUP_ON and still passes the 2 on, not a 1. The speed
// of 4000 arrives unclamped.
TEST_F(Commands, ArgumentRules) {
    const struct {
        u32 code;
        uintptr_t parameter;
        std::string post;
    } cases[] = {
        {ZEBU_COMMAND_PAUSE_TOGGLE, 5, Post(MODMGR_FORWARD_PLAY, 1)},  // normal speed whatever was sent
        {ZEBU_COMMAND_PAUSE_TOGGLE, 0, Post(MODMGR_FORWARD_PLAY, 1)},
        {ZEBU_COMMAND_POPUP, 0, Post(MODMGR_POPUP_OFF, 0)},
        {ZEBU_COMMAND_POPUP, 2, Post(MODMGR_POPUP_ON, 2)},
        {ZEBU_COMMAND_FWD_PLAY, 4000, Post(MODMGR_FORWARD_PLAY, 4000)},
        {ZEBU_COMMAND_COLOUR_KEY, 3, Post(MODMGR_COLOUR_KEY, 3)},
    };
    for (const auto& c : cases) {
        appdoubles::Reset();
        EXPECT_EQ(BDROMAppCommandHandler(c.code, c.parameter), 0);
        EXPECT_EQ(Posts(), std::vector<std::string>{c.post}) << c.code << " " << c.parameter;
    }
}

TEST_F(Commands, PlayLocationCarriesTheHostsBlockUnchanged) {
    // The real block may lie at a low address, so the second pointer is a constant with a non-zero
    // top half: cut to 32 bits it would arrive as 0x34567890. It is only a number, so nothing on
    // the way may read through it.
    alignas(8) static unsigned char block[kModMgrLocationSize];
    // A pointer above 4 GiB loses its top half in any 32-bit step.
    const uintptr_t pointers[] = {reinterpret_cast<uintptr_t>(block), uintptr_t{0x00007F1234567890}};
    for (const uintptr_t pointer : pointers) {
        appdoubles::Reset();
        EXPECT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_PLAY_LOCATION, pointer), 0);
        // The raw values are compared here, not the text of the noted call.
        EXPECT_EQ(appdoubles::PostedParameters(), std::vector<uintptr_t>{pointer});
    }
}

// A stop with no title is dropped quietly: it answers success, posts nothing and raises no
// prohibited-operation event either.
TEST_F(Commands, StopWithoutATitlePostsNothing) {
    mm_->state = MODMGR_STATE_NO_TITLE;
    EXPECT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_STOP, 2), 0);
    EXPECT_TRUE(Posts().empty());
    EXPECT_TRUE(Prohibited().empty());
    // A stopped title is still a title, so a second stop must go through. Only
    // MODMGR_STATE_NO_TITLE holds the post back.
    mm_->state = MODMGR_STATE_STOPPED;
    EXPECT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_STOP, 2), 0);
    EXPECT_EQ(Posts(), std::vector<std::string>{Post(MODMGR_STOP, 2)});
}

// A post that the module manager does not take must come back to the host as -1 instead of being
// lost behind a success.
TEST_F(Commands, FailedPostIsReported) {
    appdoubles::Fail("ModMgrAddUserEvent");
    LogCapture log;
    EXPECT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_NEXT_CHAPTER, 0), -1);
    EXPECT_TRUE(log.contains("BDROMAppCommandHandler: Failed to send user event to mod mgr")) << log.text();
}

// Starting navigation is a play event with argument 0, while insert and eject have module-manager
// calls of their own.
TEST_F(Commands, NavigationEntries) {
    EXPECT_EQ(BDROMAppStartNav(), 0);
    EXPECT_EQ(BDROMAppDiscInsert(), 0);
    appdoubles::SetUnbound(1);
    // Starting from 0 proves that the 1 read below was written through the pointer by the eject.
    u32 unbound = 0;
    EXPECT_EQ(BDROMAppDiscEject(&unbound), 0);
    EXPECT_EQ(unbound, 1u);
    const std::vector<std::string> calls = {Post(MODMGR_PLAY, 0), "ModMgrDiscInsert()", "ModMgrDiscEject()"};
    // The short prefix takes in every module-manager call, so an extra one or a changed order
    // fails too.
    EXPECT_EQ(appdoubles::CallsOf({"ModMgr"}), calls);

    // The failures are set only now, after the successful half has been checked, and stay in force
    // for all three entries below.
    for (const char* name : {"ModMgrAddUserEvent", "ModMgrDiscInsert", "ModMgrDiscEject"})
        appdoubles::Fail(name);
    LogCapture log;
    EXPECT_EQ(BDROMAppStartNav(), -1);
    EXPECT_TRUE(log.contains("BDROMAppStartNav: Failed to send user event to mod mgr")) << log.text();
    EXPECT_EQ(BDROMAppDiscInsert(), -1);
    EXPECT_EQ(BDROMAppDiscEject(&unbound), -1);
}

// Uses no fixture, so bdromAppInitialized keeps the 0 that it starts with or that
// Commands::TearDown puts back.
TEST(CommandsNotInitialised, EveryEntryRefusesWithItsLine) {
    appdoubles::Reset();
    LogCapture log;
    // The 7 is a marker: a refused eject must leave the caller's variable alone, which the check
    // further down confirms.
    u32 unbound = 7;
    EXPECT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_PLAY, 0), -1);
    EXPECT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_DARK, 0), -1);  // not even the refusal
    EXPECT_EQ(BDROMAppStartNav(), -1);
    EXPECT_EQ(BDROMAppDiscInsert(), -1);
    EXPECT_EQ(BDROMAppDiscEject(&unbound), -1);
    EXPECT_EQ(unbound, 7u);
    for (const char* line :
         {"BDROMAppCommandHandler: BDROM nav not running", "BDROMAppStartNav: BDROM app not initialized",
          "BDROMAppDiscInsert: BDROM app not initialized", "BDROMAppDiscEject: BDROM app not initialized"})
        EXPECT_TRUE(log.contains(line)) << line << "\n" << log.text();
    // One line for each of the two handler calls: the code without an event is stopped by the same
    // check as the play code, before any lookup.
    EXPECT_EQ(log.count("BDROMAppCommandHandler: BDROM nav not running"), 2u);
    // The refusal comes before anything below the application is called, queries included.
    EXPECT_TRUE(appdoubles::Calls().empty());
}

}  // namespace
