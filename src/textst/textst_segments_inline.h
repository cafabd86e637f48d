// The inline data items of one dialog region.
#pragma once

#include <iconv.h>

#include <span>

#include "textst/textst_segments.h"

// Fills `region` from its data items: text converted with `converter` (or
// copied without zero bytes), style codes with their text positions and
// parameters, each kind stopping at kTextSTRegionBytes. An item that runs
// past the data fails the region (-1); `index` is the dialog's, for the log.
[[nodiscard]] int textstReadInlineData(std::span<const u8> data, iconv_t converter, const char* who,
                                       u32 index, TextSTRegionData& region);
