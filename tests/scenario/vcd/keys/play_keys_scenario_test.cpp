// The play-mode keys on the first sequence of vcd.cue (and, for the play
// rates, svcd.cue) as list 2, chosen from the menu, through the whole engine: fast and slow play by engine
// rate or by the reader's skipping, fast backward to the track's start, pause and frame step, A-B repeat with
// its cancelling press, and the audio channels.
#include <tuple>

#include "key_scenario.h"

namespace {

using keyscen::Event;
using keyscen::ReaderPlay;

constexpr u32 kMpegSectors = 5;
constexpr u32 kPlayStatePlaying = 2;
constexpr u32 kPlayStatePaused = 1;
// vcd-info's LSN of segment 0, list 1's play item.
constexpr u32 kMenuSegment = 225;

struct Disc {
    const char* name;
    const char* cue;
    tag_ZEBU_MEDIA_FORMAT format;
};
void PrintTo(const Disc& d, std::ostream* os) { *os << d.name; }
constexpr Disc kVideoCd{"VideoCd", "vcd.cue", MEDIA_FORMAT_VCD};
constexpr Disc kSuperVideoCd{"SuperVideoCd", "svcd.cue", MEDIA_FORMAT_SVCD};

class PlayKeys : public keyscen::VcdKeyScenario {
protected:
    virtual Disc TheDisc() const { return kVideoCd; }
    void SetUp() override {
        VcdKeyScenario::SetUp();
        lsn_ = TrackSectors(TheDisc().cue);
        ASSERT_EQ(lsn_.size(), 4u) << "cd-info's tracks of " << TheDisc().cue;
        trackEnd_ = TrackEnd(lsn_, 2);
    }
    // The menu's selection 1 plays track 2 from its start; done once the
    // picture has been under way for a while.
    void PlayFirstSequence() {
        ASSERT_TRUE(InsertAndStart(TheDisc().cue, TheDisc().format, true));
        ASSERT_TRUE(AwaitPlay(0)) << "the menu's segment";
        ASSERT_EQ(Plays().front().start, kMenuSegment);
        Run(500);
        const size_t from = PlayCount();
        ASSERT_EQ(Command(ZEBU_COMMAND_NUMBER, 1), 0u);
        ASSERT_TRUE(AwaitPlay(from));
        ASSERT_EQ(Plays(from).front(), (ReaderPlay{0, lsn_[2], trackEnd_, kMpegSectors, 1, 0}));
        ASSERT_TRUE(WaitFor([&] { return vcd::ulCurrentPESector.load() > lsn_[2] + 30; }))
            << "no position into the track";
    }
    bool InTrack(u32 sector) const { return sector >= lsn_[2] && sector <= trackEnd_; }

