// Faults a test binary can inject into the engine object's calls of the OS
// layer and of stream control: a failing allocation and a scripted play rate.
// The interposers are in engine_fault_doubles_impl.h, which exactly one
// source file of a binary includes.
#pragma once

#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

namespace faults {

// OS_MemAlloc: the `nth` (from 1) allocation of exactly `size` bytes on the
// calling thread fails.
void FailAllocation(u32 size, u32 nth = 1);
void ClearAllocationFailure();

// PEiStreamCtrlGetRate: passed on to the real one until scripted; then it
// answers `result` and, when that is 0, fills the record with `rate`.
void ScriptStreamRate(i32 result, const _tagPE_ISTREAMCTRL_PLAYRATE& rate);
void ClearStreamRate();

}  // namespace faults
