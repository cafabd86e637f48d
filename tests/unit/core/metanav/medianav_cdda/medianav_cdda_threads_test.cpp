// The audio CD played by the whole engine as the host plays it: cdda.cue in
// the virtual drive, detected as an audio CD, navigation started with and
// without auto-play, the navigator's status events in order, the host's
// getters against cd-info's track list, and the platform sound having played
// exactly the BIN's samples, in order, once the disc has played through.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "runtime/attached_thread.h"
#include "core/metanav/engine/metanav.h"
#include "decoder/standin_audio.h"
#include "drive/drive_control.h"
#include "engine/metanav_env.h"
#include "os/os.h"
#include "oracles/outside_programs.h"
#include "usrapi/usrapi.h"
#include "runtime/wait_until.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

std::vector<u8> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the streamed sound played since the last ClearPlayedPcm: the one
// sound with samples (an audio CD plays through one).
std::vector<u8> Played() {
    std::vector<u8> all;
    for (u32 sound = 2; sound <= 9; ++sound) {
        std::vector<u8> pcm = standin::audio::PlayedPcm(sound);
        if (!pcm.empty()) {
            EXPECT_TRUE(all.empty()) << "more than one sound played";
            all = std::move(pcm);
        }
    }
    return all;
}

// cd-info's start sector of each track and of the lead-out (the last entry).
std::vector<u32> CdInfoStarts(const std::string& cue) {
    std::vector<u32> starts;
    const std::string missing = outside::Missing("cd-info");
    if (!missing.empty()) {
        ADD_FAILURE() << missing;
        return starts;
    }
    bool inList = false;
    for (const std::string& line : outside::Lines(outside::Run(
             "cd-info --no-device-info --no-cddb --cue-file '" + Fixture(cue) + "' 2>/dev/null"))) {
        if (line.rfind("CD-ROM Track List", 0) == 0) inList = true;
        if (!inList) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos || line.find("LSN") != std::string::npos) continue;
        // "  2: 00:06:00  000300 audio ..." and "170: 00:12:00  000750 leadout ..."
        const std::string number = line.substr(0, colon);
        if (number.find_first_not_of(" 0123456789") != std::string::npos) continue;
        starts.push_back(static_cast<u32>(std::strtoul(line.c_str() + colon + 11, nullptr, 10)));
        if (std::atoi(number.c_str()) == 170) break;
    }
    return starts;
}

struct Event {
    uintptr_t type, p1, p2;
    bool operator==(const Event&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{" << e.type << ", " << e.p1 << ", " << e.p2 << "}";
}

class CddaEngineScenario : public ::testing::Test {
protected:
    void SetUp() override {
        standin::audio::ClearPlayedPcm();
        ASSERT_EQ(DriveInsertDisc(Fixture("cdda.cue").c_str()), DRIVE_OK);
        ASSERT_EQ(env_.Up(), 0u);
        ASSERT_TRUE(env_.PowerUp());
        ASSERT_TRUE(
            WaitUntil([&] { return engine().GetAvailableMediumInfo(MEDIUM_DISC).format != 0; }, 60000));
        ASSERT_EQ(engine().GetAvailableMediumInfo(MEDIUM_DISC).format, u32{MEDIA_FORMAT_CDDA});
        env_.ClearEvents();
    }
    void TearDown() override {
        if (env_.engine() && env_.engine()->m_ActiveFormat.load() != 0) (void)env_.engine()->StopNav();
        env_.Down();
        env_.ExpectNothingLeft();
    }

    cMetaNav& engine() const { return *env_.engine(); }

    ::testing::AssertionResult Start(bool autoPlay) {
        (void)engine().SetOptiAutoPlay(autoPlay ? 1 : 0);
        if (engine().StartNav(MEDIA_FORMAT_CDDA, nullptr, MEDIUM_DISC, 1, 0) != 0)
            return ::testing::AssertionFailure() << "StartNav refused";
        if (engine().m_ActiveFormat.load() != MEDIA_FORMAT_CDDA)
            return ::testing::AssertionFailure() << "navigation is not running";
        return ::testing::AssertionSuccess();
    }
    // As the host does, a command finding the engine's one-command queue full is given again.
    u32 Command(u32 command, u32 parameter = 0) {
        u32 result = 1;
        WaitUntil(
            [&] {
                return (result = engine().CommandHandler(static_cast<ZEBU_COMMAND>(command), parameter)) == 0;
            },
            1000);
        return result;
    }

