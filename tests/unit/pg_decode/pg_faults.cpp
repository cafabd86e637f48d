// Interposers of the OS and platform calls that pg_faults.h can make fail;
// every other call goes on to the real definition.
#include "pg_faults.h"

#include <atomic>

#include "decoder/bdvd_graphics.h"
#include "doubles/next_symbol.h"
#include "os/os.h"

namespace pg_faults {
namespace {
// Atomic, so that a wrapped call made on another task can read the state while the test arms it.
// One failure is pending at a time: a second Arm replaces the first.
std::atomic<Call> armed{Call::None};
std::atomic<u32> left{0};
std::atomic<u32> sizeToFail{0};

// Counts matching calls down and picks the one that fails. Armed with nth = 2, the first match
// takes `left` from 2 to 1 and passes, the second takes it to 0 and fails. Calls of another kind,
// and allocations of another size, return before the decrement and so do not use up the count.
bool Fails(Call call, u32 size = 0) {
    if (armed != call) return false;
    if (call == Call::MemAlloc && size != sizeToFail) return false;
    if (--left != 0) return false;
    // One shot: later calls of the same kind succeed again, so the decoder's cleanup and a second
    // create run on the real functions.
    armed = Call::None;
    return true;
}
}  // namespace

// `armed` is stored last, so a call that sees the new kind also sees its count and size. `nth`
// must be at least 1, because 0 would wrap at the first decrement.
void Arm(Call call, u32 nth, u32 size) {
    sizeToFail = size;
    left = nth;
    armed = call;
}
void Disarm() { armed = Call::None; }

}  // namespace pg_faults

using pg_faults::Call;
using pg_faults::Fails;

extern "C" {

// The real function is looked up on the first call and kept. When Fails picks the call, `next` is
// not reached, so an injected failure allocates nothing that would have to be freed.
void* OS_MemAlloc(u32 size) {
    static const auto next = NextSymbol<void* (*)(u32)>("OS_MemAlloc");
    return Fails(Call::MemAlloc, size) ? nullptr : next(size);
}

u32 OS_SemBCreate(u32 options, u32 initial) {
    static const auto next = NextSymbol<u32 (*)(u32, u32)>("OS_SemBCreate");
    return Fails(Call::SemBCreate) ? 0 : next(options, initial);
}

u32 OS_MsgQCreate(u32 depth, u32 size, u32 options) {
    static const auto next = NextSymbol<u32 (*)(u32, u32, u32)>("OS_MsgQCreate");
    return Fails(Call::MsgQCreate) ? 0 : next(depth, size, options);
}

// A failed spawn is reported as 0xFFFFFFFF, unlike the 0 of the semaphore and queue creators
// above.
u32 OS_TaskSpawnParam(const char* name, u32 priority, u32 stack, OS_TASK_ENTRY entry, void* argument,
                      u32 options) {
    static const auto next =
        NextSymbol<u32 (*)(const char*, u32, u32, OS_TASK_ENTRY, void*, u32)>("OS_TaskSpawnParam");
    return Fails(Call::TaskSpawn) ? 0xFFFFFFFF : next(name, priority, stack, entry, argument, options);
}

int OS_TimerCreateParam(u32* timer, OS_TIMER_CALLBACK callback, void* context) {
    static const auto next = NextSymbol<int (*)(u32*, OS_TIMER_CALLBACK, void*)>("OS_TimerCreateParam");
    return Fails(Call::TimerCreate) ? -1 : next(timer, callback, context);
}

// The failure is a non-zero result, and `*surface` keeps whatever the caller had in it.
int bdvd_dfb_ext_layer_get_view_surface(struct _IDirectFBDisplayLayer* layer, u32 view,
                                        struct _IDirectFBSurface** surface) {
    static const auto next =
        NextSymbol<int (*)(struct _IDirectFBDisplayLayer*, u32, struct _IDirectFBSurface**)>(
            "bdvd_dfb_ext_layer_get_view_surface");
    return Fails(Call::ViewSurface) ? 1 : next(layer, view, surface);
}

int bdvd_dfb_ext_create_surface_manager(struct _IDirectFB* dfb, u32 heap, u32 aux,
                                        bdvd_dfb_surface_manager_strategy strategy,
                                        bdvd_dfb_surface_manager** manager) {
    static const auto next =
        NextSymbol<int (*)(struct _IDirectFB*, u32, u32, bdvd_dfb_surface_manager_strategy,
                           bdvd_dfb_surface_manager**)>("bdvd_dfb_ext_create_surface_manager");
    return Fails(Call::SurfaceManager) ? 1 : next(dfb, heap, aux, strategy, manager);
}

int bdvd_dfb_surface_manager_create_surface(bdvd_dfb_surface_manager* manager, const void* description,
                                            struct _IDirectFBSurface** surface) {
    static const auto next =
        NextSymbol<int (*)(bdvd_dfb_surface_manager*, const void*, struct _IDirectFBSurface**)>(
            "bdvd_dfb_surface_manager_create_surface");
    return Fails(Call::ManagerSurface) ? 1 : next(manager, description, surface);
}

bdvd_result bdvd_rle_open(const bdvd_rle_settings* settings, bdvd_rle** channel, void** buffer) {
    static const auto next =
        NextSymbol<bdvd_result (*)(const bdvd_rle_settings*, bdvd_rle**, void**)>("bdvd_rle_open");
    if (!Fails(Call::RleOpen)) return next(settings, channel, buffer);
    // The failure clears both outputs, so the caller is not left with stale pointers. `buffer` may
    // be null, but `channel` is written unchecked.
    if (buffer) *buffer = nullptr;
    *channel = nullptr;
    return static_cast<bdvd_result>(1);
}

}  // extern "C"
