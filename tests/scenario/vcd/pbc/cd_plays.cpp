/*
 * DRPlay appends a request to a mutex-guarded list before forwarding it; Plays copies that list
 * out and Clear empties it.
 */
#include "cd_plays.h"

#include <mutex>

#include "dr/dr_base/dr.h"
#include "doubles/nav_engine_calls_impl.h"
#include "doubles/next_symbol.h"
#include "os/os.h"

namespace cdplays {
namespace {

std::mutex gLock;
std::vector<Play> gPlays;

}  // namespace

std::vector<Play> Plays() {
    std::lock_guard lock(gLock);
    return gPlays;
}
void Clear() {
    std::lock_guard lock(gLock);
    gPlays.clear();
}

}  // namespace cdplays

i32 DRPlay(void* handle, _tagDR_PARAMS_CD* p, void* context) {
    // The lock ends with this block, before the real call; a null request is forwarded unrecorded.
    if (p) {
        std::lock_guard lock(cdplays::gLock);
        cdplays::gPlays.push_back(
            {p->mode, p->start, p->end, p->sectorKind, p->speed, p->trick, OS_GetTicks64()});
    }
    // Resolved once, on the first call; the mangled name must match this signature.
    static const auto real =
        NextSymbol<i32 (*)(void*, _tagDR_PARAMS_CD*, void*)>("_Z6DRPlayPvP16_tagDR_PARAMS_CDS_");
    return real(handle, p, context);
}
