// The parts of the BD-ROM prefetcher that are not built yet: each logs
// "<name>: not built yet" and fails.
#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"
#include "util/not_built.h"

u32 DRPrefetch_BDROM::Flush(u32, void*) { return NotBuiltYet("DRPrefetch_BDROM::Flush", 0u); }

i32 DRPrefetch_BDROM::StopAtChangePoint(int, u32*, void**) {
    return NotBuiltYet("DRPrefetch_BDROM::StopAtChangePoint", -1);
}

i32 DRPrefetch_BDROM::drGetAndSend(u32, u64, u64, bool, bool, cStream*, u32, void*) {
    return NotBuiltYet("DRPrefetch_BDROM::drGetAndSend", 0);
}

i32 DRPrefetch_BDROM::drReadExtents(tagDR_FILE_INFO*, tagDR_FILE_INFO*, tagDR_FILE_INFO*, bool, bool, void*) {
    return NotBuiltYet("DRPrefetch_BDROM::drReadExtents", -1);
}
