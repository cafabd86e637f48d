// Trick play of the BD-ROM prefetcher: the main clip's entry-point walk, each
// chosen picture read as one flush-flagged run of aligned units.
#include "dr/dr_prefetch_bdrom/dr_bdrom_ep_walk.h"
#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"
#include "util/log.h"

i32 DRPrefetch_BDROM::drReadEntryPoints(const tagDR_FILE_INFO& file, u32 inTime, u8 applicationType,
                                        void* context) {
    tagCOARSEINFO* coarse = nullptr;
    tagFINEINFO* fine = nullptr;
    unsigned int coarseCount = 0, fineCount = 0;
    if (mainClip_.ClpInfoGet_EPMapCoarse(nullptr, &coarse, &coarseCount) != 0) {
        AppLog(" %s:%u - ClpInfoGet_EPMapCoarse Failed", __FILE__, __LINE__);
        return -1;
    }
    if (mainClip_.ClpInfoGet_EPMapFine(nullptr, &fine, &fineCount) != 0) {
        AppLog(" ClpInfoGet_EPMapFine Failed");
        return -1;
    }
    const BdromEpTables tables{coarse,
                               coarseCount,
                               fine,
                               fineCount,
                               mainClip_.ClpInfoGet_ciStart(),
                               mainClip_.ClpInfoGet_ciEnd(),
                               mainClip_.ClpInfoGet_fiStart(),
                               mainClip_.ClpInfoGet_fiEnd()};
    const BdromTrickPlay play{u64{file.firstSpn} * kSourcePacketBytes,
                              u64{file.lastSpn} * kSourcePacketBytes,
                              inTime,
                              direction_.load() != 0,
                              speed_.load(),
                              applicationType};
    // A failed read has been reported by drGetAndSend; the walk goes on to
    // the next picture.
    return BdromWalkEntryPoints(tables, play, [&](const BdromTrickRead& r) {
        (void)drGetAndSend(file.handle, r.start, r.end, true, r.pictureMark, output_,
                           static_cast<u32>(r.start / kSourcePacketBytes), context);
        return abort_.load() == 0;
    });
}
