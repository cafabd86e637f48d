// The host's commands: each code against the module-manager event it posts
// (or the prohibited-operation event when it has none), the argument rules,
// the stop without a title, failed posts, and the three navigation entries.
#include <gtest/gtest.h>

#include <optional>

#include "app_doubles.h"
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "status_events.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"

namespace {

// The application as initialised, without building the stack below it.
class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        appdoubles::Reset();
        bdromAppInitialized = 1;
    }
    void TearDown() override { bdromAppInitialized = 0; }
    static std::vector<std::string> Posts() { return appdoubles::CallsOf({"ModMgrAddUserEvent"}); }
    std::vector<ZEBU_STATUS_EVENT> Prohibited() const { return status_.Of(USR_EVENT_PROHIBITED); }
    StatusEvents status_;
    ModMgrHandle mm_{MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE};
};

// Host code -> module-manager event, as the host's remote and the event
// names pair them; every code from 0 to 80 not listed is refused.
const std::pair<u32, u32> kEvents[] = {
    {3, MODMGR_PAUSE_ON},
    {4, MODMGR_PAUSE_OFF},
    {5, MODMGR_PLAY},
    {6, MODMGR_PLAY_LOCATION},
    {7, MODMGR_STOP},
    {9, MODMGR_SKIP_TO_NEXT_POINT},
    {10, MODMGR_SKIP_TO_PREV_POINT},
    {11, MODMGR_RESTART_POINT},
    {12, MODMGR_FORWARD_PLAY},
    {13, MODMGR_BACKWARD_PLAY},
    {16, MODMGR_REPEAT},
    {17, MODMGR_ACTIVATE_BUTTON},
    {18, MODMGR_MOVE_UP_SELECTED_BUTTON},
    {19, MODMGR_MOVE_DOWN_SELECTED_BUTTON},
    {20, MODMGR_MOVE_LEFT_SELECTED_BUTTON},
    {21, MODMGR_MOVE_RIGHT_SELECTED_BUTTON},
    {23, MODMGR_PRIMARY_AUDIO_CHANGE},
    {24, MODMGR_MENU_CALL},
    {26, MODMGR_ANGLE_CHANGE},
    {29, MODMGR_CHAPTER_SEARCH},
    {30, MODMGR_TITLE_SEARCH},
    {31, MODMGR_TIME_SEARCH},
    {40, MODMGR_PG_TEXTST_ENABLE},
    {41, MODMGR_PG_TEXTST_CHANGE},
    {42, MODMGR_PIP_PG_TEXTST_CHANGE},
    {43, MODMGR_TEXT_SUBTITLE_STYLE_CHANGE},
    {46, MODMGR_RESUME},
    {50, MODMGR_STILL_OFF},
    {51, MODMGR_POPUP_ON},
    {52, MODMGR_SELECT_AND_ACTIVATE_BUTTON},
    {54, MODMGR_COLOUR_KEY},
    {55, MODMGR_COLOUR_KEY_RELEASE},
    {56, MODMGR_UP_RELEASE},
    {57, MODMGR_DOWN_RELEASE},
    {58, MODMGR_LEFT_RELEASE},
    {59, MODMGR_RIGHT_RELEASE},
    {60, MODMGR_ACTIVATE_RELEASE},
    {61, MODMGR_POPUP_RELEASE},
    {62, MODMGR_SECONDARY_AUDIO_CHANGE},
    {63, MODMGR_SECONDARY_AUDIO_ENABLE},
    {64, MODMGR_SECONDARY_VIDEO_CHANGE},
    {65, MODMGR_SECONDARY_VIDEO_ENABLE},
};
constexpr u32 kHotPlug = 72;

std::optional<u32> EventOf(u32 code) {
    for (const auto& [c, event] : kEvents)
        if (c == code) return event;
    return std::nullopt;
}

std::string Post(u32 event, uintptr_t argument) {
    return "ModMgrAddUserEvent(" + std::to_string(event) + ", " + std::to_string(argument) + ")";
}

TEST_F(Commands, EachCodePostsItsEventWithTheParameterOrIsProhibited) {
    constexpr uintptr_t kParameter = 2;  // non-zero: the pop-up code turns it on
    for (u32 code = 0; code <= 80; ++code) {
        if (code == kHotPlug || code == 14) continue;  // their own tests
        appdoubles::Reset();
        status_.Clear();
        EXPECT_EQ(BDROMAppCommandHandler(code, kParameter), 0) << code;
        if (const std::optional<u32> event = EventOf(code)) {
            EXPECT_EQ(Posts(), std::vector<std::string>{Post(*event, kParameter)}) << "code " << code;
            EXPECT_TRUE(Prohibited().empty()) << code;
        } else {
            EXPECT_TRUE(Posts().empty()) << "code " << code;
            const std::vector<ZEBU_STATUS_EVENT> refused = Prohibited();
            ASSERT_EQ(refused.size(), 1u) << "code " << code;
            EXPECT_EQ(refused[0].p1, 3u);
            EXPECT_EQ(refused[0].p2, code);
        }
    }
}

