// The capability tests behind stream selection: can the player decode this
// audio stream (with surround output, when asked), show this secondary video,
// render this text subtitle, and render subtitles of this language.
#include "core/bdrom/playctrl/streamselect/pbc_stn_internal.h"
#include "util/log.h"

using namespace pbcstn;

namespace {

// Reads one two-bit ability field from the register value. For 0x21 the field at bit 0 is 1 and
// the one at bit 4 is 2, so AC-3 passes the surround test while LPCM at frequency 1 does not.
u32 field(u32 psr15, u32 lowBit) { return psr15 >> lowBit & 3; }
constexpr u32 kSurround = 2;

// Refuses presentation types other than 6 and 12 before looking at the coding, then compares that
// coding's field with kSurround.
bool surroundCapable(u32 psr15, const tagSTREAM_ATTRIBUTES_db& a) {
    const u8 type = a.attr.audio.audio_presentation_type;
    if (type != 6 && type != 12) return false;
    switch (a.stream_coding_type) {
        case 0x80:  // LPCM
            // Sampling frequencies 1 and 4 share the field at bit 0, while 5 has its own at bit 2.
            // A player can thus have surround for one group and not the other.
            if (a.attr.audio.sampling_frequency == 1 || a.attr.audio.sampling_frequency == 4)
                return field(psr15, 0) == kSurround;
            if (a.attr.audio.sampling_frequency == 5) return field(psr15, 2) == kSurround;
            return false;
        case 0x81:  // AC-3
            return field(psr15, 4) == kSurround;
        case 0x82:  // DTS
            return field(psr15, 8) == kSurround;
        case 0x84:  // E-AC-3, or its AC-3 core
            return field(psr15, 6) == kSurround || field(psr15, 4) == kSurround;
        case 0x85:
        case 0x86:  // DTS-HD: a 6-channel stream may play through the DTS core
            // The core fallback is for type 6; type 12 must pass on the field at bit 10. With that
            // field at 1 and the DTS field at 2, a type 6 stream passes and a type 12 stream
            // fails. TrueHD below follows the same pattern.
            return field(psr15, 10) == kSurround || (type == 6 && field(psr15, 8) == kSurround);
        case 0x83:  // TrueHD
            return field(psr15, 14) == kSurround || (type == 6 && field(psr15, 12) == kSurround);
        default:
            AppLog("pbcstnselectCheckAudioCapability: UNKNOWN STREAM_CODING_TYPE (0x%x)\n",
                   a.stream_coding_type);
            return false;
    }
}

}  // namespace

// Answers one of two questions: with surround non-zero, whether the stream can play in surround;
// with 0, whether it can play at all. A number outside the table gives 0 for both.
int pbcstnselectCheckAudioCapability(const tagPBC_STN_PSRS& psrs, u32 audio, const tagSTN_TABLE_db* table,
                                     u32 surround) {
    if (!table) {
        AppLog("pbcstnselectCheckAudioCapability: NULL POINTER!\n");
        return 0;
    }
    if (!inRange(audio, audioCount(*table))) return 0;
    const tagSTREAM_ATTRIBUTES_db& a = table->primary_audio[audio - 1].stream_attributes;
    if (surround) return surroundCapable(psrs.audioCapability, a) ? 1 : 0;
    const bool lpcm192 = a.stream_coding_type == 0x80 && a.attr.audio.sampling_frequency == 5;
    // For plain playback just 192 kHz LPCM is tested, and any non-zero field at bit 2 is enough.
    // Every other stream counts as playable, including unknown coding types.
    return !lpcm192 || field(psrs.audioCapability, 2) != 0 ? 1 : 0;
}

int pbcstnselectCheckSecondaryVideoCapability(const tagPBC_STN_PSRS& psrs, u32 video,
                                              const tagSTN_TABLE_db* table) {
    if (!table || !inRange(video, secondaryVideoCount(*table))) return 0;
    const tagSTREAM_ATTRIBUTES_db& a = table->secondary_video[video - 1].stream_attributes;
    const u8 format = a.attr.video.video_format;
    const u8 rate = a.attr.video.frame_rate;
    // The two bits are independent limits: bit 0 admits formats 4, 5 and 6, and bit 1 admits rates
    // 3 and 6. A stream with format 6 and rate 3 needs both.
    if (!(psrs.videoCapability & 1) && (format == 4 || format == 5 || format == 6)) return 0;
    if (!(psrs.videoCapability & 2) && (rate == 3 || rate == 6)) return 0;
    return 1;
}

int pbcstnselectCheckTextSTCapability(const tagPBC_STN_PSRS& psrs, u32 subtitle,
                                      const tagSTN_TABLE_db* table) {
    if (!table || !inRange(subtitle, subtitleCount(*table))) return 0;
    const tagSTREAM_ATTRIBUTES_db& a = table->PG_textST[subtitle - 1].stream_attributes;
    // Callers must sort out PG streams beforehand, because a subtitle of another coding type is
    // reported as not renderable.
    if (a.stream_coding_type != 0x92) {
        AppLog("pbcstnselectCheckTextSTCapability: Subtitle stream is not TextST!\n");
        return 0;
    }
    const u8 code = a.attr.text.character_code;
    if (code == 1 || code == 2) return 1;
    // Codes 1 and 2 need no ability bit. For 3 to 7 the code is also the bit number, so code 5 is
    // accepted with a capability of 0x20 and refused with 0x10.
    if (code >= 3 && code <= 7) return psrs.textCapability >> code & 1;
    AppLog("pbcstnselectCheckTextSTCapability: Unknow character encoding format\n");
    return 0;
}

int pbcstnselectCheckLanguageCapability(const tagPBC_STN_PSRS& psrs, const char* language) {
    if (!language) {
        AppLog("pbcstnselectCheckLanguageCapability: NULL pointer!\n");
        return 0;
    }
    const int index = PbcStnLanguageIndex(language);
    // A language without an index counts as not supported. The test has to come before the cast,
    // which would turn a negative index into a huge one.
    if (index < 0) return 0;
    const u32 i = static_cast<u32>(index);
    // Each language has one bit spread over several registers. Subtracting the first language PSR
    // turns the register number into an index into textLanguages, and the mask picks the bit.
    return psrs.textLanguages[PbcStnLanguagePsr(i) - kPbcStnFirstLanguagePsr] & PbcStnLanguageMask(i) ? 1 : 0;
}
