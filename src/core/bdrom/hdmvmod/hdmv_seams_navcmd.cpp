// Not built yet: the decoder and the program-control, compare and register handlers. Each stub goes when its function is built.
#include "core/bdrom/hdmvmod/navcmd_handlers.h"
#include "util/not_built.h"

// All handlers share this signature because the execute loop calls them through one table, indexed
// by command type. A negative result stops the program and sets the processor idle. The loop has
// usually stepped on by then: if command 4 fails without a halt request, the index already stands
// at 5 when the loop returns -1.
i32 NavCmdBC(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdBC", -1); }
// The loop leaves on any nonzero result, not just on failures. A comparison therefore cannot
// report true or false through its return value; 0 has to mean that the program goes on.
i32 NavCmdEQ(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdEQ", -1); }
i32 NavCmdNE(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdNE", -1); }
i32 NavCmdGE(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdGE", -1); }
i32 NavCmdGT(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdGT", -1); }
i32 NavCmdLE(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdLE", -1); }
i32 NavCmdLT(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdLT", -1); }
// The register commands fail before looking at their operands, so no register changes.
i32 NavCmdMove(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdMove", -1); }
i32 NavCmdSwap(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdSwap", -1); }
i32 NavCmdAdd(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdAdd", -1); }
i32 NavCmdSub(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdSub", -1); }
i32 NavCmdMul(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdMul", -1); }
// A zero divisor makes no difference here, as the operands are not read.
i32 NavCmdDiv(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdDiv", -1); }
i32 NavCmdMod(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdMod", -1); }
// Takes no number from cmdprocNextRandom, so the processor's random sequence stays where it was.
i32 NavCmdRnd(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdRnd", -1); }
i32 NavCmdAnd(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdAnd", -1); }
i32 NavCmdOr(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdOr", -1); }
i32 NavCmdXor(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdXor", -1); }
i32 NavCmdBitSet(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdBitSet", -1); }
i32 NavCmdBitClear(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdBitClear", -1); }
i32 NavCmdShiftLeft(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdShiftLeft", -1); }
i32 NavCmdShiftRight(tagCMDPROC_HANDLE*, const tagMVOBJ_NAV_COMMAND*, u32*) { return NotBuiltYet("NavCmdShiftRight", -1); }
