// The plain test binary's doubles: the presentation-engine handle, and what
// the alignment check reads: the stereoscopic STN table (g_rtSsTable; null:
// the playlist database's own) and PSR 7.
#include <atomic>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "doubles/next_symbol.h"
#include "util/types.h"
#include "rt_pe_double_impl.h"

std::atomic<tagSTN_TABLE_SS_db*> g_rtSsTable{nullptr};

extern "C" int MPLSGetStnTableSS(tagSTN_TABLE_SS_db** out) {
    if (tagSTN_TABLE_SS_db* table = g_rtSsTable.load()) {
        *out = table;
        return 0;
    }
    static auto next = NextSymbol<int (*)(tagSTN_TABLE_SS_db**)>("MPLSGetStnTableSS");
    return next(out);
}

// PSR 7 (the current PlayItem) as the alignment check reads it; every other
// register, and PSR 7 while g_rtPsr7 is negative, from playback control.
std::atomic<long long> g_rtPsr7{-1};

extern "C" int PlayCtrlGetPSR(u32 n, u32* value) {
    if (n == 7 && g_rtPsr7.load() >= 0) {
        *value = static_cast<u32>(g_rtPsr7.load());
        return 0;
    }
    static auto next = NextSymbol<int (*)(u32, u32*)>("PlayCtrlGetPSR");
    return next(n, value);
}
