/*
 * Parses the clip, sequence and program segments of a clip file into a database entry, and holds
 * the header, seek and error helpers for that work. A loader checks the entry, places a reader
 * just past the segment's first five bytes, fills a local record and assigns it to the entry as
 * its last step, so a failed load leaves the entry as it was. Tables come from the database's bump
 * buffer, so the database must exist before a segment with tables is loaded. Blocks taken before a
 * failure are not given back here.
 */
#include <algorithm>
#include <cstring>

#include "core/bdav/database/bdav_clpi_internal.h"

namespace {

// Two 4-byte identifiers and five big-endian start addresses: 8 + 5 * 4 = 28.
constexpr std::size_t kHeaderBytes = 28;
constexpr u32 kClipInfoStart = 40;
// This and the next three are sums of the fixed field widths read below: 4+1+1 for an ATC head,
// 2+4+4+4 for an STC record, 4+2+1+1 for a program head and twice 5+4+1+4 for the bridge part. A
// field added to one of those reads must change its sum too, or the room checks no longer match.
constexpr std::size_t kAtcHeadBytes = 6;
constexpr std::size_t kStcBytes = 14;
constexpr std::size_t kProgramHeadBytes = 8;
constexpr std::size_t kBridgeBytes = 28;

bool IsVideo(u8 type) { return type == 1 || type == 2 || type == 27; }
bool IsAudio(u8 type) { return type == 3 || type == 4 || type == 15 || type == 128 || type == 129; }
// The first attribute byte, high nibble in bits 0-3 and low nibble in bits 4-7.
u16 Nibbles(u8 b) { return static_cast<u16>((b >> 4) | ((b & 0x0F) << 4)); }

// Names the table that did not fit, in addition to the line the allocator logs itself, and gives
// the -3 that the loaders pass on.
int AllocFailed(const char* what, int line) {
    bdavclpiError(line, "Failed to allocate a buffer for %s!\n", what);
    return -3;
}

// The caller has made sure that the whole bridge part is there.
void ReadBridge(ByteReader& in, tagBDAV_CLPI_CLIP_INFO& info) {
    const auto codec = [&](int line) {
        const auto id = in.bytes(4);
        // A wrong identifier only warns. The ok() test comes first because the bytes of a failed
        // read must not be compared.
        if (in.ok() && std::memcmp(id.data(), "M2TS", 4) != 0)
            bdavclpiWarning(line, "Invalid clpi Clip_codec_identifier!\n");
        in.skip(1);
    };
    const auto previous = in.bytes(5);
    std::copy(previous.begin(), previous.end(), info.previous_clip_name);
    codec(__LINE__);
    info.previous_clip_exit_SPN = in.be32();
    const auto next = in.bytes(5);
    std::copy(next.begin(), next.end(), info.next_clip_name);
    codec(__LINE__);
    info.next_clip_entry_SPN = in.be32();
}

// Uses 4 bytes plus the attributes: 6 in all for audio or plain video, 8 for video whose
// attribute_1 has bit 0 set. For other coding types the next stream is read right after the type
// byte, with both attributes left at 0 from the cleared table.
int ReadStream(ByteReader& in, tagBDAV_CLPI_STREAM& s) {
    s.stream_PID = in.be16();
    in.skip(1);  // the coding information's length: every type's fields are fixed
    s.stream_coding_type = in.be8();
    if (IsVideo(s.stream_coding_type)) {
        s.attribute_1 = in.be16();
        if (s.attribute_1 & 1) {
            // With an extension byte of 0x61 the stored value is 0x16: the high nibble 6 goes low
            // and the low nibble 1 goes high.
            s.attribute_2 = Nibbles(in.be8());
            in.skip(1);
        }
    } else if (IsAudio(s.stream_coding_type)) {
        s.attribute_1 = Nibbles(in.be8());
        in.skip(1);
    }
    // One test covers the reads above. The caller drops the whole segment on failure, so a
    // half-filled stream never reaches the entry.
    return in.ok() ? 0 : -4;
}

int ReadGroups(ByteReader& in, tagBDAV_CLPI_PROGRAM_SEQUENCE& ps) {
    bool full = false;
    for (tagBDAV_CLPI_STREAM_GROUP& g : std::span(ps.stream_groups, ps.number_of_stream_groups)) {
        g.number_of_stream_indexes = in.be8();
        if (!in.ok()) return bdavclpiReadFailed(__LINE__);
        // The index table has one place per stream of the program sequence.
        if (g.number_of_stream_indexes > ps.number_of_streams) {
            bdavclpiError(__LINE__, "Too many stream indexes in a stream group!\n");
            return -6;
        }
        // Sized by the streams, not by the indexes present: with 5 streams and 2 indexes the table
        // has 5 bytes, the last three still 0. The check above keeps the copy inside it.
        g.stream_indexes = bdavclpiAllocTable<u8>(ps.number_of_streams, full);
        if (full) return AllocFailed("the table of stream indexes in the current stream group", __LINE__);
        const auto indexes = in.bytes(g.number_of_stream_indexes);
        if (!in.ok()) return bdavclpiReadFailed(__LINE__);
        std::copy(indexes.begin(), indexes.end(), g.stream_indexes);
        // Pads the count byte and its indexes to an even length: 2 indexes take 1 + 2 = 3 bytes
        // and one is skipped, while 3 indexes take 4 and none is.
        if (g.number_of_stream_indexes % 2 == 0) in.skip(1);
    }
    // Catches a file that ends before the last group's padding byte.
    return in.ok() ? 0 : bdavclpiReadFailed(__LINE__);
}

}  // namespace

