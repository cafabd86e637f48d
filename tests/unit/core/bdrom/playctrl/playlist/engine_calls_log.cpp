// The recording DRPlay and event callback of this test binary (see
// engine_calls_log.h).
#include "engine_calls_log.h"

#include <atomic>

#include "os/os.h"
#include "doubles/next_symbol.h"

namespace pbcplay {
namespace {
// Guards g_calls. The tap and its context are atomics instead, so the event callback takes no
// lock.
std::mutex g_mutex;
std::vector<DrPlayCall> g_calls;
std::atomic<PeEventTap> g_tap{nullptr};
std::atomic<void*> g_tapContext{nullptr};
}  // namespace

void SetPeEventTap(PeEventTap tap, void* context) {
    // The context goes first: once a callback sees a newly set tap, that tap's context is already
    // in place.
    g_tapContext = context;
    g_tap = tap;
}

// Hands out a copy made under the lock, so callers can walk it while further plays are recorded.
std::vector<DrPlayCall> DrPlayCalls() {
    std::lock_guard hold(g_mutex);
    return g_calls;
}
void ClearDrPlayCalls() {
    std::lock_guard hold(g_mutex);
    g_calls.clear();
}

}  // namespace pbcplay

i32 DRPlay(void* handle, _tagDR_PARAMS_BDROM* params, void* context) {
    using Real = i32 (*)(void*, _tagDR_PARAMS_BDROM*, void*);
    // Looked up once, on the first call, by the mangled name of this very signature; a changed
    // parameter type needs a new string.
    static const Real real = NextSymbol<Real>("_Z6DRPlayPvP19_tagDR_PARAMS_BDROMS_");
    if (params) {
        // Takes exactly five characters of the clip name without looking for a terminator; a null
        // name is recorded as empty.
        pbcplay::DrPlayCall call{params->stream,
                                 params->connection,
                                 params->clipName ? std::string(params->clipName, 5) : std::string(),
                                 params->inTime,
                                 params->outTime,
                                 params->playItem,
                                 OS_GetTicks64()};
        std::lock_guard hold(pbcplay::g_mutex);
        pbcplay::g_calls.push_back(call);
    }
    return real(handle, params, context);
}

u32 PbcEnginePEiStrmCtrlCallback(void* handle, u64 event, void* data) {
    using Real = u32 (*)(void*, u64, void*);
    static const Real real = NextSymbol<Real>("_Z28PbcEnginePEiStrmCtrlCallbackPvmS_");
    // Loaded once into a local, so the null test and the call use the same tap. It hears the event
    // before the library does.
    if (pbcplay::PeEventTap tap = pbcplay::g_tap.load()) tap(pbcplay::g_tapContext.load(), event, data);
    return real(handle, event, data);
}
