// The menu keys' guards, in the order the keys apply them, and the same key
// pressed again inside the menu it opened when the title cannot be resumed.
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/uop/nav_uop.h"
#include "uop_rig.h"

namespace {

class MenuKeyTest : public UopRig {};

// Each case stops the key before a menu is entered: nothing plays, the
// event (if any) says why.
TEST_F(MenuKeyTest, TheKeysStopAtTheirGuardsWithTheirEvents) {
    struct Case {
        const char* what;
        u32 id;
        void (*arrange)();
        std::vector<SeenEvent> events;
        const char* line;
    };
    const Case cases[] = {
        {"title menu refused by the parental level of the VMG menu",
         NAV_MSG_TITLE_MENU,
         [] { parental_prohibit = DOMAIN_VMG_MENU; },
         {{USR_EVENT_PARENTAL_REFUSED, 8, 0}},
         "!!!! nav_task - parental prohibit !!!!"},
        {"root menu refused by the parental level of the VTS menu",
         NAV_MSG_ROOT_MENU,
         [] { parental_prohibit = DOMAIN_VTS_MENU; },
         {{USR_EVENT_PARENTAL_REFUSED, 8, 0}},
         "!!!! nav_task - parental prohibit !!!!"},
        {"root menu with the VMG menu's refusal goes on to the disc type",
         NAV_MSG_ROOT_MENU,
         [] {
             parental_prohibit = DOMAIN_VMG_MENU;
             disc_type = 0;
         },
         {{USR_EVENT_PROHIBITED, 0, 0}},
         nullptr},
        {"a disc that is not DVD-Video",
         NAV_MSG_TITLE_MENU,
         [] { disc_type = 0; },
         {{USR_EVENT_PROHIBITED, 0, 0}},
         nullptr},
        {"no NAV pack yet while playing", NAV_MSG_TITLE_MENU, [] { nv_pck_ready = 0; }, {}, nullptr},
        {"a command waits", NAV_MSG_ROOT_MENU, [] { WAIT_NEXT_CMD = 8; }, {}, nullptr},
        {"the title menu forbidden by the PGC",
         NAV_MSG_TITLE_MENU,
         [] { Forbid(pgc_gi.uop, 10); },
         {{USR_EVENT_PROHIBITED, 0, 0}},
         nullptr},
        {"the root menu forbidden by the VOBU while the programs play",
         NAV_MSG_ROOT_MENU,
         [] { Forbid(nvpck.pci.vobu_uop_ctl, 11); },
         {{USR_EVENT_PROHIBITED, 0, 0}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        parental_prohibit = 0;
        c.arrange();
        navcalls::Clear();
        if (c.id == NAV_MSG_TITLE_MENU)
            nav_title_menu(Msg(c.id));
        else
            nav_root_menu(Msg(c.id));
        EXPECT_EQ(events(), c.events);
        if (c.line) {
            EXPECT_TRUE(log_.contains(c.line)) << log_.text();
        }
        EXPECT_EQ(nav_state.load(), NAV_STATE_PLAY);
        EXPECT_TRUE(navcalls::Named("DRPlay").empty());
    }
    parental_prohibit = 0;
}

// The title menu key inside the title menu it opened resumes the title from
// the resume record; a record the tables do not hold leaves nothing to play
// on, so playback stops ({3, 1} then {0, 1}) instead of running the programs
// of whatever is loaded.
TEST_F(MenuKeyTest, TheSameKeyAgainStopsWhenTheRecordCannotBeResumed) {
    pgc_domain = DOMAIN_VMG_MENU;
    pgc_mode = PGC_MODE_POST_COMMANDS;
    ShowButtons(3);
    prev_menu_key = NAV_MSG_TITLE_MENU;
    rsm_info.kind = 1;
    rsm_info.domain = DOMAIN_TITLE;
    rsm_info.pgcn = 0;  // no PGC
    rsm_info.cell = 1;
    nav_title_menu(Msg(NAV_MSG_TITLE_MENU));
    EXPECT_TRUE(log_.contains("the title cannot be resumed from the menu")) << log_.text();
    EXPECT_EQ(nav_state.load(), NAV_STATE_STOPPED);
    EXPECT_EQ(pgc_mode, PGC_MODE_STOP);
    EXPECT_EQ(eventsWithoutSplash(),
              (std::vector<SeenEvent>{{USR_EVENT_STOPPED, 1, 0}, {USR_EVENT_PROHIBITED, 1, 0}}));
    EXPECT_TRUE(navcalls::Named("DRPlay").empty());
}

}  // namespace
