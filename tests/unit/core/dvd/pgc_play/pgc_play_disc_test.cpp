// The program chain player on the fixture discs' own tables: first play into
// the menu, a menu button into a title, a title's end through its
// post-commands, the GPRM disc's chain of titles, random and shuffle play,
// and the searches and menu entries with their refusals and events.
#include <fstream>
#include <set>

#include "pgc_play_rig.h"

namespace dvdpgcplay_test {
namespace {

using dvdnav_test::Fixture;

// Button n of dvd.iso's VMG menu, from the menu VOB's first NAV pack.
void LoadMenuButton(u32 n) {
    std::ifstream vob(Fixture("dvd") + "/VIDEO_TS/VIDEO_TS.VOB", std::ios::binary);
    std::vector<u8> sector(2048);
    vob.read(reinterpret_cast<char*>(sector.data()), 2048);
    ASSERT_EQ(parse_pci(sector.data() + kPciPacketStart), 0);
    std::copy(nvpck.pci.btn_cmd[n - 1], nvpck.pci.btn_cmd[n - 1] + 8, button_cmd_buff);
}

TEST_F(PgcPlayTest, FirstPlayEntersTheMenuAndItsButtonPlaysTitleOne) {
    Insert("dvd.iso");
    set_gprm(0, 0, 7);
    first_play();
    // "jump vmgm menu 1", then the menu's pre-commands (g0 = 0) and its cell.
    EXPECT_EQ(pgc_domain.load(), DOMAIN_VMG_MENU);
    EXPECT_EQ(next_pgcn, 1);
    EXPECT_EQ(get_gprm(0), 0);
    EXPECT_EQ(next_cell.load(), 1);
    EXPECT_TRUE(CellRequested()) << log_.text();
    EXPECT_EQ(pgc_mode, PGC_MODE_POST_COMMANDS) << "the menu cell plays; its end runs the post-commands";

    ForgetRequests();
    LoadMenuButton(1);  // jump title 1
    EXPECT_EQ(button_cell_cmd(kCmdButton), 0);
    EXPECT_EQ(pgc_domain.load(), DOMAIN_TITLE);
    EXPECT_EQ(get_sprm(4), 1);
    EXPECT_EQ(next_vtsn, 1);
    EXPECT_EQ(next_pgcn, 1);
    EXPECT_EQ(get_gprm(1), 1) << "title 1's pre-commands ran";
    EXPECT_EQ(next_pgn, 1);
    EXPECT_EQ(next_cell.load(), 1);
    EXPECT_TRUE(CellRequested());

    // The last cell ends: "g2 = 2; call vmgm menu 1 resume 1".
    ForgetRequests();
    EndCells();
    EXPECT_EQ(get_gprm(2), 2);
    EXPECT_EQ(pgc_domain.load(), DOMAIN_VMG_MENU);
    EXPECT_EQ(rsm_info.kind, 3) << "called from the post-commands";
    EXPECT_EQ(rsm_info.cell, 1);
    EXPECT_EQ(rsm_info.ttn, 1);
    EXPECT_TRUE(CellRequested());
}

TEST_F(PgcPlayTest, TheGprmDiscsPostCommandsPlayItsTitlesInTheAuthoredOrderThenStop) {
    Insert("dvd_gprm.iso");
    first_play();
    std::vector<u16> played;
    while (pgc_mode == PGC_MODE_POST_COMMANDS && played.size() < 10) {
        ASSERT_EQ(pgc_domain.load(), DOMAIN_TITLE);
        played.push_back(get_sprm(4));
        EndCells();
    }
    EXPECT_EQ(played, (std::vector<u16>{1, 3, 2, 1}));
    EXPECT_EQ(get_gprm(0), 4);
    EXPECT_EQ(get_gprm(1), 6);
    // "exit" stops: the reader stops and the host hears of it.
    EXPECT_EQ(nav_state.load(), NAV_STATE_STOPPED);
    EXPECT_EQ(player_state.load(), PLAYER_STATE_STOPPED);
    EXPECT_EQ(disc_error_flag.load(), 0);
    EXPECT_EQ(navcalls::Named("DRStop").size(), 1u);
    EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_STOPPED, 1}}));
}

