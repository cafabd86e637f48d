// The double of LoaderCDRead that records every call of the threads binary.
#include <mutex>

#include "drive/loader.h"
#include "doubles/next_symbol.h"
#include "unit/dr/dr_prefetch_vcd/cd_read_log.h"

namespace vcdtest {
namespace {

std::mutex gMutex;
std::vector<CdRead> gReads;

}  // namespace

// Returns a copy made under the lock, so a test can walk it while reads are still being added.
std::vector<CdRead> CdReads() {
    std::lock_guard<std::mutex> hold(gMutex);
    return gReads;
}

void ClearCdReads() {
    std::lock_guard<std::mutex> hold(gMutex);
    gReads.clear();
}

}  // namespace vcdtest

extern "C" int LoaderCDRead(LOADER_HANDLE h, u32 sector, u32 count, u32 type, u32 flags, void* buffer,
                            u32 size) {
    using Real = int (*)(LOADER_HANDLE, u32, u32, u32, u32, void*, u32);
    // Looked up once, on the first call; calling LoaderCDRead by name here would re-enter this
    // double.
    static const Real real = NextSymbol<Real>("LoaderCDRead");
    const int result = real(h, sector, count, type, flags, buffer, size);
    // Locked only after the real read returns, so entries stand in order of completion, failed
    // reads included.
    std::lock_guard<std::mutex> hold(vcdtest::gMutex);
    vcdtest::gReads.push_back({sector, count, type, flags, result == LOADER_SUCCESS});
    return result;
}