// Takes the caller's line so that the log points at the read that failed.
int bdavclpiReadFailed(int line) {
    bdavclpiError(line, "Failed to read the clpi file!\n");
    return -4;
}

bool bdavclpiSeek(ByteReader& in, std::span<const u8> file, u32 start, std::size_t skip, const char* segment,
                  int line) {
    in = ByteReader(file);
    // The start is absolute within the file. The skipped bytes must be there as well, so a segment
    // cut off in its first bytes counts as a failed seek.
    if (in.seek(std::size_t{start}) && in.left() >= skip) {
        in.skip(skip);
        return true;
    }
    bdavclpiError(line, "Failed to seek to the start of the %s data segment!\n", segment);
    return false;
}

bool bdavclpiReadHeader(std::span<const u8> file, BdavClpiStarts& starts, bool warn) {
    ByteReader in(file);
    const auto type = in.bytes(4);
    const auto version = in.bytes(4);
    // A file under 28 bytes stops here, before the comparisons below touch identifiers that may
    // not have been read.
    if (in.left() < kHeaderBytes - 8) return false;
    if (warn && std::memcmp(type.data(), "M2TS", 4) != 0)
        bdavclpiWarning(__LINE__, "Invalid clpi type_indicator!\n");
    if (warn && std::memcmp(version.data(), "0110", 4) != 0 && std::memcmp(version.data(), "0100", 4) != 0)
        bdavclpiWarning(__LINE__, "Invalid clpi version_number!\n");
    starts[0] = kClipInfoStart;
    // Slot 0 is the fixed ClipInfo address, so the header's five addresses fill slots 1 to 5.
    for (std::size_t k = 1; k < kBdavClpiSegments; ++k) starts[k] = in.be32();
    return in.ok();
}

int bdavclpiCheckEntry(const tagBDAV_CLPI_DB_ENTRY* entry) {
    if (entry) return 0;
    bdavclpiError(__LINE__, "Clip information database entry pointer is NULL!\n");
    return -2;
}

int bdavclpiLoadClipInfo(std::span<const u8> file, u32 start, tagBDAV_CLPI_DB_ENTRY* entry) {
    if (const int rc = bdavclpiCheckEntry(entry); rc != 0) return rc;
    ByteReader in;
    if (!bdavclpiSeek(in, file, start, 5, "ClipInfo()", __LINE__)) return -4;
    tagBDAV_CLPI_CLIP_INFO info{};
    info.Clip_stream_type = in.be8();
    info.application_type = in.be8();
    const u8 flags = in.be8();
    // Flags of 0x0D, binary 1101, give 3 here, then 0 for bit 1 and 1 for bit 0.
    info.flags_bits_3_2 = (flags >> 2) & 3;
    info.flags_bit_1 = (flags >> 1) & 1;
    info.flags_bit_0 = flags & 1;
    info.stored_value_1 = in.be32();
    info.stored_value_2 = in.be32();
    info.number_of_source_packets = in.be32();
    const auto stored = in.bytes(sizeof info.stored_block);
    in.skip(2);  // the TS type information block's length
    const auto tsType = in.bytes(sizeof info.TS_type_info_block);
    // Must come before the copies, which rely on both blocks having been read in full.
    if (!in.ok()) return bdavclpiReadFailed(__LINE__);
    std::copy(stored.begin(), stored.end(), info.stored_block);
    std::copy(tsType.begin(), tsType.end(), info.TS_type_info_block);
    if (info.application_type == kBdavAppTypeBridge) {
        // ReadBridge does not report a short read, so the room for its 28 bytes is checked first.
        if (in.left() < kBridgeBytes) return bdavclpiReadFailed(__LINE__);
        ReadBridge(in, info);
    }
    entry->data.clip_info = info;
    return 0;
}

