// Posting to "PbcEngineTask": commands with or without waiting for their
// result, the task's and callbacks' own posts, and the dropping of queued
// messages when a restart makes them meaningless.
#include "core/bdrom/playctrl/engine/pbc_engine_internal.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// The semaphore one waiting call is answered on.
struct Reply {
    u32 semaphore = 0;
    int slot = -1;  // index into replySemaphores; -1 when made for this call alone
};

// Gives the caller a semaphore no other waiting call holds.
bool TakeReply(PbcEngine* engine, Reply* reply) {
    if (OS_SemTakeTrack(engine->sendLock, OS_WAIT_FOREVER, __FILE__, __LINE__) != 0) return false;
    for (u32 k = 0; k < kPbcReplySemaphores; ++k) {
        if (!(engine->replyInUse & (1u << k))) {
            engine->replyInUse = static_cast<u8>(engine->replyInUse | (1u << k));
            *reply = {engine->replySemaphores[k], static_cast<int>(k)};
            break;
        }
    }
    (void)OS_SemGive(engine->sendLock);
    if (reply->slot < 0) {
        // More callers wait than the engine keeps semaphores for (BD-J threads
        // can make that happen): this one gets a semaphore of its own.
        reply->semaphore = OS_SemBCreate(0, 0);
        if (!reply->semaphore) return false;
    } else {
        // A give left over from an earlier use must not answer this call.
        (void)OS_SemTakeTrack(reply->semaphore, OS_NO_WAIT, __FILE__, __LINE__);
    }
    return true;
}

void ReleaseReply(PbcEngine* engine, const Reply& reply) {
    if (reply.slot < 0) {
        (void)OS_SemDelete(reply.semaphore);
        return;
    }
    (void)OS_SemTakeTrack(engine->sendLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    engine->replyInUse = static_cast<u8>(engine->replyInUse & ~(1u << reply.slot));
    (void)OS_SemGive(engine->sendLock);
}

}  // namespace

int PbcEngineProcessCmd(tagPBC_HANDLE* handle, u32 code, PbcParam p1, PbcParam p2, PbcParam p3, bool wait) {
    PbcEngine* engine = pbcEngineGet();
    if (!engine) {
        AppLog("PbcEngineProcessCmd: Not created!");
        return -1;
    }
    if (!engine->queue) {
        AppLog("PbcEngineProcessCmd: Msg queue not created!");
        return -1;
    }
    tagPBCENGINE_MSG msg{.type = PBCENGINE_MSGTYPE_COMMAND,
                         .handle = handle,
                         .code = code,
                         .p1 = p1,
                         .p2 = p2,
                         .p3 = p3,
                         .replySemaphore = 0,
                         .result = nullptr};
    int result = 0;
    Reply reply;
    if (wait) {
        if (!TakeReply(engine, &reply)) {
            AppLog("PbcEngineProcessCmd: Failure getting a reply semaphore!");
            return -1;
        }
        msg.replySemaphore = reply.semaphore;
        msg.result = &result;
    }
    if (OS_MsgQSend(engine->queue, &msg, sizeof msg, OS_WAIT_FOREVER, OS_MSG_PRI_NORMAL) != 0) {
        AppLog("PbcEngineProcessCmd: Failure sending message!");
        if (wait) ReleaseReply(engine, reply);
        return -1;
    }
    if (!wait) return 0;
    const i32 answer = TaskReplyWait(reply.semaphore);
    ReleaseReply(engine, reply);
    return answer == kTaskReplyStopped ? kTaskReplyStopped : result;
}

int pbcEngineSendMessage(PBCENGINE_MSGTYPE type, tagPBC_HANDLE* handle, uintptr_t code, PbcParam p1,
                         PbcParam p2, PbcParam p3, u32 replySemaphore, int* result) {
    PbcEngine* engine = pbcEngineGet();
    const tagPBCENGINE_MSG msg{.type = type,
                               .handle = handle,
                               .code = code,
                               .p1 = p1,
                               .p2 = p2,
                               .p3 = p3,
                               .replySemaphore = replySemaphore,
                               .result = result};
    if (!engine || !engine->queue ||
        OS_MsgQSend(engine->queue, &msg, sizeof msg, OS_NO_WAIT, OS_MSG_PRI_NORMAL) != 0) {
        AppLog("PbcEngineSendMessage: Failure sending message!");
        return -1;
    }
    return 0;
}

int PbcEngineClearCmdQueue(tagPBC_HANDLE* handle) {
    PbcEngine* engine = pbcEngineGet();
    if (!engine || !engine->queue) {
        AppLog("PbcEngineClearCmdQueue: Not created!");
        return -1;
    }
    if (handle) handle->abortPending = 0;
    // The loop is not stopping, so a dropped command's caller is answered
    // with the -1 of a failed command rather than the loop's "stopped".
    TaskLoop<tagPBCENGINE_MSG> queued(engine->queue, {.name = "PbcEngineTask"});
    (void)queued.Drain([](const tagPBCENGINE_MSG& msg) {
        if (!msg.result && !msg.replySemaphore) return;
        // The command never ran: its caller must not take it for a success.
        AppLog("PbcEngineClearCmdQueue: dropped message type %lu code %lu, its caller gets -1",
               static_cast<unsigned long>(msg.type), static_cast<unsigned long>(msg.code));
        if (msg.result) *msg.result = -1;
        TaskReplyGive(msg.replySemaphore, kTaskReplyDone);
    });
    return 0;
}
