/*
 * Reads the CPI segment of a clip file into tables taken from the clip database's buffer. The low
 * four bits of the type byte choose between an EP map, read as stream heads followed by a coarse
 * and a fine table per stream, and a TU map, read as one list of packet numbers per ATC sequence.
 * Counts are checked against the bytes left or a fixed maximum before they drive loops, and the
 * result reaches the entry only when the whole segment was read. The TU map needs the ATC sequence
 * count, so the sequence info must be loaded before this segment.
 */
#include <array>

#include "bdmv/clpinfodb/clpi_ep_words.h"
#include "core/bdav/database/bdav_clpi_internal.h"

namespace {

// One stream head takes 2 bytes of PID, 1 skipped, 5 of packed type and counts, and 4 of start
// address.
constexpr std::size_t kStreamHeadBytes = 12;

int AllocFailed(int line) {
    bdavclpiError(line, "Failed to allocate buffer!\n");
    return -3;
}

int TuAllocFailed(const char* what, int line) {
    bdavclpiError(line, "Failed to allocate a buffer for the table of %s!\n", what);
    return -3;
}

int Invalid(const char* what, int line) {
    bdavclpiError(line, "%s", what);
    return -6;
}

// Every coarse entry must reference a fine entry of the table and the
// references must grow, so that every coarse entry has a non-empty run of
// fine entries: the searches then never index outside the tables.
bool CoarseReferencesFit(const tagBDAV_CLPI_EP_MAP_STREAM& s) {
    // Either both tables are empty or neither is. References 0, 5, 9 with 12 fine entries pass; 0,
    // 5, 5 fail because the second entry would own an empty run, and 0, 5, 12 fail because 12 lies
    // past the table.
    if ((s.number_of_coarse_entries == 0) != (s.number_of_fine_entries == 0)) return false;
    u32 previous = 0;
    for (u32 c = 0; c < s.number_of_coarse_entries; ++c) {
        const u32 ref = ClpiWordsFirstFine(s.coarse[c].word0);
        if (ref >= s.number_of_fine_entries || (c > 0 && ref <= previous)) return false;
        previous = ref;
    }
    return true;
}

// Expects s.coarse and s.fine to be allocated already with the counts from the stream head.
// dataStart counts from the start of the map, while the fine table's address counts from the start
// of this stream's own block.
int ReadEpStream(std::span<const u8> file, std::size_t mapStart, u32 dataStart,
                 tagBDAV_CLPI_EP_MAP_STREAM& s) {
    ByteReader in(file);
    if (!in.seek(mapStart) || !in.seek(mapStart + dataStart)) {
        bdavclpiError(__LINE__, "Failed to seek to the start of the CPI() data segment!\n");
        return -4;
    }
    const u32 fineStart = in.be32();
    for (tagBDAV_CLPI_EP_COARSE& c : std::span(s.coarse, s.number_of_coarse_entries)) {
        c.word0 = in.be32();
        c.word1 = in.be32();
    }
    if (!in.ok()) return bdavclpiReadFailed(__LINE__);
    if (!in.seek(mapStart + dataStart + std::size_t{fineStart})) {
        bdavclpiError(__LINE__, "Failed to seek to the start of the CPI() data segment!\n");
        return -4;
    }
    for (tagBDAV_CLPI_EP_FINE& f : std::span(s.fine, s.number_of_fine_entries)) f.word = in.be32();
    if (!in.ok()) return bdavclpiReadFailed(__LINE__);
    // The searches subtract neighbouring references without testing them again, so a table that
    // breaks the order has to be refused here.
    if (!CoarseReferencesFit(s))
        return Invalid("Invalid EP map: a coarse entry references no fine entry!\n", __LINE__);
    return 0;
}

int ReadEpMap(std::span<const u8> file, ByteReader& in, std::size_t mapStart, tagBDAV_CLPI_CPI& cpi) {
    in.skip(1);
    cpi.number_of_EP_map_streams = in.be8();
    if (!in.ok()) return bdavclpiReadFailed(__LINE__);
    // The start addresses stand in a table of 32 places.
    if (cpi.number_of_EP_map_streams > kBdavEpMapStreamsMax)
        return Invalid("Too many EP map streams!\n", __LINE__);
    // Dividing the bytes left avoids a product and refuses a short file before anything is
    // allocated: 30 bytes left hold 2 heads, so a count of 3 fails.
    if (in.left() / kStreamHeadBytes < cpi.number_of_EP_map_streams) return bdavclpiReadFailed(__LINE__);
    bool full = false;
    cpi.EP_map_streams = bdavclpiAllocTable<tagBDAV_CLPI_EP_MAP_STREAM>(cpi.number_of_EP_map_streams, full);
    if (full) return AllocFailed(__LINE__);
    std::array<u32, kBdavEpMapStreamsMax> dataStarts{};
    for (u8 k = 0; k < cpi.number_of_EP_map_streams; ++k) {
        tagBDAV_CLPI_EP_MAP_STREAM& s = cpi.EP_map_streams[k];
        s.stream_PID = in.be16();
        in.skip(1);
        // Five bytes: 2 unused, 4 type, 16 coarse and 18 fine bits.
        const u64 high = in.be8();
        // The first byte is read in its own statement because the operands of | have no fixed
        // order of evaluation. Bytes 04 00 08 00 03 give 0x400080003: type 1, 2 coarse and 3 fine
        // entries.
        const u64 counts = high << 32 | in.be32();
        dataStarts[k] = in.be32();
        s.EP_stream_type = static_cast<u8>((counts >> 34) & 0x0F);
        // The cast to 16 bits cuts off the type bits that the shift leaves above the coarse count.
        s.number_of_coarse_entries = static_cast<u16>(counts >> 18);
        s.number_of_fine_entries = static_cast<u32>(counts & 0x3FFFF);
        s.coarse = bdavclpiAllocTable<tagBDAV_CLPI_EP_COARSE>(s.number_of_coarse_entries, full);
        if (full) return AllocFailed(__LINE__);
        s.fine = bdavclpiAllocTable<tagBDAV_CLPI_EP_FINE>(s.number_of_fine_entries, full);
        if (full) return AllocFailed(__LINE__);
    }
    if (!in.ok()) return bdavclpiReadFailed(__LINE__);
    // The stream blocks are read only after the whole head table, since each one is reached by its
    // own start address and not by reading on.
    for (u8 k = 0; k < cpi.number_of_EP_map_streams; ++k)
        if (const int rc = ReadEpStream(file, mapStart, dataStarts[k], cpi.EP_map_streams[k]); rc != 0)
            return rc;
    return 0;
}

// Two words per ATC sequence come first, the arrival time offset and the entry count, followed by
// the start packet numbers of the sequences one after another. atcCount may be 0, which leaves
// only the head word to read.
int ReadTuMap(ByteReader& in, u8 atcCount, tagBDAV_CLPI_CPI& cpi) {
    cpi.TU_map_head = in.be32();
    if (!in.ok() || in.left() / 8 < atcCount) return bdavclpiReadFailed(__LINE__);
    bool full = false;
    cpi.offset_arrival_times = bdavclpiAllocTable<u32>(atcCount, full);
    if (full) return TuAllocFailed("offset arrival times in the TU_map", __LINE__);
    cpi.number_of_TU_entries = bdavclpiAllocTable<u32>(atcCount, full);
    if (full) return TuAllocFailed("time unit entries in the TU_map", __LINE__);
    u64 entries = 0;
    for (u8 a = 0; a < atcCount; ++a) {
        cpi.offset_arrival_times[a] = in.be32();
        cpi.number_of_TU_entries[a] = in.be32();
        // The sum is 64 bits wide, so 255 counts of 32 bits cannot overflow it. With 40 bytes left
        // there is room for 10 entries, so counts of 6 and 5 are refused below.
        entries += cpi.number_of_TU_entries[a];
    }
    // Counts times four in 64 bits: a count near 2^32 must not wrap into a
    // small table that the reads then overrun.
    if (!in.ok() || u64{in.left()} / 4 < entries) return bdavclpiReadFailed(__LINE__);
    cpi.TU_start_SPNs = bdavclpiAllocTable<u32*>(atcCount, full);
    if (full) return TuAllocFailed("SPN time unit starts in the current ATC sequence", __LINE__);
    for (u8 a = 0; a < atcCount; ++a) {
        cpi.TU_start_SPNs[a] = bdavclpiAllocTable<u32>(cpi.number_of_TU_entries[a], full);
        if (full) return TuAllocFailed("SPN time unit starts in the current ATC sequence", __LINE__);
        for (u32& spn : std::span(cpi.TU_start_SPNs[a], cpi.number_of_TU_entries[a])) spn = in.be32();
    }
    return in.ok() ? 0 : bdavclpiReadFailed(__LINE__);
}

}  // namespace

int bdavclpiLoadCPI(std::span<const u8> file, u32 start, tagBDAV_CLPI_DB_ENTRY* entry) {
    if (const int rc = bdavclpiCheckEntry(entry); rc != 0) return rc;
    ByteReader in;
    if (!bdavclpiSeek(in, file, start, 4, "CPI()", __LINE__)) return -4;
    in.skip(1);
    // Filled locally so that a failed read leaves the entry's CPI as it was, ready for another
    // attempt from the backup copy.
    tagBDAV_CLPI_CPI cpi{};
    cpi.CPI_type = in.be8() & 0x0F;
    if (!in.ok()) return bdavclpiReadFailed(__LINE__);
    int rc = 0;
    // The position just after the type byte is the origin from which the EP map's stream addresses
    // count.
    if (cpi.CPI_type == kBdavCpiEpMap)
        rc = ReadEpMap(file, in, in.pos(), cpi);
    else if (cpi.CPI_type == kBdavCpiTuMap)
        rc = ReadTuMap(in, entry->data.sequence_info.number_of_ATC_sequences, cpi);
    else
        rc = Invalid("Invalid CPI type!\n", __LINE__);
    if (rc == 0) entry->data.cpi = cpi;
    return rc;
}
