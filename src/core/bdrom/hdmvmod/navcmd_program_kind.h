// The checks of the commands that run in one kind of program only (the play
// commands in a movie program; link, terminate and still in a button
// program), and how those commands hand the processor back to waiting.
#pragma once

#include "core/bdrom/hdmvmod/cmdproc.h"

namespace navcmd {

// The handle, then the state: "<name>: Invalid handle!" and -3, or
// "<name>: Command not allowed!" and -1 unless the processor is in `state`.
// For the commands that never look at their command.
int CheckRunsIn(const char* name, const tagCMDPROC_HANDLE* h, u32 state);
// The same with the command pointer checked between the two.
int CheckRunsIn(const char* name, const tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32 state);

// The command has handed playback on: the run stops and the processor waits
// for what playback control reports next.
inline void WaitForPlayback(tagCMDPROC_HANDLE& h) {
    h.state = CMDPROC_STATE_WAITING;
    h.haltRequested = 1;
}

}  // namespace navcmd
