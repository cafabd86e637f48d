// Picture-quality workarounds for a few known misauthored DVD-Video discs,
// applied by the DVD playback task after the pre-clip information of every
// clip record. "MISAUTHORED" (set by the DVD navigator when it recognises one
// of the discs) picks the disc; the clip record's disc marker (byte 4) the
// chapters concerned. Every other clip record puts the settings back.
#pragma once

#include "util/types.h"

// `bdvdMutex` is taken and given around each step; `caller` names the task in the log lines.
void PeDvdApplyDiscWorkarounds(u32 bdvdMutex, u8 discMarker, const char* caller);
