// How loud the outputs play: the master volume, the mutes, the audio serial
// lines and the speaker set-up's test signal.
#include <array>

#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mute.h"
#include "pe/pe_iconfig/power/pe_iconfig_power.h"
#include "pe/pe_iconfig/audio/pe_iconfig_speaker_test.h"
#include "util/log.h"

namespace {

constexpr u32 kMaxVolumePercent = 100;
constexpr _tagZEBU_AUDIO_SPEAKER_TEST_NOISE kLastTestNoise = PE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE_TONE;
constexpr _tagZEBU_AUDIO_SPEAKER kLastTestSpeaker = PE_ICONFIGURE_AUDIO_SPEAKER_ALL;

}  // namespace

// The volume un-mutes as well: a host that turns the volume up expects to
// hear it.
u32 cMetaNav::SetVolume(u32 percent) {
    if (!m_PE || percent > kMaxVolumePercent) {
        AppLog("%s::%s(): -- Invalid parameter!\n", kMetaNavLogPath, "SetVolume");
        return 1;
    }
    std::array<float, 8> gains{};
    gains.fill(static_cast<float>(percent) / 100.0f);
    (void)PEiConfigureAMSetGain(m_PE, PE_AM_OUTPUT_ALL, gains.data());
    (void)PEiConfigureAMSetMute(m_PE, PE_AM_OUTPUT_ALL, 0);
    return 0;
}

u32 cMetaNav::IsAudioMute() {
    u32 mute = 0;
    if (PEiConfigureAMGetMute(m_PE, PE_AM_OUTPUT_ALL, &mute) != PE_SUCCESS) return 0;
    return mute;
}

u32 cMetaNav::MuteHDMIAudio(int on) {
    if (PEiConfigureAMSetMute(m_PE, PE_AM_OUTPUT_HDMI, on) != PE_SUCCESS) {
        AppLog("%s failed call to PEiConfigureAMSetMute()\n", "MuteHDMIAudio");
        return 1;
    }
    return 0;
}

u32 cMetaNav::ConfigureI2SLines(int on) {
    return PEiConfigureEnableAudioOutputs(m_PE, on != 0 ? 1 : 0) != PE_SUCCESS ? 1 : 0;
}

u32 cMetaNav::StartSpeakerTestNoise(_tagZEBU_AUDIO_SPEAKER_TEST_NOISE noise, _tagZEBU_AUDIO_SPEAKER speaker) {
    if (noise > kLastTestNoise || speaker > kLastTestSpeaker) return 1;
    return PEiConfigureStartSpeakerTestNoise(m_PE, noise, speaker) != PE_SUCCESS ? 1 : 0;
}

u32 cMetaNav::StopSpeakerTestNoise() { return PEiConfigureStopSpeakerTestNoise(m_PE) != PE_SUCCESS ? 1 : 0; }
