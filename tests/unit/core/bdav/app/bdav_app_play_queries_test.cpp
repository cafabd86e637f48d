// The playback queries while a playlist of the rec tree plays: play state by
// rate, the play-time modes over two chapters, streams, the audio
// attributes and the polling task's channel layout; and their neutral values
// while nothing plays.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "bdav_app_fixture.h"
#include "core/bdav/bdav_app_internal.h"

namespace {

using namespace bdavapptest;

// Checks the answers of the playback queries by setting the player's state by hand instead of
// letting a clip run. After SetUp has loaded directory 0, a test that needs a playing playlist
// selects one by command, moves the clip, clip point or rate in State(), and asks the interface.
// Expected answers mostly stand in tables with one row per case. The last test also follows a
// layout change through the messenger task to the recorded AddAudio call.
class AppPlayQueries : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_EQ(BDAVAppLoadDirectory(0), 0);
    }
    // The clip point is an absolute time stamp, so the offset is added to the IN point of
    // 00001.rpls. 45000 ticks make a second. Use it only while that playlist is selected; another
    // one has its own IN point.
    void At(u32 ticks) {
        State().SetCurrentClip(0);
        State().SetCurrentClipPoint(In(0, "00001.rpls") + ticks);
    }
};

TEST_F(AppPlayQueries, NothingPlayingGivesTheNeutralValues) {
    tagZEBU_AUDIO_ATTR attr{};
    // Playlists count from 1, and 1 is also the answer when none has started, so it does not tell
    // whether something plays.
    EXPECT_EQ(BDAVAppGetCurrentPlaylist(), 1u);
    EXPECT_EQ(BDAVAppGetPlayRate(), 0);
    EXPECT_EQ(BDAVAppGetPlayState(), 3u) << "stopped";
    EXPECT_EQ(BDAVAppGetNumberOfChapters(), 0u);
    EXPECT_EQ(BDAVAppGetCurrentChapter(), 0u);
    EXPECT_EQ(BDAVAppGetPlayTime(2), 0u);
    EXPECT_EQ(BDAVAppGetNumberOfAudio(), 0u);
    EXPECT_EQ(BDAVAppGetCurrentSubtitle(), 0u);
    EXPECT_EQ(BDAVAppGetRepeatMode(), 0u);
    EXPECT_EQ(BDAVAppIsSubtitleOn(), 0u);
    EXPECT_EQ(BDAVAppGetPrimaryAudioAttributes(0, &attr), -1);
    EXPECT_EQ(BDAVAppSetPrimaryAudioAttributes(2), -1);
    EXPECT_TRUE(log_.contains("Playlist is not playing"));
    EXPECT_TRUE(log_.contains("Playlist is not active"));
}

TEST_F(AppPlayQueries, PlayStateFollowsTheStateAndTheSignedRate) {
    // Without a selected playlist the rate would read 0 and the state 3 whatever is set below.
    ASSERT_EQ(Command(kSelectPlaylist, 1), 0);
    const struct {
        MEDIA_PLAYBACK_STATE state;
        // The rate is a magnitude and the direction carries the sign: direction 1 with 2000 reads
        // as -2000. While playing, the host code depends on that signed rate; paused gives 1 and
        // stopped gives 3, even at rate 1000. State 5 is none of the three and gives 67.
        u32 direction, rate;
        int signedRate;
        u32 host;
    } cases[] = {
        {MEDIA_PLAYBACK_PLAYING, 1, 2000, -2000, 9}, {MEDIA_PLAYBACK_PLAYING, 1, 1000, -1000, 7},
        {MEDIA_PLAYBACK_PLAYING, 0, 500, 500, 6},    {MEDIA_PLAYBACK_PLAYING, 0, 1000, 1000, 2},
        {MEDIA_PLAYBACK_PLAYING, 0, 2000, 2000, 8},  {MEDIA_PLAYBACK_PAUSED, 0, 0, 0, 1},
        {MEDIA_PLAYBACK_STOPPED, 0, 1000, 1000, 3},  {5, 0, 1000, 1000, 67},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.signedRate) + " in state " + std::to_string(c.state));
        _tagPE_ISTREAMCTRL_PLAYRATE rate{};
        rate.direction = c.direction;
        rate.rate = c.rate;
        State().SetPlaybackRate(rate);
        State().SetPlaybackState(c.state);
        EXPECT_EQ(BDAVAppGetPlayRate(), c.signedRate);
        EXPECT_EQ(BDAVAppGetPlayState(), c.host);
    }
}