    std::vector<u32> lsn_;
    u32 trackEnd_ = 0;
};

struct Rate {
    const char* name;
    u32 speed;
    bool readerSkips;  // the engine's rate record has the trick flag
    uintptr_t event;
    u32 playState;
};
void PrintTo(const Rate& r, std::ostream* os) { *os << r.name; }

class FastPlay : public PlayKeys, public ::testing::WithParamInterface<std::tuple<Disc, Rate>> {
protected:
    Disc TheDisc() const override { return std::get<0>(GetParam()); }
};

TEST_P(FastPlay, TheRateRecordChoosesTheEngineOrTheReaderAndPlayComesBack) {
    const Rate r = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(PlayFirstSequence());
    const size_t events = EventCount();
    const size_t plays = PlayCount();
    const u32 at = vcd::ulCurrentPESector.load();
    // List 2 may have gone on to list 3 (svcd.cue's first sequence is short):
    // the ranges are the playing track's.
    const u32 track = vcd::g_track.load();
    ASSERT_TRUE(track == 2 || track == 3) << "track " << track;
    const u32 first = lsn_[track];
    const u32 end = TrackEnd(lsn_, track);
    // A skip at four times jumps 400 sectors past each picture it shows: on
    // these tracks of about 300 sectors the jump after the first picture
    // leaves the track, which then ends and the list goes on. What the key
    // chose is read as soon as it is told, before that.
    ASSERT_EQ(Key(ZEBU_COMMAND_FWD_PLAY, r.speed, r.readerSkips ? 0 : 200), 0u);
    ASSERT_TRUE(WaitFor([&] { return !NavEvents(events).empty(); })) << "no answer to the key";
    EXPECT_EQ(NavEvents(events), (std::vector<Event>{{r.event, r.speed, 0}}));
    const std::vector<std::string> rates = keyscen::WatchStarting("SetRate");
    ASSERT_FALSE(rates.empty());
    EXPECT_EQ(rates.back(),
              "SetRate 0 " + std::to_string(r.readerSkips ? 1 : 0) + " " + std::to_string(r.speed));
    if (r.readerSkips) {
        // The reader searches I-frames from where the picture stood to the track's end.
        ASSERT_EQ(PlayCount(), plays + 1);
        const ReaderPlay skip = Plays(plays).front();
        EXPECT_GE(skip.start, at);
        EXPECT_TRUE(skip.start >= first && skip.start <= end) << skip;
        EXPECT_EQ(skip, (ReaderPlay{0, skip.start, end, kMpegSectors, static_cast<i32>(r.speed / 1000), 1}));
    } else {
        EXPECT_EQ(PlayCount(), plays) << "the engine alone plays this rate";
    }
    EXPECT_EQ(VcdAppGetPlayRate(), static_cast<i32>(r.speed));
    EXPECT_EQ(VcdAppGetPlayState(), r.playState);

    // Play: normal speed, the reader back to plain reading where skipping left it.
    const size_t back = EventCount();
    const size_t backPlays = PlayCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_PLAY), 0u);
    EXPECT_EQ(NavEvents(back), (std::vector<Event>{{USR_EVENT_PLAYING, 0, 0}}));
    if (r.readerSkips) {
        ASSERT_EQ(PlayCount(), backPlays + 1);
        const ReaderPlay plain = Plays(backPlays).front();
        EXPECT_TRUE(plain.start >= first && plain.start <= end) << plain;
        EXPECT_EQ(plain, (ReaderPlay{0, plain.start, end, kMpegSectors, 1, 0}));
    } else {
        EXPECT_EQ(PlayCount(), backPlays);
    }
    EXPECT_EQ(VcdAppGetPlayRate(), 1000);
    EXPECT_EQ(VcdAppGetPlayState(), kPlayStatePlaying);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FastPlay,
    ::testing::Combine(::testing::Values(kVideoCd, kSuperVideoCd),
                       ::testing::Values(Rate{"Slow", 500, false, USR_EVENT_SLOW_FORWARD, 6},
                                         Rate{"FastByRate", 1500, false, USR_EVENT_FAST_FORWARD, 8},
                                         Rate{"FastBySkipping", 4000, true, USR_EVENT_FAST_FORWARD, 8})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

TEST_F(PlayKeys, FastBackwardRunsFromThePictureToTheTrackStart) {
    ASSERT_TRUE(InsertAndStart("vcd.cue", MEDIA_FORMAT_VCD, true));
    ASSERT_TRUE(AwaitPlay(0));
    Run(500);
    // The menu's segment is no track: nothing to run back through.
    const size_t menu = EventCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_BWD_PLAY, 2000), 0u);
    EXPECT_EQ(NavEvents(menu), (std::vector<Event>{{USR_EVENT_PROHIBITED, 0, 0}}));

    const size_t from = PlayCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_NUMBER, 1), 0u);
    ASSERT_TRUE(AwaitPlay(from));
    // Two seconds into the track's three of pictures: the run back has
    // pictures to show.
    ASSERT_TRUE(WaitFor([&] { return vcd::ulCurrentPESector.load() > lsn_[2] + 150; }));
    const u32 at = vcd::ulCurrentPESector.load();
    const size_t events = EventCount();
    const size_t plays = PlayCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_BWD_PLAY, 2000), 0u);
    EXPECT_EQ(NavEvents(events), (std::vector<Event>{{USR_EVENT_FAST_BACKWARD, 2000, 0}}));
    ASSERT_GT(PlayCount(), plays);
    EXPECT_EQ(Plays(plays).front(), (ReaderPlay{0, at, lsn_[2], kMpegSectors, -2, 1}));
    EXPECT_EQ(VcdAppGetPlayRate(), -2000);
    EXPECT_EQ(VcdAppGetPlayState(), 9u);
}

