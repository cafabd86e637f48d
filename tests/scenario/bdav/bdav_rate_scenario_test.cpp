// Pause, slow, fast and backward play through the host's commands while a
// recorded playlist plays on the real reader and engine: which rates play in
// place and which start the reader again on its trick walk, and the playlist
// of time units that refuses every trick rate.
#include "bdav_cut_recording.h"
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

namespace {

// On the seamless playlist, so that the trick walk crosses a join.
class BdavTrickPlays : public bdavnav::PacedCutRecordingRig {
protected:
    // Plays the cut recording to 60060 ticks into its first half, then sends
    // the rate: the media times around the command bound the clip point the
    // reader is started from.
    struct Change {
        int result;
        unsigned int before, after;
    };
    Change PlayThenChange(ZEBU_COMMAND code, unsigned int rate) {
        EXPECT_EQ(StartPlaylist(0, bdavnav::kCutPlaylist), 0);
        EXPECT_TRUE(WaitForMediaTimePast(kMidFirstHalf)) << "the first half never presented";
        const unsigned int before = MediaTime();
        const int result = Host(code, rate);
        return {result, before, MediaTime()};
    }
    static constexpr unsigned int kMidFirstHalf = 60000;
};

TEST_F(BdavTrickPlays, FastForwardRestartsTheReaderOnItsTrickWalkAcrossTheJoin) {
    struct Case {
        unsigned int rate;
        u32 trickLevel;  // the engine's skip count plus one
    };
    for (const Case& c : {Case{2000, 1}, Case{8000, 4}}) {
        SCOPED_TRACE(c.rate);
        bdavplays::Clear();
        listener_.completed = 0;
        const Change change = PlayThenChange(ZEBU_COMMAND_FWD_PLAY, c.rate);
        ASSERT_EQ(change.result, 0);
        EXPECT_EQ(manager_->GetStateManager()->GetPlaybackRate().trickFlag, 1u);
        ASSERT_TRUE(WaitForEnd()) << "the trick walk never reached the end of the playlist";

        const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
        ASSERT_EQ(plays.size(), 4u) << "the normal play's two, then the trick walk's two";
        const bdavplays::Play& restart = plays[2];
        EXPECT_EQ(restart.clip, "01009");
        EXPECT_EQ(restart.connection, 0u) << "a restart is a fresh start";
        EXPECT_EQ(restart.reverse, 0u);
        EXPECT_EQ(restart.trickLevel, c.trickLevel);
        EXPECT_GE(restart.in, cut_.firstIn + change.before) << "restarted before the point it was playing";
        EXPECT_LE(restart.in, cut_.firstIn + change.after);
        EXPECT_EQ(restart.out, cut_.firstOut);
        EXPECT_EQ(plays[3].clip, "01010");
        EXPECT_EQ(plays[3].connection, bdavnav::kSeamlessCondition);
        EXPECT_EQ(plays[3].trickLevel, c.trickLevel) << "the walk goes on in the next half at the same level";
        EXPECT_TRUE(bdavplays::OnStream(1).empty());
    }
}

TEST_F(BdavTrickPlays, BackwardWalksToTheStartThenPlaysOnForward) {
    const Change change = PlayThenChange(ZEBU_COMMAND_BWD_PLAY, 2000);
    ASSERT_EQ(change.result, 0);
    EXPECT_EQ(manager_->GetStateManager()->GetPlaybackRate().direction, 1u);
    const std::vector<unsigned int> times = MediaTimesToEnd();

    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_EQ(plays.size(), 5u) << "normal play, the backward walk, then forward again from the start";
    const bdavplays::Play& back = plays[2];
    EXPECT_EQ(back.clip, "01009");
    EXPECT_EQ(back.reverse, 1u);
    EXPECT_EQ(back.trickLevel, 1u);
    EXPECT_EQ(back.in, cut_.firstIn) << "backward from the point to the clip's begin";
    EXPECT_GE(back.out, cut_.firstIn + change.before);
    EXPECT_LE(back.out, cut_.firstIn + change.after);
    EXPECT_EQ(plays[3].clip, "01009");
    EXPECT_EQ(plays[3].in, cut_.firstIn) << "forward again from the playlist's start";
    EXPECT_EQ(plays[3].reverse, 0u);
    EXPECT_EQ(plays[3].trickLevel, 0u);
    EXPECT_EQ(plays[4].connection, bdavnav::kSeamlessCondition);

    // The media time went back from the command's time towards 0 before it
    // ran forward again.
    const auto lowest = std::ranges::min_element(times);
    ASSERT_NE(lowest, times.end());
    EXPECT_LT(*lowest, change.before / 2) << "the backward walk never moved the media time back";
    EXPECT_GT(std::ranges::max(times), change.after) << "forward play never followed";
    EXPECT_EQ(manager_->GetStateManager()->GetPlaybackRate().direction, 0u);
    EXPECT_EQ(manager_->GetStateManager()->GetPlaybackRate().trickFlag, 0u);
}

TEST_F(BdavTrickPlays, SlowPlaysInPlace) {
    const Change change = PlayThenChange(ZEBU_COMMAND_FWD_PLAY, 500);
    ASSERT_EQ(change.result, 0);
    const _tagPE_ISTREAMCTRL_PLAYRATE rate = manager_->GetStateManager()->GetPlaybackRate();
    EXPECT_EQ(rate.rate, 500u);
    EXPECT_EQ(rate.trickFlag, 0u);
    EXPECT_EQ(manager_->GetStateManager()->GetPlaybackState(), MEDIA_PLAYBACK_PLAYING);
    ASSERT_TRUE(WaitForEnd()) << "slow play never reached the end";
    EXPECT_EQ(bdavplays::OnStream(0).size(), 2u) << "slow play keeps the reader's play";
}

// 00005.rpls is of the playlist type a recorder gives clips of time units:
// no EP map to walk or jump by.
TEST_F(BdavTrickPlays, TimeUnitPlaylistRefusesTrickRatesAndJumpsButPausesAndSlows) {
    ASSERT_EQ(StartPlaylist(0, "00005.rpls"), 0);
    ASSERT_TRUE(WaitForMediaTimePast(0)) << "never presented";
    ASSERT_EQ(Host(ZEBU_COMMAND_PAUSE_ON), 0);
    struct Refused {
        ZEBU_COMMAND code;
        unsigned int parameter;
    };
    for (const Refused& r : {Refused{ZEBU_COMMAND_FWD_PLAY, 2000}, Refused{ZEBU_COMMAND_BWD_PLAY, 2000},
                             Refused{ZEBU_COMMAND_FWD_PLAY, 8000}, Refused{ZEBU_COMMAND_GOTO_TIME, 45000},
                             Refused{ZEBU_COMMAND_GOTO_CHAPTER, 1}}) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(Host(r.code, r.parameter), 1) << "not allowed";
    }
    EXPECT_EQ(bdavplays::OnStream(0).size(), 1u) << "a refused command leaves the reader alone";
    EXPECT_EQ(manager_->GetStateManager()->GetPlaybackState(), MEDIA_PLAYBACK_PAUSED);
    EXPECT_EQ(Host(ZEBU_COMMAND_FWD_PLAY, 500), 0) << "slow play needs no EP map";
    EXPECT_EQ(manager_->GetStateManager()->GetPlaybackRate().rate, 500u);
    ASSERT_TRUE(WaitForEnd()) << "the playlist of time units never ended";
    EXPECT_EQ(bdavplays::OnStream(0).size(), 1u);
}

// Right after a playlist starts, before its first picture, the time is its
// start's: not where the playlist before ended, which a restart would
// otherwise carry into the new one.
TEST_F(BdavTrickPlays, RateChangeAtOnceAfterAStartRestartsFromTheNewPlaylistsStart) {
    // It ends in its second clip at a point that the cut recording's second
    // half holds too.
    ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
    ASSERT_TRUE(WaitForEnd());
    bdavplays::Clear();

    ASSERT_EQ(StartPlaylist(0, bdavnav::kCutPlaylist), 0);
    EXPECT_LT(MediaTime(), 4500u) << "the host reads the playlist before's time";
    ASSERT_EQ(Host(ZEBU_COMMAND_FWD_PLAY, 2000), 0);
    ASSERT_TRUE(WaitForEnd(2));
    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_GE(plays.size(), 2u);
    EXPECT_EQ(plays[1].clip, "01009") << "restarted where the playlist before ended";
    EXPECT_GE(plays[1].in, cut_.firstIn);
    EXPECT_LT(plays[1].in, cut_.firstIn + 4500);
    EXPECT_EQ(plays[1].trickLevel, 1u);
}

}  // namespace
