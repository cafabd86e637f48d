// The HDMV command processor: one movie program and, while it waits on its
// playlist, one button program, each with its own program counter, run
// command by command through the handler table. Runs on "HdmvModTask" only;
// created and deleted around that task's life.
#pragma once

#include "core/bdrom/hdmvmod/navcmd.h"

inline constexpr u32 kCmdProcMaxMovieCommands = 51200;
inline constexpr u32 kCmdProcMaxButtonCommands = 255;
// The loop sleeps this long after every kCmdProcPaceCommands commands.
inline constexpr u32 kCmdProcPaceCommands = 1001;
inline constexpr u32 kCmdProcPaceMsec = 10;

extern "C" {

enum : u32 {
    CMDPROC_STATE_IDLE = 1,
    CMDPROC_STATE_MOVIE = 2,
    CMDPROC_STATE_BUTTON = 3,
    CMDPROC_STATE_WAITING = 4,
};

enum : i32 {
    CMDPROC_STATUS_END = 0,
    CMDPROC_STATUS_JUMP_OBJECT = 1,
    CMDPROC_STATUS_CALL_OBJECT = 2,
    CMDPROC_STATUS_JUMP_TITLE = 3,
    CMDPROC_STATUS_CALL_TITLE = 4,
    CMDPROC_STATUS_RESUME = 5,
    CMDPROC_STATUS_PLAYING = 6,
    CMDPROC_STATUS_PL_TERMINATED = 7,
};

typedef struct {
    tagMVOBJ_NAV_COMMAND commands[kCmdProcMaxMovieCommands];
    u32 commandCount;
    u32 commandIndex;  // the command being executed; after a play command, that command
} tagCMDPROC_PROGRAM;

struct tagCMDPROC_HANDLE;
typedef i32 (*NavCmdHandler)(tagCMDPROC_HANDLE* handle, const tagMVOBJ_NAV_COMMAND* cmd, u32* statusParameter);

struct tagCMDPROC_HANDLE {
    u32 state;
    u32 haltRequested;
    tagCMDPROC_PROGRAM movieProgram;
    tagCMDPROC_PROGRAM buttonProgram;  // at most kCmdProcMaxButtonCommands loaded
    NavCmdHandler* handlerTable;       // NAVCMD_TYPE_COUNT entries, by row
    u32 nvTimerJumpObject;
    u32 repeatOn;
};

// Null while no processor exists.
extern tagCMDPROC_HANDLE* hCmdProc;

i32 CmdProcInitialize(void);
i32 CmdProcUninitialize(void);
i32 CmdProcProcessMovieProgram(const tagMVOBJ_NAV_COMMAND* commands, u32 count, u32* statusParameter);
i32 CmdProcLoadMovieProgram(const tagMVOBJ_NAV_COMMAND* commands, u32 count, u32 commandIndex);
i32 CmdProcResumeMovieProgram(const tagMVOBJ_NAV_COMMAND* commands, u32 count, u32 commandIndex,
                              u32* statusParameter);
i32 CmdProcSuspendMovieProgram(u32* commandIndex);
i32 CmdProcTerminateMovieProgram(void);
i32 CmdProcProcessButtonProgram(const tagMVOBJ_NAV_COMMAND* commands, u32 count, u32* statusParameter);
i32 CmdProcPlaybackComplete(u32* statusParameter);
i32 CmdProcSetRepeat(u32 value);
u32 CmdProcIsRepeatOn(void);
u32 CmdProcGetNavCmdID(void);
i32 CmdProcGetNVTimerJumpObject(u32* objectId);
i32 CmdProcExecuteCommandProgram(tagCMDPROC_PROGRAM* program, u32* statusParameter);
}

// The processor's own random numbers, for the Rnd command: seeded from the
// OS layer's ticks at initialisation, apart from every other generator of
// the process (playback control's random and shuffle orders keep their
// fixed seeds).
void cmdprocSeedRandom(u32 seed);
u32 cmdprocNextRandom();

namespace cmdproc {

// The program counter and the repeat flag are read on other threads (the
// module manager's queries, through CmdProcGetNavCmdID and
// CmdProcIsRepeatOn) while "HdmvModTask" runs the program: every write is
// one relaxed atomic store and those reads are atomic loads. Reads on the
// task itself need nothing more, it is the only writer.
inline void SetCommandIndex(tagCMDPROC_PROGRAM& program, u32 index) {
    __atomic_store_n(&program.commandIndex, index, __ATOMIC_RELAXED);
}
inline void SetRepeatOn(tagCMDPROC_HANDLE& h, u32 value) {
    __atomic_store_n(&h.repeatOn, value, __ATOMIC_RELAXED);
}

}  // namespace cmdproc

namespace navcmd {

// The program that runs: the movie program in the movie state, the button
// program otherwise.
inline tagCMDPROC_PROGRAM& RunningProgram(tagCMDPROC_HANDLE& h) {
    return h.state == CMDPROC_STATE_MOVIE ? h.movieProgram : h.buttonProgram;
}

// The handle and command checks every handler starts with: "<name>: Invalid
// handle!" or "<name>: Invalid command pointer!" and -3; 0 when both are there.
int CheckHandleAndCommand(const char* name, const tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd);

}  // namespace navcmd
