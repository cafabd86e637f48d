// The play location: taken from the registers under the NAV-pack lock, and
// replayed only when it fits the disc's tables.
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/navpack/parstask.h"
#include "startup_fixture.h"

namespace startup_test {
namespace {

TEST_F(StartupTest, SetLocationFillsTheRegisterFieldsOnly) {
    next_vts_sa = 1234;
    valid_lbn_for_rsm = 5678;
    next_cell = 4;
    pgc_domain = DOMAIN_TITLE;
    next_vtsn = 2;
    const u32 sprms[7] = {1, 2, 4, 5, 6, 7, 8};
    for (u32 i = 0; i < 7; ++i) sprm[sprms[i]] = static_cast<u16>(100 + i);
    sprm[3] = 3;
    for (u32 i = 0; i < kGprmCount; ++i) (void)set_gprm(i, 0, static_cast<u16>(0x100 + i));

    tagNAV_DVD_LOCATION r{};
    r.size = 0xAAAAAAAA;
    r.resumable = 0x55;
    std::memset(r.unused, 0x66, sizeof r.unused);
    set_location(&r);
    EXPECT_EQ(r.size, 0xAAAAAAAAu);
    EXPECT_EQ(r.resumable, 0x55);
    EXPECT_TRUE(std::all_of(std::begin(r.unused), std::end(r.unused), [](u8 b) { return b == 0x66; }));
    EXPECT_EQ(r.vts_start, 1234u);
    EXPECT_EQ(r.nv_pck_lbn, 5678u);
    EXPECT_EQ(r.cell, 4);
    EXPECT_EQ(r.domain, DOMAIN_TITLE);
    EXPECT_EQ(r.vtsn, 2);
    for (u32 i = 0; i < 7; ++i) EXPECT_EQ(r.sprm[i], 100 + i) << "SPRM " << sprms[i];
    for (u32 i = 0; i < kGprmCount; ++i) EXPECT_EQ(r.gprm[i], 0x100 + i);
    EXPECT_EQ(r.angle, 3u);
    // The lock is given back.
    EXPECT_EQ(OS_SemTakeMsec(nvpck_sem, 0), 0);
    (void)OS_SemGive(nvpck_sem);
}

class PlayLocationTest : public StartupTest {
protected:
    // A valid record of title `ttn`'s first chapter on the started disc.
    tagNAV_DVD_LOCATION titleRecord(u32 ttn) {
        const TT_SRP& t = tt_srp[ttn - 1];
        tagNAV_DVD_LOCATION r{};
        r.vts_start = t.title_set_start;
        r.vtsn = t.title_set_number;
        r.domain = DOMAIN_TITLE;
        r.cell = 1;
        r.resumable = 1;
        r.sprm[0] = 15;
        r.sprm[1] = 62;
        r.sprm[2] = static_cast<u16>(ttn);
        r.sprm[3] = t.vts_ttn;
        r.sprm[4] = 1;
        r.sprm[5] = 1;
        r.sprm[6] = 1024;
        r.angle = 1;
        r.nv_pck_lbn = 77;
        r.gprm[3] = 0x3333;
        return r;
    }
    void startPlaying(const char* image) {
        ASSERT_EQ(start(Fixture(image)), 4);
        nav_state = NAV_STATE_PLAY;
    }
};

TEST_F(PlayLocationTest, ResumesAtTheRecord) {
    startPlaying("dvd.iso");
    const u32 ttn = tt_srpti.number_of_titles;
    const tagNAV_DVD_LOCATION r = titleRecord(ttn);
    LogCapture cap;
    play_location(const_cast<tagNAV_DVD_LOCATION*>(&r));
    EXPECT_FALSE(cap.contains("refused")) << cap.text();
    EXPECT_EQ(next_vtsn, r.vtsn);
    EXPECT_EQ(pgc_domain, DOMAIN_TITLE);
    EXPECT_EQ(sprm[4], ttn);
    EXPECT_EQ(rsm_nv_pck_lbn, 77u);
    EXPECT_EQ(get_gprm(3), 0x3333);
    EXPECT_EQ(next_cell, 1);
    EXPECT_EQ(menu_rsm, 0) << "the cell request took the resume";
    EXPECT_EQ(nav_state, NAV_STATE_PLAY);
    // The programs started: the cell request took the resume point
    // (menu_rsm), and the post-commands come after the cell.
    EXPECT_EQ(pgc_mode, PGC_MODE_POST_COMMANDS);
}

TEST_F(PlayLocationTest, RecordWithoutTitleSetStartDoesNothing) {
    startPlaying("dvd.iso");
    tagNAV_DVD_LOCATION r = titleRecord(1);
    r.vts_start = 0;
    LogCapture cap;
    play_location(&r);
    EXPECT_EQ(cap.text(), "");
    EXPECT_EQ(nav_state, NAV_STATE_PLAY);
}

// Records from a file or the host that do not fit the disc are not played.
// What the video manager's tables can refuse leaves playback going; what only
// the record's title set can refuse comes after playback was stopped, and
// then the navigator ends stopped with the registers it had.
struct OutOfRange {
    const char* name;
    void (*breakIt)(tagNAV_DVD_LOCATION&);
    const char* what;
    bool stops;
};

class OutOfRangeTest : public PlayLocationTest, public ::testing::WithParamInterface<OutOfRange> {};

TEST_P(OutOfRangeTest, IsRefused) {
    startPlaying("dvd.iso");
    // Title 3 lives in the second title set: a refusal after its load.
    tagNAV_DVD_LOCATION r = titleRecord(3);
    GetParam().breakIt(r);
    sprm[4] = 1;
    sprm[8] = 2048;
    (void)set_gprm(3, 0, 0x1111);
    pgc_domain = DOMAIN_TITLE;
    next_pgcn = 1;
    player_state = PLAYER_STATE_NORMAL;
    during_search = 0;
    events.clear();
    LogCapture cap;
    play_location(&r);
    EXPECT_TRUE(cap.contains(std::string("refused, ") + GetParam().what)) << cap.text();
    EXPECT_FALSE(cap.contains("pgc_play")) << GetParam().name;
    EXPECT_EQ(sprm[4], 1);
    EXPECT_EQ(sprm[8], 2048);
    EXPECT_EQ(get_gprm(3), 0x1111);
    EXPECT_EQ(pgc_domain, DOMAIN_TITLE);
    if (GetParam().stops) {
        EXPECT_EQ(nav_state, NAV_STATE_IDLE);
        EXPECT_EQ(player_state, PLAYER_STATE_STOPPED);
        EXPECT_EQ(events, (std::vector<Event>{{3, 1, 0}}));
        // The title set loaded is the one the navigator names, with no PGC
        // of it claimed loaded.
        EXPECT_EQ(next_vts_sa, r.vts_start);
        EXPECT_EQ(next_vtsn, r.vtsn);
        EXPECT_EQ(next_pgcn, 0);
    } else {
        EXPECT_EQ(nav_state, NAV_STATE_PLAY);
        EXPECT_EQ(player_state, PLAYER_STATE_NORMAL);
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(next_pgcn, 1);
        // Refused the same way on a restart from stop: no search is left
        // pending to hide the next NAV pack's time.
        nav_state = NAV_STATE_STOPPED;
        during_search = 0;
        play_location(&r);
        EXPECT_EQ(during_search, 0) << GetParam().name;
    }
    EXPECT_EQ(during_search, 0) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Records, OutOfRangeTest,
    ::testing::Values(
        OutOfRange{"domain", [](tagNAV_DVD_LOCATION& r) { r.domain = 7; }, "domain 7", false},
        OutOfRange{"title_set_0", [](tagNAV_DVD_LOCATION& r) { r.vtsn = 0; }, "title set 0", false},
        OutOfRange{"title_set_99", [](tagNAV_DVD_LOCATION& r) { r.vtsn = 99; }, "title set 99", false},
        OutOfRange{"start_sector", [](tagNAV_DVD_LOCATION& r) { r.vts_start += 1; }, "title set start",
                   false},
        OutOfRange{"title_0", [](tagNAV_DVD_LOCATION& r) { r.sprm[2] = 0; }, "title 0", false},
        OutOfRange{"title_past_end", [](tagNAV_DVD_LOCATION& r) { r.sprm[2] = 99; }, "title 99", false},
        OutOfRange{"chapter", [](tagNAV_DVD_LOCATION& r) { r.sprm[5] = 999; }, "chapter 999", false},
        OutOfRange{"angle_0", [](tagNAV_DVD_LOCATION& r) { r.angle = 0; }, "angle 0", false},
        OutOfRange{"angle_past_title", [](tagNAV_DVD_LOCATION& r) { r.angle = 2; }, "angle 2", false},
        OutOfRange{"menu_angle_10",
                   [](tagNAV_DVD_LOCATION& r) {
                       r.domain = DOMAIN_VTS_MENU;
                       r.angle = 10;
                   },
                   "angle 10", false},
        OutOfRange{"vts_title", [](tagNAV_DVD_LOCATION& r) { r.sprm[3] = 50; }, "VTS title 50", true},
        OutOfRange{"pgc", [](tagNAV_DVD_LOCATION& r) { r.sprm[4] = 500; }, "PGC 500", true},
        OutOfRange{"cell_0", [](tagNAV_DVD_LOCATION& r) { r.cell = 0; }, "cell 0", true},
        OutOfRange{"cell_past_end", [](tagNAV_DVD_LOCATION& r) { r.cell = 200; }, "cell 200", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Registers a record restores without a table to refuse it by: a button that
// is no button is button 1; a chapter of another PGC does not pick the
// program.
TEST_F(PlayLocationTest, RestoredButtonAndProgramFitThePgc) {
    struct Case {
        const char* name;
        u32 ttn;
        u16 pgcn;
        u16 chapter;
        u16 button;
        u16 want_button;
        u8 want_pgn;
    };
    // dvd.iso: title 2 is PGC 1 of the second title set (chapters 1 and 2 at
    // programs 1 and 2), title 3 its PGC 2 of one program.
    const Case cases[] = {
        {"button 3 kept", 2, 1, 2, 3 * 1024, 3 * 1024, 2},
        {"button 40", 2, 1, 1, 40 * 1024, 1024, 1},
        {"button 0", 2, 1, 1, 0, 1024, 1},
        {"low bits set", 2, 1, 1, 2 * 1024 + 1, 1024, 1},
        {"chapter 2 of PGC 1 in PGC 2", 2, 2, 2, 1024, 1024, 1},
    };
    for (const Case& k : cases) {
        startPlaying("dvd.iso");
        tagNAV_DVD_LOCATION r = titleRecord(k.ttn);
        r.sprm[4] = k.pgcn;
        r.sprm[5] = k.chapter;
        r.sprm[6] = k.button;
        LogCapture cap;
        play_location(&r);
        EXPECT_FALSE(cap.contains("refused")) << k.name << cap.text();
        EXPECT_EQ(next_pgcn, k.pgcn) << k.name;
        EXPECT_EQ(sprm[8], k.want_button) << k.name;
        EXPECT_EQ(next_pgn, k.want_pgn) << k.name;
        EXPECT_LE(next_pgn, pgc_gi.number_of_programs) << k.name;
    }
}

TEST_F(PlayLocationTest, ParentalBlockStopsAndKeepsTheWaitRecord) {
    sprm[12] = static_cast<u16>('U' << 8 | 'S');
    startPlaying("dvd_parental.iso");
    sprm[13] = 3;
    power_on_flag = 0;
    fWaiting_Parental_Play = 0;
    const tagNAV_DVD_LOCATION r = titleRecord(1);  // VTS 1 PGC 1: restricted
    LogCapture cap;
    play_location(const_cast<tagNAV_DVD_LOCATION*>(&r));
    // The logo first (once per power-on), then the question to the host.
    EXPECT_EQ(events, (std::vector<Event>{{61, 2, 0}, {34, 0, 0}}));
    EXPECT_EQ(nav_state, NAV_STATE_IDLE);
    EXPECT_EQ(player_state, PLAYER_STATE_STOPPED);
    EXPECT_EQ(pgc_domain, DOMAIN_FIRST_PLAY);
    EXPECT_EQ(fWaiting_Parental_Play, 1);
    EXPECT_EQ(parental_location.resumable, 1);
    tagNAV_DVD_LOCATION expected = r;
    expected.resumable = 1;
    EXPECT_EQ(std::memcmp(&parental_location, &expected, sizeof expected), 0);
    EXPECT_FALSE(cap.contains("pgc_play"));
}

}  // namespace
}  // namespace startup_test
