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

namespace {

constexpr unsigned int kBridgeCondition = 3;
// 01001's window in 00002.vpls, 45 kHz: the second item's media time begins here.
constexpr unsigned int kFirstItemLength = 244681 - 64501;
constexpr unsigned int kSecondItemLength = 199636 - 64501;

TEST_F(BdavPlaylistPlays, BridgedPlaylistJoinsThroughTheBridgeClipWithTheMediaTimeRunningOn) {
    ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
    const std::vector<unsigned int> times = MediaTimesToEnd();
    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "01001");
    EXPECT_EQ(plays[0].connection, 0u) << "a fresh start";
    EXPECT_EQ(plays[0].bridgeBeforeNext, 1u);
    EXPECT_EQ(plays[0].bridgeBeforeThis, 0u);
    EXPECT_EQ(plays[0].bridgeClip, "01003");
    EXPECT_EQ(plays[1].clip, "01002");
    EXPECT_EQ(plays[1].connection, kBridgeCondition) << "a continuation through the bridge";
    EXPECT_EQ(plays[1].bridgeBeforeNext, 0u);
    EXPECT_EQ(plays[1].bridgeBeforeThis, 1u);
    EXPECT_EQ(plays[1].bridgeClip, "01003");
    EXPECT_EQ(plays[1].in, 64501u);
    EXPECT_EQ(plays[1].out, 199636u);
    // The commentary's sub play item goes to the second stream, from the sub path's own window.
    const std::vector<bdavplays::Play> auxiliary = bdavplays::OnStream(1);
    ASSERT_EQ(auxiliary.size(), 1u);
    EXPECT_EQ(auxiliary[0].clip, "01005");
    EXPECT_EQ(auxiliary[0].connection, 0u);

    // Forward play: the media time never runs back, passes the join into
    // the second item and stays inside the playlist.
    ASSERT_FALSE(times.empty());
    for (size_t k = 1; k < times.size(); ++k)
        EXPECT_GE(times[k], times[k - 1]) << "the media time ran back at sample " << k;
    EXPECT_GT(times.back(), kFirstItemLength) << "the second item's time was never reported";
    EXPECT_LE(times.back(), kFirstItemLength + kSecondItemLength);
}

TEST_F(BdavPlaylistPlays, SecondDirectorysPlaylistPlaysItsOwnClip) {
    ASSERT_EQ(StartPlaylist(1, "00001.rpls"), 0);
    ASSERT_TRUE(WaitForEnd()) << "the listener never heard the end of playback";
    const std::vector<bdavplays::Play> plays = bdavplays::All();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].directory, 1u) << "the clip of BDAV1, not BDAV's clip of the same number";
    EXPECT_EQ(plays[0].clip, "01001");
    EXPECT_EQ(plays[0].connection, 0u);
}

}  // namespace

namespace {

// Every playable playlist of the first directory, one after the other on one
// manager: each reaches the listener's end, and each begins with a fresh start.
TEST_F(BdavPlaylistPlays, EachRecordingOfTheDiscPlaysToItsEndInTurn) {
    struct Case {
        const char* name;
        const char* clip;
    };
    int ended = 0;
    for (const Case& c : {Case{"00001.rpls", "01001"}, Case{"00004.rpls", "01006"},
                          Case{"00005.rpls", "01007"}, Case{"00007.rpls", "01008"}}) {
        SCOPED_TRACE(c.name);
        bdavplays::Clear();
        ASSERT_EQ(StartPlaylist(0, c.name), 0);
        ASSERT_TRUE(WaitForEnd(++ended)) << "the listener never heard the end of playback";
        const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
        ASSERT_FALSE(plays.empty());
        EXPECT_EQ(plays[0].clip, c.clip);
        EXPECT_EQ(plays[0].connection, 0u) << "a fresh start";
        for (const bdavplays::Play& p : plays) EXPECT_EQ(p.clip, c.clip) << "one item only";
    }
}

}  // namespace
