// What the runtime services share: the check that a query names the loaded
// playlist, the presentation engine's handle, and the effect slot a play
// service has chosen.
#pragma once

#include "util/types.h"

namespace rt {

// True when the playlist database holds `playlist`. A database without a
// loaded playlist answers false silently; another playlist logs the mismatch
// line naming `function`.
bool LoadedPlaylistIs(const char* function, u32 playlist);

// The module manager's presentation engine; null logs "<function>: Invalid
// PE handle".
void* PeHandle(const char* function);

// A free effect slot (2 to 9) chosen in rotation after the last one handed
// out, and reserved against every other opener until Release; 0 when none is
// free, -1 without a presentation engine.
int findEffectsChannel();
void ReleaseChannel(int slot);

}  // namespace rt
