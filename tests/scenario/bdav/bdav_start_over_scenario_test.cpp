// A playlist started while another plays: the old one is stopped and
// unloaded, nothing the engine still reports about it reaches a clip that
// is gone, and the new one plays to its end.
#include "bdav_nav_rig.h"

namespace {

class BdavStartOver : public bdavnav::BdavNavRig {};

TEST_F(BdavStartOver, StartOverAPlayingPlaylistStopsItAndPlaysTheNewOneToItsEnd) {
    ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
    ASSERT_TRUE(WaitUntil([&] { return MediaTime() > 0; }, 60000)) << "the playlist never started presenting";
    bdavplays::Clear();
    ASSERT_EQ(StartPlaylist(1, "00001.rpls"), 0);
    ASSERT_TRUE(WaitForEnd()) << "the second playlist never ended";
    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_EQ(plays.size(), 1u) << "nothing of the first playlist is played on";
    EXPECT_EQ(plays[0].directory, 1u);
    EXPECT_EQ(plays[0].connection, 0u);
    EXPECT_EQ(listener_.completed.load(), 1) << "only the playlist that ran out ends";
}

}  // namespace
