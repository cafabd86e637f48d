// Which playlist plays on the rec tree, seen in the reader's play records:
// PLAY and STOP with the resume point in its own directory, NEXT and
// PREVIOUS across playlists with the DV recording skipped, command 30, the
// protected directory, the end of the recordings and a start that fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bdav_app_fixture.h"

namespace {

using namespace bdavapptest;
using bdavcalls::Play;

constexpr i32 kEngineRunning = 3;

// Command 30's parameter: directory, playlist from 1.
constexpr u32 Select(u32 directory, u32 playlist) { return directory << 16 | (playlist + 1); }

class AppPlayback : public AppTest {
protected:
    // The clip the reader was asked for last, its directory and where it
    // was asked to begin.
    struct Started {
        u32 directory;
        std::string clip;
        u32 in;
        bool operator==(const Started&) const = default;
        friend std::ostream& operator<<(std::ostream& os, const Started& s) {
            return os << "{" << s.directory << ", " << s.clip << ", " << s.in << "}";
        }
    };
    Started Last() {
        const std::vector<Play> plays = Plays();
        if (plays.empty()) return {99, "none", 0};
        return {plays.back().directory, plays.back().clip, plays.back().in};
    }
    bool NothingPlays() { return BDAVManager::Instance()->GetClipManager()->GetPrimaryClipPath() == nullptr; }
};

TEST_F(AppPlayback, PlayWithoutResumePointStartsTheFirstPlaylistWhateverTheParameter) {
    EXPECT_EQ(BDAVAppGetCurrentPlaylist(), 1u) << "before any start";
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY, 0x0101), 0);
    EXPECT_EQ(Last(), (Started{0, "01001", In(0, "00001.rpls")}));
    EXPECT_EQ(BDAVAppGetCurrentPlaylist(), 1u);
    EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_PLAYING);
    // PLAY while playing is the manager's normal-speed command, no restart.
    const std::size_t plays = Plays().size();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0);
    EXPECT_EQ(BDAVAppGetCurrentPlaylist(), 1u);
    EXPECT_LE(Plays().size(), plays + 1);
}

