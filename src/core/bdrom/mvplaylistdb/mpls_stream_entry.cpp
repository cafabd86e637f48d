/*
 * Decodes the two fixed-size records that describe one stream: the entry that says where the
 * stream is found, and the attributes that give its coding. Each reader cuts its record out of the
 * caller's reader, decodes it into a zeroed local and assigns the output only at the end, so a
 * short read leaves the output untouched.
 */
#include <algorithm>

#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "util/log.h"

namespace {

constexpr std::size_t kStreamEntryBytes = 10;
constexpr std::size_t kStreamAttributesBytes = 6;

bool isVideoCoding(u8 type) { return type == 0x02 || type == 0x1B || type == 0xEA || type == 0x20; }
bool isAudioCoding(u8 type) { return (type >= 0x80 && type <= 0x86) || type == 0xA1 || type == 0xA2; }

void copyLanguage(ByteReader& in, char (&out)[3]) {
    const std::span<const u8> code = in.bytes(3);
    std::copy(code.begin(), code.end(), out);
}

}  // namespace

// Both readers take their fixed size whatever the entry's own length byte
// says: the entries of the STN tables follow each other at these sizes.
DbResult mplsLoadStreamEntry(ByteReader& in, tagSTREAM_ENTRY_db& out) {
    // Parsing a separate window keeps the caller's position independent of how much the chosen
    // type uses: type 1 reads 4 of the 10 bytes, type 2 reads 6.
    ByteReader b{in.bytes(kStreamEntryBytes)};
    if (!in.ok()) {
        bdmvLogReadFailed("mplsLoadStreamEntry", __LINE__);
        return DbResult::Io;
    }
    b.skip(1);
    tagSTREAM_ENTRY_db e{};
    e.stream_type = b.be8();
    switch (e.stream_type) {
        case 1:
            e.stream_PID = b.be16();
            break;
        case 2:
            e.ref_to_SubPath_id = b.be8();
            e.ref_to_subClip_entry_id = b.be8();
            e.stream_PID = b.be16();
            break;
        case 3:
            e.ref_to_SubPath_id = b.be8();
            e.stream_PID = b.be16();
            break;
        default:
            // An unknown type is logged but not refused: the entry comes back with its type kept
            // and its PID zero.
            AppLog("entrytype: %u\n", e.stream_type);
            break;
    }
    out = e;
    return DbResult::Ok;
}

DbResult mplsLoadStreamAttributes(ByteReader& in, tagSTREAM_ATTRIBUTES_db& out) {
    ByteReader b{in.bytes(kStreamAttributesBytes)};
    if (!in.ok()) {
        bdmvLogReadFailed("mplsLoadStreamAttributes", __LINE__);
        return DbResult::Io;
    }
    b.skip(1);
    tagSTREAM_ATTRIBUTES_db a{};
    a.stream_coding_type = b.be8();
    const u8 type = a.stream_coding_type;
    if (isVideoCoding(type)) {
        // High nibble is the format, low nibble the rate: 0x61 gives format 6 and rate 1.
        const u8 formatAndRate = b.be8();
        a.attr.video.video_format = formatAndRate >> 4;
        a.attr.video.frame_rate = formatAndRate & 0x0F;
        a.attr.video.video_flags = b.be8() >> 4;
    } else if (isAudioCoding(type)) {
        const u8 presentationAndRate = b.be8();
        a.attr.audio.audio_presentation_type = presentationAndRate >> 4;
        a.attr.audio.sampling_frequency = presentationAndRate & 0x0F;
        copyLanguage(b, a.attr.audio.language_code);
    } else if (type == 0x90 || type == 0x91) {
        copyLanguage(b, a.attr.graphics.language_code);
    } else if (type == 0x92) {
        a.attr.text.character_code = b.be8();
        copyLanguage(b, a.attr.text.language_code);
    }
    // A coding type that matched no branch keeps its code, has zero attributes and still returns
    // Ok.
    out = a;
    return DbResult::Ok;
}
