// Entry points of playback control whose modules are being built: each says
// so in the log and answers the failure its callers test.
#include "core/bdrom/playctrl/playctrl_audio_mixing.h"
#include "util/not_built.h"

// ---- interactive audio ----
int PlayCtrlAMOpenSound(u32, u32, const void*, u32, i32*) { return NotBuiltYet("PlayCtrlAMOpenSound", -1); }
int PlayCtrlAMCloseSound(i32) { return NotBuiltYet("PlayCtrlAMCloseSound", -1); }
int PlayCtrlAMPlaySound(i32) { return NotBuiltYet("PlayCtrlAMPlaySound", -1); }
int PlayCtrlAMStopSound(i32) { return NotBuiltYet("PlayCtrlAMStopSound", -1); }
int PlayCtrlAMGetSoundState(i32, u32*) { return NotBuiltYet("PlayCtrlAMGetSoundState", -1); }
