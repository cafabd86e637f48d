/*
 * Parses the clip-information section of a clip file into a local record and stores it in the
 * entry only when the whole section was read. The fixed fields come first; the ATC delta table and
 * the font table follow only under their conditions, and are read in that order because the second
 * begins where the first ends. Table records come from clpinfoGetRecords, so running out there is
 * reported apart from a section cut short.
 */
#include <algorithm>

#include "bdmv/clpinfodb/clpi_internal.h"

namespace {

constexpr std::size_t kClipInfoStart = 40;
constexpr std::size_t kClipInfoFixedBytes = 20;
constexpr std::size_t kClipInfoReservedBytes = 128;
constexpr std::size_t kTsTypeInfoBytes = 32;
constexpr std::size_t kAtcDeltaBytes = 14;
constexpr std::size_t kFontBytes = 6;
constexpr std::size_t kFontNameBytes = 5;

template <std::size_t N>
void CopyChars(std::span<const u8> from, char (&to)[N]) {
    std::copy_n(from.begin(), N, to);
}

}  // namespace

DbResult clpinfoLoadClipInfo(std::span<const u8> file, ClpiEntry& entry) {
    constexpr const char* kWho = "clpinfoLoadClipInfo";
    ByteReader in(file);
    tagCLIPINFO_db fresh{};
    in.seek(kClipInfoStart);
    const std::span<const u8> fixed = in.bytes(kClipInfoFixedBytes);
    in.skip(kClipInfoReservedBytes);
    const std::span<const u8> tsType = in.bytes(kTsTypeInfoBytes);
    // One check covers the three reads above; the TS type block starts at 40 + 20 + 128 = 188.
    if (!in.ok()) {
        bdmvLogReadFailed(kWho, __LINE__);
        return DbResult::Io;
    }
    // This reader cannot run out: 6 + 1 + 1 + 4 + 4 + 4 is exactly the 20 bytes fetched.
    ByteReader f(fixed);
    f.skip(6);  // length and reserved bytes
    fresh.Clip_stream_type = f.be8();
    fresh.application_type = f.be8();
    // Only the lowest bit of the 32-bit word is the flag.
    fresh.is_ATC_delta = f.be32() & 1;
    fresh.TS_recording_rate = f.be32();
    fresh.number_of_source_packets = f.be32();
    // The block's 16-bit length is not kept; the 30 bytes after it are.
    fresh.validity_flags = tsType[2];
    CopyChars(tsType.subspan(3, 4), fresh.format_identifier);
    std::copy_n(tsType.begin() + 7, 9, fresh.network_information);
    std::copy_n(tsType.begin() + 16, 16, fresh.stream_format_name);

    bool exhausted = false;
    if (fresh.is_ATC_delta == 1) {
        in.skip(1);
        const u8 count = in.be8();
        // Checked before any record is requested, so a count the file cannot hold takes nothing
        // from the arena, and the loop below needs no checks: 30 bytes left allow two 14-byte
        // entries, not three.
        if (!in.ok() || in.left() / kAtcDeltaBytes < count) {
            bdmvLogReadFailed(kWho, __LINE__);
            return DbResult::Io;
        }
        fresh.ATC_delta_entries = clpinfoGetRecords<ClpiAtcDeltaEntry>(count, exhausted);
        if (exhausted) {
            bdmvLogAllocFailed(kWho, __LINE__);
            return DbResult::Arena;
        }
        for (ClpiAtcDeltaEntry& d : std::span(fresh.ATC_delta_entries, count)) {
            d.ATC_delta = in.be32();
            CopyChars(in.bytes(5), d.following_clip_file_name);
            CopyChars(in.bytes(4), d.clip_codec_identifier);
            in.skip(1);
        }
        fresh.number_of_ATC_delta_entries = count;
    }
    if (fresh.application_type == kClpiAppTypeTextSubtitle) {
        in.skip(1);
        const u8 count = in.be8();
        if (!in.ok() || in.left() / kFontBytes < count) {
            bdmvLogReadFailed(kWho, __LINE__);
            return DbResult::Io;
        }
        // The names lie end to end without terminators, five characters each: name 2 starts at
        // byte 10.
        fresh.font_file_names = clpinfoGetRecords<u8>(std::size_t{count} * kFontNameBytes, exhausted);
        if (exhausted) {
            bdmvLogAllocFailed(kWho, __LINE__);
            return DbResult::Arena;
        }
        for (u32 i = 0; i < count; ++i) {
            const std::span<const u8> name = in.bytes(kFontNameBytes);
            std::copy(name.begin(), name.end(), fresh.font_file_names + i * kFontNameBytes);
            in.skip(1);
        }
        fresh.number_of_fonts = count;
    }
    // The one write to the entry; an earlier return leaves its previous clip_info for the twin's
    // attempt.
    entry.clip_info = fresh;
    return DbResult::Ok;
}
