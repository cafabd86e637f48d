// The interposed calls of core_doubles.h. Included by exactly one source file
// of each test binary of this directory.
#pragma once

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "cStream.h"
#include "core_doubles.h"
#include "decoder/bdvd_audio.h"
#include "doubles/next_symbol.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"

namespace core_doubles::detail {

// The size of failAt and calls, which are indexed by a Fault cast to int. Fault has seven values,
// MemAlloc 0 to AudioOpen 6; a value added there needs this raised too, or its index runs past
// both arrays.
constexpr int kKinds = 7;

// Never held across a real call or an OS call: the OS layer may hand the
// turn to another thread inside those.
inline std::mutex& Lock() {
    static std::mutex m;
    return m;
}

// The atomics are set by the test thread and read by running tasks without the lock. The strings,
// the vectors, the map, the held entry with its argument and the two spawn results are read and
// written under Lock().
struct State {
    pthread_t armedThread{};
    std::atomic<bool> armed{false};
    // Indexed by Fault; 0 means that no call of the kind is to fail.
    std::atomic<u32> failAt[kKinds]{};
    std::atomic<u32> calls[kKinds]{};
    u32 spawnFailResult = 0;
    std::string spawnFailName;
    u32 spawnFailNameResult = 0;
    std::vector<std::string> spawned;
    std::string holdStartName;
    // There is a single slot, so one task at a time can be held at its start.
    OS_TASK_ENTRY heldEntry = nullptr;
    void* heldArgument = nullptr;

    std::atomic<bool> recording{false};
    std::atomic<bool> spying{false};
    std::atomic<u32 (*)(void*)> probe{nullptr};
    std::atomic<void*> probeContext{nullptr};
    std::map<std::string, u32> results;
    std::string holdName;
    std::vector<HandlerCall> handlerCalls;
    // One release ends one wait: the waiter sets the flag back to false as it leaves.
    std::atomic<bool> released{false};
    std::atomic<bool> holding{false};
    std::atomic<cStream*> watched{nullptr};
};

// A function-local static is built at the first call, so an interposed function that runs before
// this program's own static objects are ready still finds a usable state.
inline State& S() {
    static State s;
    return s;
}

// Faults look only at the thread that last called Reset(), so engine tasks running alongside
// cannot shift the count. armed is tested first because armedThread has no meaning before the
// first Reset().
inline bool OnArmedThread() { return S().armed && pthread_equal(pthread_self(), S().armedThread) != 0; }

// dladdr finds the loaded object that holds the return address; its file name, without the
// directory, must be libmetanav.so. Calls made by the test itself or by another library therefore
// neither count nor fail.
inline bool CalledFromEngine(void* returnAddress) {
    Dl_info info{};
    if (!dladdr(returnAddress, &info) || !info.dli_fname) return false;
    const char* slash = std::strrchr(info.dli_fname, '/');
    return std::strcmp(slash ? slash + 1 : info.dli_fname, "libmetanav.so") == 0;
}

// Counts the call; true when it is the one to fail.
inline bool Due(Fault kind, void* returnAddress) {
    if (!OnArmedThread() || !CalledFromEngine(returnAddress)) return false;
    const int k = static_cast<int>(kind);
    // Counting before comparing makes the first call number 1. With failAt at 3, calls 1 and 2
    // pass, call 3 fails and call 4 passes again, since only the equal number fails.
    const u32 n = ++S().calls[k];
    const u32 at = S().failAt[k].load();
    return at != 0 && n == at;
}

// Tries the mutex without waiting: a take that succeeds shows it was free, and it is given back at
// once. The answer does not say who the holder is, and it is false while there is no mutex.
inline bool PlatformMutexHeld() {
    if (!g_bdvdMutex) return false;
    if (OS_SemTakeTrack(g_bdvdMutex, OS_NO_WAIT, __FILE__, __LINE__) == 0) {
        (void)OS_SemGive(g_bdvdMutex);
        return false;
    }
    return true;
}

// Polled through the OS layer, so the virtual clock runs on meanwhile; no
// semaphore of the doubles outlives a test's leak check.
inline void WaitForRelease() {
    // Set before the polling, so a test that sees Holding() knows the call has stopped here. The
    // exchange reads and clears the release in one step, so the same release cannot let a later
    // hold through.
    S().holding = true;
    while (!S().released.exchange(false)) (void)OS_TaskDelayMsec(1);
    S().holding = false;
}

// Records the call while recording or spying; true when the real function is
// not to run.
inline bool Record(const char* name, std::string text, u32* result) {
    State& s = S();
    // Read once, so a switch by the test during the call, or during a hold, cannot change whether
    // the real handler runs. Recording wins when both modes are on.
    const bool recording = s.recording;
    if (!recording && !s.spying) return false;
    // The mutex test, the queue count and the probe run before the lock is taken, as they may
    // enter the OS layer.
    HandlerCall call{name, std::move(text), PlatformMutexHeld(), 0, 0};
    if (cStream* watched = s.watched.load()) call.callbackQueued = watched->NumFull();
    if (auto probe = s.probe.load()) call.probe = probe(s.probeContext.load());
    bool hold = false;
    {
        std::lock_guard lock(Lock());
        // Stored before any wait, so HandlerCalls() already shows a call that is being held.
        s.handlerCalls.push_back(call);
        auto found = s.results.find(name);
        *result = found == s.results.end() ? 0 : found->second;
        // Clearing the name under the lock makes the hold good for one call; the handler's next
        // call runs through.
        if (s.holdName == name) {
            s.holdName.clear();
            hold = true;
        }
    }
    // The wait stands outside the lock because Release() takes that lock before it can end the
    // wait.
    if (hold) WaitForRelease();
    return recording;
}

// The body of a task held at its start: waits, then runs the task's own body.
inline u32 HeldStart(void*) {
    WaitForRelease();
    OS_TASK_ENTRY entry = nullptr;
    void* argument = nullptr;
    {
        // The slot stays filled until the wait is over, since Release() reads it to learn that a
        // start is pending. Reset() empties it, so a held task has to be released and past this
        // point before Reset().
        std::lock_guard lock(Lock());
        entry = S().heldEntry;
        argument = S().heldArgument;
        S().heldEntry = nullptr;
        S().heldArgument = nullptr;
    }
    return entry(argument);
}

}  // namespace core_doubles::detail

