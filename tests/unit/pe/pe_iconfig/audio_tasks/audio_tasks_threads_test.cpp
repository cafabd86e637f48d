// The callback, the action task and the sound calls at once: a feeder streams
// buffers into one sound, a player replays a short memory sound, and the
// test thread injects codec errors and stray reports, all while the
// platform's audio task reports buffers and ends. Meant for ThreadSanitizer
// on the real clock; it runs on the virtual clock too.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "audio_tasks_support.h"
#include "decoder/standin_audio.h"
#include "os/os.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "rigs/pe_config_env.h"

namespace {

namespace audio = standin::audio;
using audio_tests::SoundEvents;

constexpr u32 kStreamed = 2;
constexpr u32 kMemory = 3;
constexpr u32 kBuffers = 24;
constexpr u32 kReplays = 4;

// Shared by both tasks and the test's thread. The tasks only read the pointer and the sample
// vectors; what they report back is atomic. It lives on the test's stack, so both tasks must be
// joined before it goes.
struct Work {
    void* pe = nullptr;
    std::vector<u8> buffer = std::vector<u8>(4800);  // 12.5 ms of stereo
    std::vector<u8> clip = std::vector<u8>(9600);    // 25 ms
    std::atomic<u32> pushed{0};
    std::atomic<u32> replays{0};
    std::atomic<bool> failed{false};
};

// Opens, plays, fills, stops and closes one streamed sound. A push that fails sets the flag but is
// still counted, so the pushed total shows that the loop ran to its end and the flag shows whether
// each push worked.
u32 Feeder(void* arg) {
    auto* w = static_cast<Work*>(arg);
    _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG streamed{nullptr, 0, 16, 48000, 2, 0, 0x22};
    if (PEiConfigureAMOpenSound(w->pe, &streamed, kStreamed) != PE_SUCCESS ||
        PEiConfigureAMPlaySound(w->pe, kStreamed) != PE_SUCCESS) {
        w->failed = true;
        return 0;
    }
    for (u32 n = 0; n < kBuffers; ++n) {
        if (PEiConfigureAMPushBuffer(w->pe, kStreamed, w->buffer.data(),
                                     static_cast<u32>(w->buffer.size())) != PE_SUCCESS)
            w->failed = true;
        ++w->pushed;
    }
    (void)PEiConfigureAMStopSound(w->pe, kStreamed);
    (void)PEiConfigureAMCloseSound(w->pe, kStreamed);
    return 0;
}

// Replays one memory sound and waits after each play until its state is open again. Without that
// wait a play could overlap the one before it, and the test could not expect one ended event for
// each replay.
u32 Player(void* arg) {
    auto* w = static_cast<Work*>(arg);
    _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG memory{
        w->clip.data(), static_cast<u32>(w->clip.size()), 16, 48000, 2, 0, 0x33};
    if (PEiConfigureAMOpenSound(w->pe, &memory, kMemory) != PE_SUCCESS) {
        w->failed = true;
        return 0;
    }
    for (u32 n = 0; n < kReplays; ++n) {
        if (PEiConfigureAMPlaySound(w->pe, kMemory) != PE_SUCCESS) w->failed = true;
        // The action task sets it open again when the platform reports its end.
        u32 state = PE_SOUND_STATE_PLAYING;
        // Gives up after 400 polls of 5 ms, so a lost end report fails the test and does not hang
        // it.
        for (u32 waited = 0; waited < 2000 && state != PE_SOUND_STATE_OPEN; waited += 5) {
            (void)OS_TaskDelayMsec(5);
            (void)PEiConfigureAMGetSoundState(w->pe, kMemory, &state);
        }
        if (state != PE_SOUND_STATE_OPEN) w->failed = true;
        ++w->replays;
    }
    (void)PEiConfigureAMCloseSound(w->pe, kMemory);
    return 0;
}

TEST(AudioTasksThreads, SoundsCodecErrorsAndReportsTogether) {
    {
        PeConfigEnv env;
        SoundEvents events;
        PeConfigEnv::Options options;
        options.events = &SoundEvents::OnEvent;
        options.eventMask = SoundEvents::kMask;
        options.eventContext = &events;
        ASSERT_TRUE(env.Up(options));

        Work work;
        work.pe = env.pe();
        const u32 feeder = OS_TaskSpawnParam("feeder", 120, 0, &Feeder, &work);
        const u32 player = OS_TaskSpawnParam("player", 120, 0, &Player, &work);
        ASSERT_NE(feeder, OS_INVALID_HANDLE);
        ASSERT_NE(player, OS_INVALID_HANDLE);

        bdvd_audio_output_codec_error error{};
        error.correction_needed = 1;
        // Twenty rounds at 10 ms each overlap the work of both tasks. The low bit of n alternates
        // errors with and without a request to disable the audio, and immediate with deferred HDMI
        // changes; the rates run from 48000 to 48019.
        for (u32 n = 0; n < 20; ++n) {
            error.disable_audio = static_cast<u8>(n & 1);
            audio::InjectCodecError(error);
            // Sound 9 is never opened here, so these closed reports are strays that must not
            // disturb sounds 2 and 3.
            audio::InjectSoundEvent(bdvd_audio_output_action_sound_closed, 9, 0);
            bdvd_audio_output_hdmi_status status{};
            status.audio.sample_rate = 48000 + n;
            status.defer = static_cast<u8>(n & 1);
            audio::InjectHdmiStatusChange(status);
            (void)OS_TaskDelayMsec(10);
        }

        // Both joins come before the results are read: only then are the counters final and the
        // sounds closed by their own tasks.
        OS_TaskJoin(feeder);
        OS_TaskDelete(feeder);
        OS_TaskJoin(player);
        OS_TaskDelete(player);
        EXPECT_FALSE(work.failed);
        EXPECT_EQ(work.pushed.load(), kBuffers);
        EXPECT_EQ(work.replays.load(), kReplays);

        u32 state = 0xFF;
        ASSERT_EQ(PEiConfigureAMGetSoundState(env.pe(), kStreamed, &state), PE_SUCCESS);
        EXPECT_EQ(state, u32{PE_SOUND_STATE_CLOSED});
        ASSERT_EQ(PEiConfigureAMGetSoundState(env.pe(), kMemory, &state), PE_SUCCESS);
        EXPECT_EQ(state, u32{PE_SOUND_STATE_CLOSED});

        // Filters by sound and context because the streamed sound may be announced as ended too.
        // Each of the 4 replays must give exactly one event, so a lost or a doubled report changes
        // the count.
        u32 memoryEnds = 0;
        for (const audio_tests::SoundEvent& e : events.All())
            if (e.event == PE_EVENT_SOUND_ENDED && e.sound == kMemory && e.context == 0x33) ++memoryEnds;
        EXPECT_EQ(memoryEnds, kReplays);

        // Same order as in the other audio tests: no callback can run once the configuration is
        // down, and the recorder's semaphore must be gone before the leak check.
        env.Down();
        events.Close();
        env.ExpectNothingLeft();
    }
}

}  // namespace
