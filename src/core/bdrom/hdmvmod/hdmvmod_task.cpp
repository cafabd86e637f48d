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
    // Callers pass the status call and the pointer as arguments of one expression, whose
    // evaluation order C++ leaves open. Dereferencing only here means the word is read after that
    // call has written it.
    HdmvModEvaluateStatus(handle, status, *parameter);
}

// Called once for each button message, whether its program ran, was null or was dropped. The
// result is ignored, so a refusal goes no further.
void CompleteActivation(uintptr_t activation) {
    (void)navcmd::UnderPlayCtrlSemaphore(
        [activation] { return PlayCtrlActivateButtonComplete(reinterpret_cast<void*>(activation)); });
}

// The movie object's program; false (logged) when the database has none.
bool ObjectProgram(u32 id, const tagMVOBJ_NAV_COMMAND** commands, u32* count) {
    const u16* number = MvObjGetNumberOfNavCmds(id);
    const tagMVOBJ_NAV_COMMAND* program = MvObjGetNavCmds(id);
    // The count comes as a pointer, so null means there is no entry, while a count of 0 passes on
    // to the processor.
    if (!number || !program) {
        AppLog("HdmvModTask: Failed to get navcmds from database!");
        return false;
    }
    *commands = program;
    *count = *number;
    return true;
}

// Run and Drain each build their loop here, so both use the same queue and find a message's
// semaphore in the same way. A failed receive ends the loop instead of retrying.
TaskLoop<tagHDMVMOD_MSG> Loop(const tagHDMVMOD_HANDLE* handle) {
    return TaskLoop<tagHDMVMOD_MSG>(
        handle->queue,
        {.name = "HdmvModTask",
         .onFailure = ReceiveFailure::End,
         .logFailure = [](int) { AppLog("HdmvModTask: Failure receiving message!"); }},
        [](const tagHDMVMOD_MSG& msg) { return static_cast<u32>(msg.semaphore); });
}

// A dropped button program still ends its button's activation, or the
// interactive-graphics decoder keeps the button activated and playback
// control its activation record. A dropped request's waiter is told it never
// ran.
void DropQueued(tagHDMVMOD_HANDLE* handle) {
    (void)Loop(handle).Drain([handle](const tagHDMVMOD_MSG& dropped) {
        if (dropped.type != HDMVMOD_MSGTYPE_PROCESS_BOBJ) return;
        // The block belongs to the message once queued, and nobody else will free it after a drop.
        // The pool holds only two blocks, so two lost ones would exhaust it.
        if (dropped.p1) (void)OS_MemPoolFree(handle->pool, reinterpret_cast<void*>(dropped.p1));
        CompleteActivation(dropped.p4);
    });
}

void RunButtonProgram(tagHDMVMOD_HANDLE* handle, const tagHDMVMOD_MSG& msg, u32* parameter) {
    if (!msg.p1) {
        CompleteActivation(msg.p4);
        return;
    }
    // A failed wait is only logged. The program still runs, since its block must be freed and its
    // activation completed either way.
    if (PlayCtrlWaitForSound(static_cast<u32>(msg.p3)) != 0)
        AppLog("HdmvModTask: Failed to wait for button sound!");
    auto* buffer = reinterpret_cast<tagMVOBJ_NAV_COMMAND*>(msg.p1);
    const i32 status = CmdProcProcessButtonProgram(buffer, static_cast<u32>(msg.p2), parameter);
    (void)OS_MemPoolFree(handle->pool, buffer);
    // The activation ends before the status is evaluated, so a callback for a jump or call finds
    // the button already completed. The block was freed only after the processor returned, because
    // the program is read from it.
    CompleteActivation(msg.p4);
    // The end of a button program is not the end of the movie program. Evaluating it would clear
    // busy and report PROGRAM_END while a movie program may still be waiting for its playlist.
    if (status == CMDPROC_STATUS_END) return;
    if (status == CMDPROC_STATUS_PL_TERMINATED) {
        // The button program terminated the playlist, so the movie program goes on as it does for
        // a PLAYBACK_COMPLETE message, and it is that call's status which is evaluated.
        Evaluate(handle, CmdProcPlaybackComplete(parameter), parameter);
        return;
    }
    Evaluate(handle, status, parameter);
}

