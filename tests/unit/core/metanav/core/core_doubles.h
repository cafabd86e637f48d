// Interposed calls of the engine object's tests: failures injected at chosen
// steps of Initialize (with the allocation failure and the scripted play rate
// of engine_fault_doubles.h), and the drive's spin-ups counted. Each does
// nothing until armed; Reset() disarms them all.
#pragma once

#include <functional>

#include "doubles/engine_fault_doubles.h"
#include "util/types.h"

namespace coretest {

void Reset();

// OS_TaskSpawnParam: the next spawn of a task of this name fails, as the OS
// layer reports it (0xFFFFFFFF).
void FailTaskSpawn(const char* name);
// PECreateiStreamCtrl: the next call runs `before` (on the caller's thread)
// and then fails without making the stream control.
void FailStreamCtrlCreate(std::function<void()> before = {});
bool StreamCtrlCreateFailed();

// LoaderResume calls since Reset (passed on to the drive).
u32 LoaderResumes();

}  // namespace coretest
