// Not built yet: the command processor. Each stub goes when its function is built.
#include "core/bdrom/hdmvmod/cmdproc.h"
#include "util/not_built.h"

// Starts null, and the run functions read null as "not initialized". HdmvModUninitialize tests it
// too, so with no processor it skips CmdProcUninitialize.
tagCMDPROC_HANDLE* hCmdProc = nullptr;

// With -1 as the result, Build fails at its last step, after the task is already running.
// HdmvModInitialize then takes the whole module down again and returns -1.
i32 CmdProcInitialize(void) { return NotBuiltYet("CmdProcInitialize", -1); }
i32 CmdProcUninitialize(void) { return NotBuiltYet("CmdProcUninitialize", -1); }
i32 CmdProcProcessMovieProgram(const tagMVOBJ_NAV_COMMAND*, u32, u32*) { return NotBuiltYet("CmdProcProcessMovieProgram", -1); }
i32 CmdProcLoadMovieProgram(const tagMVOBJ_NAV_COMMAND*, u32, u32) { return NotBuiltYet("CmdProcLoadMovieProgram", -1); }
i32 CmdProcResumeMovieProgram(const tagMVOBJ_NAV_COMMAND*, u32, u32, u32*) { return NotBuiltYet("CmdProcResumeMovieProgram", -1); }
i32 CmdProcSuspendMovieProgram(u32*) { return NotBuiltYet("CmdProcSuspendMovieProgram", -1); }
i32 CmdProcTerminateMovieProgram(void) { return NotBuiltYet("CmdProcTerminateMovieProgram", -1); }
i32 CmdProcProcessButtonProgram(const tagMVOBJ_NAV_COMMAND*, u32, u32*) { return NotBuiltYet("CmdProcProcessButtonProgram", -1); }
i32 CmdProcPlaybackComplete(u32*) { return NotBuiltYet("CmdProcPlaybackComplete", -1); }
i32 CmdProcSetRepeat(u32) { return NotBuiltYet("CmdProcSetRepeat", -1); }
// The unsigned getters give 0u, because -1 in a u32 would read as 4294967295. Here 0 means no
// repeat: playback completion starts the program over on a repeat value of 1.
u32 CmdProcIsRepeatOn(void) { return NotBuiltYet("CmdProcIsRepeatOn", 0u); }
u32 CmdProcGetNavCmdID(void) { return NotBuiltYet("CmdProcGetNavCmdID", 0u); }
i32 CmdProcGetNVTimerJumpObject(u32*) { return NotBuiltYet("CmdProcGetNVTimerJumpObject", -1); }
i32 CmdProcExecuteCommandProgram(tagCMDPROC_PROGRAM*, u32*) { return NotBuiltYet("CmdProcExecuteCommandProgram", -1); }
