// The run-length code of a BD graphics object (PG and IG alike), decoded
// into an 8-bit indexed bitmap.
#pragma once

#include "util/types.h"

// Decodes `source` (length bytes) into `destination`, one line of `width`
// colour indices every `pitch` bytes, `height` lines. True when exactly
// `expected` pixels came from codes; false otherwise (the bitmap then holds
// what could be decoded), and for a null buffer or a pitch below the width
// (nothing written). `caller` opens the log line of a refusal or a mismatch:
// each decoder keeps its own name in its lines.
[[nodiscard]] bool BdgRleDecode(const char* caller, const u8* source, u32 length, u8* destination,
                                u32 expected, u32 pitch, u32 width, u32 height);
