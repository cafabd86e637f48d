// The interactive-graphics commands that reach stream control, as a test
// binary over the real decoder records them: ig_commands_sent_impl.h,
// included by exactly one source of the binary, interposes
// PEiStreamCtrlSendIGCmd, passes each command on and keeps it with stream
// control's answer.
#pragma once

#include <cstdint>
#include <vector>

#include "util/types.h"

struct SentIg {
    u32 command;
    uintptr_t argument;
    u32 argument2;
    u8 flag;
    i32 result;  // what stream control answered
};

std::vector<SentIg> SentIgOf(u32 command);
void ClearSentIg();