// The cell sequencing re-enters the player in state 5 at each program's end.
std::vector<u8> PlayRandomPrograms(u16 ttn) {
    std::vector<u8> played;
    while (pgc_mode != PGC_MODE_STOP && get_sprm(4) == ttn && pgc_domain.load() == DOMAIN_TITLE &&
           played.size() < 20) {
        EXPECT_GE(next_pgn, 1);
        EXPECT_LE(next_pgn, pgc_gi.number_of_programs);
        EXPECT_EQ(next_cell.load(), pgc_pgmap[next_pgn - 1]);
        played.push_back(next_pgn);
        pgc_mode = PGC_MODE_NEXT_RANDOM;
        pgc_play();
    }
    return played;
}

TEST_F(PgcPlayTest, RandomAndShufflePgcsPlayTheirCountOfPrograms) {
    Insert("dvd_playmodes.iso");
    // Title 1: mode byte 0x02, random, three programs played (with repeats).
    PlayTitle(1);
    EXPECT_EQ(playback_mode.load(), 1);
    std::vector<u8> random = PlayRandomPrograms(1);
    EXPECT_EQ(random.size(), 3u);
    EXPECT_EQ(pgc_domain.load(), DOMAIN_VMG_MENU) << "then title 1's post-commands called the menu";

    // Title 2: mode byte 0x81, shuffle, each of its two programs once.
    ResetPlayer();
    PlayTitle(2);
    EXPECT_EQ(playback_mode.load(), 2);
    std::vector<u8> shuffled = PlayRandomPrograms(2);
    EXPECT_EQ(std::set<u8>(shuffled.begin(), shuffled.end()), (std::set<u8>{1, 2}));
    EXPECT_EQ(shuffled.size(), 2u);
    EXPECT_EQ(get_sprm(4), 3) << "then title 2's post-commands jumped to title 3";
    EXPECT_EQ(playback_mode.load(), 0);
}

TEST_F(PgcPlayTest, TitlePlayFailsOnTitlesAndTitleSetsTheDiscDoesNotHave) {
    Insert("dvd.iso");
    PlayTitle(1);
    EXPECT_EQ(title_play(0), 1);
    EXPECT_EQ(title_play(4), 1);
    EXPECT_EQ(next_vtsn, 1) << "a title that is not there loads nothing";
    EXPECT_EQ(get_sprm(4), 1);

    // Title 3 claims a third title set at a sector that holds no IFO.
    tt_srp[2].title_set_number = 3;
    tt_srp[2].title_set_start = 20;
    EXPECT_EQ(title_play(3), 1);
    EXPECT_EQ(next_vtsn, 0) << "the tables of title set 1 are gone";
    EXPECT_EQ(next_pgcn, 0);
    EXPECT_EQ(get_sprm(4), 1);
    // The next title loads its set again rather than taking it as loaded.
    EXPECT_EQ(title_play(1), 0);
    EXPECT_EQ(next_vtsn, 1);
    EXPECT_EQ(get_sprm(4), 1);
}

TEST_F(PgcPlayTest, ChapterSearchMovesWithinTheTitleAndRefusesOtherNumbers) {
    Insert("dvd.iso");
    struct Case {
        u32 chapter;
        bool refused;
    };
    for (const Case c : {Case{0, true}, Case{4, true}, Case{99, true}, Case{2, false}, Case{3, false}}) {
        SCOPED_TRACE(c.chapter);
        ResetPlayer();
        PlayTitle(1);
        clearEvents();
        ForgetRequests();
        EXPECT_EQ(ptt_search(c.chapter), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_PROHIBITED, 0}}));
            EXPECT_EQ(next_cell.load(), 1);
            EXPECT_FALSE(CellRequested());
        } else {
            EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_PLAYING, 0}}));
            EXPECT_EQ(get_sprm(7), c.chapter);
            EXPECT_EQ(next_pgn, c.chapter);
            EXPECT_EQ(next_cell.load(), c.chapter);
            EXPECT_TRUE(CellRequested());
        }
    }
    // Out of a pause the host hears of playing before and after the search.
    ResetPlayer();
    PlayTitle(1);
    nav_state = NAV_STATE_PAUSE;
    clearEvents();
    EXPECT_EQ(ptt_search(2), 0);
    EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_PLAYING, 0}, {USR_EVENT_PLAYING, 0}}));
}

