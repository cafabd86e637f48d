/*
 * Turns a trick table into a walk: VrmTrickStart picks an entry, VrmTrickRange gives its sectors
 * and VrmTrickNext steps until -1, while VrmReadIsPacks separately checks bytes already read.
 */
#include "dr/dr_prefetch_vrm/vrm_walk.h"

u32 VrmTrickCount(const VRM_TRICK_TABLE* table) {
    if (!table || !table->psEntry) return 0;
    return table->usCount;
}

i32 VrmTrickStart(const VRM_TRICK_TABLE* table, bool backward, u64 first, u64 last) {
    const u32 count = VrmTrickCount(table);
    if (!backward) {
        // The first match is the nearest entry only if addresses ascend through the table.
        for (u32 i = 0; i < count; ++i)
            if (table->psEntry[i].ulAddr >= first) return static_cast<i32>(i);
        return -1;
    }
    for (u32 i = count; i-- > 0;)
        if (table->psEntry[i].ulAddr <= last) return static_cast<i32>(i);
    return -1;
}

VrmRange VrmTrickRange(const VRM_TRICK_ENTRY& entry) {
    return {entry.ulAddr, static_cast<u64>(entry.ulAddr) + entry.ucFirstRef};
}

i32 VrmTrickNext(i32 index, u32 count, bool backward, u32 skip) {
    // Widened before adding, so a skip of 0xFFFFFFFF leaves the table instead of becoming a step
    // of 0.
    const i64 step = static_cast<i64>(skip) + 1;
    const i64 next = backward ? static_cast<i64>(index) - step : static_cast<i64>(index) + step;
    return next < 0 || next >= static_cast<i64>(count) ? -1 : static_cast<i32>(next);
}

bool VrmReadIsPacks(const u8* bytes, u32 size) {
    if (size == 0) return false;
    for (u32 at = 0; at < size; at += kVrmSectorBytes) {
        // A tail under 4 bytes cannot hold the start code, so 2050 bytes fail.
        if (size - at < 4) return false;
        const u8* p = bytes + at;
        if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA) return false;
    }
    return true;
}
