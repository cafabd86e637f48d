// The video-file adapter between the engine object and the video-file
// navigator: what it refuses before the start and after the stop, the
// settings it passes on, and the query ids it answers.
#include "core/metanav/adapters/medianav_streamvideo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/metanav/adapters/medianav_factory.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

struct Deleter {
    void operator()(cMediaNav* nav) const { delete nav; }
};
using Adapter = std::unique_ptr<cMediaNav, Deleter>;

// Holds a not yet started adapter over a two-item playlist, and checks after each test that
// nothing of the OS layer is left. Each test that starts the navigator stops it before its end.
class StreamVideoAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        playlist_.emplace();
        playlist_->addItem("file:///a.mp4", STREAMING_MEDIA_MP4);
        playlist_->addItem("file:///b.mp4", STREAMING_MEDIA_MP4);
        MetaNavAdapterArgs args;
        args.format = MEDIA_FORMAT_STREAM_VIDEO;
        args.location = &*playlist_;
        nav_.reset(MetaNavMakeAdapter(args));
        ASSERT_NE(nav_, nullptr);
    }
    void TearDown() override {
        // Adapter, playlist, leak check, in this order: the adapter was given a pointer to the
        // playlist, and whatever either still held would count as left behind.
        nav_.reset();
        playlist_.reset();
        leaks_.expectNothingLeft();
    }
    // Presets the output itself, so the caller's initial value does not matter. An expected 0xDEAD
    // therefore means that the adapter did not write, whatever code it returned.
    u32 Get(_tagNAVGET id, u32& out, void* argument = nullptr, uintptr_t parameter = 0) {
        out = 0xDEAD;
        return nav_->NavGet(id, &out, argument, parameter);
    }

    // Declared first, so it is constructed before the playlist and the adapter exist.
    OsLeakCheck leaks_;
    LogCapture log_;
    std::optional<StreamingPlaylist> playlist_;
    Adapter nav_;
};

TEST_F(StreamVideoAdapter, RefusesSettingsAndQueriesUntilStarted) {
    // Written while SetUp() makes the adapter; log_ is a member and already captures by then.
    EXPECT_TRUE(log_.contains("cMediaNav_StreamVideo: playlist 0x"));
    u32 out = 0;
    for (_tagNAVGET id : {NAVGET_NAV_STATE, NAVGET_CURRENT_TITLE, NAVGET_ACTIVE_MEDIUM, NAVGET_LOCATION}) {
        EXPECT_EQ(Get(id, out), 1u) << id;
        EXPECT_EQ(out, 0xDEADu) << id;
    }
    EXPECT_EQ(nav_->NavSet(NAVSET_AUDIO_LANGUAGE, 5, nullptr), 1u);
    // Commands reach the navigator whatever the state: it refuses what it does not take.
    EXPECT_EQ(nav_->NavCommandHandler(static_cast<ZEBU_COMMAND>(6), 0), 1u);
    // 20 is accepted even before the start, while 6 is refused, so the answer depends on the
    // command and not just on the adapter's state.
    EXPECT_EQ(nav_->NavCommandHandler(static_cast<ZEBU_COMMAND>(20), 0), 0u);
    EXPECT_EQ(nav_->NavCommandHandler(ZEBU_COMMAND_PLAY, 0), 1u);  // no task yet: lost
    ASSERT_EQ(nav_->NavStart(), 0u);
    EXPECT_EQ(nav_->NavCommandHandler(ZEBU_COMMAND_PAUSE_ON, 0), 0u);
    EXPECT_EQ(nav_->NavStop(), 0u);
    // A stop brings back the refusals of the time before the start.
    EXPECT_EQ(Get(NAVGET_NAV_STATE, out), 1u);
    EXPECT_EQ(out, 0xDEADu);
    EXPECT_EQ(nav_->NavSet(NAVSET_SUBTITLE_LANGUAGE, 5, nullptr), 1u);
}