// 00001.rpls (4 s) with its two marks made chapters: at 0 and at 2 s.
TEST_F(AppPlayQueries, PlayTimeModesOverTwoChapters) {
    tagBDAV_PLS_PLAYLIST_MARK_TABLE* marks = nullptr;
    char* name = nullptr;
    ASSERT_EQ(BDAVAppGetMarkName(0, 0, 0, &name), 0);
    // The name handed out lies inside the loaded mark record, so stepping back by the member's
    // offset reaches the record itself. The marks lie one after another, which makes first[1] the
    // second mark.
    auto* first = reinterpret_cast<tagBDAV_PLS_PLAYLIST_MARK*>(name - offsetof(tagBDAV_PLS_PLAYLIST_MARK, name));
    first[0].mark_type = first[1].mark_type = 4;
    (void)marks;
    ASSERT_EQ(Command(kSelectPlaylist, 1), 0);
    ASSERT_EQ(BDAVAppGetNumberOfChapters(), 2u);
    const struct {
        const char* where;
        u32 ticks;
        u32 chapter;
        // Worked for 3.5 s, with chapters of 2 s and a playlist of 4 s: mode 0 is the time into
        // the chapter (1.5, cut to 1), 1 what is left of it (0.5, cut to 0), 2 the time into the
        // playlist (3), 3 what is left of that (0), 4 the playlist's length and 5 the chapter's.
        // Modes 6 and 7 answer as mode 2 in both rows.
        u32 modes[8];  // 0 to 7
    } cases[] = {
        {"1 s, in the first chapter", 45000, 1, {1, 1, 1, 3, 4, 2, 1, 1}},
        {"3.5 s, in the last chapter", 157500, 2, {1, 0, 3, 0, 4, 2, 3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        At(c.ticks);
        EXPECT_EQ(BDAVAppGetCurrentChapter(), c.chapter);
        for (unsigned char mode = 0; mode < 8; ++mode) EXPECT_EQ(BDAVAppGetPlayTime(mode), c.modes[mode]) << int{mode};
    }
    // The types were changed in the loaded record, not in a copy, so they are set back here.
    first[0].mark_type = first[1].mark_type = 1;
}

TEST_F(AppPlayQueries, StreamsOfTheClipAtThePresentTime) {
    const struct {
        u32 select;
        u32 audio, subtitles, currentSubtitle;
    } cases[] = {{1, 1, 1, 1}, {4, 1, 0, 0}};  // 00001.rpls: AC-3 and PG; 00004.rpls: audio alone
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        ASSERT_EQ(Command(kSelectPlaylist, c.select), 0);
        State().SetCurrentClip(0);
        // At() would use the IN point of 00001.rpls for both rows, so the point is set here from
        // the playlist selected.
        State().SetCurrentClipPoint(In(0, c.select == 1 ? "00001.rpls" : "00004.rpls"));
        EXPECT_GE(BDAVAppGetNumberOfAudio(), c.audio);
        EXPECT_EQ(BDAVAppGetCurrentAudio(), 1u);
        EXPECT_EQ(BDAVAppGetNumberOfSubtitle(), c.subtitles);
        EXPECT_EQ(BDAVAppGetCurrentSubtitle(), c.currentSubtitle);
    }
}

TEST_F(AppPlayQueries, AudioAttributeCodes) {
    const struct {
        u32 type, sampling;
        // Layouts 0, 1, 2 and 5 keep their number as channel mode, while 3 and 9 become 2.
        // Sampling codes 5 to 9 pass through; 11 becomes 23 silently, whereas 10 and 0 become 23
        // with a message.
        i32 layout;
        tagZEBU_AUDIO_ATTR attr;
        const char* logged;  // null: nothing
    } cases[] = {
        {0, 5, 0, {1, 0, 5, 0}, nullptr},     {1, 6, 1, {1, 1, 6, 0}, nullptr},
        {2, 7, 2, {2, 2, 7, 0}, nullptr},     {3, 8, 5, {2, 5, 8, 0}, nullptr},
        {5, 9, 3, {0, 2, 9, 0}, nullptr},     {6, 11, 9, {9, 2, 23, 0}, nullptr},
        {18, 7, 2, {13, 2, 7, 0}, nullptr},   {4, 7, 2, {14, 2, 7, 0}, "Invalid Audio Coding Type 4"},
        {5, 10, 2, {0, 2, 23, 0}, "Invalid Audio Sampling Frequency 10"},
        {5, 0, 2, {0, 2, 23, 0}, "Invalid Audio Sampling Frequency 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.sampling) + "/" + std::to_string(c.layout));
        // A new capture for each row keeps one row's message from counting for the next.
        LogCapture cap;
        const tagZEBU_AUDIO_ATTR a = bdavappAudioAttributes(c.type, c.sampling, c.layout);
        EXPECT_EQ(a.coding, c.attr.coding);
        EXPECT_EQ(a.channelMode, c.attr.channelMode);
        EXPECT_EQ(a.samplingFrequency, c.attr.samplingFrequency);
        EXPECT_EQ(a.reserved, 0u);
        if (c.logged) EXPECT_TRUE(cap.contains(c.logged)) << cap.text();
        else EXPECT_FALSE(cap.contains("Invalid Audio")) << cap.text();
    }
}

TEST_F(AppPlayQueries, AudioAttributesAndTheOutputLayoutOfThePlayingClip) {
    ASSERT_EQ(Command(kSelectPlaylist, 1), 0);
    At(0);
    tagZEBU_AUDIO_ATTR attr{};
    ASSERT_EQ(BDAVAppGetPrimaryAudioAttributes(0, &attr), 0);
    EXPECT_EQ(attr.coding, 0u) << "AC-3";
    EXPECT_EQ(attr.samplingFrequency, 7u) << "48 kHz";
    EXPECT_EQ(BDAVAppGetPrimaryAudioAttributes(9, &attr), -1);
    EXPECT_TRUE(log_.contains("Failed to get audio stream"));
    EXPECT_EQ(BDAVAppGetPrimaryAudioAttributes(0, nullptr), -2);

    // Starting the playlist may have recorded calls too; clearing them leaves just those caused by
    // the new layout.
    bdavcalls::Clear();
    EXPECT_EQ(BDAVAppSetPrimaryAudioAttributes(5), 0);
    // The setter returns before the stream is selected again, so the calls can be counted only
    // once the messenger task has caught up.
    Drain();
    const std::vector<bdavcalls::Call> added = bdavcalls::Named("AddAudio");
    ASSERT_EQ(added.size(), 1u) << "selected again, on the messenger task";
    EXPECT_EQ(added[0].args.at(4), 5u) << "with the layout given";
}

}  // namespace
