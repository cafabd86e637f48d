// The VMG menu's three buttons (menu_spu.xml: b1, b2, b3 side by side, b1's
// right b2, b2's left b1 and right b3, b3's left b2) from the menu's real NAV
// pack: the rectangles and colours sent to the engine, the moves, forced
// selection and activation, auto-action and the enter key.
#include "navpack_rig.h"

namespace navpack_test {
namespace {

// Runs the navigator's button functions against a parsed menu pack and compares the button
// commands sent to the stream engine with ones built from the authored rectangles and colours. The
// functions work on shared globals: nvpck holds the buttons, button_num the highlighted one
// counted from 0, and sprm[8] the same button counted from 1 and multiplied by 1024. The fixture
// plays the menu and parses its pack before each test; the tests then set the globals, call one
// function and inspect the recorded calls. Running a button's command can clear the pack's button
// count, so tests that go on afterwards parse the pack again.
struct Rect {
    u64 x0, x1, y0, y1;
};
// spumux's rectangles of b1..b3.
constexpr Rect kSpumux[3] = {{60, 240, 200, 280}, {270, 450, 200, 280}, {480, 660, 200, 280}};

class MenuButtons : public NavPackTest {
protected:
    // The menu must be playing before its pack is parsed. The asserts pin three buttons in one
    // group, which the fixed rectangles and the indexes used in the tests depend on.
    void SetUp() override {
        NavPackTest::SetUp();
        PlayMenu();
        Parse(MenuPack());
        ASSERT_EQ(nvpck.pci.btn_ns, 3);
        ASSERT_EQ(nvpck.pci.btngr_ns, 1);
        highlight_ = dvdifo::ReadMenuHighlight(Fixture("dvd"));
        ASSERT_EQ(highlight_.buttons.size(), 3u);
        // enter_key refuses to act while this is 0, so the pack just parsed has to be marked as
        // ready.
        nv_pck_ready = 1;
    }
    void TearDown() override {
        nv_pck_ready = 0;
        NavPackTest::TearDown();
    }
    // Colour numbers count from 1, hence the minus one: a button with colour number 1 uses entry
    // 0.
    u64 SelectColours(u32 button) const {
        return highlight_.selectColours[highlight_.buttons[button].colourNumber - 1];
    }
    u64 ActionColours(u32 button) const {
        return highlight_.actionColours[highlight_.buttons[button].colourNumber - 1];
    }
    // The command that shows button b (0-based) in its selection or action colours.
    navcalls::Call Shown(u32 b, bool action) const {
        // The leading 1 shows the button and the rectangle follows as x0, x1, y0, y1; taking the
        // highlight away is the same command with all six values 0.
        const Rect& r = kSpumux[b];
        return {"PEiStreamCtrlSendDVDButtonCmd",
                {1, r.x0, r.x1, r.y0, r.y1, action ? ActionColours(b) : SelectColours(b)}};
    }
    static std::vector<navcalls::Call> Drawn() { return navcalls::Named("PEiStreamCtrlSendDVDButtonCmd"); }
    static navcalls::Call Removed() { return {"PEiStreamCtrlSendDVDButtonCmd", {0, 0, 0, 0, 0, 0}}; }

    dvdifo::MenuHighlight highlight_;
};

TEST_F(MenuButtons, ANewHighlightStartsAtTheForcedButtonOrTheOneSprm8Keeps) {
    struct Case {
        const char* what;
        u8 forced;
        u16 sprm8;
        u8 before;
        u32 shown;
        u16 sprm8After;
    };
    // The forced number counts from 1, while before and shown count from 0. SPRM 8 at 5 * 1024
    // names button 5 of 3, so it is lowered to 3 * 1024 and index 2 is shown. A forced 9 is
    // ignored without touching SPRM 8, which stays at 1024 although index 2 is drawn.
    const Case cases[] = {
        {"forced select b2", 2, 1024, 0, 1, 2048},
        {"forced select beyond the count keeps the button", 9, 1024, 2, 2, 1024},
        {"SPRM 8 keeps b3", 0, 3 * 1024, 0, 2, 3 * 1024},
        {"SPRM 8 beyond the count becomes the last button", 0, 5 * 1024, 0, 2, 3 * 1024},
        {"SPRM 8 of button 0 keeps the button", 0, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        navcalls::Record();
        clearEvents();
        nvpck.pci.fosl_btnn = c.forced;
        sprm[8] = c.sprm8;
        button_num = c.before;
        EXPECT_EQ(enable_spu(), 0u);
        EXPECT_EQ(button_num, c.shown);
        EXPECT_EQ(sprm[8], c.sprm8After);
        EXPECT_EQ(Drawn(), (std::vector<navcalls::Call>{Shown(c.shown, false)}));
        EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_ZOOM_OFF, 0}}))
            << "a highlight with buttons ends zoom";
    }
}

