// The interpreter on the fixture discs' own tables: every command list and
// button command reaches what dvdunauthor's decompilation says, the GPRM
// disc's post-commands choose its titles, and a call from the post-commands
// resumes at the saved cell.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "core/dvd/pgc/dvd_menu.h"
#include "core/dvd/navpack/parstask.h"
#include "dvd_cmd_state.h"
#include "fixtures/dvd_nav_disc.h"
#include "unauthor_oracle.h"

namespace dvdcmd_test {
namespace {

using dvdnav_test::Fixture;

// The inserted disc's start, playing.
void ResetPosition() {
    dvdstate::ResetNavigatorState();
    nav_state = NAV_STATE_PLAY;
}

// The list run as the PGC player runs it: gotos move, a break or a branch
// ends it.
u16 RunList(const std::vector<Command>& list, u32 context) {
    // The loop has no step of its own, because a goto sets the index and only a command without a
    // branch moves on by one. A target past the list's end leaves the loop.
    for (size_t i = 0; i < list.size();) {
        const u16 r = dvd_cmd(list[i].data(), context);
        if ((r & 0xFF00) == NAV_RESULT_GOTO) {
            // The low byte is a command number counted from 1, so a goto to command 3 continues at
            // index 2.
            i = (r & 0xFF) - 1u;
        } else if (r == NAV_RESULT_NONE || r == NAV_RESULT_ERROR) {
            // A command that fails counts as one that did nothing, and the list goes on with the
            // next.
            ++i;
        } else {
            // A break ends the list without a target, so the caller sees the same result as when
            // the list runs out.
            return r == NAV_RESULT_BREAK ? u16{NAV_RESULT_NONE} : r;
        }
    }
    return NAV_RESULT_NONE;
}

// Takes the commands out of the navigator's buffers, because a jump run from the list loads
// another PGC and may overwrite them.
std::vector<Command> Copy(const u8 (*buff)[kCommandBytes], u32 count) {
    std::vector<Command> out(count);
    for (u32 i = 0; i < count; ++i) std::copy(buff[i], buff[i] + 8, out[i].begin());
    return out;
}

class FixtureDisc : public dvdnav_test::DvdNavDiscTest {
protected:
    void Insert(const std::string& name) {
        // Kept because ButtonCommand() reads the menu VOB from the fixture directory of the same
        // name, not from the inserted image.
        name_ = name;
        ASSERT_TRUE(disc.insert(Fixture(name + ".iso"), true));
        ResetPosition();
    }

    // Loads the list's PGC as the navigator would and copies the list out.
    std::vector<Command> Load(const DecompiledList& list, u16* domain) {
        if (list.kind == "fpc") {
            // The first-play PGC is reached through the navigator's own jump, and its commands are
            // its pre-command list.
            EXPECT_EQ(jump_ss(DOMAIN_FIRST_PLAY, 0, 0, 0, 0), NAV_RESULT_NEW_PGC);
            *domain = DOMAIN_FIRST_PLAY;
            return Copy(pre_cmd_buff, pgc_cmdti.pre_count);
        }
        // The domain is left alone here, so the caller's default of DOMAIN_VMG_MENU stands, which
        // fits since only VMG menu buttons are read.
        if (list.kind == "button") return {ButtonCommand(list)};
        // Title set 0 stands for the VMG, whose PGCs are menus. For other sets a title is jumped
        // to first, so that the set's tables are loaded, and then its PGC is linked by number.
        if (list.titleset == 0) {
            u16 pgcn = static_cast<u16>(list.pgcn);
            EXPECT_EQ(dvd_title_menu(&pgcn), 0) << list.where;
            *domain = DOMAIN_VMG_MENU;
        } else {
            u16 ttn = 0;
            // Finds the first disc title that belongs to the set. Titles count from 1, so a ttn of
            // 0 means none found yet and keeps the loop going.
            for (u32 t = 0; t < tt_srpti.number_of_titles && !ttn; ++t)
                if (tt_srp[t].title_set_number == list.titleset) ttn = static_cast<u16>(t + 1);
            EXPECT_EQ(jump_tt(ttn), NAV_RESULT_NEW_PGC) << list.where;
            // A link to a PGC, with the number in the last byte. It is run as a button command,
            // the same way a menu would send it.
            const Command link{0x20, 0x04, 0, 0, 0, 0, 0, static_cast<u8>(list.pgcn)};
            EXPECT_EQ(dvd_cmd(link.data(), kCmdButton), NAV_RESULT_NEW_PGC) << list.where;
            *domain = DOMAIN_TITLE;
        }
        if (list.kind == "pre") return Copy(pre_cmd_buff, pgc_cmdti.pre_count);
        if (list.kind == "post") return Copy(post_cmd_buff, pgc_cmdti.post_count);
        // Two numbers counted from 1 in a row: the cell's index finds its command number, and that
        // number finds the command in c_cmd_buff.
        const u32 number = c_pbi[list.index - 1].cell_cmd;
        EXPECT_GE(number, 1u) << list.where;
        // A failed EXPECT does not leave the function, so a number of 0 is caught here before it
        // can index in front of the buffer.
        return number ? Copy(&c_cmd_buff[number - 1], 1) : std::vector<Command>{};
    }

