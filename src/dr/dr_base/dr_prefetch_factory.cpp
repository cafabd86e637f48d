#include "dr/dr_base/dr_prefetch_factory.h"

#include <array>
#include <atomic>

#include "util/not_built.h"

namespace {

// The format prefetchers that later work builds: until then attaching a
// stream of their class fails cleanly.
template <const char* Name>
DRPrefetch* NotBuiltMaker() {
    return NotBuiltYet<DRPrefetch*>(Name, nullptr);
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
    row[kPrefetchClassCDDA] = &NotBuiltMaker<kCDDA>;
    row[kPrefetchClassVCD] = &NotBuiltMaker<kVCD>;
    row[kPrefetchClassDVD] = &NotBuiltMaker<kDVD>;
    row[kPrefetchClassBDROM] = &NotBuiltMaker<kBDROM>;
    row[kPrefetchClassRepackagedMedia] = &NotBuiltMaker<kRepackaged>;
    row[kPrefetchClassDIVX] = &NotBuiltMaker<kDIVX>;
    row[kPrefetchClassASF] = &NotBuiltMaker<kASF>;
    row[kPrefetchClassVRM] = &NotBuiltMaker<kVRM>;
    row[kPrefetchClassBDAV] = &NotBuiltMaker<kBDAV>;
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
