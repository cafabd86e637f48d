/*
 * Reads a clip file's extension data into the clip entry: the extent start points and the second
 * CPI with its EP map. A directory of id pairs comes first, then each known block is loaded from
 * its own offset into locals that reach the entry at the end. An unreadable length or directory
 * fails the load, while a block that cannot be loaded is logged and passed over.
 */
#include <vector>

#include "bdmv/clpinfodb/clpi_internal.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr std::size_t kEntryBytes = 12;
// The extent start points' count sits past their block's length and two
// reserved bytes.
constexpr std::size_t kExtentCountOffset = 6;

struct ExtEntry {
    u16 id1, id2;
    u32 start;  // from the ExtensionData start
    u32 length;
};

// `at` is the file offset of the count itself. The bytes left are checked before the arena is
// asked, so a count larger than the file can hold takes no arena space: with 11 bytes left, 11 / 4
// = 2 refuses a count of 3. A count of 0 gives a null table and Ok.
[[nodiscard]] DbResult LoadExtents(std::span<const u8> file, std::size_t at, tagEXTENT_START_POINT_db& out) {
    constexpr const char* kWho = "clpinfoLoadExtents";
    ByteReader in(file);
    in.seek(at);
    const u16 count = in.be16();
    if (!in.ok() || in.left() / 4 < count) {
        bdmvLogReadFailed(kWho, __LINE__);
        return DbResult::Io;
    }
    bool exhausted = false;
    tagEXTENT_START_POINT_db fresh{};
    fresh.SPN_extent_start = clpinfoGetRecords<u32>(count, exhausted);
    if (exhausted) {
        bdmvLogAllocFailed(kWho, __LINE__);
        return DbResult::Arena;
    }
    for (u32& spn : std::span(fresh.SPN_extent_start, count)) spn = in.be32();
    fresh.number_of_extent_start_points = count;
    out = fresh;
    return DbResult::Ok;
}

}  // namespace

DbResult clpinfoLoadExtensionData(std::span<const u8> file, const ClpiStarts& at, ClpiEntry& entry) {
    constexpr const char* kWho = "clpinfoLoadExtensionData";
    const std::size_t extStart = at.ExtensionData_start;
    ByteReader in(file);
    in.seek(extStart);
    const u32 length = in.be32();
    if (!in.ok()) {
        bdmvLogReadFailed(kWho, __LINE__);
        return DbResult::Io;
    }
    tagEXTENT_START_POINT_db extents{};
    u32 ssLength = 0;
    u8 ssType = 0;
    tagEP_MAP ssMap{};
    if (length != 0) {
        in.skip(4);  // data block start address
        in.skip(3);
        const u8 count = in.be8();
        if (!in.ok() || in.left() / kEntryBytes < count) {
            bdmvLogReadFailed(kWho, __LINE__);
            return DbResult::Io;
        }
        std::vector<ExtEntry> entries(count);
        // Reads inside braces run left to right, so they follow the stored layout: 2 + 2 + 4 + 4 =
        // 12 bytes.
        for (ExtEntry& e : entries) e = {in.be16(), in.be16(), in.be32(), in.be32()};

        const bool old3d = EnvIsSet("panasonic_3d_workaround") || EnvIsSet("disney_3d_workaround");
        for (ExtEntry e : entries) {
            // Renumbering must come before the dispatch and tests id2 alone. With it on, a block
            // numbered 6 is read as extent start points and none reaches the CPI_SS branch.
            if (old3d) {
                AppLog("WARNING: old 3d disc workaround.. using old extension id numbers!");
                // Early stereoscopic discs numbered these two blocks 6 and 7.
                if (e.id2 == 6)
                    e = {2, 4, e.start, e.length};
                else if (e.id2 == 7)
                    e = {2, 5, e.start, e.length};
            }
            const char* what = "Extension Data IDs do not match any known values";
            bool loaded = false;
            if (e.id1 == 1 && e.id2 == 2) {
                loaded = true;  // LPCM down-mix coefficients: not used
            } else if (e.id1 == 2 && e.id2 == 4) {
                what = "Load extent start points";
                loaded = LoadExtents(file, extStart + e.start + kExtentCountOffset, extents) == DbResult::Ok;
            } else if (e.id1 == 2 && e.id2 == 5) {
                loaded = true;  // ProgramInfo SS: not used
            } else if (e.id1 == 2 && e.id2 == 6) {
                what = "Load CPI_SS";
                loaded = clpinfoLoadCPI(file, extStart + e.start, ssLength, ssType, ssMap) == DbResult::Ok;
            }
            if (!loaded)
                AppLog("%s:%u Error loading extension data! msg=%s id1=%d id2=%d\n", kWho, __LINE__, what,
                       e.id1, e.id2);
        }
    }
    // Stored for a length of 0 too, which leaves the entry with empty extents and no second map.
    entry.extents = extents;
    entry.SS_CPI_length = ssLength;
    entry.SS_CPI_type = ssType;
    entry.ss_ep_map = ssMap;
    return DbResult::Ok;
}
