// The command processor's life (its one handle, with the handler table built
// at run time) and the small queries and settings of the handle.
#include <cstring>

#include "core/bdrom/hdmvmod/cmdproc_handle.h"
#include "core/bdrom/hdmvmod/navcmd_handlers.h"
#include "os/os.h"
#include "util/log.h"

// Set as the last step of CmdProcInitialize and cleared in CmdProcUninitialize before the memory
// is released.
tagCMDPROC_HANDLE* hCmdProc = nullptr;

namespace {

// One handler per row, indexed by the row constants so that a row can never
// land on its neighbour's handler.
void FillHandlerTable(NavCmdHandler* table) {
    // The table's memory is not cleared by this code, so a new row constant needs its own line
    // here, or its entry holds no valid handler.
    table[NAVCMD_TYPE_NOP] = NavCmdNop;
    table[NAVCMD_TYPE_GOTO] = NavCmdGoto;
    table[NAVCMD_TYPE_BREAK] = NavCmdBreak;
    table[NAVCMD_TYPE_JUMP_OBJECT] = NavCmdJumpObject;
    table[NAVCMD_TYPE_JUMP_TITLE] = NavCmdJumpTitle;
    table[NAVCMD_TYPE_CALL_OBJECT] = NavCmdCallObject;
    table[NAVCMD_TYPE_CALL_TITLE] = NavCmdCallTitle;
    table[NAVCMD_TYPE_RESUME] = NavCmdResume;
    table[NAVCMD_TYPE_PLAY_PL] = NavCmdPlayPL;
    table[NAVCMD_TYPE_PLAY_PL_AT_PI] = NavCmdPlayPLatPI;
    table[NAVCMD_TYPE_PLAY_PL_AT_MK] = NavCmdPlayPLatMK;
    table[NAVCMD_TYPE_TERMINATE_PL] = NavCmdTerminatePL;
    table[NAVCMD_TYPE_LINK_PI] = NavCmdLinkPI;
    table[NAVCMD_TYPE_LINK_MK] = NavCmdLinkMK;
    table[NAVCMD_TYPE_STILL_ON] = NavCmdStillOn;
    table[NAVCMD_TYPE_STILL_OFF] = NavCmdStillOff;
    table[NAVCMD_TYPE_BC] = NavCmdBC;
    table[NAVCMD_TYPE_EQ] = NavCmdEQ;
    table[NAVCMD_TYPE_NE] = NavCmdNE;
    table[NAVCMD_TYPE_GE] = NavCmdGE;
    table[NAVCMD_TYPE_GT] = NavCmdGT;
    table[NAVCMD_TYPE_LE] = NavCmdLE;
    table[NAVCMD_TYPE_LT] = NavCmdLT;
    table[NAVCMD_TYPE_MOVE] = NavCmdMove;
    table[NAVCMD_TYPE_SWAP] = NavCmdSwap;
    table[NAVCMD_TYPE_ADD] = NavCmdAdd;
    table[NAVCMD_TYPE_SUB] = NavCmdSub;
    table[NAVCMD_TYPE_MUL] = NavCmdMul;
    table[NAVCMD_TYPE_DIV] = NavCmdDiv;
    table[NAVCMD_TYPE_MOD] = NavCmdMod;
    table[NAVCMD_TYPE_RND] = NavCmdRnd;
    table[NAVCMD_TYPE_AND] = NavCmdAnd;
    table[NAVCMD_TYPE_OR] = NavCmdOr;
    table[NAVCMD_TYPE_XOR] = NavCmdXor;
    table[NAVCMD_TYPE_BIT_SET] = NavCmdBitSet;
    table[NAVCMD_TYPE_BIT_CLEAR] = NavCmdBitClear;
    table[NAVCMD_TYPE_SHIFT_LEFT] = NavCmdShiftLeft;
    table[NAVCMD_TYPE_SHIFT_RIGHT] = NavCmdShiftRight;
    table[NAVCMD_TYPE_SET_STREAM] = NavCmdSetStream;
    table[NAVCMD_TYPE_SET_NV_TIMER] = NavCmdSetNVTimer;
    table[NAVCMD_TYPE_SET_BUTTON_PAGE] = NavCmdSetButtonPage;
    table[NAVCMD_TYPE_ENABLE_BUTTON] = NavCmdEnableButton;
    table[NAVCMD_TYPE_DISABLE_BUTTON] = NavCmdDisableButton;
    table[NAVCMD_TYPE_SET_SECONDARY_STREAM] = NavCmdSetSecondaryStream;
    table[NAVCMD_TYPE_POPUP_MENU_OFF] = NavCmdPopupMenuOff;
    table[NAVCMD_TYPE_SET_OUTPUT_MODE] = NavCmdSetOutputMode;
    table[NAVCMD_TYPE_SET_STREAM_SS] = NavCmdSetStreamSS;
}

}  // namespace

