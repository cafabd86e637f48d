/*
 * Loads the CPI section: the list of stream PIDs and, for each, a coarse and a fine entry-point
 * table. clpinfoLoadCPI reads the whole PID list first, then LoadOneStreamPid seeks to each map,
 * fills its tables and has the references between them checked. The searches rely on that check
 * instead of repeating it. The caller's length, type and map change together, on success only.
 */
#include "bdmv/clpinfodb/clpi_internal.h"
#include "util/log.h"

namespace {

constexpr std::size_t kPidEntryBytes = 12;
constexpr std::size_t kCoarseBytes = 8;
constexpr std::size_t kFineBytes = 4;
// The EP map begins after the CPI's length and its two type bytes.
constexpr std::size_t kEpMapOffset = 6;

const char* SourcePath() { return bdmvSourcePath(__FILE__); }

// Every coarse entry must name a fine entry of its own map, each later than
// the one before: the searches then always find a non-empty fine group.
[[nodiscard]] bool CoarseRefsValid(const tagSTREAM_PID_ENTRY& e) {
    u32 previous = 0;
    for (u32 k = 0; k < e.number_of_EP_coarse_entries; ++k) {
        // The upper 18 bits of word0 are the index of the group's first fine entry.
        const u32 ref = e.coarse[k].word0 >> 14;
        // Each group runs up to the next group's first entry, so references must rise strictly: 0,
        // 40, 90 pass, while 0, 40, 40 would leave a group empty. The first may be 0, hence the k
        // > 0 test. A map with no fine entries fails here, as no reference can be below 0.
        if (ref >= e.number_of_EP_fine_entries || (k > 0 && ref <= previous)) {
            AppLog("clpinfoLoadCPI: EP map of PID 0x%04X: coarse entry %u refers to fine entry %u of %u!",
                   e.stream_PID, k, ref, e.number_of_EP_fine_entries);
            return false;
        }
        previous = ref;
    }
    return true;
}

[[nodiscard]] DbResult LoadOneStreamPid(ByteReader& in, std::size_t epMap, tagSTREAM_PID_ENTRY& e) {
    constexpr const char* kWho = "clpinfoLoadCPI";
    // Every search starts from a coarse entry: a map without one is refused
    // here, so that the twin is tried, rather than failing each search later.
    if (e.number_of_EP_coarse_entries == 0) {
        AppLog("clpinfoLoadCPI: EP map of PID 0x%04X has no coarse entry (and %u fine entries)!",
               e.stream_PID, e.number_of_EP_fine_entries);
        return DbResult::Format;
    }
    // Addresses nest: the map's is relative to the EP map and the fine table's to this base. With
    // the EP map at 1006, a map address of 50 and a fine address of 404, the base is 1056 and the
    // fine table starts at 1460.
    const std::size_t base = epMap + e.EP_map_for_one_stream_PID_start_address;
    if (!in.seek(base)) {
        bdmvLogSeekFailed(SourcePath(), __LINE__);
        return DbResult::Io;
    }
    e.EP_fine_table_start_address = in.be32();
    // Dividing what is left, rather than multiplying the count, tests the size before records are
    // requested.
    if (!in.ok() || in.left() / kCoarseBytes < e.number_of_EP_coarse_entries) {
        bdmvLogFailedToRead(SourcePath(), __LINE__);
        return DbResult::Io;
    }
    bool exhausted = false;
    e.coarse = clpinfoGetRecords<tagCOARSEINFO>(e.number_of_EP_coarse_entries, exhausted);
    if (exhausted) {
        bdmvLogAllocFailed(kWho, __LINE__);
        return DbResult::Arena;
    }
    // A braced list is evaluated left to right, so the first word read goes to the first member.
    for (tagCOARSEINFO& c : std::span(e.coarse, e.number_of_EP_coarse_entries)) c = {in.be32(), in.be32()};
    if (!in.seek(base + e.EP_fine_table_start_address)) {
        bdmvLogSeekFailed(SourcePath(), __LINE__);
        return DbResult::Io;
    }
    if (in.left() / kFineBytes < e.number_of_EP_fine_entries) {
        bdmvLogFailedToRead(SourcePath(), __LINE__);
        return DbResult::Io;
    }
    e.fine = clpinfoGetRecords<tagFINEINFO>(e.number_of_EP_fine_entries, exhausted);
    if (exhausted) {
        bdmvLogAllocFailed(kWho, __LINE__);
        return DbResult::Arena;
    }
    for (tagFINEINFO& f : std::span(e.fine, e.number_of_EP_fine_entries)) f.word = in.be32();
    return CoarseRefsValid(e) ? DbResult::Ok : DbResult::Format;
}

}  // namespace

