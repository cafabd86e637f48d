// What the command processor's own functions share: the initialisation check
// every entry point starts with, and the one block copy that loads a program.
#pragma once

#include "core/bdrom/hdmvmod/cmdproc.h"

namespace cmdproc {

// The processor's handle, or null with "<name>: Command Processor not
// initialized!" logged.
tagCMDPROC_HANDLE* Initialized(const char* name);

// Copies `count` commands (at most the record's capacity, checked by the
// caller) into the program and sets its count; the caller's array is not
// kept.
void LoadProgram(tagCMDPROC_PROGRAM& program, const tagMVOBJ_NAV_COMMAND* commands, u32 count);

// True for the three commands that start a playlist (rows 8 to 10).
bool IsPlayCommand(const tagMVOBJ_NAV_COMMAND& cmd);

}  // namespace cmdproc
