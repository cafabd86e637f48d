// A Video CD 1.1 (two MPEG tracks, then two audio tracks, no playback
// control) played by the whole engine: the tracks in order from the first
// video track, the last MPEG track cut five seconds before the audio, the
// audio tracks as audio CD sectors behind the logo, repeat and shuffle
// orders, and the playback-control key refused on a disc made without it.
#include <algorithm>

#include "key_scenario.h"

namespace {

using keyscen::Event;
using keyscen::ReaderPlay;

constexpr u32 kMpegSectors = 5;
constexpr u32 kAudioSectors = 1;
constexpr u32 kAudioTailCut = 375;
// Past the presentation's start, whose splash event is the engine's.
constexpr u32 kUnderWay = 500;

class Vcd11Scenario : public keyscen::VcdKeyScenario {
protected:
    void SetUp() override {
        VcdKeyScenario::SetUp();
        lsn_ = TrackSectors("vcd11.cue");
        ASSERT_EQ(lsn_.size(), 6u) << "cd-info's tracks of vcd11.cue";
    }
    // The track whose first sector a play starts at (0: none).
    u32 TrackAt(u32 sector) const {
        for (u32 t = 1; t < lsn_.size(); ++t)
            if (lsn_[t] == sector) return t;
        return 0;
    }
    std::vector<u32> PlayedTracks(size_t from = 0) const {
        std::vector<u32> tracks;
        for (const ReaderPlay& p : Plays(from)) tracks.push_back(TrackAt(p.start));
        return tracks;
    }
    std::vector<u32> lsn_;
};

TEST_F(Vcd11Scenario, PlaysItsTracksInOrderWithoutLookingForLists) {
    ASSERT_EQ(outside::Missing("vcd-info"), "") << outside::Install("vcdimager");
    const std::string info =
        outside::Run("vcd-info --no-banner -B -i '" + keyscen::Fixture("vcd11.cue") + "' 2>/dev/null");
    ASSERT_NE(info.find("VCD 1.1 detected"), std::string::npos) << info;
    ASSERT_NE(info.find("No PBC info."), std::string::npos) << "vcd-info finds lists on the disc";

    ASSERT_TRUE(InsertAndStart("vcd11.cue", MEDIA_FORMAT_VCD));
    ASSERT_TRUE(WaitFor([] { return PlayCount() >= 3; })) << ::testing::PrintToString(Plays());
    const std::vector<ReaderPlay> plays = Plays();
    // Track 2 to the sector before track 3's pregap; track 3, the last MPEG
    // track, ends five seconds earlier than that; then audio CD sectors.
    EXPECT_EQ(plays[0], (ReaderPlay{0, lsn_[2], TrackEnd(lsn_, 2), kMpegSectors, 1, 0}));
    EXPECT_EQ(plays[1], (ReaderPlay{0, lsn_[3], TrackEnd(lsn_, 3) - kAudioTailCut, kMpegSectors, 1, 0}));
    EXPECT_EQ(plays[2].start, lsn_[4]);
    EXPECT_EQ(plays[2].kind, kAudioSectors);
    // The audio track plays behind the logo, and with the audio CD's own stream.
    EXPECT_TRUE(Saw({USR_EVENT_SPLASH_SCREEN, 3, 0})) << ::testing::PrintToString(Events());
    EXPECT_EQ(keyscen::WatchStarting("AddAudio").back(), "AddAudio 0");
    // Each track came by itself, reported as a next key reports it.
    EXPECT_TRUE(Saw({USR_EVENT_CHAPTER_CHANGE, 0, 2})) << ::testing::PrintToString(NavEvents());
    EXPECT_EQ(VcdAppGetCurrentChapter(), 3u) << "track 4";

    // Only INFO and ENTRIES are read: a 1.1 disc has no LOT or PSD to look for.
    for (const std::string& open : keyscen::WatchStarting("open /mnt/cdrom/")) {
        EXPECT_EQ(open.find("lot."), std::string::npos) << open;
        EXPECT_EQ(open.find("psd."), std::string::npos) << open;
    }
    EXPECT_FALSE(keyscen::WatchStarting("open /mnt/cdrom/vcd/info.vcd").empty());
    EXPECT_EQ(VcdAppIsPBCOn(), 0u);

    // The playback-control key is refused and changes nothing.
    const size_t events = EventCount();
    const size_t played = PlayCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_MENU), 0u);
    // (Track 4's own chapter change may come meanwhile.)
    std::vector<Event> answered;
    for (const Event& e : NavEvents(events))
        if (e != Event{USR_EVENT_CHAPTER_CHANGE, 0, 3}) answered.push_back(e);
    EXPECT_EQ(answered, (std::vector<Event>{{USR_EVENT_PROHIBITED, 0, 0}}));
    EXPECT_TRUE(Saw({USR_EVENT_CHAPTER_CHANGE, 0, 3}));
    EXPECT_EQ(PlayCount(), played);
    EXPECT_EQ(VcdAppIsPBCOn(), 0u);
}

