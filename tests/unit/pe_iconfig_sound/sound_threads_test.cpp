// Sounds used from two tasks while the platform's audio task reports on
// them: a feeder streams buffers into one sound, waiting for free slots,
// while another task opens, plays, stops and closes a second sound, each
// step waiting for the platform's report.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "decoder/standin_audio.h"
#include "os/os.h"
#include "pe/pe_iconfig/pe_iconfig_sound.h"
#include "sound_fixture.h"

namespace {

namespace audio = standin::audio;

// Runs two tasks against the sound calls at once, each with a sound number of its own. The feeder
// pushes 60 buffers of 2 ms, 120 ms in all, while the test's own task takes the other sound
// through 20 full cycles.
constexpr u32 kStreamed = 2;
constexpr u32 kCycled = 3;
constexpr u32 kBuffers = 60;
constexpr u32 kCycles = 20;

struct Feeder {
    void* pe = nullptr;
    std::vector<u8> buffer = std::vector<u8>(2 * 192);  // 2 ms
    std::atomic<u32> pushed{0};
    std::atomic<u32> failed{0};
};

u32 FeederTask(void* argument) {
    auto* f = static_cast<Feeder*>(argument);
    // Each push adds to exactly one of the two counters, so together they come to 60 when the task
    // ends. A failed push is not tried again.
    for (u32 n = 0; n < kBuffers; ++n) {
        if (PEiConfigureAMPushBuffer(f->pe, kStreamed, f->buffer.data(),
                                     static_cast<u32>(f->buffer.size())) == PE_SUCCESS)
            ++f->pushed;
        else
            ++f->failed;
    }
    return 0;
}

class SoundThreadsTest : public SoundTest {};

TEST_F(SoundThreadsTest, StreamingBesideStopAndCloseCycles) {
    const _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG streamed = Streamed(1);
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &streamed, kStreamed), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMPlaySound(pe(), kStreamed), PE_SUCCESS);

    Feeder feeder;
    feeder.pe = pe();
    const u32 task = OS_TaskSpawnParam("sound_feeder", 100, 64 * 1024, FeederTask, &feeder, 0);
    ASSERT_NE(task, OS_INVALID_HANDLE);

    // The samples last 20 ms and the stop comes after about 3 ms, so it is meant to reach a sound
    // that is still playing.
    const std::vector<u8> samples(20 * kBytesPerMs);
    const _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG memory = Memory(samples, 2);
    for (u32 n = 0; n < kCycles; ++n) {
        ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &memory, kCycled), PE_SUCCESS);
        ASSERT_EQ(PEiConfigureAMPlaySound(pe(), kCycled), PE_SUCCESS);
        (void)OS_TaskDelayMsec(3);
        ASSERT_EQ(PEiConfigureAMStopSound(pe(), kCycled), PE_SUCCESS);
        // Read with no wait, so the stop must not return before the state has changed. The close
        // is held to the same rule.
        EXPECT_EQ(h().soundState[kCycled], PE_SOUND_STATE_OPEN);
        ASSERT_EQ(PEiConfigureAMCloseSound(pe(), kCycled), PE_SUCCESS);
        EXPECT_EQ(h().soundState[kCycled], PE_SOUND_STATE_CLOSED);
    }
    ASSERT_EQ(OS_TaskJoin(task), 0);
    (void)OS_TaskDelete(task);

    EXPECT_EQ(feeder.pushed, kBuffers);
    EXPECT_EQ(feeder.failed, 0u);
    // A successful push only means the buffer was accepted. The last ones may still be playing
    // after the join, so the platform's count is polled for up to 5 seconds.
    EXPECT_TRUE(PeConfigEnv::WaitUntil([] { return audio::Sound(kStreamed).done_total == kBuffers; }, 5000));
    // One event per cycle, 20 of each kind. The streamed sound is neither stopped nor closed here,
    // so it must add none.
    EXPECT_EQ(events_.Of(PE_EVENT_SOUND_CLOSED).size(), kCycles);
    EXPECT_EQ(events_.Of(PE_EVENT_SOUND_ENDED).size(), kCycles);
}

}  // namespace