    // A VMG menu button's command, from the menu VOB's first NAV pack.
    Command ButtonCommand(const DecompiledList& list) {
        EXPECT_EQ(list.titleset, 0u) << "buttons of title-set menus are not read here";
        std::ifstream vob(Fixture(name_) + "/VIDEO_TS/VIDEO_TS.VOB", std::ios::binary);
        std::vector<u8> sector(2048);
        vob.read(reinterpret_cast<char*>(sector.data()), 2048);
        // Lets the navigator's own parser fill nvpck.pci from the sector, so the button's command
        // comes from where the player would read it.
        EXPECT_EQ(parse_pci(sector.data() + kPciPacketStart), 0);
        Command c{};
        std::copy(nvpck.pci.btn_cmd[list.index - 1], nvpck.pci.btn_cmd[list.index - 1] + 8, c.begin());
        return c;
    }

    void ExpectOutcome(const DecompiledList& list, const Outcome& want, u16 r) {
        // Registers are compared for every kind of outcome, so a list that reaches the right
        // target with a wrong GPRM still fails.
        for (u32 g = 0; g < kGprmCount; ++g)
            EXPECT_EQ(get_gprm(g), want.gprm[g]) << list.where << ": GPRM " << g;
        switch (want.kind) {
            case Outcome::kNone:
                EXPECT_EQ(r, NAV_RESULT_NONE) << list.where;
                break;
            case Outcome::kExit:
                EXPECT_EQ(r, NAV_RESULT_STOP) << list.where;
                break;
            case Outcome::kJumpTitle: {
                // Inside a title set, "title N" is the set's own title N.
                u32 ttn = want.number;
                // Searches the title table for the entry with this set and this title number. If
                // set 2's title 2 is the third entry, ttn becomes 3. For VMG lists the loop does
                // not run, as their numbers already count over the whole disc.
                for (u32 t = 0; list.titleset != 0 && t < tt_srpti.number_of_titles; ++t)
                    if (tt_srp[t].title_set_number == list.titleset && tt_srp[t].vts_ttn == want.number)
                        ttn = t + 1;
                EXPECT_EQ(r, NAV_RESULT_NEW_PGC) << list.where;
                // SPRM 4 holds the title's number on the disc and SPRM 5 its number within the
                // title set, so the two can differ.
                EXPECT_EQ(get_sprm(4), ttn) << list.where;
                EXPECT_EQ(get_sprm(5), tt_srp[ttn - 1].vts_ttn) << list.where;
                EXPECT_EQ(pgc_domain.load(), DOMAIN_TITLE) << list.where;
                EXPECT_EQ(next_vtsn, tt_srp[ttn - 1].title_set_number) << list.where;
                // Chapter 1 of the title, as the loaded title set's chapter
                // table gives it.
                ASSERT_NE(ptt_srp[tt_srp[ttn - 1].vts_ttn - 1], nullptr) << list.where;
                {
                    const PTT_SRP first = ptt_srp[tt_srp[ttn - 1].vts_ttn - 1][0];
                    EXPECT_EQ(next_pgcn, first.pgcn) << list.where;
                    EXPECT_EQ(next_pgn, first.pgn) << list.where;
                    // Programs count from 1, and the program map gives the first cell of each.
                    EXPECT_EQ(next_cell.load(), pgc_pgmap[first.pgn - 1]) << list.where;
                }
                break;
            }
            case Outcome::kJumpVmgmMenu:
            case Outcome::kCallVmgmMenu:
                EXPECT_EQ(r, NAV_RESULT_NEW_PGC) << list.where;
                EXPECT_EQ(pgc_domain.load(), DOMAIN_VMG_MENU) << list.where;
                EXPECT_EQ(next_pgcn, want.number) << list.where;
                // A jump and a call reach the same menu, but only the call must leave a resume
                // point. A resume_cell of 0 means the list names none, and the saved cell is then
                // not compared.
                if (want.kind == Outcome::kCallVmgmMenu) {
                    EXPECT_NE(rsm_info.kind, 0) << list.where;
                    if (want.resume_cell) {
                        EXPECT_EQ(rsm_info.cell, want.resume_cell) << list.where;
                    }
                }
                break;
        }
    }

