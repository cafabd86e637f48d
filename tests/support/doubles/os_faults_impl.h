// The interposers behind os_faults.h: they replace the OS layer's creation
// calls in the binary whose one source file includes this header, and pass
// every call on to the real layer unless an armed rule matches.
#pragma once

#include <dlfcn.h>
#include <pthread.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "doubles/next_symbol.h"
#include "os/os.h"
#include "doubles/os_faults.h"

namespace os_faults {
namespace {

// Makes a chosen OS creation call fail, and lets a test trace or observe such calls on its own
// thread. Each interposer builds a label and asks Hit, which traces the call and decides whether
// the armed rule fails it; otherwise the real function runs. Memory and queue creation then report
// to the observer through Seen. One lock guards the shared rule, trace and observer state.
std::mutex gLock;
bool gArmed = false;
bool gFired = false;
bool gTracing = false;
// Set by both Arm and StartTrace, so whichever runs last picks the thread for rule and trace
// alike; use both from one thread.
pthread_t gThread{};
Rule gRule{};
u32 gSeen = 0;
std::vector<std::string> gTrace;
std::function<void(const std::string&, void*)> gObserver;
pthread_t gObserverThread{};

// A null want matches any name, while a set want never matches an unnamed call.
bool NameIs(const char* want, const char* name) { return !want || (name && std::strcmp(want, name) == 0); }

// True when this call is the one to fail.
bool Hit(Call call, u32 size, i32 initial, const char* name, const std::string& label) {
    std::lock_guard lk(gLock);
    if (!pthread_equal(gThread, pthread_self())) return false;
    // Traced before the rule is checked, so the failing call appears in the trace too.
    if (gTracing) gTrace.push_back(label);
    if (!gArmed || gFired || gRule.call != call) return false;
    if (gRule.size && gRule.size != size) return false;
    if (gRule.initial >= 0 && gRule.initial != initial) return false;
    if (!NameIs(gRule.name, name)) return false;
    // Counts just the calls that passed every filter. With size 64 and ordinal 2, allocations of
    // 64, 32 and 64 fail at the third call.
    if (++gSeen != gRule.ordinal) return false;
    // A rule fires once; later matches pass through until Arm runs again.
    gFired = true;
    return true;
}

// After the real call, outside the lock: the observer may itself call the OS layer.
void Seen(const std::string& label, void* block = nullptr) {
    std::function<void(const std::string&, void*)> observer;
    {
        std::lock_guard lk(gLock);
        if (!gObserver || !pthread_equal(gObserverThread, pthread_self())) return;
        // Calls a copy, so the observer can replace or clear itself while running. Creation calls
        // it makes that report through Seen re-enter it.
        observer = gObserver;
    }
    observer(label, block);
}

}  // namespace

void Arm(const Rule& rule) {
    std::lock_guard lk(gLock);
    // Copies the name pointer, not its text, so the string must outlive the armed rule.
    gRule = rule;
    gArmed = true;
    gFired = false;
    gSeen = 0;
    gThread = pthread_self();
}

bool Disarm() {
    std::lock_guard lk(gLock);
    gArmed = false;
    return gFired;
}

void StartTrace() {
    std::lock_guard lk(gLock);
    gTracing = true;
    gTrace.clear();
    gThread = pthread_self();
}

std::vector<std::string> StopTrace() {
    std::lock_guard lk(gLock);
    gTracing = false;
    return std::move(gTrace);
}

void Observe(std::function<void(const std::string& label, void* block)> observer) {
    std::lock_guard lk(gLock);
    gObserver = std::move(observer);
    gObserverThread = pthread_self();
}

}  // namespace os_faults

using os_faults::Call;
using os_faults::Hit;
using os_faults::Seen;

