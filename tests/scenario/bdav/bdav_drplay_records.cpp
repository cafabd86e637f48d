// Interposes the reader's BDAV play for the whole scenario binary: every call
// is recorded and then handed to the real reader.
#include "bdav_drplay_records.h"

#include <mutex>

#include "doubles/next_symbol.h"
#include "dr/dr_base/dr.h"

namespace bdavplays {
namespace {
// Guards gPlays; a plain mutex, so no function here may call another that locks while holding it.
std::mutex gLock;
std::vector<Play> gPlays;
}  // namespace

void Clear() {
    std::lock_guard hold(gLock);
    gPlays.clear();
}
std::vector<Play> All() {
    std::lock_guard hold(gLock);
    return gPlays;
}
std::vector<Play> OnStream(u32 stream) {
    std::vector<Play> out;
    // All() hands back a copy, so the filtering runs with the lock already released.
    for (const Play& p : All())
        if (p.stream == stream) out.push_back(p);
    return out;
}

}  // namespace bdavplays

i32 DRPlay(void* handle, _tagDR_PARAMS_BDAV* p, void* context) {
    // Looked up once, by mangled name: a changed parameter type must change the string too.
    static const auto real =
        NextSymbol<i32 (*)(void*, _tagDR_PARAMS_BDAV*, void*)>("_Z6DRPlayPvP18_tagDR_PARAMS_BDAVS_");
    if (p) {
        // Copies exactly five bytes, terminator or not, as in "01001"; null gives an empty name.
        const auto name = [](const char* s) { return s ? std::string(s, 5) : std::string(); };
        std::lock_guard hold(bdavplays::gLock);
        // Filled by position: keep Play's field order, since swapped u32 values would still
        // compile.
        bdavplays::gPlays.push_back({p->stream, p->connection, p->directory, name(p->clipName), p->inTime,
                                     p->outTime, p->stcId, p->bridgeBeforeNext, p->bridgeBeforeThis,
                                     name(p->bridgeClipName), p->reverse, p->trickLevel});
    }
    return real(handle, p, context);
}
