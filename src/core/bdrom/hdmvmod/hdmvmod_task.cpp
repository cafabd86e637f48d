// "HdmvModTask": takes the module's messages one at a time, runs the
// command-processor call each asks for, and turns the processor's status
// into the event the module's callback receives.
#include "core/bdrom/hdmvmod/cmdproc.h"
#include "core/bdrom/hdmvmod/hdmvmod_internal.h"
#include "core/bdrom/hdmvmod/navcmd_semaphore.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// The status first: the processor call that yields it may write the parameter.
void Evaluate(tagHDMVMOD_HANDLE* handle, i32 status, const u32* parameter) {
    HdmvModEvaluateStatus(handle, status, *parameter);
}

void CompleteActivation(uintptr_t activation) {
    (void)navcmd::UnderPlayCtrlSemaphore(
        [activation] { return PlayCtrlActivateButtonComplete(reinterpret_cast<void*>(activation)); });
}

// The movie object's program; false (logged) when the database has none.
bool ObjectProgram(u32 id, const tagMVOBJ_NAV_COMMAND** commands, u32* count) {
    const u16* number = MvObjGetNumberOfNavCmds(id);
    const tagMVOBJ_NAV_COMMAND* program = MvObjGetNavCmds(id);
    if (!number || !program) {
        AppLog("HdmvModTask: Failed to get navcmds from database!");
        return false;
    }
    *commands = program;
    *count = *number;
    return true;
}

// A dropped button program still ends its button's activation, or the
// interactive-graphics decoder keeps the button activated and playback
// control its activation record.
void DropQueued(tagHDMVMOD_HANDLE* handle) {
    tagHDMVMOD_MSG dropped{};
    while (OS_MsgQRemove(handle->queue, &dropped, sizeof dropped) == 0) {
        if (dropped.type != HDMVMOD_MSGTYPE_PROCESS_BOBJ) continue;
        if (dropped.p1) (void)OS_MemPoolFree(handle->pool, reinterpret_cast<void*>(dropped.p1));
        CompleteActivation(dropped.p4);
    }
}

void RunButtonProgram(tagHDMVMOD_HANDLE* handle, const tagHDMVMOD_MSG& msg, u32* parameter) {
    if (!msg.p1) {
        CompleteActivation(msg.p4);
        return;
    }
    if (PlayCtrlWaitForSound(static_cast<u32>(msg.p3)) != 0)
        AppLog("HdmvModTask: Failed to wait for button sound!");
    auto* buffer = reinterpret_cast<tagMVOBJ_NAV_COMMAND*>(msg.p1);
    const i32 status = CmdProcProcessButtonProgram(buffer, static_cast<u32>(msg.p2), parameter);
    (void)OS_MemPoolFree(handle->pool, buffer);
    CompleteActivation(msg.p4);
    if (status == CMDPROC_STATUS_END) return;
    if (status == CMDPROC_STATUS_PL_TERMINATED) {
        Evaluate(handle, CmdProcPlaybackComplete(parameter), parameter);
        return;
    }
    Evaluate(handle, status, parameter);
}

void NavTimerExpired(tagHDMVMOD_HANDLE* handle) {
    u32 id = 0;
    if (CmdProcGetNVTimerJumpObject(&id) != 0) {
        AppLog("HdmvModTask: CmdProcGetNVTimerJumpObject() FAILED!");
        return;
    }
    if (!handle->callback) {
        AppLog("HdmvModTask: NULL callback pointer!");
        return;
    }
    handle->callback(handle->context, HDMVMOD_EVENT_JUMP_OBJECT, id);
}