DbResult clpinfoLoadCPI(std::span<const u8> file, std::size_t start, u32& length, u8& type, tagEP_MAP& map) {
    constexpr const char* kWho = "clpinfoLoadCPI";
    ByteReader in(file);
    if (!in.seek(start)) {
        bdmvLogSeekFailed(SourcePath(), __LINE__);
        return DbResult::Io;
    }
    const u32 freshLength = in.be32();
    if (!in.ok()) {
        AppLog("ClpInfoLoad: Failed to read CPI length!");
        return DbResult::Io;
    }
    // A zero length means the clip has no CPI. That is a success with an empty map, so the twin is
    // not consulted.
    if (freshLength == 0) {
        length = 0;
        type = 0;
        map = {};
        return DbResult::Ok;
    }
    in.skip(1);
    const u8 freshType = in.be8();
    if (!in.ok()) {
        AppLog("ClpInfoLoad: Failed to read CPI_type!");
        return DbResult::Io;
    }
    in.skip(1);  // the EP map's reserved byte
    const u8 count = in.be8();
    if (!in.ok()) {
        AppLog("ClpInfoLoad: Failed to read CPI EPMAP number_of_stream_PID_entries!");
        return DbResult::Io;
    }
    if (in.left() / kPidEntryBytes < count) {
        bdmvLogFailedToRead(SourcePath(), __LINE__);
        return DbResult::Io;
    }
    tagEP_MAP fresh{};
    bool exhausted = false;
    fresh.stream_PID_entries = clpinfoGetRecords<tagSTREAM_PID_ENTRY>(count, exhausted);
    if (exhausted) {
        bdmvLogAllocFailed(kWho, __LINE__);
        return DbResult::Arena;
    }
    // The list is finished before any map is loaded, because LoadOneStreamPid moves the same
    // reader elsewhere.
    for (tagSTREAM_PID_ENTRY& e : std::span(fresh.stream_PID_entries, count)) {
        const std::span<const u8> b = in.bytes(kPidEntryBytes);
        e.stream_PID = static_cast<u16>(b[0] << 8 | b[1]);
        e.EP_stream_type = (b[3] >> 2) & 0x0F;
        // The counts are packed across byte borders. The coarse count is 16 bits: the low two of
        // b[3], all of b[4] and the high six of b[5]. Bytes 04 01 09 give stream type 1 and coarse
        // count 66.
        e.number_of_EP_coarse_entries =
            static_cast<u16>(((u32{b[3]} << 24 | u32{b[4]} << 16 | u32{b[5]} << 8) & 0x3FFFC00) >> 10);
        // The fine count is 18 bits: the low two of b[5], then b[6] and b[7]. Bytes 09 02 03 give
        // 0x10203, or 66051.
        e.number_of_EP_fine_entries = ((u32{b[5]} << 16) & 0x3FFFF) | u32{b[6]} << 8 | b[7];
        e.EP_map_for_one_stream_PID_start_address =
            u32{b[8]} << 24 | u32{b[9]} << 16 | u32{b[10]} << 8 | b[11];
    }
    const std::size_t epMap = start + kEpMapOffset;
    for (tagSTREAM_PID_ENTRY& e : std::span(fresh.stream_PID_entries, count))
        if (const DbResult r = LoadOneStreamPid(in, epMap, e); r != DbResult::Ok) return r;
    fresh.number_of_stream_PID_entries = count;
    length = freshLength;
    type = freshType;
    map = fresh;
    return DbResult::Ok;
}
