// The execute loop: one program's commands, one after another through the
// handler table, until a command hands control elsewhere, the program ends
// or a command fails. A program that never ends still lets other tasks run:
// the loop sleeps briefly after every kCmdProcPaceCommands commands.
#include "core/bdrom/hdmvmod/cmdproc_handle.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// A run that stops on a result: a failure leaves no program running.
i32 Leave(tagCMDPROC_HANDLE& h, i32 result) {
    if (result < 0) h.state = CMDPROC_STATE_IDLE;
    return result;
}

// SetButtonPage, and a SetStream that changes the interactive-graphics
// stream, end a button program: the menu they set up is what the user acts
// on next.
bool EndsButtonProgram(u32 type, const tagMVOBJ_NAV_COMMAND& cmd) {
    return type == NAVCMD_TYPE_SET_BUTTON_PAGE || (type == NAVCMD_TYPE_SET_STREAM && (cmd.source >> 31) != 0);
}

}  // namespace

i32 CmdProcExecuteCommandProgram(tagCMDPROC_PROGRAM* program, u32* statusParameter) {
    if (!program) {
        AppLog("CmdProcExecuteCommandProgram: Null pointer!\n");
        return -3;
    }
    if (!statusParameter) {
        AppLog("CmdProcExecuteCommandProgram: Invalid status parameter pointer!\n");
        return -3;
    }
    tagCMDPROC_HANDLE* h = cmdproc::Initialized("CmdProcExecuteCommandProgram");
    if (!h) return -1;
    if (h->haltRequested) return 0;

    i32 result = 0;
    u32 sincePause = 0;
    for (;;) {
        if (result != 0) return Leave(*h, result);
        if (program->commandIndex >= program->commandCount) {
            // A movie program that ends is done; a button program that ends
            // leaves the movie program waiting on its playlist.
            h->state = h->state == CMDPROC_STATE_MOVIE ? CMDPROC_STATE_IDLE : CMDPROC_STATE_WAITING;
            return 0;
        }
        const tagMVOBJ_NAV_COMMAND& cmd = program->commands[program->commandIndex];
        const u32 type = NavCmdGetCommandType(&cmd);
        if (type >= NAVCMD_TYPE_COUNT) {
            AppLog("CmdProcExecuteCommandProgram: Unknown command!\n");
            result = 0;
        } else if (!h->handlerTable) {
            AppLog("CmdProcExecuteCommandProgram: NULL function pointer!\n");
            h->state = CMDPROC_STATE_IDLE;
            return -1;
        } else {
            const u32 stateBefore = h->state;
            result = h->handlerTable[type](h, &cmd, statusParameter);
            if (stateBefore == CMDPROC_STATE_BUTTON && EndsButtonProgram(type, cmd)) {
                cmdproc::SetCommandIndex(*program, program->commandCount);
                h->state = CMDPROC_STATE_WAITING;
                return Leave(*h, result);
            }
            if (type == NAVCMD_TYPE_RESUME && result == CMDPROC_STATUS_RESUME &&
                PlayCtrlIsPSRBackupValid() == 0) {
                // Nothing was suspended to go back to: the Resume is dropped
                // and the program goes on, still the program it was (the
                // handler already let a button program go).
                h->haltRequested = 0;
                h->state = stateBefore;
                result = 0;
            }
        }
        if (h->haltRequested) return Leave(*h, result);
        if (++sincePause == kCmdProcPaceCommands) {
            (void)OS_TaskDelayMsec(kCmdProcPaceMsec);
            sincePause = 0;
        }
        cmdproc::SetCommandIndex(*program, program->commandIndex + 1);
    }
}
