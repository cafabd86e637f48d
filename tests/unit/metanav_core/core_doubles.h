// Interposed calls of the engine object's tests: failures injected at chosen
// steps of Initialize, a scripted play rate, and the drive's spin-ups counted.
// Each does nothing until armed; Reset() disarms them all.
#pragma once

#include <functional>

#include "util/types.h"

namespace coretest {

void Reset();

// OS_MemAlloc: the `nth` (from 1) allocation of exactly `size` bytes on the
// calling thread fails.
void FailAllocation(u32 size, u32 nth = 1);
// OS_TaskSpawnParam: the next spawn of a task of this name fails, as the OS
// layer reports it (0xFFFFFFFF).
void FailTaskSpawn(const char* name);
// PECreateiStreamCtrl: the next call runs `before` (on the caller's thread)
// and then fails without making the stream control.
void FailStreamCtrlCreate(std::function<void()> before = {});
bool StreamCtrlCreateFailed();

// PEiStreamCtrlGetRate answers `result` and, on success, a record whose rate
// word is `rate`, instead of asking the presentation engine.
void ScriptRate(i32 result, u32 rate);
// LoaderResume calls since Reset (passed on to the drive).
u32 LoaderResumes();

}  // namespace coretest
