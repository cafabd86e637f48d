// A stop in the middle of a clip: the reader and engine let go of everything
// the play held (the rig's tear-down counts every task, queue, semaphore and
// payload of the OS layer), the listener hears no end, and the playlist can
// start afresh.
#include "bdav_nav_rig.h"

namespace {

class BdavStopPlays : public bdavnav::BdavNavRig {};

TEST_F(BdavStopPlays, StopMidClipReturnsEverythingAndAFreshStartPlaysAgain) {
    ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
    ASSERT_TRUE(WaitUntil([&] { return MediaTime() > 0; }, 60000)) << "the playlist never started presenting";
    ASSERT_EQ(Host(ZEBU_COMMAND_STOP), 0);
    EXPECT_TRUE(WaitUntil([] { return PoolFull(); }, 30000)) << "payloads held after the stop";
    EXPECT_EQ(listener_.completed.load(), 0) << "a stop is not the end of the playlist";

    bdavplays::Clear();
    ASSERT_EQ(StartPlaylist(0, "00001.rpls"), 0);
    ASSERT_TRUE(WaitForEnd()) << "the playlist started after the stop never ended";
    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].connection, 0u) << "a fresh start after the stop";
}

}  // namespace
