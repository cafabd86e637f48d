// The parts of the BD-ROM prefetcher that are not built yet: each logs
// "<name>: not built yet" and fails.
#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"
#include "util/not_built.h"

i32 DRPrefetch_BDROM::drReadEntryPoints(const tagDR_FILE_INFO&, u32, u8, void*) {
    return NotBuiltYet("DRPrefetch_BDROM::drReadEntryPoints", -1);
}
