// Pause, slow, fast and backward play through the host's commands while a
// recorded playlist plays on the real reader and engine: which rates play in
// place and which start the reader again on its trick walk, and the playlist
// of time units that refuses every trick rate.
#include "bdav_nav_rig.h"

namespace {

constexpr unsigned int kNormal = 1000;

class BdavRatePlays : public bdavnav::BdavNavRig {};

TEST_F(BdavRatePlays, PauseHoldsTheMediaTimeAndResumePlaysOnInPlace) {
    ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
    ASSERT_EQ(Host(ZEBU_COMMAND_PAUSE_ON), 0);
    const unsigned int held = SettledMediaTime();
    (void)OS_TaskDelayMsec(300);
    EXPECT_EQ(MediaTime(), held) << "the media time ran on while paused";
    EXPECT_EQ(listener_.completed.load(), 0) << "a paused playlist does not end";
    EXPECT_EQ(manager_->GetStateManager()->GetPlaybackState(), MEDIA_PLAYBACK_PAUSED);

    ASSERT_EQ(Host(ZEBU_COMMAND_PAUSE_OFF), 0);
    ASSERT_TRUE(WaitForEnd()) << "the resumed playlist never ended";
    EXPECT_GT(MediaTime(), held);
    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_EQ(plays.size(), 2u) << "pause and resume play in place: only the join's continuation follows";
    EXPECT_EQ(plays[0].connection, 0u);
    EXPECT_EQ(plays[1].clip, "01002");
    EXPECT_NE(plays[1].connection, 0u) << "the join, not a fresh start";
}

}  // namespace
