// The playlists of playlists/ played to their ends: a timed still and an
// infinite one, random and shuffle orders drawn from a fixed seed, the
// user-operation mask of a playlist and its item, and the settings that a
// playing playlist refuses.
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "playlist_rig.h"

namespace pbcplay {
namespace {

class PlaylistKinds : public PlaylistTest {
protected:
    std::string Tree() const override { return TreePath("playlists"); }

    // Plays the playlist from its start to its completion; the items it played.
    std::vector<u32> PlayWhole(u32 playlist) {
        reports_.Clear();
        EXPECT_EQ(PlayCtrlPlayPLPlayItem(playlist, 0), 0);
        EXPECT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PLAYLIST_COMPLETE, 1, 120000)) << Story();
        return ItemsBegun();
    }
};

TEST_F(PlaylistKinds, ATwoSecondStillEndsOnTheSecondTickAndTheNextItemPlays) {
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(1, 0), 0);
    ASSERT_TRUE(WaitUntil([] { return PlayCtrlIsStillOn() != 0; }, 60000)) << Story();
    const u64 stillAt = OS_GetTicks64();
    EXPECT_EQ(Psr(7) & 0xFFFF, 0u);
    ASSERT_TRUE(WaitUntil([] { return PlayCtrlIsStillOn() == 0; }, 10000));
    const u64 held = OS_GetTicks64() - stillAt;
    const u64 second = OS_GetTickRate();
    EXPECT_GT(held, second) << "the first tick only counts down";
    EXPECT_LE(held, 2 * second + second / 10);

    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PLAYLIST_COMPLETE));
    EXPECT_EQ(ItemsBegun(), (std::vector<u32>{0, 1}));
    // The still's rate (1) was reported, then the return to normal speed.
    std::vector<u32> rates;
    for (const Report& r : reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_RATE_CHANGE))
        rates.push_back(r.value);
    const auto still = std::find(rates.begin(), rates.end(), 1u);
    ASSERT_NE(still, rates.end());
    EXPECT_NE(std::find(still, rates.end(), 1000u), rates.end());
}

TEST_F(PlaylistKinds, AnInfiniteStillHoldsThePlaylistOpen) {
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(2, 0), 0);
    ASSERT_TRUE(WaitUntil([] { return PlayCtrlIsStillOn() != 0; }, 60000)) << Story();
    OS_TaskDelayMsec(5000);
    EXPECT_NE(PlayCtrlIsStillOn(), 0u);
    EXPECT_TRUE(reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_PLAYLIST_COMPLETE).empty());
    EXPECT_EQ(PlayCtrlGetState(), static_cast<u32>(PBC_STATE_PLAYING));
}

TEST_F(PlaylistKinds, ARandomPlaylistPlaysItsCountInTheSeedsOrder) {
    PbcPLCtrlSeedRandom(7);
    const std::vector<u32> first = PlayWhole(3);
    ASSERT_EQ(first.size(), 3u) << "the playback count ends the playlist";
    for (u32 item : first) EXPECT_LT(item, 3u);
    PbcPLCtrlSeedRandom(7);
    EXPECT_EQ(PlayWhole(3), first);
}

TEST_F(PlaylistKinds, AShufflePlaylistPlaysEveryItemOnce) {
    PbcPLCtrlSeedRandom(11);
    std::vector<u32> order = PlayWhole(4);
    const std::vector<u32> played = order;
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<u32>{0, 1, 2}));
    PbcPLCtrlSeedRandom(11);
    EXPECT_EQ(PlayWhole(4), played);
}

TEST_F(PlaylistKinds, TheMaskInForceJoinsThePlaylistsAndTheItemsAndSettingsWait) {
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(6, 0), 0);
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PLAYITEM_CHANGE));
    tagAPPINFOPLAYLIST_db* app = nullptr;
    tagPLAYITEM_db* item = nullptr;
    ASSERT_EQ(MPLSGetAppInfo(&app), 0);
    ASSERT_EQ(MPLSGetPlayItem(0, &item), 0);
    ASSERT_NE(app->UO_mask_table, 0u);
    ASSERT_NE(item->UO_mask_table, 0u);
    ASSERT_EQ(app->UO_mask_table & item->UO_mask_table, 0u);
    u64 mask = 0;
    ASSERT_EQ(PlayCtrlGetUOPMaskTable(&mask), 0);
    EXPECT_EQ(mask, app->UO_mask_table | item->UO_mask_table);

    // While the playlist plays, force-2D and the output mode stay as they are.
    const u32 force2D = PlayCtrlGetForce2D();
    EXPECT_EQ(PlayCtrlSetForce2D(force2D ? 0 : 1), -1);
    EXPECT_EQ(PlayCtrlGetForce2D(), force2D);
    const u32 mode = PlayCtrlGetOutputMode();
    EXPECT_EQ(PlayCtrlSetOutputMode(mode ? 0 : 1, 0), -1);
    EXPECT_EQ(PlayCtrlGetOutputMode(), mode);
}

}  // namespace
}  // namespace pbcplay
