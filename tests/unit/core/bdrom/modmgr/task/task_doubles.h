// The module manager task tests' stand-ins for what the module manager
// drives: playback control, the HDMV module, stream control and window
// configuration, the title switching, the event manager and the disc
// handling. Each call is noted in order, one line each ("ModMgrStartTitle 3
// 0 1"), and answered with the result the test set (0 at first); the BD-J
// module's calls, the file system's title number and the withdrawal of its
// callback are noted too and passed on to their stand-ins; the read of the
// disc's application info is passed on unless a result is set for it.
// The plain binary interposes them from task_doubles.cpp, the threads binary
// from task_doubles_threads_test.cpp.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

namespace taskdoubles {

// Forgets the calls and every answer set.
void Reset();
std::vector<std::string> Calls();
// The calls whose line starts with `prefix`.
std::vector<std::string> CallsOf(const std::string& prefix);

// What the call of that name answers from now on.
void SetResult(const std::string& name, int result);
// PlayCtrlGetState, HdmvModGetState, ModMgrGetTitle and the prefill flag.
void SetPlayCtrlState(u32 state);
void SetHdmvState(u32 state);
void SetTitle(u32 title);
void SetPrefillFlag(u32 flag);

// While held, the event manager keeps "ModMgrTask" on the event it got,
// waiting through the OS layer.
void HoldEvents(bool hold);

// From now on, closing the BD-J module first sends it the system event
// `type` and waits (through the OS layer) for the running script's callback
// to return: a script that still runs calls back while its module closes,
// as a real module's applications may while they wind down.
void CallbackDuringClose(u32 type);

}  // namespace taskdoubles