extern "C" void* OS_MemAlloc(u32 size) {
    static const auto real = NextSymbol<void* (*)(u32)>("OS_MemAlloc");
    const std::string label = "MemAlloc " + std::to_string(size);
    // Returns null whatever failWith holds, and the observer is not told of a failed allocation.
    if (Hit(Call::MemAlloc, size, -1, nullptr, label)) return nullptr;
    void* block = real(size);
    Seen(label, block);
    return block;
}
extern "C" u32 OS_SemBCreate(u32 options, u32 initial) {
    static const auto real = NextSymbol<u32 (*)(u32, u32)>("OS_SemBCreate");
    if (Hit(Call::SemB, 0, static_cast<i32>(initial), nullptr, "SemB " + std::to_string(initial)))
        return os_faults::gRule.failWith;
    return real(options, initial);
}
extern "C" u32 OS_SemBCreateNamed(u32 options, u32 initial, const char* name) {
    static const auto real = NextSymbol<u32 (*)(u32, u32, const char*)>("OS_SemBCreateNamed");
    if (Hit(Call::SemBNamed, 0, static_cast<i32>(initial), name,
            std::string("SemBNamed ") + (name ? name : "")))
        return os_faults::gRule.failWith;
    return real(options, initial, name);
}
extern "C" u32 OS_SemCCreate(u32 options, u32 limit) {
    static const auto real = NextSymbol<u32 (*)(u32, u32)>("OS_SemCCreate");
    // The limit takes the place of the initial value, so a rule's initial filter applies to it.
    if (Hit(Call::SemC, 0, static_cast<i32>(limit), nullptr, "SemC " + std::to_string(limit)))
        return os_faults::gRule.failWith;
    return real(options, limit);
}
extern "C" u32 OS_SemCCreateNamed(u32 options, u32 count, const char* name) {
    static const auto real = NextSymbol<u32 (*)(u32, u32, const char*)>("OS_SemCCreateNamed");
    if (Hit(Call::SemCNamed, 0, static_cast<i32>(count), name,
            std::string("SemCNamed ") + (name ? name : "")))
        return os_faults::gRule.failWith;
    return real(options, count, name);
}
extern "C" u32 OS_MsgQCreate(u32 depth, u32 size, u32 options) {
    static const auto real = NextSymbol<u32 (*)(u32, u32, u32)>("OS_MsgQCreate");
    const std::string label = "MsgQ " + std::to_string(depth) + "x" + std::to_string(size);
    // Here a rule's size matches the message size and its initial matches the depth.
    if (Hit(Call::MsgQ, size, static_cast<i32>(depth), nullptr, label)) return os_faults::gRule.failWith;
    const u32 queue = real(depth, size, options);
    Seen(label);
    return queue;
}
extern "C" u32 OS_TaskSpawnParam(const char* name, u32 priority, u32 stack, OS_TASK_ENTRY entry,
                                 void* argument, u32 options) {
    static const auto real =
        NextSymbol<u32 (*)(const char*, u32, u32, OS_TASK_ENTRY, void*, u32)>("OS_TaskSpawnParam");
    if (Hit(Call::Spawn, 0, -1, name, std::string("Spawn ") + (name ? name : "")))
        return os_faults::gRule.failWith;
    return real(name, priority, stack, entry, argument, options);
}
u32 OS_TaskSpawnAny(const char* name, u32 priority, u32 stack, u32 (*invoke)(void*, void*), void* fn,
                    void* argument) {
    using Spawn = u32 (*)(const char*, u32, u32, u32 (*)(void*, void*), void*, void*);
    // This function has C++ linkage, so the lookup uses its mangled name.
    static const auto real = NextSymbol<Spawn>("_Z15OS_TaskSpawnAnyPKcjjPFjPvS1_ES1_S1_");
    // Shares its kind and label with OS_TaskSpawnParam, so one ordinal counts spawns through
    // either function.
    if (Hit(Call::Spawn, 0, -1, name, std::string("Spawn ") + (name ? name : "")))
        return os_faults::gRule.failWith;
    return real(name, priority, stack, invoke, fn, argument);
}
