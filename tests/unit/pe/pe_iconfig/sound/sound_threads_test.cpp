// Sounds used from two tasks while the platform's audio task reports on
// them: a feeder streams buffers into one sound, waiting for free slots,
// while another task opens, plays, stops and closes a second sound, each
// step waiting for the platform's report; and a feeder waiting for a slot
// while the sound is closed under it.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "decoder/standin_audio.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "sound_fixture.h"

namespace {

namespace audio = standin::audio;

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

    const std::vector<u8> samples(20 * kBytesPerMs);
    const _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG memory = Memory(samples, 2);
    for (u32 n = 0; n < kCycles; ++n) {
        ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &memory, kCycled), PE_SUCCESS);
        ASSERT_EQ(PEiConfigureAMPlaySound(pe(), kCycled), PE_SUCCESS);
        (void)OS_TaskDelayMsec(3);
        ASSERT_EQ(PEiConfigureAMStopSound(pe(), kCycled), PE_SUCCESS);
        EXPECT_EQ(h().soundState[kCycled], PE_SOUND_STATE_OPEN);
        ASSERT_EQ(PEiConfigureAMCloseSound(pe(), kCycled), PE_SUCCESS);
        EXPECT_EQ(h().soundState[kCycled], PE_SOUND_STATE_CLOSED);
    }
    ASSERT_EQ(OS_TaskJoin(task), 0);
    (void)OS_TaskDelete(task);

    EXPECT_EQ(feeder.pushed, kBuffers);
    EXPECT_EQ(feeder.failed, 0u);
    EXPECT_TRUE(WaitUntil([] { return audio::Sound(kStreamed).done_total == kBuffers; }, 5000));
    EXPECT_EQ(events_.Of(PE_EVENT_SOUND_CLOSED).size(), kCycles);
    EXPECT_EQ(events_.Of(PE_EVENT_SOUND_ENDED).size(), kCycles);
}

// A feeder waits inside the push for a free slot (four buffers queued, the
// sound not playing) when another task closes the sound: the push gives up
// as soon as the sound is gone instead of waiting out its second, and
// nothing of the sound is left behind.
struct BlockedFeeder {
    void* pe = nullptr;
    std::vector<u8> buffer = std::vector<u8>(2 * 192);
    std::atomic<bool> pushing{false};
    std::atomic<u32> result{0};
};

u32 BlockedFeederTask(void* argument) {
    auto* f = static_cast<BlockedFeeder*>(argument);
    const auto push = [f] {
        return PEiConfigureAMPushBuffer(f->pe, kStreamed, f->buffer.data(),
                                        static_cast<u32>(f->buffer.size()));
    };
    for (u32 n = 0; n < 4; ++n)
        if (push() != PE_SUCCESS) {
            f->result = 0xBAD;
            return 0;
        }
    f->pushing = true;
    f->result = push();
    return 0;
}

TEST_F(SoundThreadsTest, ClosingASoundReleasesAPushWaitingForASlot) {
    // On the real clock the close may, rarely, come before the feeder is
    // inside its last push (which then finds the sound closed): such a round
    // is run again.
    bool waitedInside = false;
    for (int round = 0; round < 5 && !waitedInside; ++round) {
        SCOPED_TRACE(round);
        OsLeakCheck leaks;
        const _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG streamed = Streamed(4);
        ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &streamed, kStreamed), PE_SUCCESS);
        BlockedFeeder feeder;
        feeder.pe = pe();
        LogCapture cap;
        const u32 task = OS_TaskSpawnParam("sound_feeder", 100, 64 * 1024, BlockedFeederTask, &feeder, 0);
        ASSERT_NE(task, OS_INVALID_HANDLE);
        ASSERT_TRUE(WaitUntil([&] { return feeder.pushing.load(); }));
        (void)OS_TaskDelayMsec(30);  // into its waits for a slot

        ASSERT_EQ(PEiConfigureAMCloseSound(pe(), kStreamed), PE_SUCCESS);
        EXPECT_EQ(h().soundState[kStreamed], PE_SOUND_STATE_CLOSED);
        ASSERT_EQ(OS_TaskJoin(task), 0);
        (void)OS_TaskDelete(task);
        EXPECT_FALSE(cap.contains("after 1 sec")) << cap.text();
        EXPECT_FALSE(cap.contains("timed out")) << cap.text();
        EXPECT_EQ(h().soundBufferDoneSem[kStreamed], 0u);
        leaks.expectNothingLeft();
        if (feeder.result == PE_INVALID_STATE) continue;  // closed before it began
        waitedInside = true;
        EXPECT_EQ(feeder.result, PE_FAILURE);
        // Ended by the closed sound.
        EXPECT_TRUE(cap.contains("PEiConfigureAMPushBuffer: bdvd_audio_output_add_sound_buffer failed!"))
            << cap.text();
    }
    EXPECT_TRUE(waitedInside);
}

}  // namespace
