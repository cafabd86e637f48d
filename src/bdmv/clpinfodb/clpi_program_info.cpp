#include <algorithm>

#include "bdmv/clpinfodb/clpi_internal.h"
#include "util/log.h"

namespace {

constexpr std::size_t kProgramHeadBytes = 8;
constexpr std::size_t kStreamMinBytes = 4;  // PID, length, coding type
constexpr std::size_t kIsrcReadBytes = 16;
constexpr std::size_t kIsrcBytes = 12;

enum class StreamKind { Video, Audio, Graphics, TextSubtitle, Other };

StreamKind KindOf(u8 codingType) {
    switch (codingType) {
        case 0x02:
        case 0x1B:
        case 0xEA:
        case 0x20:
            return StreamKind::Video;
        case 0x80:
        case 0x81:
        case 0x82:
        case 0x83:
        case 0x84:
        case 0x85:
        case 0x86:
        case 0xA1:
        case 0xA2:
            return StreamKind::Audio;
        case 0x90:
        case 0x91:
            return StreamKind::Graphics;
        case 0x92:
            return StreamKind::TextSubtitle;
        default:
            return StreamKind::Other;
    }
}

void CopyLanguage(std::span<const u8> from, char (&to)[3]) { std::copy_n(from.begin(), 3, to); }

// A known kind always takes 22 bytes whatever its length byte says; another
// kind is skipped by its length byte.
[[nodiscard]] DbResult LoadStreamCodingInfo(ByteReader& in, ClpiStreamCodingInfo& out) {
    constexpr const char* kWho = "clpinfoLoadStreamCodingInfo";
    ClpiStreamCodingInfo fresh{};
    fresh.length = in.be8();
    fresh.stream_coding_type = in.be8();
    if (!in.ok()) {
        bdmvLogReadFailed(kWho, __LINE__);
        return DbResult::Io;
    }
    const StreamKind kind = KindOf(fresh.stream_coding_type);
    if (kind == StreamKind::Other) {
        // The length counts the coding type byte already read; a length of 0
        // cannot even hold that and would step back into the record.
        if (fresh.length == 0) {
            AppLog("%s: stream coding info of length 0 for coding type 0x%02X!", kWho,
                   fresh.stream_coding_type);
            return DbResult::Format;
        }
        in.skip(fresh.length - 1u);
        if (!in.ok()) {
            bdmvLogReadFailed(kWho, __LINE__);
            return DbResult::Io;
        }
        out = fresh;
        return DbResult::Ok;
    }
    const std::span<const u8> a = in.bytes(4);
    const std::span<const u8> isrc = in.bytes(kIsrcReadBytes);
    if (!in.ok()) {
        bdmvLogReadFailed(kWho, __LINE__);
        return DbResult::Io;
    }
    switch (kind) {
        case StreamKind::Video:
            fresh.video_format = a[0] >> 4;
            fresh.frame_rate = a[0] & 0x0F;
            fresh.aspect_ratio = a[1] >> 4;
            fresh.oc_flag = a[1] & 0x02;
            break;
        case StreamKind::Audio:
            fresh.video_format = a[0] >> 4;  // audio_presentation_type
            fresh.frame_rate = a[0] & 0x0F;  // sampling_frequency
            CopyLanguage(a.subspan(1), fresh.language_code);
            break;
        case StreamKind::Graphics:
            CopyLanguage(a, fresh.language_code);
            break;
        case StreamKind::TextSubtitle:
            fresh.character_code = a[0];
            CopyLanguage(a.subspan(1), fresh.language_code);
            break;
        case StreamKind::Other:
            break;
    }
    std::copy_n(isrc.begin(), kIsrcBytes, fresh.ISRC);
    out = fresh;
    return DbResult::Ok;
}

}  // namespace

DbResult clpinfoLoadProgramInfo(std::span<const u8> file, const ClpiStarts& at, ClpiEntry& entry) {
    constexpr const char* kWho = "clpinfoLoadProgramInfo";
    ByteReader in(file);
    if (!in.seek(at.ProgramInfo_start)) {
        bdmvLogSeekFailed(bdmvSourcePath(__FILE__), __LINE__);
        return DbResult::Io;
    }
    in.skip(5);  // length and a reserved byte
    const u8 programCount = in.be8();
    if (!in.ok() || in.left() / kProgramHeadBytes < programCount) {
        bdmvLogReadFailed(kWho, __LINE__);
        return DbResult::Io;
    }
    tagPROGRAMINFO_db fresh{};
    bool exhausted = false;
    fresh.program_sequences = clpinfoGetRecords<ClpiProgramSequence>(programCount, exhausted);
    if (exhausted) {
        bdmvLogAllocFailed(kWho, __LINE__);
        return DbResult::Arena;
    }
    for (ClpiProgramSequence& ps : std::span(fresh.program_sequences, programCount)) {
        ps.SPN_program_sequence_start = in.be32();
        ps.program_map_PID = in.be16();
        const u8 streamCount = in.be8();
        in.skip(1);
        if (!in.ok() || in.left() / kStreamMinBytes < streamCount) {
            bdmvLogReadFailed(kWho, __LINE__);
            return DbResult::Io;
        }
        ps.streams = clpinfoGetRecords<ClpiStream>(streamCount, exhausted);
        if (exhausted) {
            bdmvLogAllocFailed(kWho, __LINE__);
            return DbResult::Arena;
        }
        for (ClpiStream& s : std::span(ps.streams, streamCount)) {
            s.stream_PID = in.be16();
            if (!in.ok()) {
                bdmvLogReadFailed(kWho, __LINE__);
                return DbResult::Io;
            }
            if (const DbResult r = LoadStreamCodingInfo(in, s.coding_info); r != DbResult::Ok) return r;
        }
        ps.number_of_streams_in_ps = streamCount;
    }
    fresh.number_of_program_sequences = programCount;
    entry.program_info = fresh;
    return DbResult::Ok;
}
