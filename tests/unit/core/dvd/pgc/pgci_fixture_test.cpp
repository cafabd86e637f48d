// The parental choices and playback modes of the patched dvd.iso copies.
#include <gtest/gtest.h>

#include <vector>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "fixtures/dvd_nav_disc.h"
#include "usrapi/usrapi.h"

namespace dvdnav_test {
namespace {

// Each test inserts a disc image, loads a title PGC through LoadTitlePgc and checks what
// parse_pgci leaves in the navigator's globals. The level goes in through sprm[13] and the country
// through sprm[12], while status events come back through the registered callback into one shared
// vector. Those globals outlive a test, so the fixture sets them before each one and puts the
// domain and level back afterwards.
constexpr u16 kUs = 0x5553;

std::vector<ZEBU_STATUS_EVENT> events;
// Copies the event, so the vector stays valid after the callback returns.
i32 Record(ZEBU_STATUS_EVENT* event, void*) {
    events.push_back(*event);
    return 0;
}

class PgciFixtureTest : public DvdNavDiscTest {
protected:
    void SetUp() override {
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(Record, nullptr), 0);
        // Drops whatever earlier tests or the registration itself left in the shared vector.
        events.clear();
        last_sector_address = 0;
        sprm[12] = kUs;
    }
    void TearDown() override {
        EXPECT_EQ(UsrRemoveCallback(Record), 0);
        EXPECT_EQ(UsrUninitialize(), 0);
        pgc_domain = DOMAIN_FIRST_PLAY;
        sprm[13] = 0;
    }
    // The result of loading title PGC `pgcn` of title set `vts` at `level`.
    int LoadTitlePgc(u32 vts, u16* pgcn, u16 level) {
        // Title sets count from 1 and vts_file from 0, so set 2 is entry 1. The set's tables must
        // be loaded before parse_pgci looks up the PGC.
        next_vts_sa = vts_file[vts - 1].ifoLba;
        next_vtsn = static_cast<u8>(vts);
        // An EXPECT, since gtest's ASSERT macros need a function returning void.
        EXPECT_EQ(get_vtsi_ifo(next_vts_sa), 0);
        pgc_domain = DOMAIN_TITLE;
        sprm[13] = level;
        return parse_pgci(pgcn);
    }
};

TEST_F(PgciFixtureTest, ParentalChoices) {
    // asked goes in through the pointer and played is what parse_pgci leaves there: in the third
    // row 1 becomes 2.
    struct Row {
        const char* disc;
        u16 level;
        u32 vts;
        u16 asked;
        int result;
        u16 played;
        u16 country;
        const char* why;
    };
    const Row rows[] = {
        {"dvd_parental.iso", 5, 1, 1, kParentalRefused, 1, 1, "US at 5 is below its threshold 6"},
        {"dvd_parental.iso", 6, 1, 1, 0, 1, 1, "US at 6 passes"},
        {"dvd_parental.iso", 5, 2, 1, 0, 2, 1, "the block's first member fails: its last is played"},
        {"dvd_parental.iso", 6, 2, 1, 0, 1, 1, "the block's first member passes"},
        {"dvd_parental_nocountry.iso", 5, 1, 1, 0, 1, 0, "no US: DE's threshold 4 applies"},
        {"dvd_parental_nocountry.iso", 3, 1, 1, kParentalRefused, 1, 0, "DE at 3 is below 4"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(disc.insert(Fixture(row.disc), true)) << row.disc;
        events.clear();
        // A refused row leaves the state stopped, so each row starts from play again.
        nav_state = NAV_STATE_PLAY;
        u16 pgcn = row.asked;
        EXPECT_EQ(LoadTitlePgc(row.vts, &pgcn, row.level), row.result) << row.disc << ": " << row.why;
        EXPECT_EQ(pgcn, row.played) << row.disc << ": " << row.why;
        EXPECT_EQ(country_index, row.country) << row.disc << ": " << row.why;
        if (row.result == kParentalRefused) {
            ASSERT_GE(events.size(), 2u) << row.why;  // the logo may send its own first
            // The size check above keeps this unsigned subtraction from wrapping when fewer than
            // two events came.
            const ZEBU_STATUS_EVENT* last = &events[events.size() - 2];
            EXPECT_EQ(last[0].type, 35u);
            EXPECT_EQ(last[1].type, 3u);
            EXPECT_EQ(last[1].p1, 1u);
            EXPECT_EQ(nav_state, NAV_STATE_STOPPED);
            EXPECT_EQ(pgc_domain, DOMAIN_FIRST_PLAY);
        } else {
            EXPECT_TRUE(events.empty()) << row.why;
            EXPECT_EQ(nav_state, NAV_STATE_PLAY) << row.why;
        }
    }
}

TEST_F(PgciFixtureTest, ParentalOffTouchesNothing) {
    ASSERT_TRUE(disc.insert(Fixture("dvd_parental.iso"), true));
    // 9 is a marker that a country lookup would overwrite, as the rows above expect 0 or 1.
    country_index = 9;
    parental_prohibit = 0;
    u16 pgcn = 1;
    EXPECT_EQ(LoadTitlePgc(1, &pgcn, kParentalOff), 0);
    EXPECT_EQ(country_index, 9);
    EXPECT_EQ(parental_prohibit, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(PgciFixtureTest, RandomAndShuffleModes) {
    ASSERT_TRUE(disc.insert(Fixture("dvd_playmodes.iso"), true));
    struct Row {
        u32 vts;
        u16 mode;
        u8 count;
    };
    // The mode is 1 for random and 2 for shuffle.
    for (const Row& row : {Row{1, 1, 2}, Row{2, 2, 1}}) {
        u16 pgcn = 1;
        ASSERT_EQ(LoadTitlePgc(row.vts, &pgcn, kParentalOff), 0) << row.vts;
        EXPECT_EQ(playback_mode, row.mode) << row.vts;
        EXPECT_EQ(pg_repeat_count, row.count) << row.vts;
    }
}

}  // namespace
}  // namespace dvdnav_test
