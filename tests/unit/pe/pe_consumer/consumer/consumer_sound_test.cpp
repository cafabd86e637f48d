// The consumer's platform sound: opening a free sound number, starting it,
// feeding it payloads through the ordinary submission path with the
// buffer-done notices coming back through the consumer's event queue, and
// closing it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "consumer_fixture.h"
#include "decoder/bdvd_audio.h"
#include "decoder/standin_audio.h"
#include "doubles/next_symbol.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "recorders/log_capture.h"

// While set, called with the sound number on every bdvd_audio_output_close_sound
// the engine makes, before the platform's own: this binary's definition takes
// precedence over the platform library's.
std::atomic<void (*)(u32)> g_onCloseSound{nullptr};

extern "C" bdvd_result bdvd_audio_output_close_sound(u32 sound) {
    using Fn = bdvd_result (*)(u32);
    static const Fn real = NextSymbol<Fn>("bdvd_audio_output_close_sound");
    if (auto* hook = g_onCloseSound.load()) hook(sound);
    return real(sound);
}

namespace pectest {
namespace {

using standin::audio::Sound;
using standin::audio::SoundPlay;

_tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG PcmConfig() {
    _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG c{};
    c.bitsPerSample = 16;
    c.samplingRate = 48000;
    c.channels = 2;
    c.flag = 1;
    return c;
}

// Occupies a sound number as another owner would.
void Occupy(u32 sound) {
    bdvd_audio_sound_settings s{};
    s.bits_per_sample = 16;
    s.sampling_rate = 48000;
    s.channels = 2;
    ASSERT_EQ(bdvd_audio_output_open_sound(&s, sound), bdvd_ok);
}

class ConsumerSound : public PeConsumerTest {
protected:
    void Build() {
        Make();
        f->Attach();
    }
};

TEST_F(ConsumerSound, OpenTakesTheFirstFreeNumberFromTwo) {
    Build();
    Occupy(2);
    Occupy(3);
    LogCapture log;
    auto config = PcmConfig();
    ASSERT_EQ(f->consumer->OpenSound(&config), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_SoundId.load(), 4);
    EXPECT_TRUE(log.contains("cPEConsumer::OpenSound() -- Could not open sound 2"));
    EXPECT_TRUE(log.contains("cPEConsumer::OpenSound() -- Could not open sound 3"));
    EXPECT_FALSE(log.contains("Could not open sound 4"));
    // A streamed sound whose buffer returns name the consumer's context block.
    const auto info = Sound(4);
    EXPECT_EQ(info.play, SoundPlay::Stopped);
    EXPECT_FALSE(info.memory);
    EXPECT_EQ(info.settings.bits_per_sample, 16);
    EXPECT_EQ(info.settings.sampling_rate, 48000u);
    EXPECT_EQ(info.settings.channels, 2);
    EXPECT_TRUE(info.settings.flag);
    EXPECT_EQ(info.settings.buffer_done_context, &f->consumer->m_hPlayback);

    EXPECT_EQ(f->consumer->OpenSound(&config), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("cPEConsumer::OpenSound() -- PE_INVALID_STATE"));
    EXPECT_EQ(f->consumer->OpenSound(nullptr), PE_NULL_POINTER);
    EXPECT_TRUE(log.contains("cPEConsumer::OpenSound() -- PE_NULL_POINTER"));
    EXPECT_EQ(f->consumer->CloseSound(), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_SoundId.load(), 0);
    EXPECT_EQ(Sound(4).play, SoundPlay::Closed);
    EXPECT_EQ(f->consumer->CloseSound(), PE_INVALID_STATE);
    for (u32 n : {2u, 3u}) EXPECT_EQ(bdvd_audio_output_close_sound(n), bdvd_ok);
}

TEST_F(ConsumerSound, OpenFailsWhenEveryNumberIsTaken) {
    Build();
    for (u32 n = 2; n <= 9; ++n) Occupy(n);
    auto config = PcmConfig();
    EXPECT_EQ(f->consumer->OpenSound(&config), PE_FAILURE);
    EXPECT_EQ(f->consumer->m_SoundId.load(), 0);
    // Closing them all is not this consumer's business: its number stays.
    f->consumer->m_SoundId = 5;
    EXPECT_EQ(f->consumer->CloseAllSounds(), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_SoundId.load(), 5);
    for (u32 n = 2; n <= 9; ++n) EXPECT_EQ(Sound(n).play, SoundPlay::Closed) << n;
    f->consumer->m_SoundId = 0;
}

TEST_F(ConsumerSound, RefusedStartClosesTheSoundAgain) {
    Build();
    auto config = PcmConfig();
    ASSERT_EQ(f->consumer->OpenSound(&config), PE_SUCCESS);
    const i32 sound = f->consumer->m_SoundId.load();
    // Closed behind the consumer's back, the platform refuses to start it.
    ASSERT_EQ(bdvd_audio_output_close_sound(static_cast<u32>(sound)), bdvd_ok);
    LogCapture log;
    EXPECT_EQ(f->consumer->StartSound(), PE_FAILURE);
    EXPECT_EQ(f->consumer->m_SoundId.load(), 0);
    EXPECT_EQ(f->consumer->StartSound(), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("cPEConsumer::StartSound() -- PE_INVALID_STATE"));
}

// The output configuration's part: a buffer-done notice of a consumer's
// sound goes to the queue named in the context block.
void ForwardBufferDone(bdvd_audio_output_action_e action, void* data, void*) {
    if (action != bdvd_audio_output_action_buffer_done || !data) return;
    void* context = static_cast<const bdvd_audio_output_sound_event*>(data)->context;
    if (!context) return;
    const tagPE_CONSUMER_BDVD_EVENT notice{PE_CONSUMER_EVENT_SOUND_BUFFER_READY, context};
    OS_MsgQSend(static_cast<tagPE_CONSUMER_CALLBACK_BLOCK*>(context)->m_hCallbackQueue, &notice,
                sizeof notice, OS_WAIT_FOREVER, 0);
}

TEST_F(ConsumerSound, PayloadsPlayThroughTheSoundAndComeBack) {
    Build();
    bdvd_audio_output_open_settings outputs{};
    ASSERT_EQ(bdvd_audio_output_get_default_config(&outputs.config), bdvd_ok);
    outputs.action = &ForwardBufferDone;
    ASSERT_EQ(bdvd_audio_output_open(&outputs), bdvd_ok);
    auto config = PcmConfig();
    ASSERT_EQ(f->consumer->OpenSound(&config), PE_SUCCESS);
    ASSERT_EQ(f->consumer->StartSound(), PE_SUCCESS);
    const u32 sound = static_cast<u32>(f->consumer->m_SoundId.load());
    f->consumer->toSound = 1;
    ASSERT_EQ(f->consumer->Run(), PE_SUCCESS);
    constexpr u32 kBuffers = 10;
    for (u32 i = 0; i < kBuffers; ++i) f->SendData(1920);  // 10 ms of 48 kHz stereo each
    ASSERT_TRUE(WaitFor([&] { return f->consumer->SendResults().size() == kBuffers; }));
    ASSERT_TRUE(WaitFor([&] { return f->PayloadsInUse() == 0 && f->FreeSlots() == 4; }));
    EXPECT_EQ(f->consumer->SendResults(), std::vector<u32>(kBuffers, PE_SUCCESS));
    EXPECT_EQ(Sound(sound).bytes_added, kBuffers * 1920u);
    EXPECT_EQ(Sound(sound).done_total, kBuffers);
    EXPECT_EQ(f->PlaybackRecord().submitted, 0u);

    // A flush ends the sound.
    ASSERT_EQ(f->consumer->Flush(1), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_SoundId.load(), 0);
    EXPECT_EQ(Sound(sound).play, SoundPlay::Closed);
    bdvd_audio_output_close();
}

// The payloads a flush takes back from a sound stay referenced until the
// sound is closed: the platform plays them until then.
ConsumerFixture* g_fixture = nullptr;
std::atomic<u32> g_inUseAtClose{0};
void NoteInUse(u32) { g_inUseAtClose = g_fixture->PayloadsInUse(); }

TEST_F(ConsumerSound, AFlushKeepsTheSoundsBuffersUntilTheSoundIsClosed) {
    Build();
    auto config = PcmConfig();
    ASSERT_EQ(f->consumer->OpenSound(&config), PE_SUCCESS);
    const u32 sound = static_cast<u32>(f->consumer->m_SoundId.load());
    ASSERT_EQ(f->consumer->Run(), PE_SUCCESS);
    // Not started: the sound keeps all four.
    for (int i = 0; i < 4; ++i) {
        cPayload* payload = f->MakePayload(1920);
        ASSERT_EQ(f->consumer->SendPayloadToPlayback(payload, 1), PE_SUCCESS);
        OS_TaskLock();
        f->pool->ReleasePayload(payload);
        OS_TaskUnlock();
    }
    ASSERT_EQ(Sound(sound).queued, 4u);
    ASSERT_EQ(f->PayloadsInUse(), 4u);

    g_fixture = f.get();
    g_inUseAtClose = 0;
    g_onCloseSound = &NoteInUse;
    ASSERT_EQ(f->consumer->Flush(1), PE_SUCCESS);
    g_onCloseSound = nullptr;
    g_fixture = nullptr;
    EXPECT_EQ(g_inUseAtClose.load(), 4u) << "the payloads went back to the pool while the sound held them";
    EXPECT_EQ(Sound(sound).play, SoundPlay::Closed);
    EXPECT_EQ(f->PayloadsInUse(), 0u);
    EXPECT_EQ(f->FreeSlots(), 4u);
}

}  // namespace
}  // namespace pectest
