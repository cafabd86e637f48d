/*
 * Loads the SubPaths held in the extension data into a playlist's extension record. The entry
 * point drops what the record held, seeks to the block and has a helper fill a local array, which
 * is handed over only after the last SubPath is read. On failure the local array is released and
 * the record stays empty.
 */
#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "mplsLoadSubpathBlockExtension";
constexpr std::size_t kSubPathBytes = 10;

// Only the dependent view's SubPaths belong here.
bool isExtensionType(u8 type) { return type == 8 || type == 9; }

DbResult loadSubPaths(ByteReader& in, tagSUBPATH_db*& subPaths, u16& count) {
    const u16 n = in.be16();
    // Refuses a count the remaining data cannot hold before allocating for it: 45 bytes left allow
    // 4 SubPaths, so a count of 5 fails.
    if (!in.ok() || in.left() / kSubPathBytes < n) {
        AppLog("%s:%u - Read Failed!\n", kFn, __LINE__);
        return DbResult::Io;
    }
    if (!mplsAllocArray(subPaths, n)) {
        AppLog("%s:%u - Allocation Failed!\n", kFn, __LINE__);
        return DbResult::NoTable;
    }
    // Set before the loop so that the caller's unload reaches the SubPaths filled before a
    // failure. It walks the unread ones too, so their pointers must be null.
    count = n;
    for (u16 i = 0; i < n; ++i) {
        MplsSubPathHeader header{};
        if (!mplsReadSubPathHeader(in, header)) {
            AppLog("%s:%u - Read Failed!\n", kFn, __LINE__);
            return DbResult::Io;
        }
        if (!isExtensionType(header.SubPath_type)) {
            AppLog("%s:%u - ERROR: incorrect subpath type!\n", kFn, __LINE__);
            return DbResult::Fail;
        }
        if (const DbResult rc = mplsLoadSubPlayItems(in, header, subPaths[i]); rc != DbResult::Ok) return rc;
    }
    return DbResult::Ok;
}

}  // namespace

DbResult mplsLoadSubpathBlockExtension(std::span<const u8> file, u64 base, u32 start, MplsExtension& out) {
    mplsUnloadSubpathBlockExtension(out);
    if (start == 0) return DbResult::Ok;
    ByteReader in{file};
    if (!in.seek(base + start + 4)) {
        AppLog("%s:%u - Failed to seek in file!\n", kFn, __LINE__);
        return DbResult::Io;
    }
    tagSUBPATH_db* subPaths = nullptr;
    u16 count = 0;
    if (const DbResult rc = loadSubPaths(in, subPaths, count); rc != DbResult::Ok) {
        mplsUnloadSubPaths(subPaths, count);
        return rc;
    }
    out.SubPathExtension = subPaths;
    out.number_of_SubPath_extensions = count;
    return DbResult::Ok;
}
