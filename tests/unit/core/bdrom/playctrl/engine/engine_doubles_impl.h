// The interposers behind engine_doubles.h: they replace the library's
// definitions in the binary whose one source file includes this header.
#pragma once

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

#include "core/bdrom/playctrl/playlist/pbc_plcontrol_enabled.h"
#include "dr/dr_base/dr.h"
#include "engine_doubles.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "doubles/next_symbol.h"

namespace engine_doubles {
namespace {

std::atomic<Fault> gFault{Fault::None};
std::atomic<u32> gCountdown{0};
std::atomic<pthread_t> gFaultThread{};

std::mutex gLock;
std::vector<PeRegistration> gRegistrations;
std::vector<RaisedEvent> gEvents;
std::vector<Completion> gCompletions;
std::atomic<u32> gStillOff{0};
std::set<void*> gReaderHandlers;  // touched only by the creating and deleting thread
CommandFn gAudioChange;
StreamFn gStream;
ClipFn gClip;

// Whether this call is the one armed to fail.
bool Fails(Fault fault) {
    // The order of the tests matters: calls of another kind or from another thread must not use up
    // the countdown. With nth 2 the first matching call sees 2 and passes, the second sees 1 and
    // fails, and later ones find 0 and stop before the counter could wrap.
    return gFault.load() == fault && pthread_equal(pthread_self(), gFaultThread.load()) &&
           gCountdown.load() != 0 && gCountdown.fetch_sub(1) == 1;
}

template <class T>
T Copy(const T& value) {
    std::lock_guard lock(gLock);
    return value;
}

}  // namespace

// The fault is stored last, so that the thread and count are in place before a call can match it.
// An nth of 0 never fails anything.
void ArmFault(Fault fault, u32 nth) {
    gFaultThread = pthread_self();
    gCountdown = nth;
    gFault = fault;
}

std::vector<PeRegistration> PeRegistrations() { return Copy(gRegistrations); }
u32 StillOffCalls() { return gStillOff.load(); }
bool ReaderHandlerAttached(void* dr) { return gReaderHandlers.contains(dr); }
std::vector<RaisedEvent> Events() { return Copy(gEvents); }
u32 EventCount(PLAYCTRL_EVENT event) {
    const auto all = Events();
    return static_cast<u32>(std::ranges::count(all, event, &RaisedEvent::event));
}
std::vector<Completion> Completions() { return Copy(gCompletions); }

// A call already running keeps the copy it took; the new function applies from the next call on.
void SetAudioChange(CommandFn fn) {
    std::lock_guard lock(gLock);
    gAudioChange = std::move(fn);
}
void SetStreamHandler(StreamFn fn) {
    std::lock_guard lock(gLock);
    gStream = std::move(fn);
}
void SetClipEnabled(ClipFn fn) {
    std::lock_guard lock(gLock);
    gClip = std::move(fn);
}

// Clearing the records only forgets them: a reader handler still attached in the library stays
// attached there.
void Reset() {
    gFault = Fault::None;
    gCountdown = 0;
    gStillOff = 0;
    std::lock_guard lock(gLock);
    gRegistrations.clear();
    gReaderHandlers.clear();
    gEvents.clear();
    gCompletions.clear();
    gAudioChange = nullptr;
    gStream = nullptr;
    gClip = nullptr;
}

}  // namespace engine_doubles

// ---- creation's calls ----

extern "C" i32 DRAttachEventHandler(void* handle, DR_EVENT_HANDLER handler, void* context) {
    // The static makes the lookup happen once, on the first call, even if that call is the one to
    // fail.
    static const auto real = NextSymbol<i32 (*)(void*, DR_EVENT_HANDLER, void*)>("DRAttachEventHandler");
    // An injected failure returns before the real call, so nothing has been acquired that the
    // engine would have to release.
    if (engine_doubles::Fails(engine_doubles::Fault::DrAttach)) return -1;
    const i32 result = real(handle, handler, context);
    if (result == 0) engine_doubles::gReaderHandlers.insert(handle);
    return result;
}

