// Clip names as the playlist gives them: five characters, meant to be ASCII
// digits. The name comes from the disc, so every user of it (the clip
// number for the clip-information loader, the stream path for the reader)
// checks it here first.
#pragma once

#include "os/os_types.h"

// The clip's number (digit codes minus 48, weighted 10000 down to 1); false
// when any of the five characters is not an ASCII digit.
[[nodiscard]] bool PbcClipNumber(const char* name, u32* number);
