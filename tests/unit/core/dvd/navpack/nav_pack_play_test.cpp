// What a NAV pack of title 1 means for playback: VOBU stills, the angle
// block report, A-B repeat at point B and scans into a restricted cell.
#include "navpack_rig.h"

namespace navpack_test {
namespace {

u32 OracleCellOf(const dvdifo::NavPack& pack) {
    for (u32 k = 1; k <= pgc_gi.number_of_cells; ++k)
        if (pack.fields.dsiLbn >= c_pbi[k - 1].first_vobu_start &&
            pack.fields.dsiLbn <= c_pbi[k - 1].last_vobu_end)
            return k;
    return 0;
}

class NavPackPlay : public NavPackTest {
protected:
    void SetUp() override {
        NavPackTest::SetUp();
        PlayTitle1();
        packs_ = TitlePacks();
        ASSERT_GT(packs_.size(), 2u);
    }
    std::vector<dvdifo::NavPack> packs_;
};

TEST_F(NavPackPlay, AVobuStillHoldsInNormalPlayButNotInAScan) {
    c_pbi[0].category[1] |= 0x40;
    struct Case {
        u8 playerState;
        int result;
        u32 navState;
    };
    for (const Case& c :
         {Case{PLAYER_STATE_NORMAL, 1, NAV_STATE_PAUSE}, Case{PLAYER_STATE_FORWARD_TRICK, 0, NAV_STATE_PLAY},
          Case{PLAYER_STATE_BACKWARD_TRICK, 0, NAV_STATE_PLAY}}) {
        SCOPED_TRACE(static_cast<int>(c.playerState));
        nav_state = NAV_STATE_PLAY;
        player_state = c.playerState;
        next_cell = 1;
        adjust_nv_tmr = 1;
        EXPECT_EQ(Feed(packs_[0].sector), c.result);
        EXPECT_EQ(nav_state, c.navState);
        if (c.result == 1) {
            EXPECT_EQ(adjust_nv_tmr, 0);
        }
    }
}

TEST_F(NavPackPlay, AnAngleBlockOfAMultiAngleTitleIsReportedOnceAndItsEndToo) {
    c_pbi[0].category[0] = 0x50;  // first cell of an angle block
    tt_srp[0].number_of_angles = 2;
    sprm[3] = 1;
    ASSERT_EQ(Feed(packs_[0].sector), 0);
    ASSERT_EQ(Feed(packs_[1].sector), 0);
    EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_ANGLE_AVAILABLE, 1}}));
    clearEvents();
    pgc_gi.uop[1] |= 0x40;  // the PGC forbids changing the angle
    ASSERT_EQ(Feed(packs_[1].sector), 0);
    EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_ANGLE_UNAVAILABLE, 0}}));
    tt_srp[0].number_of_angles = 1;
}

TEST_F(NavPackPlay, ABRepeatJumpsBackAtPointB) {
    const u32 base = next_vts_sa + vtsi_mat.vtstt_vobs;
    repeat_mode = 4;
    A_B_count = 2;
    A_addr = base + packs_[0].fields.pciLbn;
    B_addr = base + packs_[2].fields.pciLbn;
    forcedly_reset_scr = 0;
    ASSERT_EQ(Feed(packs_[1].sector), 0);
    EXPECT_TRUE(navcalls::Named("DRStop").empty()) << "before B";
    ASSERT_EQ(Feed(packs_[2].sector), 0);
    // At B the reader is stopped for the jump back, which restarts the clock.
    EXPECT_FALSE(navcalls::Named("DRStop").empty());
    EXPECT_EQ(forcedly_reset_scr, 1);
    repeat_mode = 0;
    A_B_count = 0;
}

TEST_F(NavPackPlay, AScanIntoARestrictedCellReturnsToNormalPlay) {
    c_pbi[0].category[1] |= 0x20;
    player_state = PLAYER_STATE_FORWARD_TRICK;
    nav_state = NAV_STATE_FAST_FORWARD;
    ASSERT_EQ(Feed(packs_[0].sector), 0);
    EXPECT_EQ(player_state, PLAYER_STATE_NORMAL);
    EXPECT_EQ(nav_state, NAV_STATE_PLAY);
    EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_PLAYING, 0}}));
}

