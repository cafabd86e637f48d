// Failures injected into the engine object's construction steps. The OS
// layer has no fault injection of its own and the stand-in platform has none
// for opening displays, windows and layers, so this test binary interposes
// the calls the engine makes (its own definitions take precedence over the
// shared libraries'); each passes through to the real call unless armed.
// Arm from the test thread only; Reset() disarms everything.
#pragma once

#include <string>

#include "util/types.h"

struct tagISTREAMCTRLHANDLE;
struct tagICONFIGUREHANDLE;

namespace pe_faults {

void Reset();

// The n-th (from 1) call of the function made by engine code (libmetanav)
// from now on fails: OS_MemAlloc returns null, OS_SemBCreate returns 0.
void FailEngineMemAlloc(u32 n);
void FailEngineSemBCreate(u32 n);
// The next spawn of a task of this name returns `result` (0 or 0xFFFFFFFF).
void FailTaskSpawn(const std::string& name, u32 result);

// Platform opens that fail (return null) while armed.
void FailDisplayOpen(u32 index);
void FailDecodeWindowOpen(u32 index);
void FailDfbOpen();
void FailLayerOpen(u32 kind);
void FailPlaybackAllocBuffer();

// Right after the engine opens display 1, these outputs (opened by the test
// beforehand) are put on it, as a platform that drives them at start-up would.
void OutputsOnPrimaryAtOpen(bool component, bool composite, bool svideo);
struct PrimaryOutputs {
    const void* component = nullptr;
    const void* composite = nullptr;
    const void* svideo = nullptr;
};
// What OutputsOnPrimaryAtOpen put there at the last open.
PrimaryOutputs OutputsPut();

// Stream control and the configuration handle as test doubles: while set,
// their creation hands out a zeroed block (or null when `fail`) and their
// deletion returns `deleteResult` and, when that is 0, frees the block.
struct DoubleCounts {
    u32 creates = 0;
    u32 deletes = 0;
};
void StreamCtrlDouble(bool on, bool fail = false, u32 deleteResult = 0);
DoubleCounts StreamCtrlDoubleCounts();
void ConfigureDouble(bool on, bool fail = false);
DoubleCounts ConfigureDoubleCounts();

}  // namespace pe_faults
