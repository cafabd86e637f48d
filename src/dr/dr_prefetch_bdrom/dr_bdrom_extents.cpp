// The stereoscopic extent reader: an interleaved file holds the dependent-view
// and base-view extents as D0 B0 D1 B1 …; walking the extent start points of
// both clips gives where each extent lies, and each one within the PlayItem
// is read with the chunk reader, dependent extents to the dependent stream
// and base extents to the output stream.
#include <algorithm>

#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"
#include "util/log.h"

namespace {

// Start points come from the disc: they must not decrease, and none may lie
// past the end of its own clip file, or the offsets computed from them would
// point at the other view's data or outside the interleaved file.
bool StartPointsValid(const tagEXTENT_START_POINT_db& table, u64 fileSize) {
    const u64 packets = fileSize / kSourcePacketBytes;
    for (u32 i = 0; i < table.number_of_extent_start_points; ++i) {
        if (table.SPN_extent_start[i] > packets) return false;
        if (i > 0 && table.SPN_extent_start[i] < table.SPN_extent_start[i - 1]) return false;
    }
    return true;
}

}  // namespace

// An extent outside the PlayItem's range (from at or past to) is not read.
// A read that sent nothing without an abort failed before its first chunk:
// the walk ends there as after any read error, so that the caller recovers
// instead of taking the range as read.
i32 DRPrefetch_BDROM::ReadExtent(u32 handle, u64 from, u64 to, bool flush, bool pictureMark, cStream* stream,
                                 u32 spn, void* context) {
    if (from >= to) return 0;
    return drGetAndSend(handle, from * kSourcePacketBytes, to * kSourcePacketBytes, flush, pictureMark,
                        stream, spn, context);
}

i32 DRPrefetch_BDROM::drReadExtents(tagDR_FILE_INFO* interleaved, tagDR_FILE_INFO* base,
                                    tagDR_FILE_INFO* dependent, bool flush, bool pictureMark, void* context) {
    tagEXTENT_START_POINT_db* baseTable = nullptr;
    tagEXTENT_START_POINT_db* dependentTable = nullptr;
    if (!interleaved || !base || !dependent || mainClip_.ClpInfoGet_ExtentStartPointInfo(&baseTable) != 0 ||
        dependentClip_.ClpInfoGet_ExtentStartPointInfo(&dependentTable) != 0) {
        AppLog("%s: Error obtaining clip extents!\n", "drReadExtents");
        return -1;
    }
    if (!baseTable || !dependentTable || !baseTable->SPN_extent_start || !dependentTable->SPN_extent_start ||
        dependentTable->number_of_extent_start_points == 0 ||
        baseTable->number_of_extent_start_points != dependentTable->number_of_extent_start_points ||
        !StartPointsValid(*baseTable, base->fileSize) ||
        !StartPointsValid(*dependentTable, dependent->fileSize)) {
        AppLog("%s: Invalid extent data!\n", "drReadExtents");
        return -1;
    }
    if (abort_) return 0;

    const u32 count = baseTable->number_of_extent_start_points;
    const u32* baseStart = baseTable->SPN_extent_start;
    const u32* dependentStart = dependentTable->SPN_extent_start;
    i32 total = 0;
    for (u32 i = 0; i < count; ++i) {
        const u64 dependentNext =
            i + 1 < count ? dependentStart[i + 1] : dependent->fileSize / kSourcePacketBytes;
        const u64 baseNext = i + 1 < count ? baseStart[i + 1] : base->fileSize / kSourcePacketBytes;
        if (baseStart[i] > base->lastSpn) return total;
        if (baseNext <= base->firstSpn) continue;  // the extent ends before the range

        const u32 spn = std::max(base->firstSpn, baseStart[i]);
        extentPhase_ = 2;
        if (!force2D_) {
            const u64 from =
                static_cast<u64>(baseStart[i]) + std::max(dependent->firstSpn, dependentStart[i]);
            const u64 to = baseStart[i] + std::min<u64>(dependentNext, dependent->lastSpn);
            const i32 n =
                ReadExtent(interleaved->handle, from, to, flush, pictureMark, dependentStream_, spn, context);
            if (n < 0 || (n == 0 && from < to && !abort_)) return n - total;
            total += n;
        }
        if (!abort_) {
            extentPhase_ = 1;
            const u64 from = dependentNext + spn;
            const u64 to = dependentNext + std::min<u64>(baseNext, base->lastSpn);
            const i32 n =
                ReadExtent(interleaved->handle, from, to, flush, pictureMark, output_, spn, context);
            if (n < 0 || (n == 0 && from < to && !abort_)) return n - total;
            total += n;
        }
        flush = false;
        if (abort_) return total;
    }
    return total;
}