    void CheckEveryList(const std::string& name) {
        Insert(name);
        const auto lists = Decompile(Fixture(name), disc.temp().dir() + "/unauthor");
        ASSERT_FALSE(lists.empty());
        for (const DecompiledList& list : lists) {
            // Each list runs with four starting values of GPRM 0, so that conditions on that
            // register can take different branches.
            for (u16 g0 : {0, 1, 2, 3}) {
                u16 domain = DOMAIN_VMG_MENU;
                // Loaded again for each value, since running the list may have moved the navigator
                // to another PGC.
                const std::vector<Command> commands = Load(list, &domain);
                ASSERT_FALSE(commands.empty()) << list.where;
                // Must come after Load(), which runs jumps and links of its own. The navigator and
                // Evaluate() then start from the same registers, with GPRM 0 at g0 and the rest at
                // 0.
                gprm_init();
                set_gprm(0, 0, g0);
                std::array<u16, 16> start{};
                start[0] = g0;
                const Outcome want = Evaluate(list.statements, start);
                pgc_domain = domain;
                // Cleared so that a resume point found afterwards can only come from this list.
                rsm_info = {};
                // Post-commands run once the PGC has ended; the other kinds run while its programs
                // play. The mode and the context passed to RunList() have to agree.
                pgc_mode = list.kind == "post" ? PGC_MODE_PGC_END : PGC_MODE_PROGRAMS;
                const u32 context = list.kind == "post"     ? kCmdPost
                                    : list.kind == "cell"   ? kCmdCell
                                    : list.kind == "button" ? kCmdButton
                                                            : kCmdPre;
                ExpectOutcome(list, want, RunList(commands, context));
            }
        }
    }

