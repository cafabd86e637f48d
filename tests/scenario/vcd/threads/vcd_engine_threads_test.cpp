// Video CDs played by the whole engine while host threads ask and press keys
// at once: the engine's getters and the navigator's own C queries on several
// threads, keys through the engine and straight into the navigator, while the
// reader's positions, the ends of play, the auto-pauses and the list timer
// arrive on their own tasks; the stop of navigation (or the engine's
// deletion) at any moment of that, bounded, leaving nothing behind.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/metanav/engine/metanav.h"
#include "core/vcd/app/vcd_app.h"
#include "core/vcd/pbc/pbc.h"
#include "decoder/standin_decode.h"
#include "drive/drive_control.h"
#include "engine/metanav_env.h"
#include "os/os.h"
#include "runtime/attached_thread.h"
#include "runtime/wait_until.h"
#include "usrapi/usrapi.h"
#include "util/timing_profiling.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

// The longest fixture disc lasts well under a minute; any answer beyond is garbage.
constexpr u32 kMostSeconds = 120;
// The engine's play state with no navigator.
constexpr u32 kNavIdle = 67;

class VcdEngineThreads : public ::testing::Test {
protected:
    void Boot(const std::string& disc, standin::decode::Pacing pacing = standin::decode::Pacing::Free) {
        standin::decode::SetPacing(pacing);
        ASSERT_EQ(DriveInsertDisc(Fixture(disc).c_str()), DRIVE_OK) << disc;
        ASSERT_EQ(env_.Up(), 0u);
        ASSERT_TRUE(env_.PowerUp());
        ASSERT_TRUE(
            WaitUntil([&] { return engine().GetAvailableMediumInfo(MEDIUM_DISC).format != 0; }, 60000));
        // A Video CD that ends in audio tracks is an audio CD as well.
        const u32 found = engine().GetAvailableMediumInfo(MEDIUM_DISC).format;
        format_ = found & (MEDIA_FORMAT_VCD | MEDIA_FORMAT_SVCD);
        ASSERT_TRUE(format_ == MEDIA_FORMAT_VCD || format_ == MEDIA_FORMAT_SVCD) << disc << ": " << found;
        env_.ClearEvents();
    }
    void TearDown() override {
        StopAsking();
        if (env_.engine() && env_.engine()->m_ActiveFormat.load() != 0) (void)env_.engine()->StopNav();
        env_.Down();
        // The navigator's task, queue and semaphores go with it.
        EXPECT_EQ(vcd::task_vcd.load(), 0u);
        EXPECT_EQ(vcd::queue_vcd.load(), 0u);
        EXPECT_EQ(vcd::prm_sem.load(), 0u);
        env_.ExpectNothingLeft();
        standin::decode::SetPacing(standin::decode::Pacing::Paced);
    }

    cMetaNav& engine() const { return *env_.engine(); }

    ::testing::AssertionResult Start() {
        if (engine().StartNav(static_cast<tag_ZEBU_MEDIA_FORMAT>(format_), nullptr, MEDIUM_DISC, 1, 0) != 0)
            return ::testing::AssertionFailure() << "StartNav refused";
        if (engine().m_ActiveFormat.load() != format_)
            return ::testing::AssertionFailure() << "navigation is not running";
        return ::testing::AssertionSuccess();
    }

    // As the host does, a command that finds the engine's one-command queue full is given again.
    u32 Command(u32 command, u32 parameter = 0) {
        u32 result = 1;
        WaitUntil(
            [&] {
                return (result = engine().CommandHandler(static_cast<ZEBU_COMMAND>(command), parameter)) == 0;
            },
            2000);
        return result;
    }

