// Chapter skips and jumps through the host's commands on the seamless
// playlist, whose chapters lie one in each half: each jump is a fresh start
// of the clip that holds its target, and the media time goes on from there.
#include "bdav_cut_recording.h"
#include "bdav_nav_rig.h"

namespace {

// Each wait below is for a position of the play it follows.
class BdavSkipPlays : public bdavnav::PacedCutRecordingRig {
protected:
    // Started, and paused once the first chapter presents.
    void StartPaused() {
        ASSERT_EQ(StartPlaylist(0, bdavnav::kCutPlaylist), 0);
        ASSERT_TRUE(WaitUntil([&] {
            MediaStateManager* state = manager_->GetStateManager();
            const unsigned int point = state->GetCurrentClipPoint();
            return state->GetCurrentClip() == 0 && point >= cut_.firstIn && point < cut_.firstIn + 9000;
        })) << "the first chapter never presented";
        ASSERT_EQ(Host(ZEBU_COMMAND_PAUSE_ON), 0);
        ASSERT_LT(SettledMediaTime(), cut_.firstChapter) << "paused past the first chapter";
        bdavplays::Clear();
    }
    // The media time from the first position at or past `target` to the end
    // of playback: false when it never gets there.
    bool TimesFrom(unsigned int target, std::vector<unsigned int>& times) {
        if (!WaitForMediaTimePast(target - 1)) return false;
        times = MediaTimesToEnd();
        return true;
    }
};

TEST_F(BdavSkipPlays, JumpsStartTheClipHoldingTheirTargetAfresh) {
    struct Case {
        const char* name;
        ZEBU_COMMAND code;
        unsigned int parameter;
        const char* clip;
        unsigned int (*target)(const bdavnav::CutRecording&);
    };
    const Case cases[] = {
        {"next chapter", ZEBU_COMMAND_NEXT_CHAPTER, 0, "01009",
         [](const bdavnav::CutRecording& c) { return c.firstChapter; }},
        {"chapter 3", ZEBU_COMMAND_GOTO_CHAPTER, 3, "01010",
         [](const bdavnav::CutRecording& c) { return c.secondChapter; }},
        {"a time in the second half", ZEBU_COMMAND_GOTO_TIME, 0, "01010",
         [](const bdavnav::CutRecording& c) { return c.firstLength() + 9000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartPaused());
        const unsigned int target = c.target(cut_);
        ASSERT_EQ(Host(c.code, c.code == ZEBU_COMMAND_GOTO_TIME ? target : c.parameter), 0);
        std::vector<unsigned int> times;
        ASSERT_TRUE(TimesFrom(target, times)) << "the media time never reached the jump's target";
        listener_.completed = 0;

        const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
        ASSERT_FALSE(plays.empty());
        EXPECT_EQ(plays[0].clip, c.clip);
        EXPECT_EQ(plays[0].connection, 0u) << "a jump starts afresh";
        const bool second = std::string(c.clip) == "01010";
        const unsigned int clipPoint = second ? target - cut_.firstLength() + cut_.secondIn : target + cut_.firstIn;
        EXPECT_EQ(plays[0].in, clipPoint) << "the reader starts at the target's clip point";
        if (!second) {
            ASSERT_EQ(plays.size(), 2u);
            EXPECT_EQ(plays[1].connection, bdavnav::kSeamlessCondition);
        }
        // Up to the end of the half it landed in: the time across the join
        // is the seamless scenario's to hold.
        for (size_t k = 1; k < times.size() && (second || times[k] < cut_.firstLength()); ++k)
            EXPECT_GE(times[k], times[k - 1]) << "the media time ran back after the jump, sample " << k;
        EXPECT_EQ(manager_->GetStateManager()->GetPlaybackState(), MEDIA_PLAYBACK_STOPPED);
    }
}

TEST_F(BdavSkipPlays, SkipsPastEitherEndAreRefusedAndPlaybackGoesOn) {
    ASSERT_NO_FATAL_FAILURE(StartPaused());
    EXPECT_EQ(Host(ZEBU_COMMAND_PREV_CHAPTER), -6) << "no chapter before the first";
    EXPECT_EQ(Host(ZEBU_COMMAND_GOTO_CHAPTER, 0), -6) << "the host counts chapters from 1";
    EXPECT_EQ(Host(ZEBU_COMMAND_GOTO_CHAPTER, 4), -6) << "three chapters";
    EXPECT_TRUE(bdavplays::All().empty()) << "a refused jump leaves the reader alone";

    ASSERT_EQ(Host(ZEBU_COMMAND_GOTO_CHAPTER, 3), 0);
    ASSERT_TRUE(WaitForMediaTimePast(cut_.secondChapter - 1)) << "the third chapter never presented";
    ASSERT_EQ(Host(ZEBU_COMMAND_PAUSE_ON), 0);
    ASSERT_GE(SettledMediaTime(), cut_.secondChapter);
    EXPECT_EQ(Host(ZEBU_COMMAND_NEXT_CHAPTER), -6) << "no chapter after the last";
    EXPECT_EQ(bdavplays::All().size(), 1u);
    ASSERT_EQ(Host(ZEBU_COMMAND_PREV_CHAPTER), 0);
    ASSERT_TRUE(WaitForEnd()) << "the playlist never ended after the skip back";
    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_EQ(plays.size(), 3u) << "chapter 3, then back to chapter 2 and across the join";
    EXPECT_EQ(plays[1].clip, "01009");
    EXPECT_EQ(plays[1].in, cut_.firstIn + cut_.firstChapter);
    EXPECT_EQ(plays[2].connection, bdavnav::kSeamlessCondition);
}

}  // namespace
