/*
 * Maps a prefetcher class number to the function that builds its prefetcher. A constant table
 * lists the built-in makers; a second table, initialised from it, is the one that lookups read and
 * replacements change. The constant table also decides which classes may be replaced, so a class
 * whose maker was exchanged for null can still be given one again.
 */
#include "dr/dr_base/dr_prefetch_factory.h"

#include <array>

#include "dr/dr_prefetch_bdav/dr_prefetch_bdav.h"
#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"
#include "dr/dr_prefetch_cdda/dr_prefetch_cdda.h"
#include "dr/dr_prefetch_dvd/dr_prefetch_dvd.h"
#include "dr/dr_prefetch_repackaged_pes/dr_prefetch_asf.h"
#include "dr/dr_prefetch_repackaged_pes/dr_prefetch_divx.h"
#include "dr/dr_prefetch_repackaged_pes/dr_prefetch_repackaged_pes.h"
#include "dr/dr_prefetch_vcd/dr_prefetch_vcd.h"
#include "dr/dr_prefetch_vrm/dr_prefetch_vrm.h"
#include "util/maker_table.h"

namespace {

// The format prefetchers; those that later work builds fail the attaching of
// a stream of their class cleanly until then.
constexpr std::array<DRPrefetchMaker, kPrefetchClasses> kBuiltIn = [] {
    // Value initialisation leaves null for each class not assigned below, such as 5, 6 and 0xB.
    std::array<DRPrefetchMaker, kPrefetchClasses> row{};
    row[kPrefetchClassCDDA] = &DRPrefetch_CDDA::Make;
    row[kPrefetchClassVCD] = &DRPrefetch_VCD::Make;
    row[kPrefetchClassDVD] = &DRPrefetch_DVD::Make;
    row[kPrefetchClassBDROM] = &DRPrefetch_BDROM::Make;
    row[kPrefetchClassRepackagedMedia] = &DRPrefetch_REPACKAGED_MEDIA::Make;
    row[kPrefetchClassDIVX] = &DRPrefetch_DIVX::Make;
    row[kPrefetchClassASF] = &DRPrefetch_ASF::Make;
    row[kPrefetchClassVRM] = &DRPrefetch_VRM::Make;
    row[kPrefetchClassBDAV] = &DRPrefetch_BDAV::Make;
    return row;
}();

// Read by DRAttachStream on any task, written by tests.
constinit MakerTable<DRPrefetchMaker, kPrefetchClasses> gMakers{kBuiltIn};

}  // namespace

DRPrefetchMaker DRPrefetchMakerFor(u32 prefetchClass) { return gMakers.At(prefetchClass); }

DRPrefetchMaker DRSetPrefetchMaker(u32 prefetchClass, DRPrefetchMaker maker) {
    // The range test must come first because it guards the index: 0x10 is refused by it, 5 by the
    // null entry.
    if (prefetchClass >= kPrefetchClasses || !kBuiltIn[prefetchClass]) return nullptr;
    return gMakers.Exchange(prefetchClass, maker);
}
