// The HDMV module's interface: creation and deletion of the module with its
// pool, semaphore, queue, "HdmvModTask" and command processor, and the
// requests that callers post to the task.
#include "core/bdrom/hdmvmod/hdmvmod.h"

#include "core/bdrom/hdmvmod/cmdproc.h"
#include "core/bdrom/hdmvmod/hdmvmod_internal.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "util/log.h"

// The one module instance. Callers' requests reach the task as messages on its queue, while the
// getters and the button buffer functions work directly on the caller's thread. It is set before
// the parts are built and cleared just before the handle is freed.
tagHDMVMOD_HANDLE* hHdmvMod = nullptr;

namespace {

constexpr u32 kTaskPriority = 128;
constexpr u32 kTaskStack = 4096;

// Both 0 and OS_INVALID_HANDLE count as no task, so a spawn result has to pass this test before it
// is kept.
bool TaskExists(u32 task) { return task != 0 && task != OS_INVALID_HANDLE; }

// The module and its queue, or a logged failure under the caller's name.
tagHDMVMOD_HANDLE* Module(const char* name) {
    tagHDMVMOD_HANDLE* handle = hHdmvMod;
    if (!handle) {
        AppLog("%s: HDMV Module not created!", name);
        return nullptr;
    }
    if (!handle->queue) {
        AppLog("%s: Msg queue not created!", name);
        return nullptr;
    }
    return handle;
}

// Synchronous requests, and the quit that the deletion joins on, wait for
// room: the caller waits for the task anyway, and a terminate must not be
// lost to a queue full of the messages it is meant to drop.
int Post(const char* name, tagHDMVMOD_HANDLE* handle, const tagHDMVMOD_MSG& msg, i32 timeout) {
    // The size sent is the message size the queue was created with in Build. Every nonzero send
    // result becomes -1.
    if (OS_MsgQSend(handle->queue, &msg, sizeof msg, timeout, OS_MSG_PRI_NORMAL) != 0) {
        AppLog("%s: Failure sending message!", name);
        return -1;
    }
    return 0;
}

// Returning 0 means that the request was queued, not that it was carried out. What the work itself
// yields does not come back through this call.
i32 PostAsync(const char* name, uintptr_t type, uintptr_t p1, uintptr_t p2, uintptr_t p3 = 0,
              uintptr_t p4 = 0) {
    tagHDMVMOD_HANDLE* handle = Module(name);
    if (!handle) return -1;
    tagHDMVMOD_MSG msg{};
    msg.type = type;
    msg.p1 = p1;
    msg.p2 = p2;
    msg.p3 = p3;
    msg.p4 = p4;
    // With no wait, a full queue gives -1 at once and the request is dropped, so the caller must
    // check the result if the request matters.
    return Post(name, handle, msg, OS_NO_WAIT);
}

i32 PostAndWait(const char* name, uintptr_t type, uintptr_t p4) {
    tagHDMVMOD_HANDLE* handle = Module(name);
    if (!handle) return -1;
    // A signal left over from an earlier request would end the wait early.
    (void)OS_SemTakeTrack(handle->semaphore, OS_NO_WAIT, __FILE__, __LINE__);
    // Stays -1 unless the task writes a result, so a reply without one reads as a failure.
    i32 result = -1;
    tagHDMVMOD_MSG msg{};
    msg.type = type;
    msg.p4 = p4;
    msg.semaphore = handle->semaphore;
    // The task gets the address of a local variable, so this function has to stay in its frame
    // until the reply wait ends. Returning early on a failed post is fine, because no message was
    // queued then.
    msg.result = reinterpret_cast<uintptr_t>(&result);
    if (Post(name, handle, msg, OS_WAIT_FOREVER) != 0) return -1;
    // A request still queued when the module quits never ran.
    if (TaskReplyWait(handle->semaphore) == kTaskReplyStopped) return kTaskReplyStopped;
    return result;
}

// Creates the parts in the order they depend on each other: the task comes after the queue and
// semaphore it works with. A failure returns at once and cleans up nothing here; HdmvModInitialize
// does that through HdmvModUninitialize.
int Build(tagHDMVMOD_HANDLE* handle) {
    handle->poolBuffer = static_cast<u8*>(OS_MemAlloc(kHdmvModPoolBytes));
    if (handle->poolBuffer)
        handle->pool = OS_CreateMemPool(handle->poolBuffer, kHdmvModPoolBytes, kHdmvModPoolBlockBytes);
    // One test covers two failures: without a buffer no pool is created, and the member keeps the
    // null it was given at the start.
    if (!handle->pool) {
        AppLog("HdmvModInitialize: memPool creation failed!");
        return -1;
    }
    handle->semaphore = OS_SemBCreate(0, 0);
    if (!handle->semaphore) {
        AppLog("HdmvModInitialize: Failure creating semaphore!");
        return -1;
    }
    handle->queue = OS_MsgQCreate(kHdmvModQueueDepth, sizeof(tagHDMVMOD_MSG), 0);
    if (!handle->queue) {
        AppLog("HdmvModInitialize: Failure creating msg queue!");
        return -1;
    }
    handle->task = OS_TaskSpawnParam("HdmvModTask", kTaskPriority, kTaskStack, HdmvModTask, handle);
    if (!TaskExists(handle->task)) {
        // An invalid handle may be nonzero, and HdmvModUninitialize would then post a quit and
        // join a task that does not exist. Zero makes it skip that step.
        handle->task = 0;
        AppLog("HdmvModInitialize: Failure spawning task!");
        return -1;
    }
    if (CmdProcInitialize() != 0) {
        AppLog("HdmvModInitialize: Failure initializing command processor!");
        return -1;
    }
    return 0;
}

}  // namespace

