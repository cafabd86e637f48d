// The stand-in kernel interface over the OS layer: every wait is an OS wait,
// so the virtual clock sees the platform's threads block and wake as it sees
// the engine's.
#include "decoder/bkni.h"

#include <atomic>
#include <cstdint>
#include <new>

#include "decoder/periph_log.h"
#include "decoder/standin_bkni.h"
#include "os/os.h"

struct BKNI_EventObj {
    u32 sem = 0;
};

struct BKNI_MutexObj {
    u32 sem = 0;
};

namespace standin::bkni {
namespace {

std::atomic<u32> gEvents{0};
std::atomic<u32> gMutexes{0};
std::atomic<u32> gBlocks{0};
std::atomic<u32> gFails{0};

i32 TicksOf(int timeoutMs) {
    if (timeoutMs < 0) return OS_WAIT_FOREVER;
    // OS time-outs are microsecond ticks in an i32: about 35 minutes at most.
    constexpr int kMaxMs = INT32_MAX / 1000;
    return static_cast<i32>(timeoutMs > kMaxMs ? kMaxMs : timeoutMs) * 1000;
}

}  // namespace

Live LiveObjects() { return {gEvents.load(), gMutexes.load(), gBlocks.load()}; }

u32 FailCalls() { return gFails.load(); }

}  // namespace standin::bkni

using namespace standin::bkni;

extern "C" {

void* BKNI_Malloc(size_t size) {
    if (size > UINT32_MAX) return nullptr;
    // A zero-size request still gets a block of its own, so that its pointer
    // is unique and its free is counted like any other.
    void* block = OS_MemAlloc(size ? static_cast<u32>(size) : 1u);
    if (block) gBlocks++;
    return block;
}

void BKNI_Free(void* memory) {
    if (!memory) return;
    OS_MemFree(memory);
    gBlocks--;
}

BKNI_Result BKNI_CreateEvent(BKNI_EventObj** event) {
    if (!event) return BKNI_FAILURE;
    *event = nullptr;
    auto* e = new (std::nothrow) BKNI_EventObj;
    if (!e) return BKNI_FAILURE;
    e->sem = OS_SemBCreateNamed(0, 0, "BKNI_Event");
    if (e->sem == 0 || e->sem == OS_INVALID_HANDLE) {
        delete e;
        return BKNI_FAILURE;
    }
    gEvents++;
    *event = e;
    return BKNI_SUCCESS;
}

void BKNI_DestroyEvent(BKNI_EventObj* event) {
    if (!event) return;
    OS_SemDelete(event->sem);
    delete event;
    gEvents--;
}

// A binary semaphore is the auto-reset event: a give without a taker stays
// until the next take, and a second give before it changes nothing.
void BKNI_SetEvent(BKNI_EventObj* event) {
    if (event) OS_SemGive(event->sem);
}

BKNI_Result BKNI_WaitForEvent(BKNI_EventObj* event, int timeout) {
    if (!event) return BKNI_FAILURE;
    const int rc = OS_SemTakeTrack(event->sem, TicksOf(timeout), __FILE__, __LINE__);
    if (rc == 0) return BKNI_SUCCESS;
    return rc == OS_TIMEOUT ? BKNI_TIMEOUT : BKNI_FAILURE;
}

BKNI_Result BKNI_CreateMutex(BKNI_MutexObj** mutex) {
    if (!mutex) return BKNI_FAILURE;
    *mutex = nullptr;
    auto* m = new (std::nothrow) BKNI_MutexObj;
    if (!m) return BKNI_FAILURE;
    m->sem = OS_SemBCreateNamed(0, 1, "BKNI_Mutex");
    if (m->sem == 0 || m->sem == OS_INVALID_HANDLE) {
        delete m;
        return BKNI_FAILURE;
    }
    gMutexes++;
    *mutex = m;
    return BKNI_SUCCESS;
}

void BKNI_DestroyMutex(BKNI_MutexObj* mutex) {
    if (!mutex) return;
    OS_SemDelete(mutex->sem);
    delete mutex;
    gMutexes--;
}

BKNI_Result BKNI_AcquireMutex(BKNI_MutexObj* mutex) {
    if (!mutex) return BKNI_FAILURE;
    return OS_SemTakeTrack(mutex->sem, OS_WAIT_FOREVER, __FILE__, __LINE__) == 0 ? BKNI_SUCCESS
                                                                                 : BKNI_FAILURE;
}

void BKNI_ReleaseMutex(BKNI_MutexObj* mutex) {
    if (mutex) OS_SemGive(mutex->sem);
}

void BKNI_Sleep(u32 milliseconds) { OS_TaskDelayMsec(milliseconds); }

void BKNI_Fail(void) {
    gFails++;
    standin::PeriphLog("BKNI_Fail: a failed check was reported");
}

}  // extern "C"