    // Host threads asking everything the host asks of a Video CD, through the
    // engine (which holds the adapter while it asks) and straight from the
    // navigator (which nothing holds), before, during and after the stop.
    void StartAsking(u32 threads) {
        for (u32 i = 0; i < threads; ++i)
            askers_.push_back(std::make_unique<AttachedThread>("vcd_asker", [this] { Ask(); }));
    }
    void StopAsking() {
        asking_ = false;
        askers_.clear();
    }
    void Ask() {
        while (asking_.load()) {
            for (u32 mode = 0; mode <= 4; ++mode) {
                EXPECT_LE(engine().GetPlayTime(mode), kMostSeconds) << mode;
                EXPECT_LE(VcdAppGetPlayTime(static_cast<u8>(mode)), kMostSeconds) << mode;
            }
            EXPECT_LE(engine().GetTotalPlayTime(0, 5), kMostSeconds);
            const u32 audio = engine().GetNumberOfAudioStreams();
            EXPECT_TRUE(audio == 0 || audio == 3 || audio == 6) << audio;
            u32 direct = 99;
            EXPECT_EQ(VcdAppGetNumberOfAudio(&direct), 0);
            EXPECT_TRUE(direct == 0 || direct == 3 || direct == 6) << direct;
            vcd::tagNAV_VCD_LOCATION location{};
            const u32 got = engine().GetLocation(&location, sizeof location);
            EXPECT_TRUE(got == 0 || got == 1 || got == 5) << got;
            if (got == 0) {
                EXPECT_EQ(location.size, sizeof location);
            }
            const i32 own = VcdAppGetLocation(&location, sizeof location);
            EXPECT_TRUE(own == 0 || own == -1) << own;
            const i32 rate = engine().GetPlayRate();
            EXPECT_LE(rate < 0 ? -rate : rate, 64000) << rate;
            (void)VcdAppGetPlayRate();
            const u32 state = engine().GetNavState();
            EXPECT_TRUE(state <= 9 || state == kNavIdle) << state;
            EXPECT_LE(VcdAppGetPlayState(), 9u);
            (void)engine().GetCurrentChapter();
            (void)engine().GetSelectedAudioStream();
            (void)VcdAppGetCurrentAudio();
            (void)engine().GetRepeatMode();
            rounds_++;
            // Often enough to meet every step of the play, seldom enough that
            // the virtual clock's one-thread-at-a-time still moves the play on.
            (void)OS_TaskDelayMsec(10);
        }
    }
    bool Asked(u32 more) {
        const u32 from = rounds_.load();
        return WaitUntil([&] { return rounds_.load() >= from + more; }, 30000);
    }

    // The navigator is gone and the engine navigates nothing.
    void ExpectStopped() const {
        EXPECT_EQ(engine().m_ActiveFormat.load(), u32{MEDIA_FORMAT_NONE});
        EXPECT_EQ(engine().m_MediaNav.load(), nullptr);
        EXPECT_EQ(vcd::task_vcd.load(), 0u);
        EXPECT_EQ(vcd::queue_vcd.load(), 0u);
    }

    // The start-up timing record lives for the process (the first picture
    // since start-up is stamped once), not for one engine: it is made before
    // the nothing-left check's count.
    cTimingProfiling* const timing_ = cTimingProfiling::Instance();
    MetaNavEnv env_;
    u32 format_ = 0;
    std::atomic<bool> asking_{true};
    std::atomic<u32> rounds_{0};
    std::vector<std::unique_ptr<AttachedThread>> askers_;
};

// Keys of a host that never stops the play: pause and resume (one key that
// toggles), the audio channel, the next track, the step and a repeat cleared.
constexpr u32 kKeys[][2] = {{ZEBU_COMMAND_PAUSE_ON, 0},     {ZEBU_COMMAND_AUDIO_STREAM, 2},
                            {ZEBU_COMMAND_PAUSE_OFF, 0},    {ZEBU_COMMAND_AUDIO_STREAM, 1},
                            {ZEBU_COMMAND_PAUSE_TOGGLE, 0}, {ZEBU_COMMAND_PLAY, 0},
                            {ZEBU_COMMAND_REPEAT, 0}};

struct PlayedDisc {
    const char* cue;
    // The free pacing never ends an audio track (the sound waits for more
    // buffers): a disc that ends in audio tracks plays paced.
    standin::decode::Pacing pacing;
};

class VcdPlayThrough : public VcdEngineThreads, public ::testing::WithParamInterface<PlayedDisc> {};