TEST_F(PgcPlayTest, ProgramSearchesMoveByProgramAndOnToTheNeighbourTitles) {
    Insert("dvd.iso");
    // Next within title 1.
    PlayTitle(1);
    ForgetRequests();
    EXPECT_EQ(pg_search(2, 1), 0);
    EXPECT_EQ(next_pgn, 2);
    EXPECT_EQ(next_cell.load(), 2);
    EXPECT_TRUE(CellRequested());

    // Next at the last program of title 2 of 3 (the variant that always
    // moves on): title 3 from its first chapter.
    ResetPlayer();
    PlayTitle(2);
    next_pgn = 2;
    next_cell = 2;
    EXPECT_EQ(pg_search(3, 1), 0);
    EXPECT_EQ(get_sprm(4), 3);
    EXPECT_EQ(next_vtsn, 2);
    EXPECT_EQ(next_pgcn, 2);
    EXPECT_EQ(next_cell.load(), 1);

    // Previous at program 1 of title 2: title 1.
    ResetPlayer();
    PlayTitle(2);
    EXPECT_EQ(pg_search(0, 1), 0);
    EXPECT_EQ(get_sprm(4), 1);
    EXPECT_EQ(next_vtsn, 1);

    // Previous at program 1 of title 1 is refused, then the search ends.
    ResetPlayer();
    PlayTitle(1);
    clearEvents();
    ForgetRequests();
    EXPECT_EQ(pg_search(0, 1), 1);
    EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_PROHIBITED, 0}, {USR_EVENT_SEARCH_DONE, 0}}));
    EXPECT_EQ(get_sprm(4), 1);
    EXPECT_FALSE(CellRequested());

    // Next at the end of the last title, whose PGC has no commands: refused.
    ResetPlayer();
    PlayTitle(3);
    pgc_cmdti.post_count = 0;
    pgc_cmdti.cell_count = 0;
    clearEvents();
    EXPECT_EQ(pg_search(2, 1), 1);
    EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_PROHIBITED, 0}}));
    EXPECT_EQ(pg_search(7, 1), 1) << "no such direction";
}

TEST_F(PgcPlayTest, MenusAreEnteredWhereTheDiscHasThemAndRefusedElsewhere) {
    Insert("dvd.iso");
    PlayTitle(1);
    next_cell = 2;
    // The title menu from a title: a call that resumes at the cell.
    EXPECT_EQ(menu_play(1, 0), 1);
    EXPECT_EQ(pgc_domain.load(), DOMAIN_VMG_MENU);
    EXPECT_EQ(rsm_info.kind, 1);
    EXPECT_EQ(rsm_info.cell, 2);
    EXPECT_EQ(nav_state.load(), NAV_STATE_PLAY);

    // dvd.iso's title sets have no menus; the GPRM disc has no VMG menu.
    struct Case {
        const char* disc;
        u32 menu;
    };
    for (const Case c : {Case{"dvd.iso", 2}, Case{"dvd_gprm.iso", 1}}) {
        SCOPED_TRACE(std::string(c.disc) + " menu " + std::to_string(c.menu));
        Insert(c.disc);
        PlayTitle(1);
        clearEvents();
        const u16 domain = pgc_domain.load();
        EXPECT_EQ(menu_play(c.menu, 0), 0);
        EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_PROHIBITED, 0}}));
        EXPECT_EQ(pgc_domain.load(), domain);
        EXPECT_EQ(nav_state.load(), NAV_STATE_PLAY);
    }
}

TEST_F(PgcPlayTest, ChapterPlayLoadsTheTitlesOwnTitleSet) {
    Insert("dvd.iso");
    PlayTitle(1);
    set_gprm(5, 0, 9);
    // Title 2 is VTS 2's first title: its chapter 2 is cell 2 of VTS 2 PGC 1.
    EXPECT_EQ(ptt_play(2, 2), NAV_RESULT_NEW_PGC);
    EXPECT_EQ(next_vtsn, 2);
    EXPECT_EQ(get_sprm(4), 2);
    EXPECT_EQ(get_sprm(7), 2);
    EXPECT_EQ(next_pgn, 2);
    EXPECT_EQ(next_cell.load(), 2);
    EXPECT_EQ(get_gprm(5), 0);
    EXPECT_EQ(ptt_play(2, 3), NAV_RESULT_ERROR) << "title 2 has two chapters";
    EXPECT_EQ(ptt_play(9, 1), NAV_RESULT_ERROR);
}

}  // namespace
}  // namespace dvdpgcplay_test
