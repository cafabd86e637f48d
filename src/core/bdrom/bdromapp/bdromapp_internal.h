// What the BD-ROM application's own files share: the module's two globals
// and the capability loaders that initialisation and the HDMI hot-plug
// command both run.
#pragma once

#include "util/types.h"

extern "C" {
// 1 once BDROMAppInitialize has succeeded, 0 again from the start of
// BDROMAppUnInitialize. Read by the host's query threads: access it with
// relaxed atomics.
extern u32 bdromAppInitialized;
// The presentation engine the application was initialised with; null after
// un-initialisation.
extern void* bdromAppPEHandle;

// Read the player's capabilities from the presentation engine and write
// PSRs 15, 24, 29 to 31 and 48 to 61; 0 or -1.
i32 bdromappLoadPlayerCapabilities(void* peHandle, u32 playerVersion);
// Recompute PSR 23 from the display's capabilities; 0 or -1.
i32 bdromappLoadDisplayCapabilities(void* peHandle);
// The HDMI hot-plug command: PSR 23 again, and the output mode switched
// between stereoscopic and 2D when it no longer fits the display; 0 or -1.
i32 bdromappHDMIHotplugAction(void);
}

namespace bdromapp {
// The initialised flag, read once with a relaxed load.
bool Initialized();
}  // namespace bdromapp