TEST_F(PlayKeys, StepPausesFirstThenStepsAFrameAndPauseTogglesBack) {
    ASSERT_NO_FATAL_FAILURE(PlayFirstSequence());
    const size_t events = EventCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_PAUSE_TOGGLE), 0u);
    EXPECT_EQ(NavEvents(events), (std::vector<Event>{{USR_EVENT_STEP_FORWARD, 0, 0}}));
    EXPECT_TRUE(keyscen::WatchStarting("Step").empty()) << "the first press only pauses";
    EXPECT_EQ(VcdAppGetPlayState(), kPlayStatePaused);
    const u32 stood = vcd::ulCurrentPESector.load();
    Run(500);
    EXPECT_EQ(vcd::ulCurrentPESector.load(), stood) << "the picture goes on while paused";

    const size_t second = EventCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_PAUSE_TOGGLE), 0u);
    EXPECT_EQ(NavEvents(second), (std::vector<Event>{{USR_EVENT_STEP_FORWARD, 0, 0}}));
    EXPECT_EQ(keyscen::WatchStarting("Step").size(), 1u);

    // Pause on while paused is the resume key.
    const size_t resume = EventCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_PAUSE_ON), 0u);
    EXPECT_EQ(NavEvents(resume), (std::vector<Event>{{USR_EVENT_PLAYING, 0, 0}}));
    EXPECT_EQ(VcdAppGetPlayState(), kPlayStatePlaying);
    const size_t pause = EventCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_PAUSE_ON), 0u);
    EXPECT_EQ(NavEvents(pause), (std::vector<Event>{{USR_EVENT_PAUSED, 0, 0}}));
    EXPECT_EQ(VcdAppGetPlayState(), kPlayStatePaused);
}

// The host's repeat values 5 and 6 are the A-B key.
constexpr u32 kHostAb = 5;

// The stand-in engine reports a position as each reader payload goes to the
// decoder, so a short track stands at one position: a press of B there is at
// A, and running back puts the position before it.
TEST_F(PlayKeys, ASecondABPressAtOrBeforeACancelsUnlessPaused) {
    ASSERT_NO_FATAL_FAILURE(PlayFirstSequence());
    // Point A far enough into the track that the run back below has
    // pictures to pass before it reaches the start.
    ASSERT_TRUE(WaitFor([&] { return vcd::ulCurrentPESector.load() > lsn_[2] + 120; }));
    const auto press = [&](const std::vector<Event>& expected, u32 repeatMode, const char* what,
                           u32 settle = 200) {
        const size_t from = EventCount();
        ASSERT_EQ(Key(ZEBU_COMMAND_REPEAT, kHostAb, settle), 0u);
        EXPECT_EQ(NavEvents(from), expected) << what;
        EXPECT_EQ(VcdAppGetRepeatMode(), repeatMode) << what;
    };
    press({{USR_EVENT_REPEAT_AB, 1, 0}}, 5, "point A");
    press({{USR_EVENT_REPEAT, 0, 0}}, 0, "B at A while playing");

    ASSERT_EQ(Key(ZEBU_COMMAND_PAUSE_ON), 0u);
    ASSERT_EQ(VcdAppGetPlayState(), kPlayStatePaused);
    press({{USR_EVENT_REPEAT_AB, 1, 0}}, 5, "point A while paused");
    press({}, 5, "B at A while paused");
    ASSERT_EQ(Key(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_EQ(VcdAppGetPlayState(), kPlayStatePlaying);

    const u32 pointA = vcd::ulCurrentPESector.load();
    ASSERT_EQ(Command(ZEBU_COMMAND_BWD_PLAY, 2000), 0u);
    ASSERT_TRUE(WaitFor([&] { return vcd::ulCurrentPESector.load() < pointA; }));
    // (Before the run back reaches the track's start, which ends that play.)
    press({{USR_EVENT_REPEAT, 0, 0}}, 0, "B before A while running back", 20);
    // A third press sets a new point A, which the end of that play (the
    // run back reaching the track's start) drops again.
    const size_t third = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_REPEAT, kHostAb), 0u);
    ASSERT_TRUE(AwaitEvent({USR_EVENT_REPEAT_AB, 1, 0}, third));
    const size_t pointAt = *Find({USR_EVENT_REPEAT_AB, 1, 0}, third);
    ASSERT_TRUE(AwaitEvent({USR_EVENT_REPEAT, 0, 0}, pointAt));
    EXPECT_EQ(VcdAppGetRepeatMode(), 0u);
    EXPECT_EQ(VcdAppGetPlayState(), kPlayStatePlaying);
}

