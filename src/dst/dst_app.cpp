// The decoder's API: create and delete, and every other call as one command
// to the task, answered through the response queue. "dstsem" keeps one call
// in flight, so both queues hold one message.
#include <cstdio>
#include <cstring>
#include <new>

#include "decoder/bkni.h"
#include "dst/dst_internal.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// Turns each public call into a blocking exchange with the decoder task: check the handle, pack
// the arguments into a command, wait for the reply, return its result. Pointer arguments travel
// uncopied, which works because the caller stays blocked until the task has answered. DSTCreate
// must come first, and DSTDelete ends the handle's life by joining the task before it frees the
// context they share.
constexpr const char* kFile = "src/dst/dst_app";
#define DST_ASSERT(cond) DST_ASSERT_IN(kFile, cond, #cond)

DST_CONTEXT* Context(void* handle) { return static_cast<DST_CONTEXT*>(handle); }

// Undoes DSTCreate's steps; each part may be missing.
void FreeContext(DST_CONTEXT* ctx) {
    // The deletes run inside the check, whose macro evaluates its condition in every build; one
    // that compiled away would leak these objects.
    if (ctx->responseQueue) DST_ASSERT(OS_MsgQDelete(ctx->responseQueue) == OS_OK);
    if (ctx->commandQueue) DST_ASSERT(OS_MsgQDelete(ctx->commandQueue) == OS_OK);
    if (ctx->apiSem) DST_ASSERT(OS_SemDelete(ctx->apiSem) == OS_OK);
    // The context was built by placement new in raw memory, so its destructor is called by hand
    // before the block is returned.
    ctx->~DST_CONTEXT();
    OS_MemFree(ctx);
}

int SendCommand(DST_CONTEXT* ctx, u32 type, uintptr_t arg0, uintptr_t arg1) {
    int os_ret = OS_SemTakeTrack(ctx->apiSem, OS_WAIT_FOREVER, __FILE__, __LINE__);
    DST_ASSERT(OS_OK == os_ret);
    const DST_COMMAND cmd{type, arg0, arg1};
    // No wait is needed: the task took the previous command before answering it, and the semaphore
    // admits one caller, so the single place is free.
    os_ret = OS_MsgQSend(ctx->commandQueue, &cmd, sizeof cmd, OS_NO_WAIT, OS_MSG_PRI_NORMAL);
    DST_ASSERT(OS_OK == os_ret);
    // Preset so that a failed send returns -1 and still passes the type check below.
    DST_RESPONSE rsp{type, -1};
    if (os_ret == OS_OK) {
        os_ret = OS_MsgQReceive(ctx->responseQueue, &rsp, sizeof rsp, OS_WAIT_FOREVER);
        DST_ASSERT(OS_OK == os_ret);
        if (os_ret != OS_OK) rsp = {type, -1};
    }
    os_ret = OS_SemGive(ctx->apiSem);
    DST_ASSERT(OS_OK == os_ret);
    // A different type would mean that replies and commands had fallen out of step.
    DST_ASSERT(rsp.type == cmd.type);
    return rsp.result;
}

// The checks every call but create and delete makes before it sends.
bool Usable(DST_CONTEXT* ctx, const char* nullLine, const char* notInitedLine) {
    DST_ASSERT(NULL != ctx);
    if (!ctx) {
        AppLog("%s", nullLine);
        return false;
    }
    if (ctx->initialised.load() == 0) {
        AppLog("%s", notInitedLine);
        return false;
    }
    return true;
}

}  // namespace

void DstAssertFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "DST_ASSERT failed [%s] %s:%d\n", condition, file, line);
    BKNI_Fail();
}