int bdavclpiLoadSequenceInfo(std::span<const u8> file, u32 start, tagBDAV_CLPI_DB_ENTRY* entry) {
    if (const int rc = bdavclpiCheckEntry(entry); rc != 0) return rc;
    ByteReader in;
    if (!bdavclpiSeek(in, file, start, 5, "SequenceInfo()", __LINE__)) return -4;
    tagBDAV_CLPI_SEQUENCE_INFO seq{};
    seq.number_of_ATC_sequences = in.be8();
    // Counts the whole heads that still fit: 100 bytes left allow 100 / 6 = 16 sequences. A count
    // the file cannot hold fails before it takes space from the buffer.
    if (!in.ok() || in.left() / kAtcHeadBytes < seq.number_of_ATC_sequences)
        return bdavclpiReadFailed(__LINE__);
    bool full = false;
    seq.ATC_sequences = bdavclpiAllocTable<tagBDAV_CLPI_ATC_SEQUENCE>(seq.number_of_ATC_sequences, full);
    if (full) return AllocFailed("the table of ATC sequences in the SequenceInfo()", __LINE__);
    for (tagBDAV_CLPI_ATC_SEQUENCE& atc : std::span(seq.ATC_sequences, seq.number_of_ATC_sequences)) {
        atc.SPN_ATC_start = in.be32();
        atc.number_of_STC_sequences = in.be8();
        atc.offset_STC_id = in.be8();
        // The same room check for each sequence, made where its STC records begin. A count of 0
        // passes, gets a null table and skips the inner loop.
        if (!in.ok() || in.left() / kStcBytes < atc.number_of_STC_sequences)
            return bdavclpiReadFailed(__LINE__);
        atc.STC_sequences = bdavclpiAllocTable<tagBDAV_CLPI_STC_SEQUENCE>(atc.number_of_STC_sequences, full);
        if (full) return AllocFailed("the table of STC sequences in the current ATC sequence", __LINE__);
        for (tagBDAV_CLPI_STC_SEQUENCE& stc : std::span(atc.STC_sequences, atc.number_of_STC_sequences)) {
            stc.PCR_PID = in.be16();
            stc.SPN_STC_start = in.be32();
            stc.presentation_start_time = in.be32();
            stc.presentation_end_time = in.be32();
        }
    }
    if (!in.ok()) return bdavclpiReadFailed(__LINE__);
    entry->data.sequence_info = seq;
    return 0;
}

int bdavclpiLoadProgramInfo(std::span<const u8> file, u32 start, tagBDAV_CLPI_DB_ENTRY* entry) {
    if (const int rc = bdavclpiCheckEntry(entry); rc != 0) return rc;
    ByteReader in;
    if (!bdavclpiSeek(in, file, start, 5, "ProgramInfo()", __LINE__)) return -4;
    tagBDAV_CLPI_PROGRAM_INFO prog{};
    prog.number_of_program_sequences = in.be8();
    // Only the fixed 8-byte heads are weighed here. Streams and groups vary in length, so their
    // reads are checked as they go.
    if (!in.ok() || in.left() / kProgramHeadBytes < prog.number_of_program_sequences)
        return bdavclpiReadFailed(__LINE__);
    bool full = false;
    prog.program_sequences =
        bdavclpiAllocTable<tagBDAV_CLPI_PROGRAM_SEQUENCE>(prog.number_of_program_sequences, full);
    if (full) return AllocFailed("the table of program sequences in the ProgramInfo()", __LINE__);
    for (tagBDAV_CLPI_PROGRAM_SEQUENCE& ps :
         std::span(prog.program_sequences, prog.number_of_program_sequences)) {
        ps.SPN_program_sequence_start = in.be32();
        ps.program_map_PID = in.be16();
        ps.number_of_streams = in.be8();
        ps.number_of_stream_groups = in.be8();
        if (!in.ok()) return bdavclpiReadFailed(__LINE__);
        ps.streams = bdavclpiAllocTable<tagBDAV_CLPI_STREAM>(ps.number_of_streams, full);
        if (full) return AllocFailed("the table of streams in the current program sequence", __LINE__);
        // A file count of 1 reads no group and leaves stream_groups null, while
        // number_of_stream_groups still says 1. Code that walks the groups must therefore test the
        // pointer, not just the count.
        const u8 groups = ps.number_of_stream_groups >= 2 ? ps.number_of_stream_groups : 0;
        ps.stream_groups = bdavclpiAllocTable<tagBDAV_CLPI_STREAM_GROUP>(groups, full);
        if (full) return AllocFailed("the table of stream groups in the current program sequence", __LINE__);
        for (tagBDAV_CLPI_STREAM& s : std::span(ps.streams, ps.number_of_streams))
            if (ReadStream(in, s) != 0) return bdavclpiReadFailed(__LINE__);
        if (groups != 0)
            if (const int rc = ReadGroups(in, ps); rc != 0) return rc;
    }
    entry->data.program_info = prog;
    return 0;
}