    std::string name_;
};

TEST_F(FixtureDisc, EveryListOfTheNtscDiscReachesItsAuthoredTarget) { CheckEveryList("dvd"); }
TEST_F(FixtureDisc, EveryListOfThePalDiscReachesItsAuthoredTarget) { CheckEveryList("dvd_pal"); }
TEST_F(FixtureDisc, EveryListOfTheGprmDiscReachesItsAuthoredTarget) { CheckEveryList("dvd_gprm"); }

TEST_F(FixtureDisc, TheGprmDiscsPostCommandsPlayItsTitlesInTheAuthoredOrder) {
    Insert("dvd_gprm");
    ASSERT_EQ(jump_ss(DOMAIN_FIRST_PLAY, 0, 0, 0, 0), NAV_RESULT_NEW_PGC);
    u16 r = RunList(Copy(pre_cmd_buff, pgc_cmdti.pre_count), kCmdPre);
    std::vector<u16> played;
    // Each title's post-commands choose the next title until one stops playback. The limit of 10
    // ends the loop if the stop never comes.
    while (r == NAV_RESULT_NEW_PGC && played.size() < 10) {
        ASSERT_EQ(pgc_domain.load(), DOMAIN_TITLE);
        played.push_back(get_sprm(4));
        pgc_mode = PGC_MODE_PGC_END;
        // The jump has loaded the new title's PGC, so the buffer now holds that title's
        // post-commands.
        r = RunList(Copy(post_cmd_buff, pgc_cmdti.post_count), kCmdPost);
    }
    EXPECT_EQ(r, NAV_RESULT_STOP);
    EXPECT_EQ(played, (std::vector<u16>{1, 3, 2, 1}));
    EXPECT_EQ(get_gprm(0), 4);
    EXPECT_EQ(get_gprm(1), 6);
}

TEST_F(FixtureDisc, ACallFromThePostCommandsResumesAtTheSavedCell) {
    Insert("dvd");
    const Command jump_title_1{0x30, 0x02, 0, 0, 0, 0x01, 0, 0};
    ASSERT_EQ(dvd_cmd(jump_title_1.data(), kCmdButton), NAV_RESULT_NEW_PGC);
    ASSERT_EQ(pgc_gi.number_of_cells, 3);
    // The position is cell 3 with chapter 1 in SPRM 7, and the call names cell 2. All three
    // differ, so the checks below show which one the resume point was built from.
    next_cell = 3;
    set_sprm(7, 1);
    pgc_mode = PGC_MODE_PGC_END;
    // Call the VMG title menu, resume at cell 2.
    const Command call{0x30, 0x08, 0x00, 0x00, 0x02, 0x42, 0, 0};
    ASSERT_EQ(dvd_cmd(call.data(), kCmdPost), NAV_RESULT_NEW_PGC);
    EXPECT_EQ(pgc_domain.load(), DOMAIN_VMG_MENU);
    EXPECT_EQ(rsm_info.kind, 3);
    // The chapter is derived from the named cell 2, not copied from SPRM 7, which still says 1.
    EXPECT_EQ(rsm_info.chapter, 2);
    EXPECT_EQ(rsm_info.domain, DOMAIN_TITLE);

    // The link that resumes, as a menu button would send it. It returns PLAY_FROM_CELL and not
    // NEW_PGC, because play continues inside the PGC at the saved cell.
    const Command resume_link{0x20, 0x01, 0, 0, 0, 0, 0, 0x10};
    ASSERT_EQ(dvd_cmd(resume_link.data(), kCmdButton), NAV_RESULT_PLAY_FROM_CELL);
    EXPECT_EQ(pgc_domain.load(), DOMAIN_TITLE);
    EXPECT_EQ(get_sprm(4), 1);
    EXPECT_EQ(get_sprm(7), 2);
    EXPECT_EQ(next_pgcn, 1);
    EXPECT_EQ(next_cell.load(), 2);
    // Three cells again, so the title's PGC has replaced the menu's.
    EXPECT_EQ(pgc_gi.number_of_cells, 3);
    // A resume point is used up by the resume.
    EXPECT_EQ(rsm_info.kind, 0);
    // Nothing is left to resume.
    EXPECT_EQ(dvd_cmd(resume_link.data(), kCmdButton), NAV_RESULT_STOP);
}

TEST_F(FixtureDisc, TargetsOutsideTheTablesLoadNothing) {
    Insert("dvd");
    const Command jump_title_1{0x30, 0x02, 0, 0, 0, 0x01, 0, 0};
    ASSERT_EQ(dvd_cmd(jump_title_1.data(), kCmdButton), NAV_RESULT_NEW_PGC);
    // The drive's read count, taken once title 1 is loaded. If it is unchanged after all cases,
    // the loaded tables alone were enough to refuse each target.
    const DRIVE_INFO before = disc.info();
    struct Case {
        const char* name;
        Command cmd;
    };
    const Case cases[] = {
        {"link to PGC 2 of 1", {0x20, 0x04, 0, 0, 0, 0, 0x00, 0x02}},
        {"link to chapter 9 of 3", {0x20, 0x05, 0, 0, 0, 0, 0x00, 0x09}},
        {"jump to VTS title 2 of 1", {0x30, 0x03, 0, 0, 0, 0x02, 0, 0}},
        {"jump to chapter 9 of VTS title 1", {0x30, 0x05, 0x00, 0x09, 0, 0x01, 0, 0}},
        {"call to VMG PGC 9", {0x30, 0x08, 0x00, 0x09, 0x01, 0xC0, 0, 0}},
    };
    // The cases run one after another without reloading, which works because each refusal leaves
    // domain, PGC and resume point as they were. The refused call must not save a resume point
    // either.
    for (const Case& k : cases) {
        EXPECT_EQ(dvd_cmd(k.cmd.data(), kCmdButton), NAV_RESULT_ERROR) << k.name;
        EXPECT_EQ(pgc_domain.load(), DOMAIN_TITLE) << k.name;
        EXPECT_EQ(next_pgcn, 1) << k.name;
        EXPECT_EQ(rsm_info.kind, 0) << k.name;
    }
    EXPECT_EQ(disc.info().reads, before.reads);
    // A jump to title 9 of 3 is clamped to the last title.
    const Command jump_title_9{0x30, 0x02, 0, 0, 0, 0x09, 0, 0};
    EXPECT_EQ(dvd_cmd(jump_title_9.data(), kCmdButton), NAV_RESULT_NEW_PGC);
    // 9 becomes 3, the last title, which is PGC 2 of title set 2.
    EXPECT_EQ(get_sprm(4), 3);
    EXPECT_EQ(next_vtsn, 2);
    EXPECT_EQ(next_pgcn, 2);
}

// Targets that the loaded tables can refuse load nothing and change no
// register; once another title set is loaded for a target it lacks, the list
// cannot go on in the replaced tables and playback stops.
TEST_F(FixtureDisc, TargetsMissingAcrossTitleSetsStop) {
    Insert("dvd");
    const Command jump_title_1{0x30, 0x02, 0, 0, 0, 0x01, 0, 0};
    const auto enter_title_1 = [&] {
        ASSERT_EQ(dvd_cmd(jump_title_1.data(), kCmdButton), NAV_RESULT_NEW_PGC);
        ASSERT_EQ(next_vtsn, 1);
        // Chapter 2, so that a register left alone can be told from one reset to chapter 1.
        set_sprm(7, 2);
    };
    const u32 set_2_start = tt_srp[2].title_set_start;

    // The second title set has no menus.
    enter_title_1();
    const Command root_menu_of_set_2{0x30, 0x06, 0x00, 0x01, 0x02, 0x83, 0, 0};
    // Whether set 2 has a root menu is known only after its tables have replaced set 1's. The
    // result is therefore STOP and not ERROR, and next_vtsn already names set 2.
    EXPECT_EQ(dvd_cmd(root_menu_of_set_2.data(), kCmdButton), NAV_RESULT_STOP);
    EXPECT_EQ(next_vtsn, 2);
    EXPECT_EQ(next_vts_sa, set_2_start);
    EXPECT_EQ(next_pgcn, 0) << "set 1's PGC 1 is not loaded in set 2";
    // So a jump to set 2's PGC 1 loads it instead of playing set 1's.
    const Command chapter_1_of_vts_title_1{0x30, 0x05, 0x00, 0x01, 0, 0x01, 0, 0};
    // Cleared so that the check below sees a sector from this jump and not from an earlier read.
    last_sector_address = 0;
    EXPECT_EQ(dvd_cmd(chapter_1_of_vts_title_1.data(), kCmdButton), NAV_RESULT_NEW_PGC);
    EXPECT_EQ(next_pgcn, 1);
    EXPECT_GE(last_sector_address, set_2_start) << "the PGC read from set 2's tables";

    // Title 3 named as a VTS title that its title set lacks.
    enter_title_1();
    const u8 vts_ttn = tt_srp[2].vts_ttn;
    // Changes the loaded title table so that title 3 names a VTS title its set does not have. The
    // table itself cannot show this, so set 2 is loaded first and playback then stops.
    tt_srp[2].vts_ttn = 5;
    const Command jump_title_3{0x30, 0x02, 0, 0, 0, 0x03, 0, 0};
    EXPECT_EQ(dvd_cmd(jump_title_3.data(), kCmdButton), NAV_RESULT_STOP);
    EXPECT_EQ(next_vtsn, 2);
    EXPECT_EQ(next_pgcn, 0);
    // The later steps use title 3's entry again and need its real number.
    tt_srp[2].vts_ttn = vts_ttn;

    // Refused before anything loads.
    enter_title_1();
    const DRIVE_INFO before = disc.info();
    const u16 chapters = tt_srp[2].number_of_chapters;
    // The number of chapters is in the title table, so this refusal needs no other title set and
    // returns ERROR.
    tt_srp[2].number_of_chapters = 0;
    EXPECT_EQ(dvd_cmd(jump_title_3.data(), kCmdButton), NAV_RESULT_ERROR) << "a title without chapters";
    tt_srp[2].number_of_chapters = chapters;
    // Title 2 now points to title 7 of set 1, which is the loaded set. Its chapter table can
    // answer without a read, so this is ERROR where the same kind of gap in set 2 gave STOP.
    tt_srp[1].vts_ttn = 7;
    tt_srp[1].title_set_number = 1;
    const Command jump_title_2{0x30, 0x02, 0, 0, 0, 0x02, 0, 0};
    EXPECT_EQ(dvd_cmd(jump_title_2.data(), kCmdButton), NAV_RESULT_ERROR) << "VTS title 7 of set 1";
    EXPECT_EQ(get_sprm(4), 1);
    EXPECT_EQ(get_sprm(5), 1);
    // The chapter set by enter_title_1() is still there, so neither refused jump touched the
    // registers.
    EXPECT_EQ(get_sprm(7), 2);
    EXPECT_EQ(next_vtsn, 1);
    EXPECT_EQ(next_pgcn, 1);
    EXPECT_EQ(disc.info().reads, before.reads);
}

TEST_F(FixtureDisc, ALinkToAChapterOutsideTheTitleDomainLoadsNothing) {
    Insert("dvd");
    const Command jump_title_1{0x30, 0x02, 0, 0, 0, 0x01, 0, 0};
    ASSERT_EQ(dvd_cmd(jump_title_1.data(), kCmdButton), NAV_RESULT_NEW_PGC);
    // Loads the VMG title menu's PGC directly, then sets PGC number and domain by hand to match
    // it.
    u16 pgcn = 1;
    ASSERT_EQ(dvd_title_menu(&pgcn), 0);
    next_pgcn = pgcn;
    pgc_domain = DOMAIN_VMG_MENU;
    const DRIVE_INFO before = disc.info();
    // Title 1 does have a chapter 1, so the domain is the only reason left for the refusal.
    const Command link_chapter_1{0x20, 0x05, 0, 0, 0, 0, 0x00, 0x01};
    EXPECT_EQ(dvd_cmd(link_chapter_1.data(), kCmdButton), NAV_RESULT_ERROR);
    EXPECT_EQ(pgc_domain.load(), DOMAIN_VMG_MENU);
    EXPECT_EQ(get_sprm(7), 1);
    EXPECT_EQ(disc.info().reads, before.reads);
}

TEST_F(FixtureDisc, AResumeToAMissingPgcChangesNothingOrStops) {
    Insert("dvd");
    const Command jump_title_1{0x30, 0x02, 0, 0, 0, 0x01, 0, 0};
    struct Case {
        const char* name;
        u8 vtsn;
        u32 vts_start;
        u16 result;
    };
    // The three cases differ in when the missing PGC can be noticed: before anything is replaced
    // the answer is ERROR, afterwards it is STOP.
    const Case cases[] = {
        // The loaded title set answers before anything changes.
        {"PGC 9 of the loaded title set", 1, tt_srp[0].title_set_start, NAV_RESULT_ERROR},
        // The other title set is known only once it is loaded.
        {"PGC 9 of the other title set", 2, tt_srp[2].title_set_start, NAV_RESULT_STOP},
        // A title set whose information cannot be read stops too.
        {"a title set at a sector without one", 2, 1, NAV_RESULT_STOP},
    };
    for (const Case& k : cases) {
        // Brings title set 1 back for each pass, since the cases that stop leave the navigator on
        // set 2.
        ASSERT_EQ(dvd_cmd(jump_title_1.data(), kCmdButton), NAV_RESULT_NEW_PGC);
        // The resume point is written by hand, as a call would save it, with PGC 9, which neither
        // title set has.
        rsm_info = {};
        rsm_info.kind = 1;
        rsm_info.vtsn = k.vtsn;
        rsm_info.vts_start = k.vts_start;
        rsm_info.domain = DOMAIN_TITLE;
        rsm_info.ttn = 3;
        rsm_info.vts_ttn = 2;
        rsm_info.pgcn = 9;
        rsm_info.cell = 1;
        rsm_info.chapter = 1;
        EXPECT_EQ(resume(), k.result) << k.name;
        // A refused resume keeps title, title set and the resume point itself. One that stops has
        // used the point up and shows no loaded PGC.
        if (k.result == NAV_RESULT_ERROR) {
            EXPECT_EQ(get_sprm(4), 1) << k.name;
            EXPECT_EQ(next_vtsn, 1) << k.name;
            EXPECT_EQ(rsm_info.kind, 1) << k.name;
        } else {
            EXPECT_EQ(next_vtsn, 2) << k.name;
            EXPECT_EQ(rsm_info.kind, 0) << k.name;
            EXPECT_EQ(next_pgcn, 0) << k.name << ": no PGC of the replaced title set claimed loaded";
        }
    }
}

}  // namespace
}  // namespace dvdcmd_test