extern "C" i32 DRDetachEventHandler(void* handle) {
    static const auto real = NextSymbol<i32 (*)(void*)>("DRDetachEventHandler");
    engine_doubles::gReaderHandlers.erase(handle);
    return real(handle);
}

// Nothing is forwarded and the callback is not kept, so a registration made here never delivers an
// event.
extern "C" u32 PERegisterForEvents(void* pe, PE_EVENT_CALLBACK, u64 mask, void* context) {
    if (engine_doubles::Fails(engine_doubles::Fault::PeRegister)) return PE_FAILURE;
    std::lock_guard lock(engine_doubles::gLock);
    engine_doubles::gRegistrations.push_back({pe, mask, context});
    return PE_SUCCESS;
}

extern "C" u32 PEDetachEvent(void* pe, PE_EVENT_CALLBACK) {
    std::lock_guard lock(engine_doubles::gLock);
    auto& all = engine_doubles::gRegistrations;
    // The match is by pe alone and removes one registration; a detach without a matching one
    // reports PE_FAILURE.
    const auto at = std::ranges::find(all, pe, &engine_doubles::PeRegistration::pe);
    if (at == all.end()) return PE_FAILURE;
    all.erase(at);
    return PE_SUCCESS;
}

extern "C" i32 PEiStreamCtrlStillOff(void*) {
    ++engine_doubles::gStillOff;
    return 0;
}

extern "C" void* OS_MemAlloc(u32 size) {
    static const auto real = NextSymbol<void* (*)(u32)>("OS_MemAlloc");
    if (engine_doubles::Fails(engine_doubles::Fault::MemAlloc)) return nullptr;
    return real(size);
}

extern "C" u32 OS_SemBCreate(u32 options, u32 initial) {
    static const auto real = NextSymbol<u32 (*)(u32, u32)>("OS_SemBCreate");
    // Each fault uses its own call's failure value: 0 for semaphores and queues, a null pointer
    // for memory, OS_INVALID_HANDLE for tasks and -1 for timers.
    if (engine_doubles::Fails(engine_doubles::Fault::SemBCreate)) return 0;
    return real(options, initial);
}

extern "C" u32 OS_MsgQCreate(u32 depth, u32 size, u32 options) {
    static const auto real = NextSymbol<u32 (*)(u32, u32, u32)>("OS_MsgQCreate");
    if (engine_doubles::Fails(engine_doubles::Fault::MsgQCreate)) return 0;
    return real(depth, size, options);
}

extern "C" int OS_TimerSetRepeat(u32 timer, u32 ticks) {
    static const auto real = NextSymbol<int (*)(u32, u32)>("OS_TimerSetRepeat");
    if (engine_doubles::Fails(engine_doubles::Fault::TimerRepeat)) return -1;
    return real(timer, ticks);
}

extern "C" u32 OS_TaskSpawnParam(const char* name, u32 priority, u32 stack, OS_TASK_ENTRY entry,
                                 void* argument, u32 options) {
    static const auto real =
        NextSymbol<u32 (*)(const char*, u32, u32, OS_TASK_ENTRY, void*, u32)>("OS_TaskSpawnParam");
    if (engine_doubles::Fails(engine_doubles::Fault::TaskSpawn)) return OS_INVALID_HANDLE;
    return real(name, priority, stack, entry, argument, options);
}

int OS_TimerCreateAny(u32* timer, u32 (*invoke)(void*, void*), void* fn, void* context) {
    using Create = int (*)(u32*, u32(*)(void*, void*), void*, void*);
    // This function has C++ linkage, so it is looked up by its mangled name, which encodes the
    // parameter types. A changed signature needs a new string here.
    static const auto real = NextSymbol<Create>("_Z17OS_TimerCreateAnyPjPFjPvS0_ES0_S0_");
    if (engine_doubles::Fails(engine_doubles::Fault::TimerCreate)) return -1;
    return real(timer, invoke, fn, context);
}

// ---- what the engine reports and runs ----