// One message's action; false when the task is to end.
bool Handle(tagHDMVMOD_HANDLE* handle, const tagHDMVMOD_MSG& msg, u32* parameter) {
    const tagMVOBJ_NAV_COMMAND* commands = nullptr;
    u32 count = 0;
    auto* result = reinterpret_cast<i32*>(msg.result);
    switch (msg.type) {
        case HDMVMOD_MSGTYPE_QUIT:
            return false;
        case HDMVMOD_MSGTYPE_PROCESS_MOBJ:
            if (!ObjectProgram(static_cast<u32>(msg.p1), &commands, &count)) break;
            hdmvmodSetBusy(handle, 1);
            Evaluate(handle, CmdProcProcessMovieProgram(commands, count, parameter), parameter);
            break;
        case HDMVMOD_MSGTYPE_TERMINATE_MOBJ:
            if (!result) {
                AppLog("HdmvModTask: Unexpected NULL pointer!");
                break;
            }
            hdmvmodSetBusy(handle, 0);
            *result = CmdProcTerminateMovieProgram();
            DropQueued(handle);
            if (!msg.semaphore) AppLog("HdmvModTask: Unexpected invalid sem ID!");
            break;
        case HDMVMOD_MSGTYPE_SUSPEND_MOBJ:
            if (!result || !msg.p4) {
                AppLog("HdmvModTask: Unexpected NULL pointer!");
                break;
            }
            hdmvmodSetBusy(handle, 0);
            *result = CmdProcSuspendMovieProgram(reinterpret_cast<u32*>(msg.p4));
            break;
        case HDMVMOD_MSGTYPE_RESUME_MOBJ:
            if (!ObjectProgram(static_cast<u32>(msg.p1), &commands, &count)) break;
            hdmvmodSetBusy(handle, 1);
            Evaluate(handle, CmdProcResumeMovieProgram(commands, count, static_cast<u32>(msg.p2), parameter),
                     parameter);
            break;
        case HDMVMOD_MSGTYPE_LOAD_MOBJ:
            if (!ObjectProgram(static_cast<u32>(msg.p1), &commands, &count)) break;
            hdmvmodSetBusy(handle, 1);
            Evaluate(handle, CmdProcLoadMovieProgram(commands, count, static_cast<u32>(msg.p2)), parameter);
            break;
        case HDMVMOD_MSGTYPE_PROCESS_BOBJ:
            RunButtonProgram(handle, msg, parameter);
            break;
        case HDMVMOD_MSGTYPE_PLAYBACK_COMPLETE:
            Evaluate(handle, CmdProcPlaybackComplete(parameter), parameter);
            break;
        case HDMVMOD_MSGTYPE_NV_TIMER_EXPIRE:
            NavTimerExpired(handle);
            break;
        case HDMVMOD_MSGTYPE_SET_TITLE_REPEAT:
            if (CmdProcSetRepeat(static_cast<u32>(msg.p1)) != 0)
                AppLog("HdmvModTask: CmdProcSetRepeat() FAILED!");
            break;
        default:
            AppLog("HdmvModTask: Invalid message type!");
            break;
    }
    return true;
}

}  // namespace

void HdmvModEvaluateStatus(tagHDMVMOD_HANDLE* handle, i32 status, u32 parameter) {
    HDMVMOD_EVENT event = HDMVMOD_EVENT_PROGRAM_END;
    switch (status) {
        case CMDPROC_STATUS_END:
            hdmvmodSetBusy(handle, 0);
            break;
        case CMDPROC_STATUS_JUMP_OBJECT:
            event = HDMVMOD_EVENT_JUMP_OBJECT;
            break;
        case CMDPROC_STATUS_CALL_OBJECT:
            event = HDMVMOD_EVENT_CALL_OBJECT;
            break;
        case CMDPROC_STATUS_JUMP_TITLE:
            event = HDMVMOD_EVENT_JUMP_TITLE;
            break;
        case CMDPROC_STATUS_CALL_TITLE:
            event = HDMVMOD_EVENT_CALL_TITLE;
            break;
        case CMDPROC_STATUS_RESUME:
            event = HDMVMOD_EVENT_RESUME;
            break;
        case CMDPROC_STATUS_PLAYING:
            return;
        default:
            AppLog("HdmvModEvaluateStatus: error!");
            hdmvmodSetBusy(handle, 0);
            break;
    }
    if (!handle->callback) {
        AppLog("HdmvModEvaluateStatus: unexpected NULL pointer!");
        return;
    }
    handle->callback(handle->context, event, parameter);
}

u32 HdmvModTask(void* argument) {
    auto* handle = static_cast<tagHDMVMOD_HANDLE*>(argument);
    // Kept for the task's life: every processor call may overwrite it, and
    // the evaluation passes on whatever it holds.
    u32 parameter = 0;
    TaskLoop<tagHDMVMOD_MSG> loop(
        handle->queue,
        {.name = "HdmvModTask",
         .onFailure = ReceiveFailure::End,
         .logFailure = [](int) { AppLog("HdmvModTask: Failure receiving message!"); }},
        [](const tagHDMVMOD_MSG& msg) { return static_cast<u32>(msg.semaphore); });
    (void)loop.Run([handle, &parameter](const tagHDMVMOD_MSG& msg) {
        return Handle(handle, msg, &parameter) ? LoopStep::Next : LoopStep::End;
    });
    return 0;
}