namespace core_doubles {

using namespace detail;

// The calling thread becomes the armed one, so this belongs on the thread that will create the
// configuration. All counts restart at 0 here.
void Reset() {
    State& s = S();
    s.armedThread = pthread_self();
    s.armed = true;
    for (auto& f : s.failAt) f = 0;
    for (auto& c : s.calls) c = 0;
    s.recording = false;
    s.spying = false;
    s.probe = nullptr;
    s.probeContext = nullptr;
    s.watched = nullptr;
    {
        std::lock_guard lock(Lock());
        s.spawnFailName.clear();
        s.spawned.clear();
        s.holdStartName.clear();
        s.heldEntry = nullptr;
        s.heldArgument = nullptr;
        s.results.clear();
        s.holdName.clear();
        s.handlerCalls.clear();
    }
    s.released = false;
}

// n counts from the last Reset(), not from this call. Each kind keeps one n, so a second call for
// the same kind replaces the first; spawnResult matters to TaskSpawn alone.
void FailNth(Fault kind, u32 n, u32 spawnResult) {
    S().failAt[static_cast<int>(kind)] = n;
    std::lock_guard lock(Lock());
    S().spawnFailResult = spawnResult;
}
// Matches by name alone, whatever the thread or caller, and is used up by the first match.
void FailSpawn(const std::string& name, u32 result) {
    std::lock_guard lock(Lock());
    S().spawnFailName = name;
    S().spawnFailNameResult = result;
}
void HoldStart(const std::string& name) {
    std::lock_guard lock(Lock());
    S().holdStartName = name;
    S().released = false;
}
u32 Calls(Fault kind) { return S().calls[static_cast<int>(kind)]; }
std::vector<std::string> Spawned() {
    std::lock_guard lock(Lock());
    return S().spawned;
}

void WatchCallbackStream(cStream* stream) { S().watched = stream; }
void RecordHandlers(bool on) { S().recording = on; }
void SpyHandlers(bool on) { S().spying = on; }
void SetProbe(u32 (*probe)(void*), void* context) {
    // The context is stored before the probe, so a handler that already sees the new probe also
    // gets its context.
    S().probeContext = context;
    S().probe = probe;
}
void SetHandlerResult(const std::string& name, u32 result) {
    std::lock_guard lock(Lock());
    S().results[name] = result;
}
void HoldNext(const std::string& name) {
    std::lock_guard lock(Lock());
    S().holdName = name;
    S().released = false;
}
void Release() {
    bool startPending = false;
    {
        std::lock_guard lock(Lock());
        S().holdName.clear();
        S().holdStartName.clear();
        // A filled slot means a task was spawned with HeldStart but has not picked up its own
        // entry yet, possibly before it has set holding.
        startPending = S().heldEntry != nullptr;
    }
    // A held task that has not reached its wait yet must not wait for good.
    if (S().holding || startPending) S().released = true;
}
bool Holding() { return S().holding; }
std::vector<HandlerCall> HandlerCalls() {
    std::lock_guard lock(Lock());
    return S().handlerCalls;
}
u32 CountOf(const std::string& name) {
    u32 n = 0;
    for (const HandlerCall& c : HandlerCalls()) n += c.name == name;
    return n;
}

}  // namespace core_doubles