bool PbcRaiseEvent(tagPBC_HANDLE* handle, PLAYCTRL_EVENT event, void* data) {
    using Raise = bool (*)(tagPBC_HANDLE*, PLAYCTRL_EVENT, void*);
    static const auto real = NextSymbol<Raise>("_Z13PbcRaiseEventP13tagPBC_HANDLE14PLAYCTRL_EVENTPv");
    {
        // The lock ends with this block, before the real function runs, so an event raised from
        // inside it can be recorded too.
        std::lock_guard lock(engine_doubles::gLock);
        // Data is read as a u32 only for a rate change; for other events, or a null pointer, the
        // recorded value is 0.
        const u32 value = event == PLAYCTRL_EVENT_RATE_CHANGE && data ? *static_cast<u32*>(data) : 0;
        engine_doubles::gEvents.push_back({event, value});
    }
    return real(handle, event, data);
}

// Completions stop here: the call is recorded and reported as successful without running the
// library's handler.
int PbcPLCtrlPlaylistComplete(tagPBC_HANDLE*, u32 reason, u16 playItem, u32 time) {
    std::lock_guard lock(engine_doubles::gLock);
    engine_doubles::gCompletions.push_back({reason, playItem, time});
    return 0;
}

int PbcAvPresAudioChange(tagPBC_HANDLE* handle, PbcParam p1, PbcParam p2, PbcParam p3) {
    using Handler = int (*)(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
    static const auto real = NextSymbol<Handler>("_Z20PbcAvPresAudioChangeP13tagPBC_HANDLEmmm");
    const auto fn = engine_doubles::Copy(engine_doubles::gAudioChange);
    return fn ? fn(p1, p2, p3) : real(handle, p1, p2, p3);
}

namespace engine_doubles {
namespace {
using StreamHandler = int (*)(tagPBC_HANDLE*, tagPBC_STREAM_CONTEXT*, u32, u32);
int Stream(const char* realName, bool begin, tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* context, u32 input,
           u32 retry) {
    const auto fn = Copy(gStream);
    // The lookup is repeated on each call because begin and end share this line; a static would
    // tie both to whichever name came first.
    return fn ? fn(handle, begin, context, input, retry)
              : NextSymbol<StreamHandler>(realName)(handle, context, input, retry);
}
}  // namespace
}  // namespace engine_doubles

int PbcPLCtrlBegStream(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* context, u32 input, u32 retry) {
    return engine_doubles::Stream("_Z18PbcPLCtrlBegStreamP13tagPBC_HANDLEP21tagPBC_STREAM_CONTEXTjj", true,
                                  handle, context, input, retry);
}
int PbcPLCtrlEndStream(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* context, u32 input, u32 retry) {
    return engine_doubles::Stream("_Z18PbcPLCtrlEndStreamP13tagPBC_HANDLEP21tagPBC_STREAM_CONTEXTjj", false,
                                  handle, context, input, retry);
}

int PbcPLCtrlIsEnabledPlayitem(tagPBC_HANDLE* handle, u16 playItem, u32* enabled) {
    using Check = int (*)(tagPBC_HANDLE*, u16, u32*);
    static const auto real = NextSymbol<Check>("_Z26PbcPLCtrlIsEnabledPlayitemP13tagPBC_HANDLEtPj");
    const auto fn = engine_doubles::Copy(engine_doubles::gClip);
    return fn ? fn(enabled) : real(handle, playItem, enabled);
}
int PbcPLCtrlIsEnabledSubPlayitem(tagPBC_HANDLE* handle, u8 subPathId, u8 subPlayItem, u32* enabled) {
    using Check = int (*)(tagPBC_HANDLE*, u8, u8, u32*);
    static const auto real = NextSymbol<Check>("_Z29PbcPLCtrlIsEnabledSubPlayitemP13tagPBC_HANDLEhhPj");
    const auto fn = engine_doubles::Copy(engine_doubles::gClip);
    return fn ? fn(enabled) : real(handle, subPathId, subPlayItem, enabled);
}
