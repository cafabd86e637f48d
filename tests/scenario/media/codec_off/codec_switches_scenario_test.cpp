// A product that turns MP3 audio and MPEG files off: the playability
// switches are read once per process, so this binary sets them before any
// test runs, and both navigators meet them on their real path, the track
// scan and the container check. A clip whose only audio is MP3 plays without
// sound and says nothing (86 is for audio the engine listed as unusable,
// which a FLAC track is); a song in MP3 names itself with 86 when the host's
// play meets it, and is skipped with status 0 at the end of the song before
// it; an MPEG clip names itself with 85.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "scenario/media/music_scenario.h"
#include "scenario/media/video_scenario.h"

namespace {

const bool kSwitchesSet = (setenv("codec_disable_mp3", "", 1) == 0) && (setenv("file_browser_disable_mpg", "1", 1) == 0);

using scenario::Event;

// The file names of events 85 and 86, copied while each event is delivered.
struct NameCopies {
    std::mutex lock;
    std::vector<std::pair<uintptr_t, std::string>> names;
    static i32 Copy(ZEBU_STATUS_EVENT* event, void* self) {
        if (event->type != USR_EVENT_FILE_UNPLAYABLE && event->type != USR_EVENT_FILE_WITHOUT_AUDIO) return 0;
        auto* me = static_cast<NameCopies*>(self);
        const std::lock_guard<std::mutex> hold(me->lock);
        me->names.emplace_back(event->type, reinterpret_cast<const char*>(event->p2));
        return 0;
    }
    std::vector<std::pair<uintptr_t, std::string>> taken() {
        const std::lock_guard<std::mutex> hold(lock);
        return names;
    }
};

class VideoCodecSwitches : public video_scenario::VideoScenario {
protected:
    void AfterUp() override {
        ASSERT_TRUE(kSwitchesSet);
        VideoScenario::AfterUp();
        ASSERT_EQ(UsrRegisterCallback(&NameCopies::Copy, &copies_), 0);
    }
    void BeforeDown() override {
        (void)UsrRemoveCallback(&NameCopies::Copy);
        VideoScenario::BeforeDown();
    }
    NameCopies copies_;
};

TEST_F(VideoCodecSwitches, AClipWhoseOnlyAudioIsSwitchedOffPlaysWithoutSoundAndNo86) {
    Add({"clip.avi", "clip.mp4"});
    ASSERT_TRUE(Start());
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitFor([&] { return !EventsOf({USR_EVENT_PLAYING}, from).empty(); }, 60000));
    EXPECT_EQ(Query(NAVGET_CURRENT_CHAPTER), 1u);
    EXPECT_EQ(Query(NAVGET_NUMBER_OF_AUDIO_STREAMS), 0u) << "the MP3 track is not counted";
    ASSERT_TRUE(Await({USR_EVENT_STOPPED, 0, 0}, from, 120000));
    // 86 is for audio the engine could not use; a track the product turned off is only left out.
    EXPECT_EQ(copies_.taken(), (std::vector<std::pair<uintptr_t, std::string>>{}));
    EXPECT_GE(EventsOf({USR_EVENT_PLAYING}, from).size(), 2u) << "both clips present their pictures";
}

TEST_F(VideoCodecSwitches, AClipWithAudioTheEngineCannotUseSays86AndPlaysOn) {
    // FLAC: the repackager lists the track, which the engine cannot convert.
    const std::string stick = env_.Path(video_scenario::kStick);
    std::filesystem::create_directories(stick);
    const std::string command =
        "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi "
        "-i sine=frequency=440:duration=2 -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a flac '" +
        stick + "/flac.mkv'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "ffmpeg (scripts/deps.sh) made no flac.mkv";
    playlist_->addItem(std::string("file://") + video_scenario::kStick + "/flac.mkv", STREAMING_MEDIA_MKV);
    Add({"clip.mp4"});
    ASSERT_TRUE(Start());
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(Await({USR_EVENT_STOPPED, 0, 0}, from, 120000));
    EXPECT_EQ(copies_.taken(), (std::vector<std::pair<uintptr_t, std::string>>{{USR_EVENT_FILE_WITHOUT_AUDIO, "flac.mkv"}}));
    const auto events = EventsOf({USR_EVENT_FILE_UNPLAYABLE, USR_EVENT_FILE_WITHOUT_AUDIO, USR_EVENT_PLAYING}, from);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().type, uintptr_t{USR_EVENT_FILE_WITHOUT_AUDIO}) << "before the first picture";
    EXPECT_GE(EventsOf({USR_EVENT_PLAYING}, from).size(), 2u) << "the clip plays on without sound, then the next";
}

TEST_F(VideoCodecSwitches, AnMpegClipIsUnplayableWith85AndTheDialogGoesOn) {
    Add({"clip.mpg", "clip.mp4"});
    ASSERT_TRUE(Start());
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(Await({USR_EVENT_STOPPED, 0, 0}, from));
    EXPECT_EQ(copies_.taken(), (std::vector<std::pair<uintptr_t, std::string>>{{USR_EVENT_FILE_UNPLAYABLE, "clip.mpg"}}));
    ASSERT_TRUE(Answered(ZEBU_COMMAND_MEDIA_DIALOG_ACK, 0, {USR_EVENT_PLAYING, 0, 0}));
    EXPECT_EQ(Query(NAVGET_CURRENT_CHAPTER), 2u);
}

class MusicCodecSwitches : public music_scenario::MusicScenario {
protected:
    void AfterUp() override {
        ASSERT_TRUE(kSwitchesSet);
        MusicScenario::AfterUp();
    }
};

TEST_F(MusicCodecSwitches, PlayOnAnMp3SongSays86WithItsName) {
    OnStick("tone.mp3", "music/a.mp3");
    OnStick("tone.m4a", "music/b.m4a");
    ScanStick();
    ASSERT_EQ(playlist().numItems(), 2);
    ASSERT_TRUE(StartMusic());
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitFor([&] { return !Names().empty(); }, 60000)) << ::testing::PrintToString(NavEvents(from));
    Run(1000);
    EXPECT_EQ(Names(), (std::vector<Named>{{USR_EVENT_FILE_WITHOUT_AUDIO, "a.mp3", 256}}));
    const auto events = NavEvents(from);
    ASSERT_EQ(events.size(), 1u) << ::testing::PrintToString(events);
    EXPECT_EQ(events[0].type, uintptr_t{USR_EVENT_FILE_WITHOUT_AUDIO});
    EXPECT_EQ(events[0].p1, 0u);
}

TEST_F(MusicCodecSwitches, AnMp3SongReachedAtTheEndOfAnotherIsSkippedWithStatus0) {
    OnStick("tone.m4a", "music/a.m4a");
    OnStick("tone.mp3", "music/b.mp3");
    ScanStick();
    ASSERT_EQ(playlist().numItems(), 2);
    size_t from = 0;
    ASSERT_TRUE(PlayFromTheStart(from));
    ASSERT_TRUE(WaitForType(USR_EVENT_STOPPED, from, 120000)) << ::testing::PrintToString(NavEvents(from));
    EXPECT_EQ(NavEvents(from), (std::vector<Event>{{USR_EVENT_PLAYING, 0, 0}, {USR_EVENT_PROHIBITED, 0, 0},
                                                    {USR_EVENT_STOPPED, 0, 0}}));
    EXPECT_EQ(Names(), std::vector<Named>{}) << "the end of an item names no file";
}

}  // namespace