i32 HdmvModInitialize(HDMVMOD_CALLBACK callback, void* context) {
    if (hHdmvMod) {
        AppLog("HdmvModInitialize: Already created!");
        return -1;
    }
    if (!callback) {
        AppLog("HdmvModInitialize: Must supply a valid callback!");
        return -2;
    }
    // This is raw memory, so the members are reset before use. The cleanup relies on that: an
    // empty member tells it that the part was not created.
    auto* handle = static_cast<tagHDMVMOD_HANDLE*>(OS_MemAlloc(sizeof(tagHDMVMOD_HANDLE)));
    if (!handle) {
        AppLog("HdmvModInitialize: Failure creating local handle!");
        return -1;
    }
    *handle = tagHDMVMOD_HANDLE{};
    handle->callback = callback;
    handle->context = context;
    // Must be set before Build, since HdmvModUninitialize finds the handle through this pointer.
    // Otherwise a failed build would be reported as "Not created!" and its parts would leak.
    hHdmvMod = handle;
    if (Build(handle) != 0) {
        (void)HdmvModUninitialize();
        return -1;
    }
    return 0;
}

i32 HdmvModUninitialize(void) {
    tagHDMVMOD_HANDLE* handle = hHdmvMod;
    if (!handle) {
        AppLog("HdmvModUninitialize: Not created!");
        return -1;
    }
    // Also runs on a half-built module, so the parts are tested before they are deleted. The task
    // goes first, as it uses the others.
    if (handle->task) {
        tagHDMVMOD_MSG quit{};
        quit.type = HDMVMOD_MSGTYPE_QUIT;
        (void)Post("HdmvModUninitialize", handle, quit, OS_WAIT_FOREVER);
        (void)OS_TaskJoin(handle->task);
        (void)OS_TaskDelete(handle->task);
        handle->task = 0;
    }
    // A failed initialisation may stop before the processor exists.
    if (hCmdProc) (void)CmdProcUninitialize();
    if (handle->queue) (void)OS_MsgQDelete(handle->queue);
    if (handle->semaphore) (void)OS_SemDelete(handle->semaphore);
    // The pool lies inside poolBuffer, so it is deleted before that memory is freed.
    if (handle->pool) (void)OS_DeleteMemPool(handle->pool);
    OS_MemFree(handle->poolBuffer);
    hHdmvMod = nullptr;
    OS_MemFree(handle);
    return 0;
}

i32 HdmvModProcessMobj(u32 id) {
    return PostAsync("HdmvModProcessMobj", HDMVMOD_MSGTYPE_PROCESS_MOBJ, id, 0);
}

i32 HdmvModTerminateMobj(void) {
    return PostAndWait("HdmvModTerminateMobj", HDMVMOD_MSGTYPE_TERMINATE_MOBJ, 0);
}

i32 HdmvModSuspendMobj(u32* info) {
    if (!info) {
        AppLog("HdmvModSuspendMobj: NULL pointer!");
        return -2;
    }
    // The caller's address travels in p4 and must stay valid during the wait.
    return PostAndWait("HdmvModSuspendMobj", HDMVMOD_MSGTYPE_SUSPEND_MOBJ, reinterpret_cast<uintptr_t>(info));
}