// Keys from two host threads at once (one through the engine's command task,
// one straight into the navigator) while askers run; then the disc plays to
// its end, and the stop ends the rest.
TEST_P(VcdPlayThrough, KeysAndQueriesFromHostThreadsWhileTheDiscPlaysToItsEnd) {
    ASSERT_NO_FATAL_FAILURE(Boot(GetParam().cue, GetParam().pacing));
    ASSERT_TRUE(Start());
    StartAsking(3);
    ASSERT_TRUE(WaitUntil([&] { return env_.CountEvents(USR_EVENT_PLAYING) > 0; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return vcd::ulCurrentPESector.load() != 0; }, 20000))
        << "no position reached the navigator";
    {
        AttachedThread direct("vcd_keys", [] {
            for (const auto& key : kKeys) {
                EXPECT_EQ(VcdAppCommandHandler(static_cast<ZEBU_COMMAND>(key[0]), key[1]), 0);
                (void)OS_TaskDelayMsec(7);
            }
        });
        for (const auto& key : kKeys) {
            EXPECT_EQ(Command(key[0], key[1]), 0u) << key[0];
            (void)OS_TaskDelayMsec(11);
        }
    }
    // Whatever the toggles left, play goes on: a pause is ended by its own key.
    ASSERT_TRUE(WaitUntil([] { return OS_MsgQNumMsgs(vcd::queue_vcd.load()) <= 0; }, 10000));
    if (engine().GetNavState() == 1) {
        ASSERT_EQ(Command(ZEBU_COMMAND_PAUSE_OFF), 0u);
    }
    // A selection list that waits for ever is left by its first choice (a
    // disc without lists plays its first track again); then on to the last
    // track: the end comes within seconds, paced or not.
    ASSERT_EQ(Command(ZEBU_COMMAND_NUMBER, 1), 0u);
    (void)OS_TaskDelayMsec(200);
    for (u32 skips = 0; engine().GetCurrentChapter() < engine().GetNumberOfChapters() && skips < 8; ++skips) {
        const u32 chapter = engine().GetCurrentChapter();
        ASSERT_EQ(Command(ZEBU_COMMAND_NEXT_CHAPTER), 0u);
        (void)WaitUntil([&] { return engine().GetCurrentChapter() != chapter; }, 5000);
    }
    ASSERT_TRUE(WaitUntil([&] { return env_.CountEvents(USR_EVENT_STOPPED) > 0; }, 60000))
        << "the disc did not play to its end; state " << engine().GetNavState();
    ASSERT_TRUE(Asked(20));
    EXPECT_EQ(engine().StopNav(), 0u);
    ExpectStopped();
    ASSERT_TRUE(Asked(5)) << "a query hung after the stop";
}

INSTANTIATE_TEST_SUITE_P(Discs, VcdPlayThrough,
                         ::testing::Values(PlayedDisc{"vcd.cue", standin::decode::Pacing::Free},
                                           PlayedDisc{"svcd.cue", standin::decode::Pacing::Free},
                                           PlayedDisc{"vcd11.cue", standin::decode::Pacing::Paced}),
                         [](const auto& info) {
                             const std::string name = info.param.cue;
                             return name.substr(0, name.find('.'));
                         });

// How the navigation ends: the host's stop, or the engine deleted under it.
enum class End { Stop, Delete };

class VcdEndAtAnyMoment : public VcdEngineThreads,
                          public ::testing::WithParamInterface<std::tuple<u32, End>> {};

// vcd_pbc.cue: the selection list's wait, a number key into the play list
// with its auto-pause, and the list timer; the end comes `msec` after the
// number key while askers and a key thread run.
TEST_P(VcdEndAtAnyMoment, EndsTheNavigatorWhateverItIsDoing) {
    const auto [msec, end] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Boot("vcd_pbc.cue"));
    ASSERT_TRUE(Start());
    StartAsking(2);
    ASSERT_TRUE(WaitUntil([&] { return vcd::pbc_mode.load() != vcd::MODE_NOT_STARTED; }, 20000));
    ASSERT_EQ(Command(ZEBU_COMMAND_NUMBER, 1), 0u);
    std::atomic<bool> pressing{true};
    std::optional<AttachedThread> keys;
    keys.emplace("vcd_keys", [&] {
        for (u32 i = 0; pressing.load(); ++i) {
            const auto& key = kKeys[i % std::size(kKeys)];
            (void)VcdAppCommandHandler(static_cast<ZEBU_COMMAND>(key[0]), key[1]);
            (void)OS_TaskDelayMsec(13);
        }
    });
    (void)OS_TaskDelayMsec(msec);
    if (end == End::Stop) {
        EXPECT_EQ(engine().StopNav(), 0u);
        ExpectStopped();
        ASSERT_TRUE(Asked(5)) << "a query hung after the stop";
    } else {
        // The askers hold the engine's object: they stop before it goes. The
        // keys only post to the navigator's queue and go on through the end.
        StopAsking();
        env_.Down();
    }
    pressing = false;
    keys.reset();
}

INSTANTIATE_TEST_SUITE_P(Moments, VcdEndAtAnyMoment,
                         ::testing::Combine(::testing::Values(0u, 30u, 250u, 900u, 2500u),
                                            ::testing::Values(End::Stop, End::Delete)),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) + "ms" +
                                    (std::get<1>(info.param) == End::Stop ? "Stop" : "Delete");
                         });

}  // namespace