TEST_F(StreamVideoAdapter, SettingsReachTheNavigator) {
    ASSERT_EQ(nav_->NavStart(), 0u);
    // Two different values, so that swapped languages would show in the log lines.
    EXPECT_EQ(nav_->NavSet(NAVSET_AUDIO_LANGUAGE, 5, nullptr), 0u);
    EXPECT_EQ(nav_->NavSet(NAVSET_SUBTITLE_LANGUAGE, 7, nullptr), 0u);
    EXPECT_EQ(nav_->NavSet(NAVSET_PARENTAL_LEVEL, 3, nullptr), 0u);
    EXPECT_TRUE(log_.contains("cMediaNav_StreamVideo::NavSet Audio=5"));
    EXPECT_TRUE(log_.contains("cMediaNav_StreamVideo::NavSet Subtitle=7"));
    EXPECT_EQ(nav_->NavStop(), 0u);
}

TEST_F(StreamVideoAdapter, QueryIds) {
    ASSERT_EQ(nav_->NavStart(), 0u);
    struct Row {
        _tagNAVGET id;
        uintptr_t parameter;
        u32 code;
        u32 out;
    };
    // Code 0 does not promise a written output: NAVGET_PLAY_TIME with parameter 4 answers 0 and
    // leaves 0xDEAD. Chapters stand for playlist items, hence 2 of them, with the current one
    // counted from 1 and 0 before the first. Ids it does not answer give 1 and also leave the
    // output alone.
    const Row rows[] = {
        {NAVGET_NAV_STATE, 0, 0, 3},          // stopped
        {NAVGET_PLAY_RATE, 0, 0, 1000},
        {NAVGET_PLAY_TIME, 0, 0, 0},
        {NAVGET_PLAY_TIME, 4, 0, 0xDEAD},     // left as it was
        {NAVGET_CURRENT_TITLE, 0, 0, 1},
        {NAVGET_NUMBER_OF_TITLES, 0, 0, 1},
        {NAVGET_TIME_DISPLAY_STATE, 0, 0, 1},
        {NAVGET_TITLE_INFO, 0, 0, 0},
        {NAVGET_CURRENT_CHAPTER, 0, 0, 0},    // nothing handed out yet: item -1 + 1
        {NAVGET_NUMBER_OF_CHAPTERS, 0, 0, 2},
        {NAVGET_NUMBER_OF_SUBTITLE_STREAMS, 0, 0, 0},
        {NAVGET_IS_SUBTITLE_STREAM_ON, 0, 0, 0},
        {NAVGET_SELECTED_SUBTITLE_STREAM, 0, 0, 0},
        {NAVGET_REPEAT_MODE, 0, 0, 0},
        {NAVGET_NUMBER_OF_AUDIO_STREAMS, 0, 0, 0},
        {NAVGET_SELECTED_AUDIO_STREAM, 0, 0, 1},
        {NAVGET_IS_RANDOM_PLAYBACK_ON, 0, 0, 0},
        {NAVGET_LOCATION, 0, 1, 0xDEAD},
        {NAVGET_CHAPTER_TIME, 0, 1, 0xDEAD},
        {NAVGET_NUMBER_OF_ANGLES, 0, 1, 0xDEAD},
        {NAVGET_NUMBER_OF_DIRECTORIES, 0, 1, 0xDEAD},
        {NAVGET_CHAR_SET_CODE, 0, 1, 0xDEAD},
        {static_cast<_tagNAVGET>(200), 0, 1, 0xDEAD},
    };
    for (const Row& row : rows) {
        u32 out = 0;
        EXPECT_EQ(Get(row.id, out, nullptr, row.parameter), row.code) << row.id;
        EXPECT_EQ(out, row.out) << row.id;
    }
    // The audio attributes and the URI go to the caller's record; `out` stays.
    tagZEBU_AUDIO_ATTR attributes{9, 9, 9, 9};
    u32 out = 0;
    EXPECT_EQ(Get(NAVGET_PRIMARY_AUDIO_ATTRIBUTES, out, &attributes, 0), 0u);
    EXPECT_EQ(out, 0xDEADu);
    EXPECT_EQ(attributes.coding, 9u);  // no track: untouched
    // Not empty, to make the overwriting visible: unlike the attributes, the string is replaced
    // though no item was handed out.
    std::string uri = "kept";
    EXPECT_EQ(Get(NAVGET_ACTIVE_MEDIUM, out, &uri, 0), 0u);
    EXPECT_EQ(out, 0xDEADu);
    EXPECT_EQ(uri, "");  // nothing handed out yet
    EXPECT_EQ(nav_->NavStop(), 0u);
}

}  // namespace
