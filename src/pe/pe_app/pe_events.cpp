// The event registry: three callback slots, each with a 64-bit mask; an
// event goes to the first slot whose mask meets it.
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "util/log.h"

namespace {

void Lock(tagPEHANDLE* pe) { (void)OS_SemTakeTrack(pe->semEvent, OS_WAIT_FOREVER, __FILE__, __LINE__); }
void Unlock(tagPEHANDLE* pe) { (void)OS_SemGive(pe->semEvent); }

}  // namespace

extern "C" u32 PERegisterForEvents(void* handle, PE_EVENT_CALLBACK fn, u64 mask, void* context) {
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    if (!pe) return PE_INVALID_HANDLE;
    if (!fn) {
        // A null callback marks a slot free: registering one would do nothing.
        AppLog("PERegisterForEvents: PE_FAILURE, null callback given");
        return PE_FAILURE;
    }
    Lock(pe);
    for (u32 slot = 0; slot < PE_EVENT_SLOTS; ++slot) {
        if (pe->pfnEventCallback[slot]) continue;
        pe->ullEventMask[slot] = mask;
        pe->pfnEventCallback[slot] = fn;
        pe->pEventContext[slot] = context;
        Unlock(pe);
        return PE_SUCCESS;
    }
    Unlock(pe);
    AppLog("%s: Too many PE event callbacks (%d) registered!\n", "PERegisterForEvents", PE_EVENT_SLOTS + 1);
    return PE_FAILURE;
}

extern "C" u32 PEDetachEvent(void* handle, PE_EVENT_CALLBACK fn) {
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    if (!pe) return PE_INVALID_HANDLE;
    Lock(pe);
    for (u32 slot = 0; slot < PE_EVENT_SLOTS; ++slot) {
        if (!fn || pe->pfnEventCallback[slot] != fn) continue;
        pe->ullEventMask[slot] = 0;
        pe->pfnEventCallback[slot] = nullptr;
        pe->pEventContext[slot] = nullptr;
        Unlock(pe);
        // The owner frees the context once this returns.
        pe->eventCalls[slot].WaitUntilIdle();
        return PE_SUCCESS;
    }
    Unlock(pe);
    return PE_FAILURE;
}

extern "C" u32 peSendEvent(void* handle, u64 event, void* data) {
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    if (!pe) {
        // The raisers read flags out of the result; PE_FAILURE is the one
        // value they all take as "no listener".
        AppLog("peSendEvent: no PE handle (event 0x%llx)", static_cast<unsigned long long>(event));
        return PE_FAILURE;
    }
    PE_EVENT_CALLBACK fn = nullptr;
    void* context = nullptr;
    CallbackCalls* calls = nullptr;
    Lock(pe);
    for (u32 slot = 0; slot < PE_EVENT_SLOTS; ++slot) {
        if (pe->pfnEventCallback[slot] && (pe->ullEventMask[slot] & event)) {
            fn = pe->pfnEventCallback[slot];
            context = pe->pEventContext[slot];
            calls = &pe->eventCalls[slot];
            calls->Enter();
            break;
        }
    }
    Unlock(pe);
    if (!fn) return PE_FAILURE;
    // Called outside the lock: a callback may register, detach or raise events.
    const u32 result = fn(context, event, data);
    calls->Leave();
    return result;
}
