// Process-wide flags of the BD-ROM consumer family that other modules read
// (the decoder-event relay reads fTBSS).
#pragma once

#include <atomic>

#include "util/types.h"

// 1 while the clip transition in progress is of the transition code 2 kind;
// written by the BD-ROM and BDAV consumers' pre-clip handling.
extern std::atomic<u32> fTBSS;
// Set while the base and dependent views rendezvous at clip boundaries.
extern std::atomic<bool> fSyncSSOn;
extern std::atomic<bool> fSyncSSPreclip;  // rendezvous flags, toggled by the rendezvous
extern std::atomic<bool> fSyncSSPostclip;