i32 HdmvModResumeMobj(u32 id, u32 info) {
    return PostAsync("HdmvModResumeMobj", HDMVMOD_MSGTYPE_RESUME_MOBJ, id, info);
}

i32 HdmvModLoadMobj(u32 id, u32 commandIndex) {
    return PostAsync("HdmvModLoadMobj", HDMVMOD_MSGTYPE_LOAD_MOBJ, id, commandIndex);
}

i32 HdmvModProcessBobj(tagMVOBJ_NAV_COMMAND* buffer, u32 count, u32 sound, void* activation) {
    if (count > kHdmvModMaxButtonCommands) {
        AppLog("HdmvModProcessBobj: Invalid number of commands (%u)!", count);
        return -3;
    }
    // The buffer's address is posted, not its contents, and the call returns without waiting. The
    // buffer must therefore outlive the call. Only the low byte of the sound is sent: 0x103
    // arrives as 3.
    return PostAsync("HdmvModProcessBobj", HDMVMOD_MSGTYPE_PROCESS_BOBJ, reinterpret_cast<uintptr_t>(buffer),
                     count, sound & 0xFFu, reinterpret_cast<uintptr_t>(activation));
}

i32 HdmvModPlaybackComplete(void) {
    return PostAsync("HdmvModPlaybackComplete", HDMVMOD_MSGTYPE_PLAYBACK_COMPLETE, 0, 0);
}

i32 HdmvModNavTimerExpire(void) {
    return PostAsync("HdmvModNavTimerExpire", HDMVMOD_MSGTYPE_NV_TIMER_EXPIRE, 0, 0);
}

i32 HdmvModSetTitleRepeat(u32 on) {
    return PostAsync("HdmvModSetTitleRepeat", HDMVMOD_MSGTYPE_SET_TITLE_REPEAT, on, 0);
}

i32 HdmvModAllocBobjBuffer(tagMVOBJ_NAV_COMMAND** buffer, u32 count) {
    if (!buffer) {
        AppLog("HdmvModAllocBobjBuffer: NULL pointer!");
        return -2;
    }
    // The same limit as in HdmvModProcessBobj, so a count accepted here is accepted there too.
    if (count > kHdmvModMaxButtonCommands) {
        AppLog("HdmvModAllocBobjBuffer: Invalid number of commands (%u)!", count);
        return -3;
    }
    tagHDMVMOD_HANDLE* handle = hHdmvMod;
    if (!handle) {
        AppLog("HdmvModAllocBobjBuffer: HDMV Module not created!");
        return -1;
    }
    void* block = OS_MemPoolAlloc(handle->pool, count * static_cast<u32>(sizeof(tagMVOBJ_NAV_COMMAND)));
    if (!block) {
        AppLog("HdmvModAllocBobjBuffer: Failure allocating buffer!");
        return -1;
    }
    *buffer = static_cast<tagMVOBJ_NAV_COMMAND*>(block);
    return 0;
}

i32 HdmvModFreeBobjBuffer(tagMVOBJ_NAV_COMMAND* buffer) {
    if (!buffer) {
        AppLog("HdmvModFreeBobjBuffer: NULL pointer!");
        return -2;
    }
    tagHDMVMOD_HANDLE* handle = hHdmvMod;
    if (!handle) {
        AppLog("HdmvModFreeBobjBuffer: HDMV Module not created!");
        return -1;
    }
    // Goes back to the pool it was allocated from, so it must happen while the module exists.
    return OS_MemPoolFree(handle->pool, buffer) == 0 ? 0 : -1;
}

u32 HdmvModGetState(void) {
    tagHDMVMOD_HANDLE* handle = hHdmvMod;
    if (!handle) {
        AppLog("HdmvModGetState: HDMV Module not created!");
        // Stands for "no module", as the return type leaves no room for a negative failure.
        return 2;
    }
    return hdmvmodBusy(handle);
}

u32 HdmvModGetNavCmdID(void) { return CmdProcGetNavCmdID(); }

// Asks the processor directly instead of through the queue, so a repeat setting that is still
// queued does not show yet.
u32 HdmvModIsTitleRepeatOn(void) { return CmdProcIsRepeatOn(); }