// The engine plays audio CD sectors through the sound, which reports no
// decode done: the end of an audio track must still move playback on.
TEST_F(Vcd11Scenario, TheAudioTracksPlayToTheirEndAndThenTheDiscEnds) {
    ASSERT_TRUE(InsertAndStart("vcd11.cue", MEDIA_FORMAT_VCD));
    ASSERT_TRUE(AwaitPlay(0));
    Run(kUnderWay);
    const size_t from = PlayCount();
    const size_t events = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_GOTO_CHAPTER, 3), 0u);  // track 4
    ASSERT_TRUE(AwaitEvent({USR_EVENT_STOPPED, 2, 0}, events, 30000))
        << ::testing::PrintToString(NavEvents(events));
    EXPECT_EQ(PlayedTracks(from), (std::vector<u32>{4, 5}));
    // Each audio track shows the logo as it starts; the end shows it again.
    std::vector<Event> logoAndEnd;
    for (const Event& e : NavEvents(events))
        if (e.type == USR_EVENT_SPLASH_SCREEN || e.type == USR_EVENT_STOPPED) logoAndEnd.push_back(e);
    EXPECT_EQ(logoAndEnd, (std::vector<Event>{{USR_EVENT_SPLASH_SCREEN, 3, 0},
                                              {USR_EVENT_SPLASH_SCREEN, 3, 0},
                                              {USR_EVENT_STOPPED, 2, 0},
                                              {USR_EVENT_SPLASH_SCREEN, 3, 0}}));
    for (const ReaderPlay& p : Plays(from)) EXPECT_EQ(p.kind, kAudioSectors) << p;
    EXPECT_EQ(VcdAppGetPlayState(), 3u);
}

TEST_F(Vcd11Scenario, RepeatTrackPlaysTheTrackAgainRepeatAllWrapsAndRepeatOffGoesOn) {
    ASSERT_TRUE(InsertAndStart("vcd11.cue", MEDIA_FORMAT_VCD));
    ASSERT_TRUE(AwaitPlay(0));
    Run(kUnderWay);
    const size_t events = EventCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_REPEAT, 4), 0u);
    EXPECT_EQ(NavEvents(events), (std::vector<Event>{{USR_EVENT_REPEAT, 4, 0}}));
    EXPECT_EQ(VcdAppGetRepeatMode(), 4u);
    // Track 2's end plays it again, twice.
    ASSERT_TRUE(WaitFor([] { return PlayCount() >= 3; })) << ::testing::PrintToString(Plays());
    EXPECT_EQ(PlayedTracks(), (std::vector<u32>{2, 2, 2}));

    // Repeat all without playback control is reported as 1 (the host reads 2).
    const size_t all = EventCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_REPEAT, 2), 0u);
    EXPECT_EQ(NavEvents(all), (std::vector<Event>{{USR_EVENT_REPEAT, 1, 0}}));
    EXPECT_EQ(VcdAppGetRepeatMode(), 2u);
    // The end of the last track wraps to the first video track.
    const size_t wrap = PlayCount();
    const size_t wrapEvents = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_GOTO_CHAPTER, 4), 0u);
    ASSERT_TRUE(WaitFor([&] { return PlayCount() >= wrap + 2; }, 30000))
        << ::testing::PrintToString(Plays(wrap));
    EXPECT_EQ(PlayedTracks(wrap), (std::vector<u32>{5, 2}));
    // The wrap to track 2 is a chapter change.
    ASSERT_TRUE(AwaitEvent({USR_EVENT_CHAPTER_CHANGE, 0, 1}, wrapEvents));

    const size_t off = EventCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_REPEAT, 0), 0u);
    EXPECT_EQ(NavEvents(off), (std::vector<Event>{{USR_EVENT_REPEAT, 0, 0}}));
    // Off again, the end of track 2 goes on to track 3.
    EXPECT_EQ(VcdAppGetRepeatMode(), 0u);
    const size_t from = PlayCount();
    ASSERT_TRUE(WaitFor([&] { return PlayCount() >= from + 1; }));
    EXPECT_EQ(PlayedTracks(from).front(), 3u);
}

// Random play shuffles the tracks after the current one: the end of play and
// the next key follow the drawn order, and the stop key ends it.
TEST_F(Vcd11Scenario, ShuffleFollowsTheDrawnOrderFromTheCurrentTrack) {
    ASSERT_TRUE(InsertAndStart("vcd11.cue", MEDIA_FORMAT_VCD));
    ASSERT_TRUE(AwaitPlay(0));
    Run(kUnderWay);
    const size_t events = EventCount();
    const size_t from = PlayCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_RANDOM), 0u);
    EXPECT_EQ(NavEvents(events), (std::vector<Event>{{USR_EVENT_RANDOM, 2, 0}}));
    EXPECT_EQ(VcdAppGetRandomMode(), 2u);
    std::vector<u32> order(vcd::g_pg_entry, vcd::g_pg_entry + vcd::g_pg_entry_max);
    std::vector<u32> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<u32>{2, 3, 4, 5})) << "every track after the file system once";
    ASSERT_EQ(order.front(), 2u) << "the playing track first";

    // The next key walks the order, each step announced with its track.
    for (size_t step = 1; step < order.size(); ++step) {
        const size_t at = EventCount();
        const size_t played = PlayCount();
        ASSERT_EQ(Key(ZEBU_COMMAND_NEXT_CHAPTER, 0, 100), 0u);
        ASSERT_TRUE(AwaitPlay(played)) << "step " << step;
        EXPECT_EQ(PlayedTracks(played).front(), order[step]) << "step " << step;
        EXPECT_TRUE(Saw({USR_EVENT_CHAPTER_CHANGE, 0, order[step] - 1}, at)) << "step " << step;
    }
    EXPECT_GE(PlayCount(), from + order.size() - 1);

    // Random again switches it off.
    const size_t offAt = EventCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_RANDOM), 0u);
    EXPECT_TRUE(Saw({USR_EVENT_RANDOM, 0, 0}, offAt));
    EXPECT_EQ(VcdAppGetRandomMode(), 0u);
}

}  // namespace