TEST_F(Commands, ArgumentRules) {
    const struct {
        u32 code;
        uintptr_t parameter;
        std::string post;
    } cases[] = {
        {14, 5, Post(MODMGR_FORWARD_PLAY, 1)},  // normal speed whatever was sent
        {14, 0, Post(MODMGR_FORWARD_PLAY, 1)}, {51, 0, Post(MODMGR_POPUP_OFF, 0)},
        {51, 2, Post(MODMGR_POPUP_ON, 2)},     {12, 4000, Post(MODMGR_FORWARD_PLAY, 4000)},
        {54, 3, Post(MODMGR_COLOUR_KEY, 3)},
    };
    for (const auto& c : cases) {
        appdoubles::Reset();
        EXPECT_EQ(BDROMAppCommandHandler(c.code, c.parameter), 0);
        EXPECT_EQ(Posts(), std::vector<std::string>{c.post}) << c.code << " " << c.parameter;
    }
}

TEST_F(Commands, PlayLocationCarriesTheHostsBlockUnchanged) {
    alignas(8) static unsigned char block[kModMgrLocationSize];
    // A pointer above 4 GiB loses its top half in any 32-bit step.
    const uintptr_t pointers[] = {reinterpret_cast<uintptr_t>(block), uintptr_t{0x00007F1234567890}};
    for (const uintptr_t pointer : pointers) {
        appdoubles::Reset();
        EXPECT_EQ(BDROMAppCommandHandler(6, pointer), 0);
        EXPECT_EQ(appdoubles::PostedParameters(), std::vector<uintptr_t>{pointer});
    }
}

TEST_F(Commands, StopWithoutATitlePostsNothing) {
    mm_->state = MODMGR_STATE_NO_TITLE;
    EXPECT_EQ(BDROMAppCommandHandler(7, 2), 0);
    EXPECT_TRUE(Posts().empty());
    EXPECT_TRUE(Prohibited().empty());
    mm_->state = MODMGR_STATE_STOPPED;
    EXPECT_EQ(BDROMAppCommandHandler(7, 2), 0);
    EXPECT_EQ(Posts(), std::vector<std::string>{Post(MODMGR_STOP, 2)});
}

TEST_F(Commands, FailedPostIsReported) {
    appdoubles::Fail("ModMgrAddUserEvent");
    LogCapture log;
    EXPECT_EQ(BDROMAppCommandHandler(9, 0), -1);
    EXPECT_TRUE(log.contains("BDROMAppCommandHandler: Failed to send user event to mod mgr")) << log.text();
}

TEST_F(Commands, NavigationEntries) {
    EXPECT_EQ(BDROMAppStartNav(), 0);
    EXPECT_EQ(BDROMAppDiscInsert(), 0);
    appdoubles::SetUnbound(1);
    u32 unbound = 0;
    EXPECT_EQ(BDROMAppDiscEject(&unbound), 0);
    EXPECT_EQ(unbound, 1u);
    const std::vector<std::string> calls = {Post(MODMGR_PLAY, 0), "ModMgrDiscInsert()", "ModMgrDiscEject()"};
    EXPECT_EQ(appdoubles::CallsOf({"ModMgr"}), calls);

    for (const char* name : {"ModMgrAddUserEvent", "ModMgrDiscInsert", "ModMgrDiscEject"})
        appdoubles::Fail(name);
    LogCapture log;
    EXPECT_EQ(BDROMAppStartNav(), -1);
    EXPECT_TRUE(log.contains("BDROMAppStartNav: Failed to send user event to mod mgr")) << log.text();
    EXPECT_EQ(BDROMAppDiscInsert(), -1);
    EXPECT_EQ(BDROMAppDiscEject(&unbound), -1);
}

TEST(CommandsNotInitialised, EveryEntryRefusesWithItsLine) {
    appdoubles::Reset();
    LogCapture log;
    u32 unbound = 7;
    EXPECT_EQ(BDROMAppCommandHandler(5, 0), -1);
    EXPECT_EQ(BDROMAppCommandHandler(2, 0), -1);  // not even the refusal
    EXPECT_EQ(BDROMAppStartNav(), -1);
    EXPECT_EQ(BDROMAppDiscInsert(), -1);
    EXPECT_EQ(BDROMAppDiscEject(&unbound), -1);
    EXPECT_EQ(unbound, 7u);
    for (const char* line :
         {"BDROMAppCommandHandler: BDROM nav not running", "BDROMAppStartNav: BDROM app not initialized",
          "BDROMAppDiscInsert: BDROM app not initialized", "BDROMAppDiscEject: BDROM app not initialized"})
        EXPECT_TRUE(log.contains(line)) << line << "\n" << log.text();
    EXPECT_EQ(log.count("BDROMAppCommandHandler: BDROM nav not running"), 2u);
    EXPECT_TRUE(appdoubles::Calls().empty());
}

}  // namespace
