// Between the files of the engine object.
#pragma once

#include "pe/pe_app/pe_app.h"

// The engine's handle is going away: its placeholder stream-control block
// (if any) is no longer recognised as one.
void PeForgetPlaceholder(tagPEHANDLE* pe);

// Stops the PTS monitor (PEKillPtsMonTaskThread); true when a monitor task
// was running, so that a caller whose step then fails can start it again.
bool PeStopPtsMonitor();