// With playback control the host's "repeat all" repeats the playing item:
// the end of list 2's track plays the track again instead of taking the
// list's next link, until repeat is off.
TEST_F(PlayKeys, RepeatWithListsPlaysTheItemAgainInsteadOfTheNextList) {
    ASSERT_NO_FATAL_FAILURE(PlayFirstSequence());
    const size_t events = EventCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_REPEAT, 2), 0u);
    EXPECT_EQ(NavEvents(events), (std::vector<Event>{{USR_EVENT_REPEAT, 4, 0}}));
    EXPECT_EQ(VcdAppGetRepeatMode(), 4u);
    const size_t plays = PlayCount();
    ASSERT_TRUE(WaitFor([&] { return PlayCount() >= plays + 2; })) << ::testing::PrintToString(Plays(plays));
    for (const ReaderPlay& p : Plays(plays))
        EXPECT_EQ(p, (ReaderPlay{0, lsn_[2], trackEnd_, kMpegSectors, 1, 0}));

    ASSERT_EQ(Key(ZEBU_COMMAND_REPEAT, 0), 0u);
    const size_t next = PlayCount();
    ASSERT_TRUE(AwaitPlay(next));
    EXPECT_EQ(Plays(next).front().start, lsn_[3]) << "list 3";
}

// Each selection: the stream it asks for when the group changes (none
// otherwise) and the dual-mono mode it sets.
TEST_F(PlayKeys, AudioChannelsChooseTheStreamAndTheDualMonoMode) {
    struct Step {
        u32 channel;
        const char* addedStream;  // null: the same stream
        u32 dualMono;
    };
    const Step steps[] = {{2, nullptr, 0}, {3, nullptr, 1}, {5, "AddAudio 193", 0},
                          {6, nullptr, 1}, {4, nullptr, 2}, {1, "AddAudio 192", 2}};
    ASSERT_NO_FATAL_FAILURE(PlayFirstSequence());
    EXPECT_EQ(VcdAppGetCurrentAudio(), 1u);
    for (const Step& s : steps) {
        const size_t added = keyscen::WatchStarting("AddAudio").size();
        const size_t modes = keyscen::WatchStarting("DualMono").size();
        ASSERT_EQ(Key(ZEBU_COMMAND_AUDIO_STREAM, s.channel), 0u);
        const std::vector<std::string> adds = keyscen::WatchStarting("AddAudio");
        EXPECT_EQ(std::vector<std::string>(adds.begin() + static_cast<std::ptrdiff_t>(added), adds.end()),
                  s.addedStream ? std::vector<std::string>{s.addedStream} : std::vector<std::string>{})
            << "channel " << s.channel;
        const std::vector<std::string> set = keyscen::WatchStarting("DualMono");
        EXPECT_EQ(std::vector<std::string>(set.begin() + static_cast<std::ptrdiff_t>(modes), set.end()),
                  (std::vector<std::string>{"DualMono " + std::to_string(s.dualMono)}))
            << "channel " << s.channel;
        EXPECT_EQ(VcdAppGetCurrentAudio(), s.channel);
    }
    // The same channel again changes nothing.
    const size_t lines = keyscen::WatchLines().size();
    ASSERT_EQ(Key(ZEBU_COMMAND_AUDIO_STREAM, 1), 0u);
    EXPECT_EQ(keyscen::WatchLines().size(), lines) << keyscen::WatchLines().back();
}

}  // namespace
