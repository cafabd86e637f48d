/*
 * Checks how check_parental() lets a PGC play, exchanges it for another of its block or refuses
 * it, and how parse_pgci() stops playback after a refusal. The fixture supplies a search pointer
 * table, a list of three countries and their level masks, while sprm[12] and sprm[13] hold the
 * user's country and level. The answer comes back in several places at once: the return value, the
 * PGC number passed in by pointer, and the globals parental_prohibit and country_index. Tests call
 * Use() to install their PGCs after SetUp() has filled the rest.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "usrapi/usrapi.h"

namespace {

// The two ASCII letters with the first in the high byte: 0x55 is U and 0x53 is S.
constexpr u16 kUs = 0x5553;
constexpr u16 kLevel4Mask = 0x0010;

// Search pointer: block mode and type, parental mask.
PGCI_SRP Pgc(u8 mode, u8 type, u16 mask) {
    // The block mode takes the top two bits and the type the two below. Pgc(2, 1, 0x40) gives a
    // second byte of 0x80 | 0x10 = 0x90, and the mask is stored high byte first as 0x00, 0x40.
    return {{0x81, static_cast<u8>(mode << 6 | type << 4), static_cast<u8>(mask >> 8), static_cast<u8>(mask)},
            0};
}

// The title domain of title set 1 with the PGCs `pgcs`, checked at level 4 in
// the US, whose masks at level 4 pass bit 4.
class ParentalTest : public ::testing::Test {
protected:
    void Use(std::vector<PGCI_SRP> pgcs) {
        // The global pointer refers to this vector's storage, so the fixture keeps it as a member,
        // and it must not be resized afterwards without calling Use() again.
        pgcs_ = std::move(pgcs);
        vts_pgci_srp = pgcs_.data();
        vts_pgciti.number_of_pgcs = static_cast<u16>(pgcs_.size());
    }
    void SetUp() override {
        vmgi_mat = {};
        vmgi_mat.ptl_mait = 5;
        ptl_maiti = {3, 1, 0};
        ptl_mai_srp[0] = {0x4A50, 8};  // JP
        ptl_mai_srp[1] = {0x4445, 8};  // DE
        ptl_mai_srp[2] = {kUs, 8};
        std::memset(ptl_lvli, 0, sizeof ptl_lvli);
        // The indices are the country's entry (2), the level less one (4 - 1 = 3) and the title
        // set (1). Entry 0 gets a different mask below, so looking in the wrong country's table
        // changes the outcome.
        ptl_lvli[2][3][1] = kLevel4Mask;
        ptl_lvli[0][3][1] = 0x0001;
        next_vtsn = 1;
        sprm[12] = kUs;
        sprm[13] = 4;
        pgc_domain = DOMAIN_TITLE;
        parental_prohibit = 0;
        // No entry has this index, so a 7 that is still there later proves that no country was
        // looked up.
        country_index = 7;
    }
    void TearDown() override {
        vts_pgci_srp = nullptr;
        vts_pgciti = {};
        pgc_domain = DOMAIN_FIRST_PLAY;
        sprm[13] = 0;
    }
    std::vector<PGCI_SRP> pgcs_;
};

TEST_F(ParentalTest, ChoicesOfTheCheck) {
    struct Row {
        const char* what;
        std::vector<PGCI_SRP> pgcs;
        u16 asked;
        int result;
        u16 played;
    };
    // One bit in common with the level's mask is enough to pass: 0x8010 & 0x0010 is not 0, while
    // 0x0020 & 0x0010 is.
    const PGCI_SRP pass = Pgc(0, 0, kLevel4Mask | 0x8000), fail = Pgc(0, 0, 0x0020);
    // The walk goes forward from the PGC asked for and takes the first that passes. If it reaches
    // the member with block mode 3, that one is played even when its mask fails. If the block
    // breaks off before such a member, the check refuses and leaves the number as it was asked.
    const Row rows[] = {
        {"outside a block, passing", {pass}, 1, 0, 1},
        {"outside a block, failing", {pass, fail}, 2, kParentalRefused, 2},
        {"a block member replaced by the first later one that passes",
         {pass, Pgc(1, 1, 0x20), Pgc(2, 1, 0x40), Pgc(2, 1, kLevel4Mask), Pgc(3, 1, kLevel4Mask)},
         2,
         0,
         4},
        {"a passing member is its own choice", {Pgc(1, 1, kLevel4Mask), Pgc(3, 1, 0x20)}, 1, 0, 1},
        {"none passing: the block's last PGC is played",
         {Pgc(1, 1, 0x20), Pgc(2, 1, 0x40), Pgc(3, 1, 0x80)},
         1,
         0,
         3},
        {"a block at the table's end without a passing member is refused, not wrapped to PGC 1",
         {Pgc(2, 1, kLevel4Mask), Pgc(1, 1, 0x20), Pgc(2, 1, 0x20)},
         2,
         kParentalRefused,
         2},
        {"the walk never enters the next block",
         {Pgc(1, 1, 0x20), Pgc(2, 1, 0x40), Pgc(1, 1, kLevel4Mask), Pgc(3, 1, kLevel4Mask)},
         1,
         kParentalRefused,
         1},
        {"the walk never leaves for a PGC outside any block",
         {Pgc(1, 1, 0x20), Pgc(0, 0, kLevel4Mask)},
         1,
         kParentalRefused,
         1},
        {"a block with no end and no passing member is refused",
         {Pgc(1, 1, 0x20), Pgc(2, 1, 0x40), Pgc(2, 1, 0x80)},
         2,
         kParentalRefused,
         2},
    };
    for (const Row& row : rows) {
        // The check writes parental_prohibit and country_index, so without a fresh start a row
        // could pass on the values of the row before.
        SetUp();
        Use(row.pgcs);
        u16 pgcn = row.asked;
        EXPECT_EQ(check_parental(&pgcn), row.result) << row.what;
        EXPECT_EQ(pgcn, row.played) << row.what;
        EXPECT_EQ(parental_prohibit, row.result ? DOMAIN_TITLE : 0) << row.what;
        EXPECT_EQ(country_index, 2) << row.what;
    }
}

TEST_F(ParentalTest, CountryEntry) {
    Use({Pgc(0, 0, 0x0001)});  // passes only JP's level 4 mask
    struct Row {
        u16 first_code;
        u16 user;
        u16 index;
        int result;
    };
    // With 0x5A5A in the first entry, that entry is taken although the US has its own at index 2.
    // A user country absent from the list also falls back to entry 0, whose mask 0x0001 lets this
    // PGC pass.
    const Row rows[] = {{0x4A50, kUs, 2, kParentalRefused}, {0x5A5A, kUs, 0, 0}, {0x4A50, 0x4652, 0, 0}};
    for (const Row& row : rows) {
        ptl_mai_srp[0].country_code = row.first_code;
        sprm[12] = row.user;
        u16 pgcn = 1;
        EXPECT_EQ(check_parental(&pgcn), row.result) << std::hex << row.first_code << " " << row.user;
        EXPECT_EQ(country_index, row.index) << std::hex << row.first_code << " " << row.user;
    }
}

TEST_F(ParentalTest, LevelOffTouchesNothing) {
    Use({Pgc(0, 0, 0x0020)});
    sprm[13] = kParentalOff;
    // This entry would be taken for any user country in the test above, so a lookup would change
    // country_index from 7 to 0.
    ptl_mai_srp[0].country_code = 0x5A5A;
    u16 pgcn = 1;
    EXPECT_EQ(check_parental(&pgcn), 0);
    EXPECT_EQ(country_index, 7) << "no country is looked up";
    EXPECT_EQ(parental_prohibit, 0);
    vmgi_mat.ptl_mait = 0;
    // The level has to be on again, or it would be what allows the PGC and the absent tables would
    // go untested.
    sprm[13] = 4;
    EXPECT_EQ(check_parental(&pgcn), 0) << "a disc without parental tables allows";
    EXPECT_EQ(country_index, 7);
}

std::vector<ZEBU_STATUS_EVENT> events;
i32 Record(ZEBU_STATUS_EVENT* event, void*) {
    // Copies the event, so the list does not depend on how long the pointer stays valid after the
    // callback returns.
    events.push_back(*event);
    return 0;
}

TEST_F(ParentalTest, RefusalStopsPlaybackAndReadsNothing) {
    Use({Pgc(0, 0, 0x0020)});
    ASSERT_EQ(UsrInitialize(), 0);
    ASSERT_EQ(UsrRegisterCallback(Record, nullptr), 0);
    // Drops whatever arrived during initialisation and registration, so the events counted below
    // come from the refusal.
    events.clear();
    nv_pck_ready = 0;
    nav_state = NAV_STATE_PLAY;
    player_state = PLAYER_STATE_NORMAL;
    // An arbitrary mark: a sector read on the way would replace it.
    last_sector_address = 1234;
    u16 pgcn = 1;
    EXPECT_EQ(parse_pgci(&pgcn), kParentalRefused);
    EXPECT_EQ(nv_pck_ready, 1);
    EXPECT_EQ(nav_state, NAV_STATE_STOPPED);
    EXPECT_EQ(player_state, PLAYER_STATE_STOPPED);
    EXPECT_EQ(pgc_domain, DOMAIN_FIRST_PLAY);
    EXPECT_EQ(last_sector_address, 1234u) << "no sector was read";
    // The logo shown before them may send its own.
    ASSERT_GE(events.size(), 2u);
    // Only the final two events are examined, as others may come first. The size check above keeps
    // the unsigned subtraction from wrapping.
    const ZEBU_STATUS_EVENT* last = &events[events.size() - 2];
    EXPECT_EQ(last[0].type, 35u);
    EXPECT_EQ(last[1].type, 3u);
    EXPECT_EQ(last[1].p1, 1u);
    EXPECT_EQ(UsrRemoveCallback(Record), 0);
    EXPECT_EQ(UsrUninitialize(), 0);
}

}  // namespace
