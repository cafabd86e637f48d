// The interposers behind engine_fault_doubles.h: they replace the library's
// definitions in the binary whose one source file includes this header.
#pragma once

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

#include "doubles/engine_fault_doubles.h"
#include "doubles/next_symbol.h"

namespace faults {
namespace {

// Makes one chosen OS_MemAlloc call fail and lets a test dictate what PEiStreamCtrlGetRate
// answers. The setters store a fault in the globals below, and the two interposed functions at the
// end consult them on each call, going to the real definition through NextSymbol when nothing
// applies. The allocation fault lives in atomics, the scripted rate under a mutex.
std::atomic<u32> gFailSize{0};
std::atomic<u32> gFailCountdown{0};
std::atomic<pthread_t> gFailThread{};

std::mutex gRateLock;
std::optional<std::pair<i32, _tagPE_ISTREAMCTRL_PLAYRATE>> gRate;

}  // namespace

void FailAllocation(u32 size, u32 nth) {
    gFailThread = pthread_self();
    gFailSize = size;
    // The countdown is stored last because a non-zero value arms the fault: thread and size are
    // then already in place.
    gFailCountdown = nth;
}

void ClearAllocationFailure() {
    gFailCountdown = 0;
    gFailSize = 0;
}

void ScriptStreamRate(i32 result, const _tagPE_ISTREAMCTRL_PLAYRATE& rate) {
    std::lock_guard lock(gRateLock);
    gRate = {result, rate};
}

void ClearStreamRate() {
    std::lock_guard lock(gRateLock);
    gRate.reset();
}

}  // namespace faults

extern "C" void* OS_MemAlloc(u32 size) {
    static const auto real = NextSymbol<void* (*)(u32)>("OS_MemAlloc");
    using namespace faults;
    // Only a matching size on the chosen thread reaches fetch_sub. With nth 2, the first match
    // gets 2 back and allocates, the second gets 1 and fails, leaving 0, so the fault disarms
    // itself.
    if (gFailCountdown.load() && size == gFailSize.load() &&
        pthread_equal(pthread_self(), gFailThread.load()) && gFailCountdown.fetch_sub(1) == 1)
        return nullptr;
    return real(size);
}

extern "C" i32 PEiStreamCtrlGetRate(void* pe, _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    static const auto real = NextSymbol<i32 (*)(void*, _tagPE_ISTREAMCTRL_PLAYRATE*)>("PEiStreamCtrlGetRate");
    std::optional<std::pair<i32, _tagPE_ISTREAMCTRL_PLAYRATE>> scripted;
    {
        std::lock_guard lock(faults::gRateLock);
        scripted = faults::gRate;
    }
    // Works on the copy, so the real call runs without the lock held.
    if (!scripted) return real(pe, rate);
    if (scripted->first == 0 && rate) *rate = scripted->second;
    return scripted->first;
}