using core_doubles::Fault;
using core_doubles::detail::Due;
using core_doubles::detail::Record;

extern "C" {

void* OS_MemAlloc(u32 size) {
    // The static keeps the address found at the first call, so the lookup runs once for each
    // double.
    static auto real = NextSymbol<void* (*)(u32)>("OS_MemAlloc");
    // The return address is taken here and not in Due(), because level 0 names the caller of the
    // function it is written in: here that is the engine, inside a helper it could be this double.
    if (Due(Fault::MemAlloc, __builtin_return_address(0))) return nullptr;
    return real(size);
}

u32 OS_SemBCreate(u32 options, u32 initial) {
    static auto real = NextSymbol<u32 (*)(u32, u32)>("OS_SemBCreate");
    // The doubles of calls that return a handle fail with 0; the timer calls return a status and
    // fail with -1.
    if (Due(Fault::SemBCreate, __builtin_return_address(0))) return 0;
    return real(options, initial);
}

u32 OS_SemBCreateNamed(u32 options, u32 initial, const char* name) {
    static auto real = NextSymbol<u32 (*)(u32, u32, const char*)>("OS_SemBCreateNamed");
    if (Due(Fault::SemBCreateNamed, __builtin_return_address(0))) return 0;
    return real(options, initial, name);
}

u32 OS_MsgQCreate(u32 depth, u32 size, u32 options) {
    static auto real = NextSymbol<u32 (*)(u32, u32, u32)>("OS_MsgQCreate");
    if (Due(Fault::MsgQCreate, __builtin_return_address(0))) return 0;
    return real(depth, size, options);
}

}  // extern "C"

// The engine makes its timers through either form: the typed templates call
// OS_TimerCreateAny, a callback of the C type calls OS_TimerCreateParam, which
// the OS layer then runs through OS_TimerCreateAny. The second of those calls
// is the same timer: it is not counted again, whether or not the compiler
// turned it into a jump that keeps the engine's return address.
inline thread_local bool g_inTimerCreateParam = false;

int OS_TimerCreateAny(u32* timer, u32 (*invoke)(void*, void*), void* fn, void* context) {
    // This function has C++ linkage, so the lookup needs its mangled name, which encodes the
    // parameter types. A change to the signature needs the string changed with it.
    static auto real = NextSymbol<int (*)(u32*, u32(*)(void*, void*), void*, void*)>(
        "_Z17OS_TimerCreateAnyPjPFjPvS0_ES0_S0_");
    // The flag is tested first, so the inner call of OS_TimerCreateParam does not reach the
    // counter at all.
    if (!g_inTimerCreateParam && Due(Fault::TimerCreate, __builtin_return_address(0))) return -1;
    return real(timer, invoke, fn, context);
}

extern "C" int OS_TimerCreateParam(u32* timer, OS_TIMER_CALLBACK callback, void* context) {
    static auto real = NextSymbol<int (*)(u32*, OS_TIMER_CALLBACK, void*)>("OS_TimerCreateParam");
    if (Due(Fault::TimerCreate, __builtin_return_address(0))) return -1;
    // Set after the fault check, whose early return would otherwise leave it on. Being per thread,
    // it does not hide timers that other tasks make meanwhile.
    g_inTimerCreateParam = true;
    const int result = real(timer, callback, context);
    g_inTimerCreateParam = false;
    return result;
}

