// Not built yet: the play, link, still and set-system handlers. Each stub goes when its function is built.
#include "core/bdrom/hdmvmod/navcmd_handlers.h"
#include "util/not_built.h"

// As with the other handlers, -1 ends the running program and leaves the processor idle.
i32 NavCmdStillOn(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdStillOn", -1); }
i32 NavCmdStillOff(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdStillOff", -1); }
// In a button program, a SetStream with bit 31 of its source set ends the program whatever the
// result. The loop first moves the index to the end and sets the waiting state, then the -1 turns
// that state to idle.
i32 NavCmdSetStream(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdSetStream", -1); }
i32 NavCmdSetNVTimer(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdSetNVTimer", -1); }
// Ends a button program in the same way, but without a condition on the operands. In a movie
// program the -1 takes the ordinary failure path.
i32 NavCmdSetButtonPage(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdSetButtonPage", -1); }
i32 NavCmdEnableButton(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdEnableButton", -1); }
i32 NavCmdDisableButton(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdDisableButton", -1); }
i32 NavCmdSetSecondaryStream(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdSetSecondaryStream", -1); }
i32 NavCmdPopupMenuOff(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdPopupMenuOff", -1); }
i32 NavCmdSetOutputMode(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdSetOutputMode", -1); }
i32 NavCmdSetStreamSS(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdSetStreamSS", -1); }
