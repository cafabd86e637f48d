// The consumer's platform sound: a numbered sound channel of the audio output
// (2 to 9) that plays the raw sample buffers the consumer feeds it through
// the ordinary submission path. Buffer returns come back as audio-output
// notices to the output configuration, which posts them to this consumer's
// event queue with the callback context block.
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/log.h"

u32 cPEConsumer::OpenSound(_tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG* config) {
    if (!config) {
        AppLog("cPEConsumer::OpenSound() -- PE_NULL_POINTER");
        return PE_NULL_POINTER;
    }
    if (peConsumerOwnsSound(m_SoundId.load())) {
        AppLog("cPEConsumer::OpenSound() -- PE_INVALID_STATE");
        return PE_INVALID_STATE;
    }
    // No data and no size: a streamed sound, fed buffer by buffer.
    bdvd_audio_sound_settings settings{};
    settings.data = nullptr;
    settings.size = 0;
    settings.bits_per_sample = config->bitsPerSample;
    settings.sampling_rate = config->samplingRate;
    settings.channels = config->channels;
    settings.flag = config->flag != 0;
    settings.buffer_done_context = static_cast<tagPE_CONSUMER_CALLBACK_BLOCK*>(this);

    u32 result = PE_FAILURE;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    for (i32 sound = kPeConsumerFirstSound; sound <= kPeConsumerLastSound; ++sound) {
        if (bdvd_audio_output_open_sound(&settings, static_cast<u32>(sound)) == bdvd_ok) {
            m_SoundId = sound;
            result = PE_SUCCESS;
            break;
        }
        AppLog("cPEConsumer::OpenSound() -- Could not open sound %d\n", sound);
    }
    OS_SemGive(m_bdvdMutex);
    return result;
}

u32 cPEConsumer::StartSound() {
    const i32 sound = m_SoundId.load();
    if (!peConsumerOwnsSound(sound)) {
        AppLog("cPEConsumer::StartSound() -- PE_INVALID_STATE");
        return PE_INVALID_STATE;
    }
    u32 result = PE_SUCCESS;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    if (bdvd_audio_output_start_sound(static_cast<u32>(sound), 1, 0) != bdvd_ok) {
        AppLog("cPEConsumer::StartSound() -- Could not start sound %d\n", sound);
        bdvd_audio_output_close_sound(static_cast<u32>(sound));
        m_SoundId = 0;
        result = PE_FAILURE;
    }
    OS_SemGive(m_bdvdMutex);
    return result;
}

u32 cPEConsumer::CloseSound() {
    const i32 sound = m_SoundId.load();
    if (!peConsumerOwnsSound(sound)) return PE_INVALID_STATE;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    bdvd_audio_output_stop_sound(static_cast<u32>(sound));
    OS_SemGive(m_bdvdMutex);
    // The stop reports the queued buffers done; their slots and payloads come
    // back only while the sound is still this consumer's, so not after the close.
    AwaitBuffersInFlight();
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    bdvd_audio_output_close_sound(static_cast<u32>(sound));
    m_SoundId = 0;
    OS_SemGive(m_bdvdMutex);
    return PE_SUCCESS;
}

// Whoever owns them: the CD audio consumer clears the board before it opens its own.
u32 cPEConsumer::CloseAllSounds() {
    for (i32 sound = kPeConsumerFirstSound; sound <= kPeConsumerLastSound; ++sound)
        bdvd_audio_output_close_sound(static_cast<u32>(sound));
    return PE_SUCCESS;
}
