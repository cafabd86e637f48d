// The Video CD navigator's play requests, recorded on their way to the
// reader: the double of the CD form of DRPlay forwards every call.
#include <mutex>

#include "dr/dr_base/dr.h"
#include "doubles/next_symbol.h"
#include "vcd_engine_scenario.h"

namespace vcdscen {
namespace {

std::mutex gMutex;
std::vector<Play> gPlays;

}  // namespace

std::vector<Play> Plays() {
    std::lock_guard hold(gMutex);
    return gPlays;
}

void ClearPlays() {
    std::lock_guard hold(gMutex);
    gPlays.clear();
}

}  // namespace vcdscen

i32 DRPlay(void* handle, _tagDR_PARAMS_CD* p, void* context) {
    using Real = i32 (*)(void*, _tagDR_PARAMS_CD*, void*);
    static const Real real = reinterpret_cast<Real>(NextSymbol<void*>("_Z6DRPlayPvP16_tagDR_PARAMS_CDS_"));
    if (p) {
        std::lock_guard hold(vcdscen::gMutex);
        vcdscen::gPlays.push_back({p->mode, p->start, p->end, p->sectorKind, p->speed, p->trick});
    }
    return real(handle, p, context);
}
