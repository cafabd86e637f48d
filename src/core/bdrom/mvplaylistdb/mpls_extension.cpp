/*
 * Walks the entry table of a playlist's ExtensionData section and hands each entry to the reader
 * that its id pair selects. Results gather in a local MplsExtension, which replaces the caller's
 * once the table has been walked. A failed or unknown entry is logged and skipped, while an
 * unreadable header or table fails the whole section.
 */
#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "mplsLoadExtensionData";
// Length 4, data block address 4, reserved 3 and entry count 1 put the table 12 bytes in. Entry 2
// therefore starts at 12 + 2 * 12 = 36 from the section start.
constexpr u64 kEntryTableOffset = 12;
constexpr u64 kEntryBytes = 12;

// The part of a table entry that is kept; its last 4 bytes are skipped.
struct ExtensionEntry {
    u16 id1 = 0;
    u16 id2 = 0;
    u32 start = 0;  // from the ExtensionData start
};

// Early stereoscopic discs numbered the playlist's extensions 3 to 5.
void mapOldIds(ExtensionEntry& e) {
    AppLog("WARNING: old 3d disc workaround.. using old extension id numbers!");
    // id1 is not tested, just overwritten: an entry (1, 4) becomes (2, 2). Other values of id2
    // pass through unchanged.
    if (e.id2 >= 3 && e.id2 <= 5) {
        e.id1 = 2;
        e.id2 = static_cast<u16>(e.id2 - 2);
    }
}

// Loads one entry into its part of `ext`; the text names what failed.
const char* loadEntry(std::span<const u8> file, u64 base, const ExtensionEntry& e,
                      const MplsPlayList& playList, MplsExtension& ext) {
    if (e.id1 == 1 && e.id2 == 1)
        return mplsLoadPipMetadata(file, base, e.start, ext.PipMetadata) == DbResult::Ok
                   ? nullptr
                   : "Load PiP metadata failed";
    // The one reader that also needs the PlayList, so that section must be loaded before the
    // extension data.
    if (e.id1 == 2 && e.id2 == 1)
        return mplsLoadStnTableSS(file, base, e.start, playList, ext.StnTableSS) == DbResult::Ok
                   ? nullptr
                   : "Load STN Table SS failed";
    if (e.id1 == 2 && e.id2 == 2)
        return mplsLoadSubpathBlockExtension(file, base, e.start, ext) == DbResult::Ok
                   ? nullptr
                   : "Load subpath block extension failed";
    if (e.id1 == 2 && e.id2 == 3)
        return mplsLoadActiveVideoWindow(file, base, e.start, ext.ActiveVideoWindow) == DbResult::Ok
                   ? nullptr
                   : "Load active video window failed";
    // Reported like a failed reader: the caller logs the text and goes on with the next entry.
    return "Extension Data IDs do not match any known values";
}

}  // namespace

DbResult mplsLoadExtensionData(std::span<const u8> file, u32 start, const MplsPlayList& playList,
                               MplsExtension& out) {
    ByteReader in{file};
    if (!in.seek(start)) {
        bdmvLogSeekFailed(bdmvSourcePath(__FILE__), __LINE__);
        return DbResult::Io;
    }
    const u32 length = in.be32();
    if (!in.ok()) {
        bdmvLogReadFailed(kFn, __LINE__);
        return DbResult::Io;
    }
    // An empty section is a success and leaves `out` untouched.
    if (length == 0) return DbResult::Ok;
    in.skip(4 + 3);  // data block start address, reserved
    const u8 entries = in.be8();
    if (!in.ok()) {
        bdmvLogReadFailed(kFn, __LINE__);
        return DbResult::Io;
    }
    const bool oldIds = EnvIsSet("panasonic_3d_workaround") || EnvIsSet("disney_3d_workaround");
    // Filled aside: a failure of the entry table leaves `out` as it was for
    // the retry from the twin.
    MplsExtension fresh{};
    for (u8 k = 0; k < entries; ++k) {
        // The offset is computed in 64 bits, so a start address near the top of the u32 range
        // cannot wrap back into the file.
        if (!in.seek(start + kEntryTableOffset + kEntryBytes * k)) {
            bdmvLogSeekFailed(bdmvSourcePath(__FILE__), __LINE__);
            // Earlier entries may already have allocated tables in `fresh`, and nothing else
            // points to them.
            mplsUnloadExtensionData(fresh);
            return DbResult::Io;
        }
        ExtensionEntry e{};
        e.id1 = in.be16();
        e.id2 = in.be16();
        e.start = in.be32();
        in.skip(4);  // the length: each reader finds its own end
        if (!in.ok()) {
            bdmvLogReadFailed(kFn, __LINE__);
            mplsUnloadExtensionData(fresh);
            return DbResult::Io;
        }
        // Has to come before loadEntry, which knows the new numbers only.
        if (oldIds) mapOldIds(e);
        if (const char* failed = loadEntry(file, start, e, playList, fresh))
            AppLog("%s:%u Error loading extension data! msg=%s id1=%d id2=%d\n", kFn, __LINE__, failed, e.id1,
                   e.id2);
    }
    // The old tables are freed before their pointers are overwritten. The assignment then copies
    // the pointers in `fresh`, so `out` owns the new tables and `fresh` must not be unloaded.
    mplsUnloadExtensionData(out);
    out = fresh;
    return DbResult::Ok;
}
