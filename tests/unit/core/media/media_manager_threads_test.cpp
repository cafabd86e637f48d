// The host's queries read the state record while commands run on the
// messenger task and the engine raises events from a thread of its own, on
// the real clock: a run that stays clean under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>

#include "pe/pe_consumer/cPEConsumer.h"
#include "runtime/attached_thread.h"
#include "unit/core/media/media_test_rig.h"

namespace mediatest {
namespace {

using HostAndEngine = MediaRig;

TEST_F(HostAndEngine, QueriesStayConsistentWhileCommandsAndEventsRun) {
    for (int i = 0; i < 3; ++i) manager_->Path().Add(60 * kSecond, 1000, i == 1);
    std::atomic<bool> done{false};
    std::atomic<u32> reads{0};
    std::atomic<u32> torn{0};

    AttachedThread host("host reader", [&] {
        while (!done.load()) {
            MediaStateManager& state = State();
            state.TakeLock();
            const unsigned int time = state.GetMediaTime();
            const _tagPE_ISTREAMCTRL_PLAYRATE rate = state.GetPlaybackRate();
            const MEDIA_PLAYBACK_STATE playing = state.GetPlaybackState();
            state.GiveLock();
            // A rate record is whole: backward records carry their trick flag.
            if (rate.direction == 1 && rate.trickFlag != 1) ++torn;
            (void)time, (void)playing;
            (void)state.GetAudioStream(), (void)state.GetRepeatMode(), (void)state.GetSubtitleDisplay();
            ++reads;
            OS_TaskDelayMsec(1);
        }
    });
    AttachedThread engine("engine events", [&] {
        unsigned int n = 0;
        while (!done.load()) {
            MediaClip& clip = Clip(n % 3);
            tagPE_CONSUMER_EVENT_BOS begin{&clip, 0, {}};
            tagPE_CONSUMER_EVENT_PRES_START start{0, 0, 0, &clip};
            tagPE_CONSUMER_EVENT_STREAM idle{&clip, 0};
            tagPE_CONSUMER_EVENT_DECODE_DONE decoded{0, 0, &clip};
            (void)mediacalls::RaisePE(PE_EVENT_BEG_OF_STREAM, &begin);
            (void)mediacalls::RaisePE(PE_EVENT_PRES_START, &start);
            (void)mediacalls::RaisePE(PE_EVENT_BOS_HOLD, &idle);
            (void)mediacalls::RaisePE(PE_EVENT_DECODE_DONE, &decoded);
            ++n;
            OS_TaskDelayMsec(1);
        }
    });

    const std::pair<ZEBU_COMMAND, unsigned int> commands[] = {
        {ZEBU_COMMAND_PAUSE_ON, 0},       {ZEBU_COMMAND_PLAY, 0},         {ZEBU_COMMAND_BWD_PLAY, 2000},
        {ZEBU_COMMAND_FWD_PLAY, 4000},    {ZEBU_COMMAND_NEXT_CHAPTER, 0}, {ZEBU_COMMAND_REPEAT, 4},
        {ZEBU_COMMAND_GOTO_TIME, 100000}, {ZEBU_COMMAND_AUDIO_STREAM, 1}, {ZEBU_COMMAND_STOP, 0},
    };
    // Any command may be dropped unrun by a stop or jump that an event or
    // another command runs first; what counts is that every one returns.
    int played = 0;
    for (int round = 0; round < 20; ++round) {
        played += Run(new MediaPlayCommand(static_cast<unsigned int>(round) * 7 * kSecond)) == 0 ? 1 : 0;
        for (const auto& [code, parameter] : commands) (void)Host(code, parameter, round % 2 == 0);
    }
    done = true;
    EXPECT_GT(played, 0);
    EXPECT_GT(reads.load(), 0u);
    EXPECT_EQ(torn.load(), 0u);
}

}  // namespace
}  // namespace mediatest
