#include "usrapi/usrapi.h"

#include <array>
#include <atomic>

#include "os/os.h"
#include "util/log.h"

namespace {

// The words are atomic because UsrEventHandler reads them from any task while
// the host may register or remove under the lock.
struct Slot {
    std::atomic<UsrStatusCallback> fn{nullptr};
    std::atomic<void*> context{nullptr};
};

std::atomic<i32> gInitialized{0};
std::atomic<u32> gLock{0};
std::array<Slot, 2> gSlots;

void ClearSlots() {
    for (Slot& s : gSlots) {
        s.fn.store(nullptr, std::memory_order_release);
        s.context.store(nullptr, std::memory_order_release);
    }
}

[[nodiscard]] bool TakeLock(const char* caller) {
    if (OS_SemTakeTrack(gLock.load(std::memory_order_acquire), OS_WAIT_FOREVER, __FILE__, __LINE__) == 0)
        return true;
    AppLog("%s: Failure taking sem!", caller);
    return false;
}

void GiveLock() { OS_SemGive(gLock.load(std::memory_order_acquire)); }

}  // namespace

extern "C" {

i32 UsrInitialize(void) {
    if (gInitialized.load(std::memory_order_acquire)) {
        AppLog("UsrInitialize: USRAPI already initialized!");
        return -1;
    }
    const u32 lock = OS_SemBCreate(0, 1);
    if (lock == 0 || lock == OS_INVALID_HANDLE) {
        AppLog("UsrInitialize: Failure creating sem!");
        return -1;
    }
    gLock.store(lock, std::memory_order_release);
    ClearSlots();
    gInitialized.store(1, std::memory_order_release);
    return 0;
}

i32 UsrUninitialize(void) {
    if (!gInitialized.load(std::memory_order_acquire)) return 0;
    const bool locked = TakeLock("UsrUninitialize");
    ClearSlots();
    if (locked) GiveLock();
    OS_SemDelete(gLock.exchange(0, std::memory_order_acq_rel));
    gInitialized.store(0, std::memory_order_release);
    return 0;
}

i32 UsrIsInitialized(void) { return gInitialized.load(std::memory_order_acquire); }

i32 UsrRegisterCallback(UsrStatusCallback fn, void* context) {
    if (!gInitialized.load(std::memory_order_acquire)) {
        AppLog("UsrRegisterCallback: USRAPI not initialized!");
        return -1;
    }
    if (!fn) {
        AppLog("UsrRegisterCallback: Bad function pointer!");
        return -3;
    }
    if (!TakeLock("UsrRegisterCallback")) return -1;
    i32 result = -1;
    for (Slot& s : gSlots) {
        if (s.fn.load(std::memory_order_acquire)) continue;
        // Context before function: a sender that sees the function also sees its context.
        s.context.store(context, std::memory_order_release);
        s.fn.store(fn, std::memory_order_release);
        result = 0;
        break;
    }
    GiveLock();
    return result;
}

i32 UsrRemoveCallback(UsrStatusCallback fn) {
    if (!gInitialized.load(std::memory_order_acquire)) {
        AppLog("UsrRemoveCallback: USRAPI not initialized!");
        return -1;
    }
    if (!fn) {
        AppLog("UsrRemoveCallback: Bad function pointer!");
        return -3;
    }
    if (!TakeLock("UsrRemoveCallback")) return -1;
    i32 result = -1;
    for (Slot& s : gSlots) {
        if (s.fn.load(std::memory_order_acquire) != fn) continue;
        s.fn.store(nullptr, std::memory_order_release);
        s.context.store(nullptr, std::memory_order_release);
        result = 0;
        break;
    }
    GiveLock();
    return result;
}

i32 UsrEventHandler(ZEBU_STATUS_EVENT* event) {
    if (!gInitialized.load(std::memory_order_acquire)) {
        AppLog("UsrEventHandler: USRAPI not initialized!");
        return -1;
    }
    if (!event) {
        AppLog("UsrEventHandler: Bad pointer!");
        return -3;
    }
    if (event->type >= USR_EVENT_TYPE_LIMIT) {
        AppLog("UsrEventHandler: Invalid status event type!");
        return -1;
    }
    for (Slot& s : gSlots) {
        const UsrStatusCallback fn = s.fn.load(std::memory_order_acquire);
        if (fn) fn(event, s.context.load(std::memory_order_acquire));
    }
    return 0;
}

// A test double that stands in for UsrEventHandler sees every event, as the
// call goes through the library's exported symbol.
i32 UsrSendStatusEvent(u32 type, uintptr_t p1, uintptr_t p2, uintptr_t p3) {
    ZEBU_STATUS_EVENT event{type, p1, p2, p3};
    return UsrEventHandler(&event);
}

i32 UsrSendSplashScreenEvent(u32 on) { return UsrSendStatusEvent(USR_EVENT_SPLASH_SCREEN, on, 0, 0); }

i32 UsrSendRepeatEvent(u32 mode) { return UsrSendStatusEvent(USR_EVENT_REPEAT, mode, 0, 0); }

i32 UsrSendProhibitedEvent(u32 reason, u32 detail) {
    return UsrSendStatusEvent(USR_EVENT_PROHIBITED, reason, detail, 0);
}

}  // extern "C"