extern "C" {

u32 OS_TaskSpawnParam(const char* name, u32 priority, u32 stack, OS_TASK_ENTRY entry, void* argument,
                      u32 options) {
    static auto real =
        NextSymbol<u32 (*)(const char*, u32, u32, OS_TASK_ENTRY, void*, u32)>("OS_TaskSpawnParam");
    auto& s = core_doubles::detail::S();
    {
        std::lock_guard lock(core_doubles::detail::Lock());
        // A spawn failed by name returns before Due(), so it is not counted in Calls(TaskSpawn).
        if (name && !s.spawnFailName.empty() && s.spawnFailName == name) {
            s.spawnFailName.clear();
            return s.spawnFailNameResult;
        }
    }
    if (Due(Fault::TaskSpawn, __builtin_return_address(0))) {
        std::lock_guard lock(core_doubles::detail::Lock());
        return s.spawnFailResult;
    }
    {
        std::lock_guard lock(core_doubles::detail::Lock());
        if (name && !s.holdStartName.empty() && s.holdStartName == name) {
            s.holdStartName.clear();
            // The task's own entry is stored before the spawn, as the new task may run before the
            // spawn returns.
            s.heldEntry = entry;
            s.heldArgument = argument;
            entry = core_doubles::detail::HeldStart;
            argument = nullptr;
        }
    }
    const u32 task = real(name, priority, stack, entry, argument, options);
    // Both 0 and OS_INVALID_HANDLE mean a failed spawn and are not listed. Tasks that the test
    // spawns itself are left out by the caller check.
    if (task != 0 && task != OS_INVALID_HANDLE && core_doubles::detail::OnArmedThread() &&
        core_doubles::detail::CalledFromEngine(__builtin_return_address(0))) {
        std::lock_guard lock(core_doubles::detail::Lock());
        s.spawned.emplace_back(name ? name : "");
    }
    return task;
}

bdvd_result bdvd_audio_output_open(const bdvd_audio_output_open_settings* settings) {
    static auto real =
        NextSymbol<bdvd_result (*)(const bdvd_audio_output_open_settings*)>("bdvd_audio_output_open");
    if (Due(Fault::AudioOpen, __builtin_return_address(0))) return bdvd_err_failed;
    return real(settings);
}

// ---- the display task's handlers ------------------------------------------------

u32 peiConfigHDMIHotplug(tagICONFIGUREHANDLE* h, u32 mutex) {
    static auto real = NextSymbol<u32 (*)(tagICONFIGUREHANDLE*, u32)>("peiConfigHDMIHotplug");
    u32 result = 0;
    // Record() looks at neither thread nor caller, so handlers are caught on the display task as
    // well. When only spying it returns false, and the result set for the handler is dropped in
    // favour of the real one.
    if (Record("peiConfigHDMIHotplug", "", &result)) return result;
    return real(h, mutex);
}

u32 peiConfigHDMIDisconnect(tagICONFIGUREHANDLE* h, u32 mutex) {
    static auto real = NextSymbol<u32 (*)(tagICONFIGUREHANDLE*, u32)>("peiConfigHDMIDisconnect");
    u32 result = 0;
    if (Record("peiConfigHDMIDisconnect", "", &result)) return result;
    return real(h, mutex);
}

u32 peiConfigHDMIExternalHotplug(tagICONFIGUREHANDLE* h, u32 mutex, const _tagPE_ICONFIGURE_HDMI_TX_INFO* r) {
    static auto real = NextSymbol<u32 (*)(tagICONFIGUREHANDLE*, u32, const _tagPE_ICONFIGURE_HDMI_TX_INFO*)>(
        "peiConfigHDMIExternalHotplug");
    u32 result = 0;
    // Only whether a record was passed is kept, not its contents.
    if (Record("peiConfigHDMIExternalHotplug", r ? "record" : "", &result)) return result;
    return real(h, mutex, r);
}

u32 peiConfigHDMIAudioChange(tagICONFIGUREHANDLE* h, u32 mutex) {
    static auto real = NextSymbol<u32 (*)(tagICONFIGUREHANDLE*, u32)>("peiConfigHDMIAudioChange");
    u32 result = 0;
    if (Record("peiConfigHDMIAudioChange", "", &result)) return result;
    return real(h, mutex);
}

u32 peiConfigSetSPDInfo(tagICONFIGUREHANDLE* h) {
    static auto real = NextSymbol<u32 (*)(tagICONFIGUREHANDLE*)>("peiConfigSetSPDInfo");
    u32 result = 0;
    if (Record("peiConfigSetSPDInfo", "", &result)) return result;
    return real(h);
}

u32 peiConfigAdjustVideoOutputProc(void* pe, const char* caller, u32* changed) {
    static auto real = NextSymbol<u32 (*)(void*, const char*, u32*)>("peiConfigAdjustVideoOutputProc");
    u32 result = 0;
    // The caller name is copied into the record, so it may be read after the call has ended. While
    // recording, changed is left as the caller set it.
    if (Record("peiConfigAdjustVideoOutputProc", caller ? caller : "", &result)) return result;
    return real(pe, caller, changed);
}

u32 peiconfigPresentationStartNotify(void* pe) {
    static auto real = NextSymbol<u32 (*)(void*)>("peiconfigPresentationStartNotify");
    u32 result = 0;
    if (Record("peiconfigPresentationStartNotify", "", &result)) return result;
    return real(pe);
}

}  // extern "C"
