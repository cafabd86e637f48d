#include "dr/dr_base/dr_prefetch_factory.h"

#include <array>
#include <atomic>

#include "util/log.h"

namespace {

// The format prefetchers that later work builds: until then attaching a
// stream of their class fails cleanly.
template <const char* Name>
DRPrefetch* NotBuiltYet() {
    AppLog("%s: not built yet", Name);
    return nullptr;
}

constexpr char kCDDA[] = "DRPrefetch_CDDA";
constexpr char kVCD[] = "DRPrefetch_VCD";
constexpr char kDVD[] = "DRPrefetch_DVD";
constexpr char kBDROM[] = "DRPrefetch_BDROM";
constexpr char kRepackaged[] = "DRPrefetch_REPACKAGED_MEDIA";
constexpr char kDIVX[] = "DRPrefetch_DIVX";
constexpr char kASF[] = "DRPrefetch_ASF";
constexpr char kVRM[] = "DRPrefetch_VRM";
constexpr char kBDAV[] = "DRPrefetch_BDAV";

constexpr std::array<DRPrefetchMaker, kPrefetchClasses> kBuiltIn = [] {
    std::array<DRPrefetchMaker, kPrefetchClasses> row{};
    row[kPrefetchClassCDDA] = &NotBuiltYet<kCDDA>;
    row[kPrefetchClassVCD] = &NotBuiltYet<kVCD>;
    row[kPrefetchClassDVD] = &NotBuiltYet<kDVD>;
    row[kPrefetchClassBDROM] = &NotBuiltYet<kBDROM>;
    row[kPrefetchClassRepackagedMedia] = &NotBuiltYet<kRepackaged>;
    row[kPrefetchClassDIVX] = &NotBuiltYet<kDIVX>;
    row[kPrefetchClassASF] = &NotBuiltYet<kASF>;
    row[kPrefetchClassVRM] = &NotBuiltYet<kVRM>;
    row[kPrefetchClassBDAV] = &NotBuiltYet<kBDAV>;
    return row;
}();

// Read by DRAttachStream on any task, written by tests.
struct MakerTable {
    MakerTable() {
        for (u32 i = 0; i < kPrefetchClasses; ++i) row[i].store(kBuiltIn[i], std::memory_order_relaxed);
    }
    std::atomic<DRPrefetchMaker> row[kPrefetchClasses];
};

MakerTable& Makers() {
    static MakerTable table;
    return table;
}

}  // namespace

DRPrefetchMaker DRPrefetchMakerFor(u32 prefetchClass) {
    if (prefetchClass >= kPrefetchClasses) return nullptr;
    return Makers().row[prefetchClass].load(std::memory_order_acquire);
}

DRPrefetchMaker DRSetPrefetchMaker(u32 prefetchClass, DRPrefetchMaker maker) {
    if (prefetchClass >= kPrefetchClasses || !kBuiltIn[prefetchClass]) return nullptr;
    return Makers().row[prefetchClass].exchange(maker, std::memory_order_acq_rel);
}