namespace cmdproc {

// Returns the handle itself, so a caller gets the check, the log line under its own name and the
// pointer in one call. Null means the caller must give up.
tagCMDPROC_HANDLE* Initialized(const char* name) {
    if (!hCmdProc) AppLog("%s: Command Processor not initialized!\n", name);
    return hCmdProc;
}

// Replaces the commands and their count but leaves commandIndex as it was, so the caller has to
// set the starting point. The count is copied as given and must already fit the program's array.
// It is widened to size_t before the multiplication, so the byte size is not worked out in 32
// bits.
void LoadProgram(tagCMDPROC_PROGRAM& program, const tagMVOBJ_NAV_COMMAND* commands, u32 count) {
    std::memcpy(program.commands, commands, std::size_t{count} * sizeof(tagMVOBJ_NAV_COMMAND));
    program.commandCount = count;
}

// Tells whether a command is one of the three that start a playlist. A further play row in the
// handler table would have to be added here too.
bool IsPlayCommand(const tagMVOBJ_NAV_COMMAND& cmd) {
    const u32 type = NavCmdGetCommandType(&cmd);
    return type == NAVCMD_TYPE_PLAY_PL || type == NAVCMD_TYPE_PLAY_PL_AT_PI ||
           type == NAVCMD_TYPE_PLAY_PL_AT_MK;
}

}  // namespace cmdproc

// Builds the handle in a local pointer and publishes it at the end, so a failure on the way leaves
// hCmdProc null and a later call can try again. A second call while a processor exists fails and
// leaves that one untouched.
i32 CmdProcInitialize(void) {
    if (hCmdProc) {
        AppLog("CmdProcInitialize: Already created!\n");
        return -1;
    }
    auto* h = static_cast<tagCMDPROC_HANDLE*>(OS_MemAlloc(sizeof(tagCMDPROC_HANDLE)));
    if (!h) {
        AppLog("CmdProcInitialize: Failure creating local handle!\n");
        return -1;
    }
    // Everything zero: both programs empty, no halt, no repeat, and no
    // navigation-timer object until a SetNVTimer names one.
    std::memset(static_cast<void*>(h), 0, sizeof(*h));
    // The handle is already allocated here, so a failure of this second allocation has to free it
    // before returning.
    h->handlerTable = static_cast<NavCmdHandler*>(OS_MemAlloc(NAVCMD_TYPE_COUNT * sizeof(NavCmdHandler)));
    if (!h->handlerTable) {
        AppLog("CmdProcInitialize: Failure creating array of function pointers!\n");
        OS_MemFree(h);
        return -1;
    }
    FillHandlerTable(h->handlerTable);
    // The zero fill does not give a valid state, since CMDPROC_STATE_IDLE is 1, so it is set
    // explicitly.
    h->state = CMDPROC_STATE_IDLE;
    cmdprocSeedRandom(OS_GetTicks());
    hCmdProc = h;
    return 0;
}

i32 CmdProcUninitialize(void) {
    tagCMDPROC_HANDLE* h = hCmdProc;
    if (!h) {
        AppLog("CmdProcUninitialize: Not initialized!\n");
        return -1;
    }
    // A program still running or waiting takes its playlist down with it.
    if (h->state != CMDPROC_STATE_IDLE) (void)CmdProcTerminateMovieProgram();
    // Cleared after the termination above, which takes no handle argument, and before the memory
    // goes, so that the global does not point at freed memory.
    hCmdProc = nullptr;
    // The table goes first because its address is kept in the handle.
    OS_MemFree(h->handlerTable);
    OS_MemFree(h);
    return 0;
}

i32 CmdProcSetRepeat(u32 value) {
    tagCMDPROC_HANDLE* h = cmdproc::Initialized("CmdProcSetRepeat");
    if (!h) return -1;
    // Repeat belongs to the playlist the movie program waits on.
    if (h->state != CMDPROC_STATE_WAITING) {
        // Idle, movie and button states are all refused, and the flag keeps its value.
        AppLog("CmdProcSetRepeat: Invalid state to set repeat!\n");
        return -1;
    }
    // The value is stored as given, not reduced to 0 or 1, and CmdProcIsRepeatOn returns it
    // unchanged.
    cmdproc::SetRepeatOn(*h, value);
    return 0;
}

u32 CmdProcIsRepeatOn(void) {
    const tagCMDPROC_HANDLE* h = cmdproc::Initialized("CmdProcIsRepeatOn");
    return h ? __atomic_load_n(&h->repeatOn, __ATOMIC_RELAXED) : 0;
}

// After a play command the index stays on that command, so while the playlist runs this names the
// command that started it. A 0 means either the first command or no processor.
u32 CmdProcGetNavCmdID(void) {
    const tagCMDPROC_HANDLE* h = cmdproc::Initialized("CmdProcGetNavCmdID");
    return h ? __atomic_load_n(&h->movieProgram.commandIndex, __ATOMIC_RELAXED) : 0;
}

i32 CmdProcGetNVTimerJumpObject(u32* objectId) {
    const tagCMDPROC_HANDLE* h = cmdproc::Initialized("CmdProcGetNVTimerJumpObject");
    if (!h) return -1;
    // Checked after the handle, so with no processor a null pointer still gives -1 rather than -3.
    // On either failure nothing is written.
    if (!objectId) {
        AppLog("CmdProcGetNVTimerJumpObject: NULL pointer!\n");
        return -3;
    }
    *objectId = h->nvTimerJumpObject;
    // Success does not prove that a timer object was named: until one is, the value handed out is
    // the 0 from the zero fill.
    return 0;
}
