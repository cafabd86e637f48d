// The DVD navigator's shared sector buffer: the IFO table readers use its
// first 30 sectors as their window, the directory reader reads into it.
#pragma once

#include <cstddef>

#include "util/types.h"

constexpr std::size_t kDvdSectorBytes = 2048;
constexpr std::size_t kLbufSectors = 120;
constexpr std::size_t kLbufBytes = kLbufSectors * kDvdSectorBytes;

extern u8 lbuf[kLbufBytes];
// The start of the current window; always lbuf.
extern u8* sbuf;