    // The navigator's events (playing, stopped, track change, track started), in order.
    std::vector<Event> NavEvents() const {
        std::vector<Event> out;
        for (const ZEBU_STATUS_EVENT& e : env_.Events())
            if (e.type == USR_EVENT_PLAYING || e.type == USR_EVENT_STOPPED ||
                e.type == USR_EVENT_CHAPTER_CHANGE || e.type == USR_EVENT_TRACK_STARTED ||
                e.type == USR_EVENT_PAUSED)
                out.push_back({e.type, e.p1, e.p2});
        return out;
    }
    bool AwaitStopped(u32 msec = 60000) const {
        return WaitUntil([&] { return env_.CountEvents(USR_EVENT_STOPPED) > 0; }, msec);
    }

    MetaNavEnv env_;
};

// 2 playing, 93 track started, 10 {0, track} at each track change, 3 {1} at the end.
const std::vector<Event> kPlayedThrough{{2, 0, 0}, {93, 0, 0}, {10, 0, 2}, {10, 0, 3}, {3, 1, 0}};

TEST_F(CddaEngineScenario, WithAutoPlayTheDiscPlaysThroughAndTheSoundPlaysTheWholeBinInOrder) {
    const std::vector<u32> starts = CdInfoStarts("cdda.cue");
    ASSERT_EQ(starts.size(), 4u) << "cd-info lists three tracks and the lead-out";
    ASSERT_TRUE(Start(true));
    // The engine hands every new adapter the video format: an audio CD answers with the splash event.
    bool splash = false;
    for (const ZEBU_STATUS_EVENT& e : env_.Events())
        splash = splash || (e.type == USR_EVENT_SPLASH_SCREEN && e.p1 == 1 && e.p2 == 1);
    EXPECT_TRUE(splash);
    // The host's getters agree with cd-info: three tracks and their lengths.
    EXPECT_EQ(engine().GetNumberOfChapters(), 3u);
    for (u32 track = 1; track <= 3; ++track)
        EXPECT_EQ(engine().GetChapterTime(track), (starts[track] - starts[track - 1]) / 75) << track;

    ASSERT_TRUE(AwaitStopped()) << ::testing::PrintToString(NavEvents());
    EXPECT_EQ(NavEvents(), kPlayedThrough);
    const std::vector<u8> bin = ReadAll(Fixture("cdda.bin"));
    ASSERT_EQ(bin.size(), size_t{starts.back()} * 2352);
    const std::vector<u8> played = Played();
    EXPECT_EQ(played.size(), bin.size());
    EXPECT_TRUE(played == bin) << "the sound played other samples than the BIN's";
    // Stopped at the end, back on the first track.
    EXPECT_EQ(engine().GetNavState(), 3u);
    EXPECT_EQ(engine().GetCurrentChapter(), 1u);
}

TEST_F(CddaEngineScenario, WithoutAutoPlayItWaitsStoppedOnTheFirstTrackUntilPlay) {
    ASSERT_TRUE(Start(false));
    EXPECT_EQ(engine().GetNavState(), 3u);
    EXPECT_EQ(engine().GetCurrentChapter(), 1u);
    (void)OS_TaskDelayMsec(500);
    EXPECT_TRUE(NavEvents().empty()) << ::testing::PrintToString(NavEvents());
    EXPECT_TRUE(Played().empty());

    // Track 3 by the go-to-chapter word: the last four seconds of the disc.
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitUntil([&] { return env_.CountEvents(USR_EVENT_TRACK_STARTED) > 0; }, 20000));
    ASSERT_EQ(Command(ZEBU_COMMAND_GOTO_CHAPTER, 3), 0u);
    ASSERT_TRUE(WaitUntil([&] { return engine().GetCurrentChapter() == 3; }, 20000));
    ASSERT_TRUE(AwaitStopped()) << ::testing::PrintToString(NavEvents());
    const std::vector<Event> events = NavEvents();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), (Event{2, 0, 0}));
    EXPECT_EQ(events.back(), (Event{3, 1, 0}));
    // What played ends with track 3 whole.
    const std::vector<u8> bin = ReadAll(Fixture("cdda.bin"));
    const std::vector<u8> played = Played();
    const size_t track3 = 150 * 2352 * 2;  // track 3 holds the BIN's last 300 sectors
    ASSERT_GE(played.size(), track3);
    EXPECT_TRUE(std::equal(played.end() - static_cast<long>(track3), played.end(),
                           bin.end() - static_cast<long>(track3)));
}