extern "C" {

int DSTCreate(void** handle) {
    DST_ASSERT(NULL != handle);
    if (!handle) return -2;
    *handle = nullptr;
    // The ring lies inside the context: 40 slots of 262144 bytes make it over 10 MB, too much for
    // a stack.
    void* memory = OS_MemAlloc(sizeof(DST_CONTEXT));
    DST_CONTEXT* ctx = nullptr;
    bool made = false;
    if (memory) {
        std::memset(memory, 0, sizeof(DST_CONTEXT));
        ctx = new (memory) DST_CONTEXT{};
        ctx->apiSem = OS_SemBCreateNamed(0, 1, "dstsem");
        ctx->commandQueue = OS_MsgQCreate(1, sizeof(DST_COMMAND), 0);
        ctx->responseQueue = OS_MsgQCreate(1, sizeof(DST_RESPONSE), 0);
        if (ctx->apiSem && ctx->commandQueue && ctx->responseQueue) {
            // Spawned last, because the task receives from the command queue as soon as it runs.
            const u32 task = OS_TaskSpawnParam("divx_subtitle", DST_TASK_PRIORITY, DST_TASK_STACK,
                                               &DivxSubtitleTask, ctx, 0u);
            made = task != 0 && task != OS_INVALID_HANDLE;
            if (made) ctx->task = task;
        }
    }
    if (!made) {
        AppLog("DST Create failed");
        DST_ASSERT(made);
        // No task runs on this path, so the context can be freed without a join.
        if (ctx) FreeContext(ctx);
        return -1;
    }
    ctx->initialised = 1;
    *handle = ctx;
    return 0;
}

int DSTDelete(void* handle) {
    DST_CONTEXT* ctx = Context(handle);
    DST_ASSERT(NULL != ctx);
    if (!ctx) {
        AppLog("DST Delete NULL context");
        return -2;
    }
    // Only logged: deletion goes on regardless.
    if (ctx->initialised.load() == 0) AppLog("DST Delete not inited");
    // Cleared before the exit is sent, so calls checked from here on return -1 instead of queueing
    // for an ending task.
    ctx->initialised = 0;
    const int ret = SendCommand(ctx, DST_CMD_DELETE, 0, 0);
    DST_ASSERT(DST_SUCCESS == ret);
    // The task ends on the exit it just answered; a refused exit would leave
    // it running and this join waiting, so the task takes the exit in every
    // state it can be in.
    int os_ret = OS_TaskJoin(ctx->task);
    DST_ASSERT(OS_OK == os_ret);
    os_ret = OS_TaskDelete(ctx->task);
    DST_ASSERT(OS_OK == os_ret);
    // Only after the join: having replied, the task still reads the exit flag in the context.
    FreeContext(ctx);
    return 0;
}

int DSTOpen(void* handle, DST_OPEN_SETTINGS* psettings) {
    DST_CONTEXT* ctx = Context(handle);
    if (!Usable(ctx, "DST Open NULL context", "DST Open not inited")) return ctx ? -1 : -2;
    DST_ASSERT(NULL != psettings);
    // The task copies the settings before it replies, but keeps pSTCContext as a pointer, which
    // must stay valid while the stream is open.
    return SendCommand(ctx, DST_CMD_OPEN, reinterpret_cast<uintptr_t>(psettings), 0);
}

int DSTClose(void* handle) {
    DST_CONTEXT* ctx = Context(handle);
    if (!Usable(ctx, "DST Close NULL context", "DST Close not inited")) return ctx ? -1 : -2;
    return SendCommand(ctx, DST_CMD_CLOSE, 0, 0);
}

int DSTShow(void* handle, int show) {
    DST_CONTEXT* ctx = Context(handle);
    if (!Usable(ctx, "DST Show NULL context", "DST Show not inited")) return ctx ? -1 : -2;
    // Going through u32 avoids sign extension: -1 arrives as 0xFFFFFFFF, and every value but 0
    // means show.
    return SendCommand(ctx, DST_CMD_SHOW, static_cast<uintptr_t>(static_cast<u32>(show)), 0);
}

int DSTGetStatus(void* handle, DST_STATUS* pStatus) {
    DST_CONTEXT* ctx = Context(handle);
    if (!Usable(ctx, "DST GetStatus NULL context", "DST GetStatus not inited")) return ctx ? -1 : -2;
    DST_ASSERT(NULL != pStatus);
    return SendCommand(ctx, DST_CMD_STATUS, reinterpret_cast<uintptr_t>(pStatus), 0);
}

int DSTAddBuffer(void* handle, DST_CDB_DATA* pData) {
    DST_CONTEXT* ctx = Context(handle);
    if (!Usable(ctx, "DST AddBuffer NULL context", "DST AddBuffer not inited")) return ctx ? -1 : -2;
    DST_ASSERT(NULL != pData);
    // A null pData is reported above yet still sent; the task answers -1, as it does for a full
    // ring or a packet over 262144 bytes.
    return SendCommand(ctx, DST_CMD_ADD_BUFFER, reinterpret_cast<uintptr_t>(pData), 0);
}

}  // extern "C"
