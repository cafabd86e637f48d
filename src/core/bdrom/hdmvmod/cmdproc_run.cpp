// The processor's run functions: start, load, resume, suspend and terminate
// the movie program, run a button program while the movie program waits, and
// go on after the movie program's playlist. Each checks its arguments and the
// state before it touches the handle, in the order its callers rely on.
#include "core/bdrom/hdmvmod/cmdproc_handle.h"
#include "core/bdrom/hdmvmod/navcmd_semaphore.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "util/log.h"

namespace {

// What the three movie-program loaders check, in their order: the handle,
// the array, its size, the command index (when `index` is given), the status
// parameter (when `needsStatus`) and the idle state; 0 or the failure.
// `doing` names the work in the state line ("processing", ...).
struct MovieProgramCall {
    const char* name;
    const char* doing;
    const u32* index;
    bool needsStatus;
};

i32 CheckMovieProgram(const MovieProgramCall& call, const tagMVOBJ_NAV_COMMAND* commands, u32 count,
                      const u32* status) {
    const char* name = call.name;
    if (!cmdproc::Initialized(name)) return -1;
    if (!commands) {
        AppLog("%s: Invalid command program buffer!\n", name);
        return -3;
    }
    if (count > kCmdProcMaxMovieCommands) {
        AppLog("%s: Invalid command program size!\n", name);
        return -1;
    }
    if (call.index && *call.index >= count) {
        AppLog("%s: Invalid command ID!\n", name);
        return -1;
    }
    if (call.needsStatus && !status) {
        AppLog("%s: Invalid status parameter pointer!\n", name);
        return -3;
    }
    if (hCmdProc->state != CMDPROC_STATE_IDLE) {
        AppLog("%s: Invalid state for %s a movie program!\n", name, call.doing);
        return -1;
    }
    return 0;
}

}  // namespace

i32 CmdProcProcessMovieProgram(const tagMVOBJ_NAV_COMMAND* commands, u32 count, u32* statusParameter) {
    if (const i32 refused = CheckMovieProgram({"CmdProcProcessMovieProgram", "processing", nullptr, true},
                                              commands, count, statusParameter))
        return refused;
    tagCMDPROC_HANDLE& h = *hCmdProc;
    cmdproc::LoadProgram(h.movieProgram, commands, count);
    h.state = CMDPROC_STATE_MOVIE;
    cmdproc::SetRepeatOn(h, 0);
    h.haltRequested = 0;
    cmdproc::SetCommandIndex(h.movieProgram, 0);
    return CmdProcExecuteCommandProgram(&h.movieProgram, statusParameter);
}

i32 CmdProcLoadMovieProgram(const tagMVOBJ_NAV_COMMAND* commands, u32 count, u32 commandIndex) {
    if (const i32 refused = CheckMovieProgram({"CmdProcLoadMovieProgram", "loading", &commandIndex, false},
                                              commands, count, nullptr))
        return refused;
    tagCMDPROC_HANDLE& h = *hCmdProc;
    cmdproc::SetRepeatOn(h, 0);
    cmdproc::LoadProgram(h.movieProgram, commands, count);
    // Only a program that waits on a playlist can be picked up without
    // running anything: its play command is where it stands.
    if (!cmdproc::IsPlayCommand(h.movieProgram.commands[commandIndex])) {
        AppLog("CmdProcLoadMovieProgram: Invalid current command for loading a movie program!\n");
        return -1;
    }
    cmdproc::SetCommandIndex(h.movieProgram, commandIndex);
    h.state = CMDPROC_STATE_WAITING;
    return CMDPROC_STATUS_PLAYING;
}

i32 CmdProcResumeMovieProgram(const tagMVOBJ_NAV_COMMAND* commands, u32 count, u32 commandIndex,
                              u32* statusParameter) {
    if (const i32 refused = CheckMovieProgram({"CmdProcResumeMovieProgram", "resuming", &commandIndex, true},
                                              commands, count, statusParameter))
        return refused;
    tagCMDPROC_HANDLE& h = *hCmdProc;
    cmdproc::SetRepeatOn(h, 0);
    cmdproc::LoadProgram(h.movieProgram, commands, count);
    if (cmdproc::IsPlayCommand(h.movieProgram.commands[commandIndex])) {
        // Suspended while its playlist played: the playlist picks up where it
        // was and the program waits on it again.
        if (navcmd::UnderPlayCtrlSemaphore([] { return PlayCtrlResume(); }) != 0) {
            AppLog("CmdProcResumeMovieProgram: Failed to resume playback!\n");
            return -1;
        }
        cmdproc::SetCommandIndex(h.movieProgram, commandIndex);
        h.state = CMDPROC_STATE_WAITING;
        return CMDPROC_STATUS_PLAYING;
    }
    // Suspended by a call: the registers come back as they were and the
    // program goes on after the command that called away.
    if (PlayCtrlLoadBackupPSR() != 0) AppLog("CmdProcResumeMovieProgram: Failed to restore PSR's!\n");
    h.state = CMDPROC_STATE_MOVIE;
    h.haltRequested = 0;
    cmdproc::SetCommandIndex(h.movieProgram, commandIndex + 1);
    return CmdProcExecuteCommandProgram(&h.movieProgram, statusParameter);
}

