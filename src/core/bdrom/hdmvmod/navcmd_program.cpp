// The program-control handlers: Nop, Goto, Break, the jump and call commands
// and Resume. They move the running program's counter or end the run with a
// status for the command processor; none of them calls playback control.
#include "core/bdrom/hdmvmod/navcmd_handlers.h"

namespace {

using namespace navcmd;

// A button program that ends its run waits for the movie program again.
void EndRun(tagCMDPROC_HANDLE& h) {
    if (h.state == CMDPROC_STATE_BUTTON) h.state = CMDPROC_STATE_WAITING;
    h.haltRequested = 1;
}

// The jump and call commands: the object or title number goes to the
// processor untested, as the run's status parameter.
i32 Branch(const char* name, i32 result, tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status) {
    if (const int bad = CheckHandleAndCommand(name, h, cmd)) return bad;
    // A missing status parameter is the caller's fault, reported as the handle's.
    if (!status) return InvalidHandle(name);
    if (!OneTarget(*cmd)) return InvalidOperand(name);
    *status = DstValue(*cmd);
    EndRun(*h);
    return result;
}

}  // namespace

i32 NavCmdNop(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return 0; }

i32 NavCmdGoto(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    if (const int bad = CheckHandleAndCommand("NavCmdGoto", h, cmd)) return bad;
    if (!OneTarget(*cmd)) return InvalidOperand("NavCmdGoto");
    // The loop advances after every command; a target past the end ends the
    // program there, and target 0 wraps to the index before the first.
    cmdproc::SetCommandIndex(RunningProgram(*h), DstValue(*cmd) - 1);
    return 0;
}

i32 NavCmdBreak(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND*, u32*) {
    // Break and Resume never look at the command.
    if (!h) return InvalidHandle("NavCmdBreak");
    h->state = h->state == CMDPROC_STATE_MOVIE ? CMDPROC_STATE_IDLE : CMDPROC_STATE_WAITING;
    h->haltRequested = 1;
    return 0;
}

i32 NavCmdJumpObject(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status) {
    return Branch("NavCmdJumpObject", CMDPROC_STATUS_JUMP_OBJECT, h, cmd, status);
}

i32 NavCmdJumpTitle(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status) {
    return Branch("NavCmdJumpTitle", CMDPROC_STATUS_JUMP_TITLE, h, cmd, status);
}

i32 NavCmdCallObject(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status) {
    return Branch("NavCmdCallObject", CMDPROC_STATUS_CALL_OBJECT, h, cmd, status);
}

i32 NavCmdCallTitle(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status) {
    return Branch("NavCmdCallTitle", CMDPROC_STATUS_CALL_TITLE, h, cmd, status);
}

i32 NavCmdResume(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND*, u32*) {
    if (!h) return InvalidHandle("NavCmdResume");
    EndRun(*h);
    return CMDPROC_STATUS_RESUME;
}
