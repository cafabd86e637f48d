// The presentation engine's audio enumerations in the host's terms, for the
// file and music players filling the host's audio attributes.
#include "core/metanav/engine/metanav.h"
#include "util/log.h"

namespace {

// Host sampling frequency and channel codes for values without a twin.
constexpr u32 kHostFrequency8000 = 22;
constexpr u32 kHostFrequencyUnknown = 23;
constexpr u32 kHostChannelsUnknown = 15;
constexpr u32 kHostTypeUnknown = 14;

void LogMissing(const char* function, i32 value) {
    AppLog("%s: Conversion needs to be added (%d)\n", function, value);
}

}  // namespace

u32 convertAudioSampFreq(_tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY frequency) {
    if (frequency >= PE_ISTREAMCTRL_AUDIO_FS_11025 && frequency <= PE_ISTREAMCTRL_AUDIO_FS_192000)
        return static_cast<u32>(frequency);
    if (frequency == PE_ISTREAMCTRL_AUDIO_FS_8000) return kHostFrequency8000;
    LogMissing("convertAudioSampFreq", frequency);
    return kHostFrequencyUnknown;
}

u32 convertAudioChannels(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels) {
    if (channels >= PE_ISTREAMCTRL_AUDIO_CHANNELS_MONO && channels <= PE_ISTREAMCTRL_AUDIO_CHANNELS_BY_CODING)
        return static_cast<u32>(channels);
    LogMissing("convertAudioChannels", channels);
    return kHostChannelsUnknown;
}

u32 convertAudioType(_tagPE_ISTREAMCTRL_AUDIO_TYPE type) {
    switch (type) {
        case PE_ISTREAMCTRL_AUDIO_TYPE_MPEG1:
        case PE_ISTREAMCTRL_AUDIO_TYPE_MPEG2:
            return 1;
        case PE_ISTREAMCTRL_AUDIO_TYPE_LPCM_DVD:
        case PE_ISTREAMCTRL_AUDIO_TYPE_LPCM_BD:
        case PE_ISTREAMCTRL_AUDIO_TYPE_4:
        case PE_ISTREAMCTRL_AUDIO_TYPE_PCM:
            return 2;
        case PE_ISTREAMCTRL_AUDIO_TYPE_AC3:
            return 0;
        case PE_ISTREAMCTRL_AUDIO_TYPE_AC3_PLUS:
        case PE_ISTREAMCTRL_AUDIO_TYPE_TRUEHD:
        case PE_ISTREAMCTRL_AUDIO_TYPE_25:
            return 9;
        case PE_ISTREAMCTRL_AUDIO_TYPE_DTS:
        case PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD:
            return 3;
        case PE_ISTREAMCTRL_AUDIO_TYPE_10:
            return 6;
        case PE_ISTREAMCTRL_AUDIO_TYPE_11:
            return 7;
        case PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD_MA:
            return 5;
        case PE_ISTREAMCTRL_AUDIO_TYPE_13:
        case PE_ISTREAMCTRL_AUDIO_TYPE_DTS_CD:
            return 4;
        case PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD_LBR:
            return 8;
        case PE_ISTREAMCTRL_AUDIO_TYPE_MP3:
            return 12;
        case PE_ISTREAMCTRL_AUDIO_TYPE_AAC:
        case PE_ISTREAMCTRL_AUDIO_TYPE_AAC_2:
        case PE_ISTREAMCTRL_AUDIO_TYPE_AAC_PLUS:
        case PE_ISTREAMCTRL_AUDIO_TYPE_AAC_PLUS_2:
            return 13;
        case PE_ISTREAMCTRL_AUDIO_TYPE_WMA:
        case PE_ISTREAMCTRL_AUDIO_TYPE_WMA_2:
            return 11;
        default:
            LogMissing("convertAudioType", type);
            return kHostTypeUnknown;
    }
}
