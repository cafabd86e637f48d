// Entry points of playback control whose modules are being built: each says
// so in the log and answers the failure its callers test.
#include "core/bdrom/playctrl/pbc_engine.h"
#include "core/bdrom/playctrl/playctrl_events.h"
#include "util/not_built.h"

// ---- events ----
bool PbcRaiseEvent(tagPBC_HANDLE*, PLAYCTRL_EVENT, void*) { return NotBuiltYet("PbcRaiseEvent", false); }