// Reports the timer's object as a jump without touching busy. The number goes into a local, so the
// task's kept parameter word stays as it was.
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

// What a movie-object message runs once its object's program is found.
template <class Run>
void RunObjectProgram(tagHDMVMOD_HANDLE* handle, const tagHDMVMOD_MSG& msg, Run run) {
    const tagMVOBJ_NAV_COMMAND* commands = nullptr;
    u32 count = 0;
    if (!ObjectProgram(static_cast<u32>(msg.p1), &commands, &count)) return;
    // Set before the run, because the evaluation inside it clears busy when the program ends at
    // once. Setting it afterwards would leave the module busy for good. A missing program returns
    // earlier, with busy unchanged and no event sent.
    hdmvmodSetBusy(handle, 1);
    run(commands, count);
}

// The task's messages, by type. `parameter` is the task's own word (see
// HdmvModTask).
using Handler = LoopStep (*)(tagHDMVMOD_HANDLE*, const tagHDMVMOD_MSG&, u32* parameter);

// Handlers are found by the type in each row. Only the QUIT row returns LoopStep::End; the others
// return Next even after a failure, so one bad request does not stop the task.
constexpr HandlerRow<uintptr_t, Handler> kMessages[] = {
    {HDMVMOD_MSGTYPE_QUIT, [](tagHDMVMOD_HANDLE*, const tagHDMVMOD_MSG&, u32*) { return LoopStep::End; }},
    {HDMVMOD_MSGTYPE_PROCESS_MOBJ,
     [](tagHDMVMOD_HANDLE* handle, const tagHDMVMOD_MSG& msg, u32* parameter) {
         RunObjectProgram(handle, msg, [&](const tagMVOBJ_NAV_COMMAND* commands, u32 count) {
             Evaluate(handle, CmdProcProcessMovieProgram(commands, count, parameter), parameter);
         });
         return LoopStep::Next;
     }},
    {HDMVMOD_MSGTYPE_TERMINATE_MOBJ,
     [](tagHDMVMOD_HANDLE* handle, const tagHDMVMOD_MSG& msg, u32*) {
         auto* result = reinterpret_cast<i32*>(msg.result);
         if (!result) {
             AppLog("HdmvModTask: Unexpected NULL pointer!");
             return LoopStep::Next;
         }
         hdmvmodSetBusy(handle, 0);
         *result = CmdProcTerminateMovieProgram();
         // Requests queued behind the termination are discarded, not run against a terminated
         // program. The caller's semaphore is given after this handler, so it wakes with the
         // result written and the queue drained.
         DropQueued(handle);
         if (!msg.semaphore) AppLog("HdmvModTask: Unexpected invalid sem ID!");
         return LoopStep::Next;
     }},
    {HDMVMOD_MSGTYPE_SUSPEND_MOBJ,
     [](tagHDMVMOD_HANDLE* handle, const tagHDMVMOD_MSG& msg, u32*) {
         auto* result = reinterpret_cast<i32*>(msg.result);
         // Both pointers are written through, so either being null leaves busy, the result and the
         // program untouched. Unlike termination, a suspend keeps the messages queued behind it.
         if (!result || !msg.p4) {
             AppLog("HdmvModTask: Unexpected NULL pointer!");
             return LoopStep::Next;
         }
         hdmvmodSetBusy(handle, 0);
         *result = CmdProcSuspendMovieProgram(reinterpret_cast<u32*>(msg.p4));
         return LoopStep::Next;
     }},
    {HDMVMOD_MSGTYPE_RESUME_MOBJ,
     [](tagHDMVMOD_HANDLE* handle, const tagHDMVMOD_MSG& msg, u32* parameter) {
         RunObjectProgram(handle, msg, [&](const tagMVOBJ_NAV_COMMAND* commands, u32 count) {
             Evaluate(handle, CmdProcResumeMovieProgram(commands, count, static_cast<u32>(msg.p2), parameter),
                      parameter);
         });
         return LoopStep::Next;
     }},
    {HDMVMOD_MSGTYPE_LOAD_MOBJ,
     [](tagHDMVMOD_HANDLE* handle, const tagHDMVMOD_MSG& msg, u32* parameter) {
         RunObjectProgram(handle, msg, [&](const tagMVOBJ_NAV_COMMAND* commands, u32 count) {
             // This call takes no parameter pointer, so an event raised from its status carries
             // the word left by an earlier processor call.
             Evaluate(handle, CmdProcLoadMovieProgram(commands, count, static_cast<u32>(msg.p2)), parameter);
         });
         return LoopStep::Next;
     }},
    {HDMVMOD_MSGTYPE_PROCESS_BOBJ,
     [](tagHDMVMOD_HANDLE* handle, const tagHDMVMOD_MSG& msg, u32* parameter) {
         RunButtonProgram(handle, msg, parameter);
         return LoopStep::Next;
     }},
    {HDMVMOD_MSGTYPE_PLAYBACK_COMPLETE,
     [](tagHDMVMOD_HANDLE* handle, const tagHDMVMOD_MSG&, u32* parameter) {
         Evaluate(handle, CmdProcPlaybackComplete(parameter), parameter);
         return LoopStep::Next;
     }},
    {HDMVMOD_MSGTYPE_NV_TIMER_EXPIRE,
     [](tagHDMVMOD_HANDLE* handle, const tagHDMVMOD_MSG&, u32*) {
         NavTimerExpired(handle);
         return LoopStep::Next;
     }},
    {HDMVMOD_MSGTYPE_SET_TITLE_REPEAT,
     [](tagHDMVMOD_HANDLE*, const tagHDMVMOD_MSG& msg, u32*) {
         if (CmdProcSetRepeat(static_cast<u32>(msg.p1)) != 0)
             AppLog("HdmvModTask: CmdProcSetRepeat() FAILED!");
         return LoopStep::Next;
     }},
};

