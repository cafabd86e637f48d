// Records every LoaderCDRead call of the threads binary (sector, count,
// result) before handing it to the virtual drive, whose own read log holds
// only 2048-byte sector reads. (The file name puts it into that binary.)
#include <mutex>
#include <vector>

#include "dr_cdda_test_support.h"
#include "doubles/next_symbol.h"

namespace {

std::mutex g_m;
std::vector<cddatest::CdRead> g_reads;

}  // namespace

extern "C" int LoaderCDRead(LOADER_HANDLE h, u32 sector, u32 count, u32 type, u32 flags, void* buffer,
                            u32 size) {
    using Fn = int (*)(LOADER_HANDLE, u32, u32, u32, u32, void*, u32);
    static const Fn real = NextSymbol<Fn>("LoaderCDRead");
    const int result = real(h, sector, count, type, flags, buffer, size);
    std::lock_guard<std::mutex> hold(g_m);
    g_reads.push_back({sector, count, result != LOADER_SUCCESS});
    return result;
}

namespace cddatest {

std::vector<CdRead> CdReads() {
    std::lock_guard<std::mutex> hold(g_m);
    return g_reads;
}

void ClearCdReads() {
    std::lock_guard<std::mutex> hold(g_m);
    g_reads.clear();
}

}  // namespace cddatest