// A first STOP keeps the point, a second drops it; the point resumes at its
// second in the directory it was recorded in.
TEST_F(AppPlayback, StopRecordsTheResumePointAndASecondStopDropsIt) {
    ASSERT_EQ(BDAVAppEnableProtected(1, 1), 0);
    const struct {
        const char* name;
        u32 select;       // the playlist played before the stops
        unsigned stops;   // 1 or 2
        u32 playParameter;
        Started expected;
    } cases[] = {
        {"one stop resumes", Select(0, 1), 1, 0, {0, "01001", In(0, "00002.vpls") + 2 * 45000}},
        {"two stops start over", Select(0, 1), 2, 0, {0, "01001", In(0, "00001.rpls")}},
        {"BDAV1's point resumes in BDAV1", Select(1, 0), 1, 0, {1, "01001", In(1, "00001.rpls") + 2 * 45000}},
        {"whatever the low byte names", Select(0, 1), 1, 1, {0, "01001", In(0, "00002.vpls") + 2 * 45000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Command(kSelectPlaylist, c.select), 0);
        PlayedTo(c.select >> 16, c.select >> 16 ? "00001.rpls" : "00002.vpls", 2);
        for (unsigned k = 0; k < c.stops; ++k) ASSERT_EQ(Command(ZEBU_COMMAND_STOP), 0);
        EXPECT_TRUE(NothingPlays()) << "the managers let go of the stopped playlist";
        EXPECT_EQ(BDAVAppGetPlayRate(), 0) << "no playlist plays";
        status_.Clear();
        ASSERT_EQ(Command(ZEBU_COMMAND_PLAY, c.playParameter), 0);
        EXPECT_EQ(Last(), c.expected);
        EXPECT_EQ(Prohibited(), 0);
        ASSERT_EQ(Command(ZEBU_COMMAND_STOP), 0);
        ASSERT_EQ(Command(ZEBU_COMMAND_STOP), 0);
    }
    EXPECT_EQ(status_.Of(kSplash), (std::vector<Status>{{kSplash, 4, 0, 0}, {kSplash, 4, 0, 0}}));
}

TEST_F(AppPlayback, CommandThirtyNamesDirectoryAndPlaylistAndResumesOnlyItsOwnPoint) {
    ASSERT_EQ(BDAVAppEnableProtected(1, 1), 0);
    // 0x00010003: directory 1, playlist 2, which BDAV1 lacks.
    EXPECT_EQ(Command(kSelectPlaylist, 0x00010003), -2);
    EXPECT_EQ(Prohibited(), 1);
    EXPECT_TRUE(log_.contains("Invalid playlist ID"));
    ASSERT_EQ(Command(kSelectPlaylist, 0x00000003), 0);
    EXPECT_EQ(Last(), (Started{0, "01004", In(0, "00003.rpls")}));
    EXPECT_EQ(BDAVAppGetCurrentPlaylist(), 3u);

    const struct {
        const char* name;
        u32 select;
        Started expected;
    } cases[] = {
        {"the point's own playlist resumes", Select(0, 0), {0, "01001", In(0, "00001.rpls") + 2 * 45000}},
        {"the same number in BDAV1 starts over", Select(1, 0), {1, "01001", In(1, "00001.rpls")}},
        {"another playlist starts over", Select(0, 3), {0, "01006", In(0, "00004.rpls")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Command(kSelectPlaylist, Select(0, 0)), 0);
        PlayedTo(0, "00001.rpls", 2);
        ASSERT_EQ(Command(ZEBU_COMMAND_STOP), 0);
        ASSERT_EQ(Command(kSelectPlaylist, c.select), 0);
        EXPECT_EQ(Last(), c.expected);
        ASSERT_EQ(Command(kSelectPlaylist, Select(0, 0)), 0);
        EXPECT_EQ(Last(), (Started{0, "01001", In(0, "00001.rpls")})) << "the point went with command 30";
        ASSERT_EQ(Command(ZEBU_COMMAND_STOP), 0);
        ASSERT_EQ(Command(ZEBU_COMMAND_STOP), 0);
    }
}

// No chapter marks in these playlists: each is one chapter, so NEXT and
// PREVIOUS always stand at the boundary.
TEST_F(AppPlayback, NextAndPreviousCrossPlaylistsAndSkipTheDVRecording) {
    const struct {
        u32 from;  // playlist
        ZEBU_COMMAND code;
        u32 current;  // after, from 1
        const char* clip;
    } cases[] = {
        {4, ZEBU_COMMAND_NEXT_CHAPTER, 7, "01008"},  // 00006.rpls (DV) skipped
        {6, ZEBU_COMMAND_PREV_CHAPTER, 5, "01007"},
        {0, ZEBU_COMMAND_NEXT_CHAPTER, 2, "01001"},
        {1, ZEBU_COMMAND_PREV_CHAPTER, 1, "01001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.code == ZEBU_COMMAND_NEXT_CHAPTER ? " next" : " previous"));
        ASSERT_EQ(Command(kSelectPlaylist, Select(0, c.from)), 0);
        ASSERT_EQ(BDAVAppGetNumberOfChapters(), 1u);
        ASSERT_EQ(BDAVAppGetCurrentChapter(), 1u);
        ASSERT_EQ(Command(c.code), 0);
        EXPECT_EQ(BDAVAppGetCurrentPlaylist(), c.current);
        EXPECT_EQ(Last().clip, c.clip);
    }
}

TEST_F(AppPlayback, AtTheOuterPlaylistsNextAndPreviousTakeTheCommonRoad) {
    const u32 last = PlaylistsIn(0) - 1;
    for (const auto& [from, code] : {std::pair{last, ZEBU_COMMAND_NEXT_CHAPTER}, {0u, ZEBU_COMMAND_PREV_CHAPTER}}) {
        SCOPED_TRACE(from);
        ASSERT_EQ(Command(kSelectPlaylist, Select(0, from)), 0);
        if (code == ZEBU_COMMAND_NEXT_CHAPTER) {  // to the last chapter first: there is no playlist past it
            const u32 chapters = BDAVAppGetNumberOfChapters();
            for (u32 c = BDAVAppGetCurrentChapter(); c < chapters; ++c) ASSERT_EQ(Command(code), 0);
            ASSERT_EQ(BDAVAppGetCurrentChapter(), chapters);
            ASSERT_EQ(BDAVAppGetCurrentPlaylist(), from + 1) << "the chapter skips stay in the playlist";
        }
        (void)Command(code);  // a skip past the outer chapter
        EXPECT_EQ(BDAVAppGetCurrentPlaylist(), from + 1);
    }
}

TEST_F(AppPlayback, AProtectedPlaylistIsRefusedWithNinetySixAndThePreviousGoesOn) {
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0);
    const Started before = Last();
    status_.Clear();
    EXPECT_EQ(Command(kSelectPlaylist, Select(1, 0)), 0);
    EXPECT_EQ(status_.Of(kProtected), (std::vector<Status>{{kProtected, 0, 0, 0}}));
    EXPECT_EQ(Prohibited(), 0);
    EXPECT_TRUE(log_.contains("Content is protected, cannot play unless it is enabled"));
    EXPECT_EQ(Last(), before);
    EXPECT_EQ(BDAVAppGetCurrentPlaylist(), 1u);
    EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_PLAYING);
    EXPECT_FALSE(NothingPlays());

    int enabled = 7;
    ASSERT_EQ(BDAVAppGetEnableProtected(1, &enabled), 0);
    EXPECT_EQ(enabled, 0);
    ASSERT_EQ(BDAVAppEnableProtected(1, 1), 0);
    ASSERT_EQ(BDAVAppGetEnableProtected(1, &enabled), 0);
    EXPECT_EQ(enabled, 1);
    ASSERT_EQ(Command(kSelectPlaylist, Select(1, 0)), 0);
    EXPECT_EQ(Last(), (Started{1, "01001", In(1, "00001.rpls")}));
    EXPECT_EQ(BDAVAppEnableProtected(2, 1), -2);
}

TEST_F(AppPlayback, TheDVRecordingIsNeverPlayed) {
    EXPECT_EQ(Command(kSelectPlaylist, Select(0, 5)), -1);
    EXPECT_TRUE(log_.contains("DV Stream not supported"));
    EXPECT_GE(Prohibited(), 1);
    EXPECT_TRUE(Plays().empty());
    EXPECT_EQ(BDAVAppGetCurrentPlaylist(), 1u);
}

TEST_F(AppPlayback, TheEndOfAPlaylistStartsTheNextPlayableOneAndTheLastEndsTheRecordings) {
    ASSERT_EQ(Command(kSelectPlaylist, Select(0, 4)), 0);
    status_.Clear();
    EndOfPlaylist();
    Drain();
    EXPECT_EQ(Last().clip, "01008") << "00007.rpls, past the DV recording";
    EXPECT_EQ(BDAVAppGetCurrentPlaylist(), 7u);
    EXPECT_TRUE(status_.Of(kStopped).empty());

    // On to the last playlist, whose end is the end of the recordings.
    const u32 last = PlaylistsIn(0) - 1;
    while (BDAVAppGetCurrentPlaylist() < last + 1) {
        const u32 before = BDAVAppGetCurrentPlaylist();
        EndOfPlaylist();
        Drain();
        ASSERT_EQ(BDAVAppGetCurrentPlaylist(), before + 1);
    }
    const std::string lastFile = disc_.listing().One("table", {"0", std::to_string(last)}).S("name");
    EXPECT_EQ(Last().clip, disc_.listing().One("item", {"0", lastFile, "0"}).S("clip"));
    EXPECT_TRUE(status_.Of(kStopped).empty());

    status_.Clear();
    EndOfPlaylist();
    Drain();
    const std::vector<Status> all = status_.All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (Status{kSplash, 4, 0, 0}));
    EXPECT_EQ(all[1], (Status{kStopped, 1, 0, 0}));
    EXPECT_TRUE(NothingPlays());
    EXPECT_EQ(BDAVAppGetPlayRate(), 0);
}