LoopStep Handle(tagHDMVMOD_HANDLE* handle, const tagHDMVMOD_MSG& msg, u32* parameter) {
    const Handler* handler = FindHandler(kMessages, msg.type);
    if (!handler) {
        AppLog("HdmvModTask: Invalid message type!");
        return LoopStep::Next;
    }
    return (*handler)(handle, msg, parameter);
}

}  // namespace

// Turns one processor status into at most one callback. Jumps, calls and resumes leave busy at 1,
// since only an end or an unknown status clears it.
void HdmvModEvaluateStatus(tagHDMVMOD_HANDLE* handle, i32 status, u32 parameter) {
    HDMVMOD_EVENT event = HDMVMOD_EVENT_PROGRAM_END;
    switch (status) {
        case CMDPROC_STATUS_END:
            // Cleared before the callback, so a callback that asks for the module's state already
            // sees it idle.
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
        // The program waits for its playlist: busy stays 1 and nothing is reported until a later
        // message moves it on.
        case CMDPROC_STATUS_PLAYING:
            return;
        // An unknown status, such as a negative failure, is still reported as PROGRAM_END, so the
        // callback's owner is not left waiting.
        default:
            AppLog("HdmvModEvaluateStatus: error!");
            hdmvmodSetBusy(handle, 0);
            break;
    }
    if (!handle->callback) {
        AppLog("HdmvModEvaluateStatus: unexpected NULL pointer!");
        return;
    }
    // For the task's messages this runs on the task itself, so the next message is not taken until
    // the callback returns.
    handle->callback(handle->context, event, parameter);
}

u32 HdmvModTask(void* argument) {
    auto* handle = static_cast<tagHDMVMOD_HANDLE*>(argument);
    // Kept for the task's life: every processor call may overwrite it, and
    // the evaluation passes on whatever it holds.
    u32 parameter = 0;
    (void)Loop(handle).Run(
        [handle, &parameter](const tagHDMVMOD_MSG& msg) { return Handle(handle, msg, &parameter); });
    return 0;
}
