// The host's codes for a stream's coding type, channels, sampling frequency,
// video format and aspect ratio, by table; an unknown value is logged and
// stored as the host's "unknown" code.
#include <initializer_list>

#include "core/bdrom/modmgr/queries/modmgr_attributes.h"
#include "util/log.h"

namespace {

struct Code {
    u8 value;
    u32 code;
};

// The code of `value` in `table`, else `otherwise` (with `unknown` logged
// when the value has no code of its own).
u32 Lookup(std::initializer_list<Code> table, u8 value, u32 otherwise, const char* unknown = nullptr) {
    for (const Code& c : table)
        if (c.value == value) return c.code;
    if (unknown) AppLog("%s", unknown);
    return otherwise;
}

constexpr u8 kVideoFormat1080i = 4;
constexpr u8 kVideoFormat720p = 5;
constexpr u8 kVideoFormat1080p = 6;
constexpr u32 kNoCode = 0xFFFFFFFFu;

// The host's video format of a database video format and frame rate; false
// for a format the host has no code for.
bool VideoFormatCode(u8 format, u8 rate, u32* code) {
    u32 found = kNoCode;
    switch (format) {
        case kVideoFormat1080i:
            found = Lookup({{3, 8}}, rate, 7);  // 25 Hz
            break;
        case kVideoFormat720p:
            found = Lookup({{1, 12}, {2, 11}, {6, 10}}, rate, 9);  // 23.976, 24, 50 Hz
            break;
        case kVideoFormat1080p:
            found = Lookup({{1, 16}}, rate, 15);  // 23.976 Hz
            break;
        default:  // 480i, 576i, 480p, 576p whatever the rate
            found = Lookup({{1, 0}, {2, 2}, {3, 3}, {7, 6}}, format, kNoCode);
            break;
    }
    if (found == kNoCode) return false;
    *code = found;
    return true;
}

}  // namespace

extern "C" {

void ModMgrMapAudioAttributes(const tagSTREAM_ATTRIBUTES_db* in, tagZEBU_AUDIO_ATTR* out) {
    out->coding = Lookup(
        {{0x80, 2}, {0x81, 0}, {0x82, 3}, {0x83, 10}, {0x84, 9}, {0xA1, 9}, {0x85, 4}, {0x86, 5}, {0xA2, 8}},
        in->stream_coding_type, 14, "ModMgrMapAudioAttributes: Unknown audio type");
    out->channelMode = Lookup({{1, 0}, {3, 2}, {6, 9}, {12, 10}}, in->attr.audio.audio_presentation_type, 15,
                              "ModMgrMapAudioAttributes: Unknown number of channels");
    out->samplingFrequency =
        Lookup({{1, 7}, {4, 8}, {5, 9}, {12, 9}, {14, 8}}, in->attr.audio.sampling_frequency, 23,
               "ModMgrMapAudioAttributes: Unknown sampling frequency");
    out->reserved = modmgr::PackedLanguage(*in, 3);
}

void ModMgrMapVideoAttributes(const tagSTREAM_ATTRIBUTES_db* in, tagZEBU_VIDEO_ATTR* out) {
    out->codingType = Lookup({{0x02, 1}, {0x1B, 2}, {0xEA, 3}, {0x20, 4}}, in->stream_coding_type, 5,
                             "ModMgrMapVideoAttributes: Unknown video codec");
    if (!VideoFormatCode(in->attr.video.video_format, in->attr.video.frame_rate, &out->videoFormat))
        AppLog("ModMgrMapVideoAttributes: Unknown video format");
    out->aspectRatio = Lookup({{2, 0}, {3, 1}}, modmgr::AttributeByte(*in, 3), 2,
                              "ModMgrMapVideoAttributes: Unknown aspect ratio");
}
}