// The start command runs and fails (the engine will not stop): nothing is
// recorded as playing and the handle is released (the leak check at the end).
TEST_F(AppPlayback, AStartThatFailsReturnsMinusSixAndRecordsNothing) {
    ASSERT_EQ(Command(kSelectPlaylist, Select(0, 3)), 0);
    bdavhost::SetEngineState(kEngineRunning);
    bdavhost::Answer("Stop", -1);
    status_.Clear();
    const std::size_t plays = Plays().size();
    EXPECT_EQ(Command(kSelectPlaylist, Select(0, 1)), -6);
    EXPECT_GE(Prohibited(), 1);
    EXPECT_EQ(Plays().size(), plays);
    EXPECT_EQ(BDAVAppGetCurrentPlaylist(), 4u) << "the failed start recorded nothing";
    EXPECT_TRUE(NothingPlays());
    EXPECT_EQ(BDAVAppGetPlayRate(), 0);
    bdavhost::Reset();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0);
    EXPECT_EQ(Last().clip, "01001");
}

TEST_F(AppPlayback, GoToTimeTakesSecondsAndUnknownCodesFail) {
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0);
    ASSERT_EQ(Command(ZEBU_COMMAND_GOTO_TIME, 2), 0);
    EXPECT_EQ(Last(), (Started{0, "01001", In(0, "00001.rpls") + 2 * 45000}));
    EXPECT_EQ(Command(60), -6);
    EXPECT_TRUE(log_.contains("Failed to get command interface"));
}

}  // namespace
