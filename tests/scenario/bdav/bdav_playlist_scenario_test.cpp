// Recorded-disc playlists played whole through the real reader, consumer and
// stand-in decoder: the plays the reader was asked for and the end of
// playback the listener hears.
#include "bdav_nav_rig.h"

namespace {

class BdavPlaylistPlays : public bdavnav::BdavNavRig {};

TEST_F(BdavPlaylistPlays, OneClipRecordingPlaysToItsEnd) {
    ASSERT_EQ(StartPlaylist(0, "00001.rpls"), 0);
    ASSERT_TRUE(WaitForEnd()) << "the listener never heard the end of playback";
    const std::vector<bdavplays::Play> plays = bdavplays::All();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "01001");
    EXPECT_EQ(plays[0].connection, 0u) << "a fresh start";
    EXPECT_EQ(plays[0].directory, 0u);
    EXPECT_EQ(plays[0].stream, 0u);
}

}  // namespace
