// Creation and deletion of the playback engine: its event registrations, the
// record, the reply semaphores, the queue, "PbcEngineTask" and the
// one-second navigation timer.
#include <atomic>

#include "core/bdrom/playctrl/engine/pbc_engine_internal.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "util/log.h"

namespace {

// The presentation-engine events the engine answers (the upper 32 bits are 0).
constexpr u64 kPeEventMask = 0x11FE7F9E;
constexpr u32 kTaskPriority = 128;
constexpr u32 kTaskStack = 0x10000;

// Atomic because the reader's, the presentation engine's and the timer's callbacks load it through
// pbcEngineGet on tasks other than the one that creates or deletes the engine. Null means that no
// engine exists, and those callbacks then return without doing their work.
std::atomic<PbcEngine*> g_engine{nullptr};

// A failed spawn may show as 0 or as OS_INVALID_HANDLE, so both are tested here; BuildEngine then
// stores 0, the one value PbcEngineDelete takes to mean "no task".
bool TaskExists(u32 task) { return task != 0 && task != OS_INVALID_HANDLE; }

void DetachEvents(tagPBC_HANDLE* handle) {
    (void)PEDetachEvent(handle->peHandle, PbcEnginePEiStrmCtrlCallback);
    (void)DRDetachEventHandler(handle->drHandle);
}

// Steps 4 to 7 of creation; a failure leaves what was made for PbcEngineDelete.
int BuildEngine(PbcEngine* engine, tagPBC_HANDLE* handle) {
    // Reply semaphores start empty, so that a caller waiting on one blocks until its message is
    // done; sendLock below starts full, since it is a lock and its first taker must get through.
    for (u32& semaphore : engine->replySemaphores) {
        semaphore = OS_SemBCreate(0, 0);
        if (!semaphore) {
            AppLog("PbcEngineCreate: Failure creating semaphore for sync msg!");
            return -1;
        }
    }
    engine->sendLock = OS_SemBCreate(0, 1);
    if (!engine->sendLock) {
        AppLog("PbcEngineCreate: Failure creating msg queue semaphore!");
        return -1;
    }
    engine->queue = OS_MsgQCreate(kPbcEngineQueueDepth, sizeof(tagPBCENGINE_MSG), 0);
    if (!engine->queue) {
        AppLog("PbcEngineCreate: Failure creating msg queue!");
        return -1;
    }
    // The task comes after the queue it reads from, and the timer after both, because each tick is
    // posted to that queue for this task to handle.
    engine->task = OS_TaskSpawnParam("PbcEngineTask", kTaskPriority, kTaskStack, PbcEngineTask, handle);
    if (!TaskExists(engine->task)) {
        engine->task = 0;
        AppLog("PbcEngineCreate: Failure spawning task!");
        return -1;
    }
    if (OS_TimerCreateParam(&engine->navTimer, PbcEngineNavTimerCallback, handle) != 0) {
        engine->navTimer = 0;
        AppLog("PbcEngineCreate: Failure creating nav timer!");
        return -1;
    }
    // The period is given in OS ticks, so the tick rate itself makes one second. On failure
    // navTimer stays set, which lets PbcEngineDelete stop and delete the timer.
    if (OS_TimerSetRepeat(engine->navTimer, OS_GetTickRate()) != 0) {
        AppLog("PbcEngineCreate: Failure setting repeat nav timer!");
        return -1;
    }
    return 0;
}

}  // namespace

PbcEngine* pbcEngineGet() { return g_engine.load(); }
void pbcEngineSet(PbcEngine* engine) { g_engine.store(engine); }

int PbcEngineCreate(tagPBC_HANDLE* handle) {
    if (!handle) {
        AppLog("PbcEngineCreate: NULL handle!");
        return -2;
    }
    // Both registrations come before the record exists: an event arriving in between finds
    // pbcEngineGet null and is turned away by the callback.
    if (DRAttachEventHandler(handle->drHandle, PbcEngineDRCallback, handle) != 0) {
        AppLog("PbcEngineCreate: Failed to attach DR events handler!");
        return -1;
    }
    if (PERegisterForEvents(handle->peHandle, PbcEnginePEiStrmCtrlCallback, kPeEventMask, handle) != 0) {
        AppLog("PbcEngineCreate: Failed to register for PEiStrmCtrl Events!");
        (void)DRDetachEventHandler(handle->drHandle);
        return -1;
    }
    auto* engine = static_cast<PbcEngine*>(OS_MemAlloc(sizeof(PbcEngine)));
    if (!engine) {
        AppLog("PbcEngineCreate: Failure creating local handle!");
        // No record exists for PbcEngineDelete to undo from.
        DetachEvents(handle);
        return -1;
    }
    *engine = PbcEngine{};
    for (u32 code = 0; code < kPbcCommandCount; ++code) engine->handlers[code] = kPbcEngineHandlers[code];
    // Published before BuildEngine runs, as PbcEngineDelete finds a half-built engine only through
    // this pointer. The record was zeroed above, so members not yet made read 0 and are passed
    // over there.
    pbcEngineSet(engine);
    if (BuildEngine(engine, handle) != 0) {
        (void)PbcEngineDelete(handle);
        return -1;
    }
    return 0;
}

int PbcEngineDelete(tagPBC_HANDLE* handle) {
    if (!handle) {
        AppLog("PbcEngineDelete: NULL handle!");
        return -2;
    }
    PbcEngine* engine = pbcEngineGet();
    if (!engine) {
        AppLog("PbcEngineDelete: Not created!");
        return -1;
    }
    // The timer goes first, so that ticks stop being posted while the task is shut down.
    if (engine->navTimer) {
        (void)OS_TimerStop(engine->navTimer);
        (void)OS_TimerDelete(engine->navTimer);
        engine->navTimer = 0;
    }
    if (engine->task) {
        tagPBCENGINE_MSG quit{};
        quit.type = PBCENGINE_MSGTYPE_QUIT;
        quit.handle = handle;
        // Unlike pbcEngineSendMessage this waits for room: the join below returns only once the
        // task has ended, and this message is what asks it to.
        if (OS_MsgQSend(engine->queue, &quit, sizeof quit, OS_WAIT_FOREVER, OS_MSG_PRI_NORMAL) != 0)
            AppLog("PbcEngineDelete: Failure sending quit message!");
        (void)OS_TaskJoin(engine->task);
        (void)OS_TaskDelete(engine->task);
        engine->task = 0;
    }
    // Before the queue the callbacks post to goes; the detach waits for a
    // callback still running on a reader or decoder task.
    DetachEvents(handle);
    // Each handle is tested because this also undoes a creation that stopped halfway.
    if (engine->queue) (void)OS_MsgQDelete(engine->queue);
    if (engine->sendLock) (void)OS_SemDelete(engine->sendLock);
    for (u32 semaphore : engine->replySemaphores)
        if (semaphore) (void)OS_SemDelete(semaphore);
    pbcEngineSet(nullptr);
    OS_MemFree(engine);
    return 0;
}
