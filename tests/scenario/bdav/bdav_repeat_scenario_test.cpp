// Repeat modes through the host's command on the real reader and engine,
// paced: the whole playlist, a chapter and a range from A to B, each sending
// the media time back to the range's start at its end (a fresh start of the
// clip that holds it), until repeat is switched off and the playlist ends.
#include "bdav_cut_recording.h"
#include "bdav_nav_rig.h"

namespace {

class BdavRepeatPlays : public bdavnav::PacedCutRecordingRig {
protected:
    // The fresh starts of the first half at `point` the reader has been asked for.
    static size_t RestartsAt(unsigned int point) {
        size_t n = 0;
        for (const bdavplays::Play& p : bdavplays::OnStream(0))
            n += p.clip == "01009" && p.connection == 0 && p.in == point ? 1 : 0;
        return n;
    }
    // Samples the media time until the first half has been started `count`
    // times at `point`; false when that never happens or playback ends.
    bool TimesUntilRestarts(unsigned int point, size_t count, std::vector<unsigned int>& times) {
        return WaitUntil(
                   [&] {
                       const unsigned int now = MediaTime();
                       if (times.empty() || times.back() != now) times.push_back(now);
                       return RestartsAt(point) >= count || listener_.completed.load() > 0;
                   },
                   120000) &&
               listener_.completed.load() == 0;
    }
    // Repeat off: the playlist plays on to its end, heard once.
    void SwitchOffAndEnd() {
        ASSERT_EQ(Host(ZEBU_COMMAND_REPEAT, ZEBU_INFO_REPEAT_OFF), 0);
        ASSERT_TRUE(WaitForEnd()) << "the playlist never ended once repeat was off";
        EXPECT_EQ(listener_.completed.load(), 1);
    }
};

TEST_F(BdavRepeatPlays, WholePlaylistStartsAgainAtItsEndWithoutEnding) {
    ASSERT_EQ(StartPlaylist(0, bdavnav::kCutPlaylist), 0);
    ASSERT_EQ(Host(ZEBU_COMMAND_REPEAT, ZEBU_INFO_REPEAT_ALL), 0);
    EXPECT_EQ(manager_->GetStateManager()->GetRepeatMode(), ZEBU_INFO_REPEAT_ALL);
    std::vector<unsigned int> times;
    ASSERT_TRUE(TimesUntilRestarts(cut_.firstIn, 3, times)) << "the playlist was not started again twice";
    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_GE(plays.size(), 5u);
    for (size_t k : {0u, 2u}) {
        EXPECT_EQ(plays[k].clip, "01009") << k;
        EXPECT_EQ(plays[k + 1].clip, "01010") << k + 1;
        EXPECT_EQ(plays[k + 1].connection, bdavnav::kSeamlessCondition) << "the join is still seamless";
    }
    EXPECT_EQ(listener_.completed.load(), 0) << "a repeated playlist does not end";
    ASSERT_NO_FATAL_FAILURE(SwitchOffAndEnd());
}

TEST_F(BdavRepeatPlays, ChapterGoesBackToItsMarkAtTheNextOne) {
    ASSERT_EQ(StartPlaylist(0, bdavnav::kCutPlaylist), 0);
    ASSERT_EQ(Host(ZEBU_COMMAND_REPEAT, ZEBU_INFO_REPEAT_CHAPTER), 0);
    MediaStateManager* state = manager_->GetStateManager();
    ASSERT_EQ(state->GetRepeatStart(), 0u) << "set in the first chapter";
    ASSERT_EQ(state->GetRepeatEnd(), cut_.firstChapter);
    std::vector<unsigned int> times;
    ASSERT_TRUE(TimesUntilRestarts(cut_.firstIn, 3, times)) << "the chapter was not repeated twice";
    // The time went back at the range's end and never left the chapter by
    // more than a few pictures (the reader is ahead, so the second half is
    // asked for all the same).
    const auto back = std::adjacent_find(times.begin(), times.end(), [](unsigned a, unsigned b) { return b < a; });
    ASSERT_NE(back, times.end()) << "the media time never went back";
    EXPECT_GE(*back, cut_.firstChapter - 1502);
    EXPECT_LT(std::ranges::max(times), cut_.firstChapter + 9000);
    ASSERT_NO_FATAL_FAILURE(SwitchOffAndEnd());
}

TEST_F(BdavRepeatPlays, RangeFromAToBGoesBackToAAtB) {
    EXPECT_EQ(Host(ZEBU_COMMAND_REPEAT, ZEBU_INFO_REPEAT_AB), -6) << "B needs A first";
    ASSERT_EQ(StartPlaylist(0, bdavnav::kCutPlaylist), 0);
    ASSERT_TRUE(WaitForMediaTimePast(13500));
    ASSERT_EQ(Host(ZEBU_COMMAND_REPEAT, ZEBU_INFO_REPEAT_A), 0);
    MediaStateManager* state = manager_->GetStateManager();
    const unsigned int a = state->GetRepeatStart();
    ASSERT_TRUE(WaitForMediaTimePast(a + 36000));
    EXPECT_EQ(listener_.completed.load(), 0);
    ASSERT_EQ(Host(ZEBU_COMMAND_REPEAT, ZEBU_INFO_REPEAT_AB), 0);
    EXPECT_EQ(state->GetRepeatMode(), ZEBU_INFO_REPEAT_AB);
    const unsigned int b = state->GetRepeatEnd();
    ASSERT_GT(b, a);
    ASSERT_LT(b, cut_.firstLength()) << "the range lies in the first half";

    std::vector<unsigned int> times;
    ASSERT_TRUE(TimesUntilRestarts(cut_.firstIn + a, 2, times)) << "the range was not repeated twice";
    const auto back = std::adjacent_find(times.begin(), times.end(), [](unsigned x, unsigned y) { return y < x; });
    ASSERT_NE(back, times.end()) << "the media time never went back";
    EXPECT_GE(*back, b - 1502) << "went back before B";
    EXPECT_LE(*(back + 1), a + 1502) << "went back to somewhere else than A";
    EXPECT_LT(std::ranges::max(times), b + 9000);
    ASSERT_NO_FATAL_FAILURE(SwitchOffAndEnd());
}

}  // namespace
