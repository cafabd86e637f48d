// The times a viewer reads while a disc without lists plays through: its two
// tracks in order, looked at once a second on the clock. Each second the
// track's elapsed and remaining time add up to the track's length and the
// disc's to the disc's, both only go forward, and the track time keeps
// moving after the reader has sent the track's last sector, as long as the
// decoder still shows pictures. cd-info's table of contents gives the
// lengths; the move to the second track is a chapter change.
#include "vcd_engine_scenario.h"

namespace vcdscen {
namespace {

// The host's play-time modes.
enum : u8 { kTrackElapsed = 0, kTrackRemaining = 1, kDiscElapsed = 2, kDiscRemaining = 3, kDiscTotal = 4 };

struct TimesCase {
    const char* cue;
    u32 format;
    u32 halving;  // the discs of version flag 2 count their time at half the sectors'
};
std::ostream& operator<<(std::ostream& os, const TimesCase& c) { return os << c.cue; }

class TimesScenario : public VcdEngineScenario, public ::testing::WithParamInterface<TimesCase> {};

// Frames in seconds as the time display rounds them: half a second up.
u32 RoundedSeconds(u32 frames) { return frames / 75 + (frames % 75 >= 38 ? 1 : 0); }

struct Sample {
    u32 chapter, trackElapsed, trackRemaining, discElapsed, discRemaining, discTotal;
};

TEST_P(TimesScenario, ElapsedAndRemainingAddUpToTheLengthsEverySecondAndOnlyGoForward) {
    const TimesCase& c = GetParam();
    const cd_info::Disc toc = cd_info::Read(Fixture(c.cue));
    ASSERT_EQ(toc.tracks.size(), 4u) << "cd-info reads three tracks and the lead-out from " << c.cue;
    // Tracks 2 and 3 end 151 frames before the next start; the disc counts
    // from its first MPEG track, both ends included.
    std::map<u32, u32> trackLength;  // chapter -> seconds shown
    for (u32 t : {1u, 2u})
        trackLength[t] = RoundedSeconds(toc.tracks[t + 1].lsn - 151 - toc.tracks[t].lsn + 1) / c.halving;
    const u32 discLength = RoundedSeconds(toc.tracks[3].lsn - toc.tracks[1].lsn + 1) / c.halving;

    ASSERT_TRUE(Insert(c.cue, c.format));
    ASSERT_TRUE(Start(c.format));
    std::vector<Sample> samples;
    const u64 began = Now();
    // Until the disc has come to its end.
    while (!HasEvent({USR_EVENT_STOPPED, 2, 0})) {
        ASSERT_LT(Now() - began, 60'000'000u) << "the disc never came to its end";
        // The counts are never wrapped below 0, before the play starts too.
        const u32 chapters = engine().GetNumberOfChapters();
        EXPECT_TRUE(chapters == 0 || chapters == 2) << chapters;
        const u32 chapter = engine().GetCurrentChapter();
        EXPECT_LE(chapter, 2u);
        if (chapter == 1 || chapter == 2)
            samples.push_back({chapter, engine().GetPlayTime(kTrackElapsed), engine().GetPlayTime(kTrackRemaining),
                               engine().GetPlayTime(kDiscElapsed), engine().GetPlayTime(kDiscRemaining),
                               engine().GetPlayTime(kDiscTotal)});
        Run(1000);
    }
    ASSERT_GE(samples.size(), 3u);

    u32 still = 0;  // seconds in which the disc time did not move
    for (size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        SCOPED_TRACE(::testing::Message() << "second " << i << ", chapter " << s.chapter);
        EXPECT_EQ(s.trackElapsed + s.trackRemaining, trackLength[s.chapter]);
        EXPECT_EQ(s.discElapsed + s.discRemaining, discLength);
        EXPECT_EQ(s.discTotal, discLength);
        if (i == 0) continue;
        const Sample& before = samples[i - 1];
        EXPECT_GE(s.discElapsed, before.discElapsed);
        EXPECT_GE(s.chapter, before.chapter);
        if (s.chapter == before.chapter) {
            EXPECT_GE(s.trackElapsed, before.trackElapsed);
        }
        still += s.discElapsed == before.discElapsed;
    }
    // A Video CD's sectors pass at the pace of its pictures: its time follows
    // them a second a second, also once the reader has sent a track's last
    // sector (at most the first second, before the first picture, stands
    // still). A Super Video CD's sectors pass at the pace of its bit rate.
    if (c.halving == 1) {
        EXPECT_LE(still, 1u) << "the time stood still while the pictures played";
    }

    // The second track came by itself, reported as a next key reports it.
    EXPECT_TRUE(HasEvent({USR_EVENT_CHAPTER_CHANGE, 0, 2})) << ::testing::PrintToString(Events());
}

INSTANTIATE_TEST_SUITE_P(Discs, TimesScenario,
                         ::testing::Values(TimesCase{"vcd20_nolists.cue", MEDIA_FORMAT_VCD, 1},
                                           TimesCase{"svcd_nolists.cue", MEDIA_FORMAT_SVCD, 2}),
                         [](const auto& info) {
                             std::string name = info.param.cue;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace vcdscen