// A BCD cell elapsed time (h:m:s:frames, 30 frames a second) in seconds.
double Seconds(u32 bcd) {
    const auto b = [](u32 v) { return (v >> 4 & 0xF) * 10.0 + (v & 0xF); };
    return (b(bcd >> 24) * 60 + b(bcd >> 16 & 0xFF)) * 60 + b(bcd >> 8 & 0xFF) + b(bcd & 0x3F) / 30.0;
}

// Title 3 is one cell of two seconds (VTS 2, PGC 2).
TEST_F(NavPackPlay, TheNavigationTimerOnTheDiscsElapsedTimeExpiresAfterItsSeconds) {
    next_vtsn = 0;
    next_vts_sa = 0;
    ASSERT_EQ(jump_tt(3), NAV_RESULT_NEW_PGC);
    ASSERT_EQ(pgc_gi.number_of_cells, 1);
    pgc_mode = PGC_MODE_SEQUENTIAL;
    std::vector<dvdifo::NavPack> cell;
    for (auto& pack : dvdifo::ReadNavPacks(Fixture("dvd.iso"), 2, 1000))
        if (OracleCellOf(pack) == 1) cell.push_back(pack);
    ASSERT_GT(cell.size(), 3u);
    // A command set the timer to one second at the first pack.
    nv_tmr_100 = 100;
    nv_tmr_set = 1;
    adjust_nv_tmr = 1;
    const double start = Seconds(cell[0].fields.cellElapsed);
    size_t posted = 0;
    for (size_t i = 0; i < cell.size(); ++i) {
        ASSERT_EQ(Feed(cell[i].sector), 0);
        const double run = Seconds(cell[i].fields.cellElapsed) - start;
        const std::vector<u32> ids = Posted();
        if (!ids.empty()) {
            EXPECT_EQ(ids, (std::vector<u32>{NAV_MSG_NAV_TIMER}));
            EXPECT_GE(run, 1.0) << "pack " << i;
            EXPECT_EQ(adjust_nv_tmr, 0);
            EXPECT_EQ(sprm[9], 0);
            ++posted;
        } else if (posted == 0) {
            EXPECT_LT(run, 1.1) << "pack " << i;
            EXPECT_EQ(sprm[9], 1);
        }
    }
    EXPECT_EQ(posted, 1u);
    EXPECT_TRUE(log_.contains(">>> We used to freeze decode here <<<"));
}

// Title 1 is three cells of 1.5, 1.5 and 1 s, each cell's elapsed time
// starting again at 0: a timer that spans a cell boundary counts the time
// played, not the elapsed time of the cell it is in.
TEST_F(NavPackPlay, TheNavigationTimerCountsOnAcrossCells) {
    struct Case {
        const char* what;
        size_t first;  // the pack at which a command set the timer
        u32 seconds;
    };
    const Case cases[] = {
        {"set at the start, expiring in the second cell", 0, 2},
        {"set in the first cell, expiring in the second", 1, 1},
        {"set in the first cell, expiring in the third", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.first, packs_.size());
        (void)Posted();
        double played = 0;  // since the timer was set, from the VOBUs' own lengths
        size_t posted = 0;
        for (size_t i = 0; i < packs_.size() && posted == 0; ++i) {
            const u32 cell = OracleCellOf(packs_[i]);
            ASSERT_NE(cell, 0u) << "pack " << i;
            next_cell = static_cast<u16>(cell);
            if (i == c.first) {
                nv_tmr_100 = c.seconds * 100;
                nv_tmr_set = c.seconds;
                adjust_nv_tmr = 1;
                (void)set_sprm(9, c.seconds);
            }
            ASSERT_EQ(Feed(packs_[i].sector), 0) << "pack " << i;
            if (!Posted().empty()) {
                EXPECT_GE(played, c.seconds - 0.1) << "expired early at pack " << i << " of cell " << cell;
                EXPECT_EQ(get_sprm(9), 0);
                ++posted;
            } else if (i >= c.first) {
                EXPECT_LT(played, c.seconds + 0.1) << "not expired at pack " << i << " of cell " << cell;
            }
            if (i >= c.first)
                played += (packs_[i].fields.vobuEndPtm - packs_[i].fields.vobuStartPtm) / 90000.0;
        }
        EXPECT_EQ(posted, 1u);
        adjust_nv_tmr = 0;
    }
}

}  // namespace
}  // namespace navpack_test