TEST_F(MenuButtons, ArrowsFollowTheAuthoredNeighbours) {
    using Move = void (*)();
    struct Step {
        const char* what;
        Move move;
        u8 expected;
    };
    // Where spumux gives no neighbour the table names the button itself.
    const Step steps[] = {
        {"b1 right", right_button, 1},         {"b2 right", right_button, 2},
        {"b3 right: itself", right_button, 2}, {"b3 left", left_button, 1},
        {"b2 left", left_button, 0},           {"b1 left: itself", left_button, 0},
        {"b1 up: itself", upper_button, 0},
    };
    // Set only once: each step starts from the button the previous one reached, so the order of
    // the table matters.
    button_num = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        navcalls::Record();
        s.move();
        EXPECT_EQ(button_num, s.expected);
        // A button that names itself as its neighbour is still drawn again, in contrast to a
        // neighbour number that is out of range.
        EXPECT_EQ(Drawn(), (std::vector<navcalls::Call>{Shown(s.expected, false)}));
        EXPECT_EQ(sprm[8], (s.expected + 1) * 1024);
    }
}

TEST_F(MenuButtons, ANeighbourOfZeroOrPastTheButtonsKeepsTheButtonUndrawn) {
    // Neighbours count from 1, so 0 names no button and 4 is the first number past the three.
    for (u8 neighbour : {u8{0}, u8{4}, u8{36}, u8{63}}) {
        SCOPED_TRACE(static_cast<int>(neighbour));
        navcalls::Record();
        button_num = 1;
        // The first index is the button, here b2, and the second the direction; entry 3 is the one
        // right_button follows.
        nvpck.pci.btn_neighbour[1][3] = neighbour;
        right_button();
        EXPECT_EQ(button_num, 1);
        EXPECT_TRUE(Drawn().empty());
    }
}

TEST_F(MenuButtons, SelectingAnAutoActionButtonRunsItsCommandAtOnce) {
    // This bit marks b2 as an auto-action button; parsing the pack again further down removes it.
    nvpck.pci.btn_posi[1][3] |= 0x40;
    button_num = 1;
    nav_state = NAV_STATE_PLAY;
    // Starts at a non-zero value so that the 0 expected after the branch is a real change.
    num_of_times = vobu_button_hl = 4;
    EXPECT_EQ(select_or_active_button(), 1);
    EXPECT_EQ(Drawn().front(), Shown(1, true));
    EXPECT_EQ(sprm[8], 2048);
    EXPECT_TRUE(std::equal(button_cmd_buff, button_cmd_buff + 8, nvpck.pci.btn_cmd[1])) << "b2's command";
    // "jump title 2" branches: the reader is stopped first and the pack gives no further highlight.
    EXPECT_FALSE(navcalls::Named("DRStop").empty());
    EXPECT_EQ(nvpck.pci.btn_ns, 0);
    EXPECT_EQ(num_of_times, 0);
    EXPECT_EQ(reset_scr_flag, 5);

    navcalls::Record();
    // The branch left the pack with no buttons, so it is parsed again before b1 can be selected.
    Parse(MenuPack());
    button_num = 0;
    EXPECT_EQ(select_or_active_button(), 0) << "b1 is not an auto-action button";
    EXPECT_EQ(Drawn(), (std::vector<navcalls::Call>{Shown(0, false)}));
}

