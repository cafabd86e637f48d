// The host's small codes that the output configuration shares with the
// engine object, so that the presentation engine need not include the engine
// object's own header for them.
#pragma once

#include "util/types.h"

// The host's video-format enumeration (0 to 22).
typedef u32 ZEBU_VIDEO_FORMAT;
