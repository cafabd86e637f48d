// The speaker set-up of the multichannel output: sizes, distances, levels
// and the crossover frequency. The host speaks of levels in percent, the
// configuration in dB; every method reads the whole record and, when it
// changes something, writes the whole record back.
#include <cmath>
#include <cstddef>

#include "core/metanav/engine/metanav.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_out.h"
#include "util/log.h"

namespace {

using Multichannel = _tagPE_ICONFIGURE_AUDIO_MULTICHANNEL_CONFIG;

constexpr std::size_t kSpeakers = 8;

// The record's size words in the speaker order of every per-speaker array.
constexpr u32 Multichannel::*kSizeOf[kSpeakers] = {&Multichannel::frontLeft,     &Multichannel::frontRight,
                                                   &Multichannel::center,        &Multichannel::leftSurround,
                                                   &Multichannel::rightSurround, &Multichannel::lfe,
                                                   &Multichannel::leftBack,      &Multichannel::rightBack};

// What silence is in dB: a level no speaker can reach otherwise.
constexpr i32 kSilentLevel = -256;
constexpr u8 kLoudestPercent = 255;

constexpr i32 kFirstTooLoudLevel = 9;

i32 LevelOfPercent(u8 percent) {
    if (percent == 0) return kSilentLevel;
    return static_cast<i32>(static_cast<float>(20.0 * std::log10(percent / 100.0)));
}

// A level the platform holds can be far louder than a byte of percent can
// say (+9 dB is already 281 %): such levels read as the loudest percent
// rather than overflowing the conversions.
u8 PercentOfLevel(i32 level) {
    if (level >= kFirstTooLoudLevel) return kLoudestPercent;
    const float percent = static_cast<float>(100.0 * std::pow(10.0, level / 20.0));
    if (!(percent < 256.0f)) return kLoudestPercent;
    return static_cast<u8>(percent);
}

i32 LevelOf(const Multichannel& record, std::size_t speaker) {
    return static_cast<i32>(record.level[speaker]);
}
void SetLevel(Multichannel& record, std::size_t speaker, i32 level) {
    record.level[speaker] = static_cast<u32>(level);
}

bool ValidSpeaker(u8 speaker) { return speaker >= 1 && speaker <= kSpeakers; }

}  // namespace

u32 cMetaNav::GetSpeakerSettings(tag_ZEBU_SPEAKER_SETTINGS* out) {
    if (!out) {
        AppLog("%s: Invalid parameter(s)\n", "GetSpeakerSettings");
        return 1;
    }
    Multichannel record{};
    if (PEiConfigureAMGetMultiChannelOutputConfig(m_PE, &record) != PE_SUCCESS) return 1;
    for (std::size_t i = 0; i < kSpeakers; ++i) {
        out->speaker[i].size = record.*kSizeOf[i];
        out->speaker[i].distance = static_cast<u8>(record.distance[i]);
        out->speaker[i].volume = PercentOfLevel(LevelOf(record, i));
    }
    return 0;
}

u32 cMetaNav::SetSpeakerSettings(tag_ZEBU_SPEAKER_SETTINGS* in) {
    if (!in) {
        AppLog("%s: Invalid parameter(s)\n", "SetSpeakerSettings");
        return 1;
    }
    Multichannel record{};
    if (PEiConfigureAMGetMultiChannelOutputConfig(m_PE, &record) != PE_SUCCESS) return 1;
    for (std::size_t i = 0; i < kSpeakers; ++i) {
        record.*kSizeOf[i] = in->speaker[i].size;
        record.distance[i] = in->speaker[i].distance;
        SetLevel(record, i, LevelOfPercent(in->speaker[i].volume));
    }
    return PEiConfigureAMSetMultiChannelOutputConfig(m_PE, &record) != PE_SUCCESS ? 1 : 0;
}

u32 cMetaNav::GetSpeakerVolume(u8* percent, u8 speaker) {
    if (!percent) {
        AppLog("cMetaNav::GetSpeakerVolume - Volume pointer is null!");
        return 1;
    }
    Multichannel record{};
    if (PEiConfigureAMGetMultiChannelOutputConfig(m_PE, &record) != PE_SUCCESS) return 1;
    if (!ValidSpeaker(speaker)) {
        AppLog("cMetaNav::getSpeakerVolume - Invalid speaker number %d\n", speaker);
        return 1;
    }
    *percent = PercentOfLevel(LevelOf(record, speaker - 1u));
    return 0;
}

u32 cMetaNav::SetSpeakerVolume(u8 percent, u8 speaker) {
    Multichannel record{};
    if (PEiConfigureAMGetMultiChannelOutputConfig(m_PE, &record) != PE_SUCCESS) return 1;
    const i32 level = LevelOfPercent(percent);
    if (!ValidSpeaker(speaker)) {
        AppLog("cMetaNav::SetSpeakerVolume - Invalid speaker number %d\n", speaker);
        return 1;
    }
    SetLevel(record, speaker - 1u, level);
    return PEiConfigureAMSetMultiChannelOutputConfig(m_PE, &record) != PE_SUCCESS ? 1 : 0;
}

tag_ZEBU_CROSSOVER_FREQUENCY cMetaNav::GetCrossoverFrequency() {
    Multichannel record{};
    if (PEiConfigureAMGetMultiChannelOutputConfig(m_PE, &record) != PE_SUCCESS) {
        AppLog("cMetaNav::GetCrossoverFrequency() failed");
        return 0;
    }
    return record.crossover;
}

u32 cMetaNav::SetCrossoverFrequency(tag_ZEBU_CROSSOVER_FREQUENCY value) {
    Multichannel record{};
    if (PEiConfigureAMGetMultiChannelOutputConfig(m_PE, &record) != PE_SUCCESS) {
        AppLog("cMetaNav::SetCrossoverFrequency() failed");
        return 1;
    }
    record.crossover = value;
    if (PEiConfigureAMSetMultiChannelOutputConfig(m_PE, &record) != PE_SUCCESS) {
        AppLog("cMetaNav::SetCrossoverFrequency() failed");
        return 1;
    }
    return 0;
}