TEST_F(MenuButtons, ForcedActivationShowsTheActionColoursAQuarterSecondThenRunsTheCommand) {
    struct Case {
        const char* what;
        u8 forced;
        u32 activated;
    };
    // Forced 2 activates index 1. Neither 63 nor 9 names one of the three buttons, so index 2,
    // highlighted beforehand, stays and is activated.
    const Case cases[] = {
        {"b2 forced", 2, 1},
        {"63: the highlighted button", 63, 2},
        {"beyond the count: the highlighted button", 9, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        navcalls::Record();
        // Restores the buttons, since the command run by the previous case may have cleared their
        // count.
        Parse(MenuPack());
        nvpck.pci.foac_btnn = c.forced;
        button_num = 2;
        const u32 before = OS_GetTicks();
        forcedly_activate_button();
        // The wait is a quarter of the ticks in a second: at 1000 ticks per second, at least 250.
        // Only the lower bound is checked, so a slow machine does not fail the test.
        EXPECT_GE(OS_GetTicks() - before, OS_GetTickRate() / 4);
        EXPECT_EQ(button_num, c.activated);
        EXPECT_EQ(sprm[8], (c.activated + 1) * 1024);
        EXPECT_EQ(Drawn(), (std::vector<navcalls::Call>{Shown(c.activated, true), Removed()}));
        EXPECT_TRUE(std::equal(button_cmd_buff, button_cmd_buff + 8, nvpck.pci.btn_cmd[c.activated]));
    }
}

TEST_F(MenuButtons, EnterShowsTheActionColoursThenRunsTheHighlightedButtonsJump) {
    button_num = 0;
    const u32 before = OS_GetTicks();
    enter_key();
    EXPECT_GE(OS_GetTicks() - before, OS_GetTickRate() / 4);
    // The enter key sends 0xFFFF for all four coordinates instead of the button's rectangle, so
    // Shown() cannot build this call.
    const navcalls::Call colours{"PEiStreamCtrlSendDVDButtonCmd",
                                 {1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, ActionColours(0)}};
    EXPECT_EQ(Drawn(), (std::vector<navcalls::Call>{colours, Removed()}));
    // b1's "jump title 1": title 1 plays from its first cell.
    EXPECT_EQ(pgc_domain, DOMAIN_TITLE);
    EXPECT_EQ(sprm[4], 1);
    EXPECT_EQ(next_cell, 1);
    EXPECT_FALSE(navcalls::Named("DRStop").empty()) << "a branch stops the reader first";
    EXPECT_EQ(nvpck.pci.btn_ns, 0);
}

TEST_F(MenuButtons, EnterIsRefusedWhereTheMenuForbidsButtonsOrNothingIsReady) {
    struct Case {
        const char* what;
        void (*set)();
    };
    const Case cases[] = {
        {"the PGC forbids button select and activate", [] { pgc_gi.uop[1] |= 0x02; }},
        {"no NAV pack of this play yet", [] { nv_pck_ready = 0; }},
        {"no buttons", [] { nvpck.pci.btn_ns = 0; }},
        {"no disc type", [] { disc_type = 0; }},
    };
    // Each case breaks one condition in the globals, so everything the enter key needs is set up
    // again before the next one; otherwise a refusal could come from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayMenu();
        Parse(MenuPack());
        nv_pck_ready = 1;
        disc_type = 4;
        c.set();
        // Recording restarts after the setup, so the draws and events checked below can come only
        // from the enter key.
        navcalls::Record();
        clearEvents();
        button_num = 1;
        enter_key();
        EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_PROHIBITED, 0}}));
        EXPECT_TRUE(Drawn().empty());
        EXPECT_EQ(button_num, 1);
    }
}

TEST_F(MenuButtons, ButtonNumbersOutsideTheHighlightKeepTheButton) {
    struct Case {
        u32 n;
        u8 expected;
    };
    // The argument counts from 1. 3 names the current button, 0 and 4 lie just outside the range,
    // and 0x80000000 would pass a signed upper check as a negative number. 1 must move to index 0,
    // which shows that the function does not simply ignore every call.
    for (const Case& c : {Case{3, 2}, Case{0, 2}, Case{4, 2}, Case{0x80000000u, 2}, Case{1, 0}}) {
        SCOPED_TRACE(c.n);
        button_num = 2;
        change_button_num(c.n);
        EXPECT_EQ(button_num, c.expected);
    }
}

}  // namespace
}  // namespace navpack_test
