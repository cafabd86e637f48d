// What a NAV pack of title 1 means for playback: VOBU stills, the angle
// block report, A-B repeat at point B and scans into a restricted cell.
#include "navpack_rig.h"

namespace navpack_test {
namespace {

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

}  // namespace
}  // namespace navpack_test
