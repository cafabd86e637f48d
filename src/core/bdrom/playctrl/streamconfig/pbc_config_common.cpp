// The stream configuration's shared reads and coding tables: playlist codes
// (coding type, channel layout, sampling frequency, video format and frame
// rate) as the presentation engine numbers them.
#include <algorithm>
#include <array>

#include "core/bdrom/playctrl/streamconfig/pbc_config_internal.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace pbccfg {
namespace {

struct Code {
    u8 from;
    i32 to;
};

template <std::size_t N>
i32 Lookup(const std::array<Code, N>& table, u8 from, i32 otherwise) {
    const auto row = std::ranges::find(table, from, &Code::from);
    return row != table.end() ? row->to : otherwise;
}

constexpr std::array kAudioTypes{
    Code{0x80, PE_ISTREAMCTRL_AUDIO_TYPE_LPCM_BD},    Code{0x81, PE_ISTREAMCTRL_AUDIO_TYPE_AC3},
    Code{0x82, PE_ISTREAMCTRL_AUDIO_TYPE_DTS},        Code{0x83, PE_ISTREAMCTRL_AUDIO_TYPE_TRUEHD},
    Code{0x84, PE_ISTREAMCTRL_AUDIO_TYPE_AC3_PLUS},   Code{0xA1, PE_ISTREAMCTRL_AUDIO_TYPE_AC3_PLUS},
    Code{0x85, PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD},     Code{0x86, PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD_MA},
    Code{0xA2, PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD_LBR},
};

// Playlist sampling-frequency codes 1 (48 kHz), 4 (96 kHz), 5 (192 kHz) and
// the combined codes 12 (48/192) and 14 (48/96).
constexpr std::array kSamplingFrequencies{
    Code{1, PE_ISTREAMCTRL_AUDIO_FS_48000},   Code{4, PE_ISTREAMCTRL_AUDIO_FS_96000},
    Code{14, PE_ISTREAMCTRL_AUDIO_FS_96000},  Code{5, PE_ISTREAMCTRL_AUDIO_FS_192000},
    Code{12, PE_ISTREAMCTRL_AUDIO_FS_192000},
};

// Presentation types 1 mono, 3 stereo, 6 multi-channel, 12 stereo and multi-channel.
constexpr std::array kChannelLayouts{
    Code{1, PE_ISTREAMCTRL_AUDIO_CHANNELS_MONO},
    Code{3, PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO},
    Code{6, PE_ISTREAMCTRL_AUDIO_CHANNELS_8_B},
    Code{12, PE_ISTREAMCTRL_AUDIO_CHANNELS_BY_CODING},
};

constexpr std::array kVideoTypes{
    Code{0x02, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2},
    Code{0x1B, PE_ISTREAMCTRL_VIDEO_TYPE_AVC},
    Code{0xEA, PE_ISTREAMCTRL_VIDEO_TYPE_VC1},
};

// Video format 1 480i, 2 576i, 3 480p, 4 1080i, 5 720p, 6 1080p, 7 576p;
// frame rate 1 23.976, 2 24, 3 25, 6 50 Hz. kAnyRate rows match every rate.
constexpr u8 kAnyRate = 0xFF;
struct SourceRow {
    u8 format;
    u8 rate;
    SourceFormat out;
};
constexpr std::array kSourceFormats{
    SourceRow{1, kAnyRate, {0, 0}}, SourceRow{2, kAnyRate, {2, 2}}, SourceRow{3, kAnyRate, {3, 7}},
    SourceRow{4, 3, {8, 10}},       SourceRow{4, kAnyRate, {7, 9}}, SourceRow{5, 1, {12, 14}},
    SourceRow{5, 2, {11, 13}},      SourceRow{5, 6, {10, 12}},      SourceRow{5, kAnyRate, {9, 11}},
    SourceRow{7, kAnyRate, {6, 8}},
};
constexpr SourceFormat kOtherAt23976{16, 18};
constexpr SourceFormat kOther{15, 17};

}  // namespace

const tagPLAYITEM_db* PlayItem(const char* fn, u16 item, const char* failure) {
    tagPLAYITEM_db* record = nullptr;
    if (MPLSGetPlayItem(item, &record) != 0 || !record) {
        if (failure)
            AppLog("%s", failure);
        else
            AppLog("%s: MPLSGetPlayItem() FAILED!\n", fn);
        return nullptr;
    }
    return record;
}

const tagSUBPATH_db* SubPath(const tagSTREAM_ENTRY_db& entry, const char* failureLine) {
    tagSUBPATH_db* path = nullptr;
    if (MPLSGetSubPath(entry.ref_to_SubPath_id, &path) != 0 || !path) {
        AppLog("%s", failureLine);
        return nullptr;
    }
    return path;
}

bool InputOf(const char* fn, tagPBC_HANDLE* handle, u32 kind, u16 item, u32 stream, u32 last,
             _tagPE_ISTREAMCTRL_INPUT* input) {
    const u32 reader = PbcPLCtrlGetDRStreamType(handle, kind, item, stream);
    if (reader > last) {
        AppLog("%s(): Could not determine DR stream\n", fn);
        return false;
    }
    *input = static_cast<_tagPE_ISTREAMCTRL_INPUT>(reader);
    return true;
}

_tagPE_ISTREAMCTRL_AUDIO_TYPE AudioType(u8 codingType) {
    return Lookup(kAudioTypes, codingType, PE_ISTREAMCTRL_AUDIO_TYPE_NONE);
}

_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES AudioAttributes(void* pe, const tagSTREAM_ATTRIBUTES_db& attributes) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES out{};
    (void)PEiStreamCtrlGetDefaultAudioAttributes(pe, &out);
    out.samplingFrequency = static_cast<u32>(
        Lookup(kSamplingFrequencies, attributes.attr.audio.sampling_frequency, PE_ISTREAMCTRL_AUDIO_FS_NONE));
    out.channels = static_cast<u32>(Lookup(kChannelLayouts, attributes.attr.audio.audio_presentation_type,
                                           PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE));
    out.rateA = 0;
    return out;
}

bool VideoType(u8 codingType, _tagPE_ISTREAMCTRL_VIDEO_TYPE* type) {
    const i32 found = Lookup(kVideoTypes, codingType, PE_ISTREAMCTRL_VIDEO_TYPE_NONE);
    if (found == PE_ISTREAMCTRL_VIDEO_TYPE_NONE) return false;
    *type = found;
    return true;
}

SourceFormat SourceFormatOf(u8 videoFormat, u8 frameRate) {
    for (const SourceRow& row : kSourceFormats)
        if (row.format == videoFormat && (row.rate == kAnyRate || row.rate == frameRate)) return row.out;
    return frameRate == 1 ? kOtherAt23976 : kOther;
}

}  // namespace pbccfg
