// The recording DRPlay of this test binary (see dr_play_log.h).
#include "dr_play_log.h"

#include "os/os.h"
#include "support/next_symbol.h"

namespace pbcplay {
namespace {
// Guards g_calls, since DRPlay may be called on a different thread from the test that reads the
// log.
std::mutex g_mutex;
std::vector<DrPlayCall> g_calls;
}  // namespace

// Returns a copy made under the lock, so a caller can walk it while further calls are being
// recorded.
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
    // The string is the mangled form of this exact signature, so a change to DRPlay's parameter
    // types must be repeated here and in Real.
    static const Real real = NextSymbol<Real>("_Z6DRPlayPvP19_tagDR_PARAMS_BDROMS_");
    if (params) {
        // Exactly five characters of the clip name are copied, so it needs no terminator; a null
        // name is recorded as empty.
        pbcplay::DrPlayCall call{params->stream,
                                 params->connection,
                                 params->clipName ? std::string(params->clipName, 5) : std::string(),
                                 params->inTime,
                                 params->outTime,
                                 params->playItem,
                                 OS_GetTicks64()};
        // The lock ends with this block, so the real DRPlay runs without it, after the call is
        // already in the log.
        std::lock_guard hold(pbcplay::g_mutex);
        pbcplay::g_calls.push_back(call);
    }
    return real(handle, params, context);
}
