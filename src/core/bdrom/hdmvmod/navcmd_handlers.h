// The handlers of the navigation commands, one per row of the handler table,
// in its order. Each checks its handle, command and operands before it acts,
// and returns 0, a processor status (1 to 7), -1 or -3.
#pragma once

#include "core/bdrom/hdmvmod/cmdproc.h"

extern "C" {
// program control
i32 NavCmdNop(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdGoto(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// Option 2 of branch sub-group 0. Options 0 to 2 there give Nop, Goto and Break, and a higher one
// decodes as invalid.
i32 NavCmdBreak(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdJumpObject(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdJumpTitle(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdCallObject(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdCallTitle(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// The last of the jump sub-group: option 4 added to the JumpObject row, 3, gives row 7.
i32 NavCmdResume(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// play and link
i32 NavCmdPlayPL(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdPlayPLatPI(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdPlayPLatMK(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// Option 3 of the play sub-group, so 8 + 3 gives row 11; the two link commands follow as options 4
// and 5.
i32 NavCmdTerminatePL(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdLinkPI(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdLinkMK(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// Decoded from set-system option 8, although its row, 14, lies among the branch rows. It is
// refused outside a button program and never reads `cmd`.
i32 NavCmdStillOn(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdStillOff(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// compare
i32 NavCmdBC(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// When the values differ, the command index moves on by one and the loop's own advance adds
// another: a failed compare at index 4 continues at 6.
i32 NavCmdEQ(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdNE(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// The order compares are unsigned, so 0xFFFFFFFF counts as greater than 1, not as -1.
i32 NavCmdGE(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdGT(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdLE(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdLT(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// registers
i32 NavCmdMove(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// Option 2 of the set sub-group. Its options 1 to 15 map in order to rows 23 to 37, from Move to
// ShiftRight.
i32 NavCmdSwap(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdAdd(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdSub(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdMul(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdDiv(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdMod(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdRnd(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdAnd(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdOr(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdXor(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdBitSet(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdBitClear(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdShiftLeft(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdShiftRight(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// set-system
i32 NavCmdSetStream(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdSetNVTimer(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// Each half applies only if bit 31 of its operand is set; with neither set it returns 0 without
// calling playback control. An immediate source of 0xC0000003 gives page 3 with the out effect
// off, sent as 0x80000003.
i32 NavCmdSetButtonPage(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// The button id is the low 16 bits of an immediate destination, so 0x00010005 names button 5. A
// register destination supplies its whole value.
i32 NavCmdEnableButton(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdDisableButton(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdSetSecondaryStream(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// Checks only the handle and the command pointer, as it takes no operands.
i32 NavCmdPopupMenuOff(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
i32 NavCmdSetOutputMode(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
// Set-system option 11 and the last row, 46. Options 10 and 11 are decoded case by case, because 8
// and 9 lead to the still commands.
i32 NavCmdSetStreamSS(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status);
}
