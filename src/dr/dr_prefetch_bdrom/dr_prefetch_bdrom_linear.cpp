// The linear read of a BD-ROM command, with its recovery from read errors:
// after a failed read the reader jumps ahead through the main clip's
// entry points, 1, 2, 4 ... 32 entries, and reads on from there.
#include "dr/dr_base/dr_error_jumps.h"
#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"
#include "util/log.h"

namespace {

constexpr intptr_t kReadErrorEventData = -8;

}  // namespace

bool DRPrefetch_BDROM::NextEntryAfterError(u64& position, u32 endSpn, u32& errors, u32& lastTarget,
                                           i32 result, bool& moved) {
    moved = false;
    if (!mainClip_.ClpInfoIsEPMapped()) return false;
    DRErrorJumps jumps{errors, lastTarget};
    const u32 jump = jumps.Length(result);
    errors = jumps.errors;

    const tagDR_BDROM_RING_ENTRY* entry = CurrentRingEntry();
    const u32 spn = entry ? entry->spn : static_cast<u32>(position / kSourcePacketBytes);
    unsigned int coarse = 0;
    unsigned int fine = 0;
    if (mainClip_.ClpInfoSearch_CoarseAndFineForSPN(spn, &coarse, &fine) != 0) return false;
    tagFINEINFO* table = nullptr;
    unsigned int count = 0;
    // Without the fine table, or with an index outside it, there is no
    // entry to go on from.
    if (mainClip_.ClpInfoGet_EPMapFine(nullptr, &table, &count) != 0 || count == 0 || fine >= count) {
        AppLog(" ClpInfoGet_EPMapFine Failed");
        return false;
    }
    u32 target = 0;
    if (!jumps.Target(fine, jump, count - 1, target)) return false;
    unsigned int targetCoarse = 0;
    unsigned int targetSpn = 0;
    if (mainClip_.ClpInfoSearch_CoarseForFine(coarse, mainClip_.ClpInfoGet_ciEnd(), target, &targetCoarse,
                                              &targetSpn) != 0) {
        AppLog("ERROR - UNHANDLED ERROR");
        return false;
    }
    // An entry at or past the end of the range has nothing left to read.
    if (targetSpn >= endSpn) {
        AppLog("Last bit of the clip reached, stop reading file %u %u\n", target, count - 1);
        return false;
    }
    AppLog("new position at: (%u , %u) = 0x%x\n", targetCoarse, target, targetSpn);
    position = static_cast<u64>(targetSpn) * kSourcePacketBytes;
    jumps.Landed(target);
    errors = jumps.errors;
    lastTarget = jumps.lastTarget;
    moved = target != fine;
    return true;
}

void DRPrefetch_BDROM::LinearRead(RunState& run) {
    u64 position = static_cast<u64>(run.main.firstSpn) * kSourcePacketBytes;
    u32 errors = 0;
    u32 lastTarget = 0;
    bool flush = run.flush;
    const u64 end = static_cast<u64>(run.main.lastSpn) * kSourcePacketBytes;
    for (;;) {
        i32 result;
        // A range with nothing in it sends nothing, and that is no read error.
        const bool empty = !run.stereoscopic && position >= end;
        if (run.stereoscopic)
            result = drReadExtents(&run.interleaved, &run.main, &run.dependent, flush, false, run.context);
        else
            result = drGetAndSend(run.main.handle, position, end, flush, false, output_,
                                  static_cast<u32>(position / kSourcePacketBytes), run.context);
        if (result > 0 || empty || abort_) return;

        // A stereoscopic read is not resumed: the extent reader starts only
        // at the range's first extent pair, and both views must stay paired.
        bool moved = false;
        const bool recover = !run.stereoscopic && NextEntryAfterError(position, run.main.lastSpn, errors,
                                                                      lastTarget, result, moved);
        drNotify(DR_EVENT_ERROR, kReadErrorEventData);
        cPEStreamMessage error{};
        error.flushFlag = 1;
        error.errorFlag = 1;
        (void)drSendStreamCopy(error, nullptr, output_, dependentStream_, run.context, run.dependentContext);
        flush = false;
        if (!recover || !moved) return;
    }
}