TEST_F(CddaEngineScenario, QueriesFromAnotherThreadWhileCommandsMoveThePlayAndTheStopEndsItAll) {
    ASSERT_TRUE(Start(true));
    std::atomic<bool> done{false};
    std::atomic<u32> rounds{0};
    std::optional<AttachedThread> asker;
    asker.emplace("cdda_asker", [&] {
        while (!done.load()) {
            const u32 track = engine().GetCurrentChapter();
            EXPECT_LE(track, 3u);
            EXPECT_LE(engine().GetPlayTime(2), 10u);
            (void)engine().GetPlayTime(1);
            (void)engine().GetNavState();
            (void)engine().GetPlayRate();
            (void)engine().GetRepeatMode();
            (void)engine().IsRandomPlaybackOn();
            rounds++;
            (void)OS_TaskDelayMsec(2);
        }
    });
    ASSERT_TRUE(WaitUntil([&] { return env_.CountEvents(USR_EVENT_TRACK_STARTED) > 0; }, 20000));
    for (u32 command :
         {u32{ZEBU_COMMAND_NEXT_CHAPTER}, u32{ZEBU_COMMAND_PAUSE_ON}, u32{ZEBU_COMMAND_PAUSE_OFF},
          u32{ZEBU_COMMAND_PREV_CHAPTER}, u32{ZEBU_COMMAND_RANDOM}, u32{ZEBU_COMMAND_REPEAT}}) {
        EXPECT_EQ(Command(command, command == ZEBU_COMMAND_REPEAT ? 1 : 0), 0u) << command;
        (void)OS_TaskDelayMsec(150);
    }
    // The repeat-all disc would play for ever: the stop of navigation ends it
    // while the reader and the engine's tasks are at work.
    ASSERT_TRUE(WaitUntil([&] { return rounds.load() > 20; }, 20000));
    EXPECT_EQ(engine().StopNav(), 0u);
    done = true;
    asker.reset();
    EXPECT_EQ(engine().m_ActiveFormat.load(), u32{MEDIA_FORMAT_NONE});
}

// The stop of navigation around the end of the disc: before the last end of
// stream, as it comes, and while the navigator's own stop lets the last
// buffers play. Each ends everything, the end's stop posts included.
class CddaStopAtTheEnd : public CddaEngineScenario, public ::testing::WithParamInterface<u32> {};

TEST_P(CddaStopAtTheEnd, EndsTheNavigatorWhateverTheEndIsDoing) {
    ASSERT_TRUE(Start(true));
    ASSERT_TRUE(WaitUntil([&] { return env_.CountEvents(USR_EVENT_TRACK_STARTED) > 0; }, 20000));
    ASSERT_EQ(Command(ZEBU_COMMAND_GOTO_CHAPTER, 3), 0u);
    // The disc's last second: the reader has sent the last sectors or is about to.
    ASSERT_TRUE(
        WaitUntil([&] { return engine().GetCurrentChapter() == 3 && engine().GetPlayTime(2) >= 9; }, 20000));
    (void)OS_TaskDelayMsec(GetParam());
    EXPECT_EQ(engine().StopNav(), 0u);
    EXPECT_EQ(engine().m_ActiveFormat.load(), u32{MEDIA_FORMAT_NONE});
    EXPECT_EQ(engine().m_MediaNav.load(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Offsets, CddaStopAtTheEnd, ::testing::Values(0u, 800u, 1100u, 1400u));

}  // namespace
