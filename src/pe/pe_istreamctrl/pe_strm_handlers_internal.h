// Helpers shared by the stream-control handler files; not an interface.
#pragma once

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "util/env.h"

namespace pe_strm {

// Holds a platform mutex (a semaphore id) for one scope; 0 means no mutex.
class PlatformLock {
public:
    explicit PlatformLock(u32 mutex, const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : mutex_{mutex} {
        if (mutex_) OS_SemTakeTrack(mutex_, OS_WAIT_FOREVER, file, line);
    }
    ~PlatformLock() { Release(); }
    void Release() {
        if (mutex_) OS_SemGive(mutex_);
        mutex_ = 0;
    }
    PlatformLock(const PlatformLock&) = delete;
    PlatformLock& operator=(const PlatformLock&) = delete;

private:
    u32 mutex_;
};

// The PE platform mutex of a PE handle; 0 without one.
inline u32 MutexOf(const void* pe) { return pe ? static_cast<const tagPEHANDLE*>(pe)->semBdvdMutex : 0; }
inline u32 MutexOf(const tagISTREAMCTRLHANDLE* h) { return h ? MutexOf(h->hPE) : 0; }

// This project's source path from "src/" on, for the log lines that name
// their file and line.
constexpr const char* SourceName(const char* path) {
    const char* best = path;
    for (const char* p = path; *p; ++p)
        if (p[0] == 's' && p[1] == 'r' && p[2] == 'c' && p[3] == '/' && (p == path || p[-1] == '/')) best = p;
    return best;
}

// The disc workaround number of "MISAUTHORED" (its atoi), or -1 when unset.
inline int MisauthoredCode() {
    const auto value = EnvGet("MISAUTHORED");
    return value ? std::atoi(value->c_str()) : -1;
}

// Configures a graphics plane as the output configuration has it: the
// plane's stored stereoscopic configuration (presentation type 0 when its
// stream was added as 2D), the 3D mode as the stereo switch and the plane's
// offset sequence id; without an output configuration, plain 2D. The result
// of peConfigGraphics.
u32 ConfigurePlaneFromOutput(const tagISTREAMCTRLHANDLE* h, tag_PE_PRESENTATION_PLANE plane);

// An OS handle that names something (the layer never hands out 0 or
// 0xFFFFFFFF as a valid one).
constexpr bool IsHandle(u32 h) { return h != 0 && h != OS_INVALID_HANDLE; }

// ---- the consumer slots ---------------------------------------------------------
// The command task fills and empties handle->consumer[] while the decoder-event
// relay reads it on its own task: every read the relay makes and every write
// goes through these (sequentially consistent, which the relay's progress
// marks below rely on). They work whether the slots are plain pointers or
// atomics.
namespace detail {
template <class Slot>
cPEConsumer* Load(Slot& slot) {
    if constexpr (std::is_pointer_v<Slot>)
        return std::atomic_ref<Slot>(slot).load();
    else
        return slot.load();
}
template <class Slot>
cPEConsumer* Exchange(Slot& slot, cPEConsumer* consumer) {
    if constexpr (std::is_pointer_v<Slot>)
        return std::atomic_ref<Slot>(slot).exchange(consumer);
    else
        return slot.exchange(consumer);
}
}  // namespace detail

inline cPEConsumer* LoadConsumer(tagISTREAMCTRLHANDLE* h, u32 input) {
    return input < PE_ISTREAMCTRL_INPUT_COUNT ? detail::Load(h->consumer[input]) : nullptr;
}
inline void StoreConsumer(tagISTREAMCTRLHANDLE* h, u32 input, cPEConsumer* consumer) {
    (void)detail::Exchange(h->consumer[input], consumer);
}
// Empties the slot and returns what it held.
inline cPEConsumer* TakeConsumer(tagISTREAMCTRLHANDLE* h, u32 input) {
    return detail::Exchange(h->consumer[input], nullptr);
}

// ---- the relay's progress (pe_strm_decevent.cpp) ------------------------------
// A consumer taken out of its slot may still be in use by the relay for the
// message it is handling. RelayMark, taken right after the slot was emptied,
// names the messages begun before; RelayWaitPast returns once none of them is
// still being handled, or after a bound (logged), so that a relay stuck in a
// listener that itself waits for the command task cannot hang it. Neither
// waits while the handle's relay does not run, nor on the relay's own task.
u64 RelayMark(const tagISTREAMCTRLHANDLE* h);
void RelayWaitPast(const tagISTREAMCTRLHANDLE* h, u64 mark);

}  // namespace pe_strm
