// A playlist whose two items join seamlessly (the halves of one recording,
// connection condition 6) on the real reader and engine: the second half is
// a continuation, never a fresh start, and the playlist ends once.
#include "bdav_cut_recording.h"
#include "bdav_nav_rig.h"

namespace {

class BdavSeamlessPlays : public bdavnav::BdavNavRig {};

TEST_F(BdavSeamlessPlays, SecondHalfIsAContinuationOfTheFirst) {
    const bdavnav::CutRecording cut = bdavnav::CutRecording::Read();
    ASSERT_EQ(cut.firstOut, cut.secondIn) << "the halves of one recording meet";
    ASSERT_EQ(StartPlaylist(0, bdavnav::kCutPlaylist), 0);
    ASSERT_TRUE(WaitForEnd()) << "the listener never heard the end of playback";

    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "01009");
    EXPECT_EQ(plays[0].connection, 0u) << "a fresh start";
    EXPECT_EQ(plays[0].in, cut.firstIn);
    EXPECT_EQ(plays[0].out, cut.firstOut);
    EXPECT_EQ(plays[0].bridgeBeforeNext, 0u);
    EXPECT_EQ(plays[1].clip, "01010");
    EXPECT_EQ(plays[1].connection, bdavnav::kSeamlessCondition) << "a seamless continuation, not a fresh start";
    EXPECT_EQ(plays[1].in, cut.secondIn);
    EXPECT_EQ(plays[1].out, cut.secondOut);
    EXPECT_EQ(plays[1].bridgeBeforeThis, 0u);
    EXPECT_TRUE(bdavplays::OnStream(1).empty()) << "no sub path";
    EXPECT_EQ(listener_.completed.load(), 1);
}

}  // namespace