i32 CmdProcSuspendMovieProgram(u32* commandIndex) {
    tagCMDPROC_HANDLE* h = cmdproc::Initialized("CmdProcSuspendMovieProgram");
    if (!h) return -1;
    if (!commandIndex) {
        AppLog("CmdProcSuspendMovieProgram: NULL pointer!\n");
        return -3;
    }
    if (h->state == CMDPROC_STATE_WAITING) {
        if (navcmd::UnderPlayCtrlSemaphore([] { return PlayCtrlSuspend(); }) != 0) {
            AppLog("CmdProcSuspendMovieProgram: Failed to suspend playback!\n");
            return -1;
        }
    } else if (h->state == CMDPROC_STATE_MOVIE || h->state == CMDPROC_STATE_BUTTON) {
        if (PlayCtrlStoreBackupPSR() != 0) {
            AppLog("CmdProcSuspendMovieProgram: Failed to backup PSR's!\n");
            return -1;
        }
    } else {
        AppLog("CmdProcSuspendMovieProgram: Invalid state to suspend!\n");
        return -1;
    }
    *commandIndex = h->movieProgram.commandIndex;
    h->state = CMDPROC_STATE_IDLE;
    return 0;
}

i32 CmdProcTerminateMovieProgram(void) {
    tagCMDPROC_HANDLE* h = cmdproc::Initialized("CmdProcTerminateMovieProgram");
    if (!h) return -1;
    if (h->state == CMDPROC_STATE_IDLE) {
        AppLog("CmdProcTerminateMovieProgram: Invalid state to terminate!\n");
        return -1;
    }
    i32 result = 0;
    if (h->state == CMDPROC_STATE_WAITING &&
        navcmd::UnderPlayCtrlSemaphore([] { return PlayCtrlStop(); }) != 0) {
        AppLog("CmdProcTerminateMovieProgram: Failed to terminate playlist!\n");
        result = -1;
    }
    h->state = CMDPROC_STATE_IDLE;
    return result;
}

i32 CmdProcProcessButtonProgram(const tagMVOBJ_NAV_COMMAND* commands, u32 count, u32* statusParameter) {
    tagCMDPROC_HANDLE* h = cmdproc::Initialized("CmdProcProcessButtonProgram");
    if (!h) return -1;
    if (!commands) {
        AppLog("CmdProcProcessButtonProgram: Invalid command program buffer!\n");
        return -3;
    }
    if (count > kCmdProcMaxButtonCommands) {
        AppLog("CmdProcProcessButtonProgram: Invalid command program size!\n");
        return -1;
    }
    if (!statusParameter) {
        AppLog("CmdProcProcessButtonProgram: Invalid status parameter pointer!\n");
        return -3;
    }
    // A button acts while the movie program waits on its playlist.
    if (h->state != CMDPROC_STATE_WAITING) {
        AppLog("CmdProcProcessButtonProgram: Invalid state for processing a button program!\n");
        return -1;
    }
    cmdproc::LoadProgram(h->buttonProgram, commands, count);
    h->state = CMDPROC_STATE_BUTTON;
    h->haltRequested = 0;
    cmdproc::SetCommandIndex(h->buttonProgram, 0);
    return CmdProcExecuteCommandProgram(&h->buttonProgram, statusParameter);
}

i32 CmdProcPlaybackComplete(u32* statusParameter) {
    tagCMDPROC_HANDLE* h = cmdproc::Initialized("CmdProcPlaybackComplete");
    if (!h) return -1;
    if (!statusParameter) {
        AppLog("CmdProcPlaybackComplete: Invalid status parameter pointer!\n");
        return -3;
    }
    if (h->state != CMDPROC_STATE_WAITING) {
        AppLog("CmdProcPlaybackComplete: Invalid state for playback complete!\n");
        return -1;
    }
    // Title repeat starts the program over; otherwise it goes on after the
    // play command it waited on.
    cmdproc::SetCommandIndex(h->movieProgram, h->repeatOn == 1 ? 0 : h->movieProgram.commandIndex + 1);
    h->state = CMDPROC_STATE_MOVIE;
    h->haltRequested = 0;
    return CmdProcExecuteCommandProgram(&h->movieProgram, statusParameter);
}
