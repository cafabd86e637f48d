// The RIFF/WAVE header of an effect-audio file, read with the bounded reader:
// the format chunk and where the data chunk lies. Chunks before the data
// chunk are passed over by their sizes; a data chunk that claims more bytes
// than the file holds is cut to the file.
#pragma once

#include <span>

#include "util/types.h"

struct tagWaveHeader {
    u16 format;  // 1: linear PCM
    u16 channels;
    u32 rate;
    u16 bits;
    u32 dataPosition;  // first byte of the samples
    u32 dataLength;
};

// `bytes` are the file's first bytes, `fileSize` its size. True with `out`
// filled for a linear-PCM file of 1 to 8 channels of 8, 16 or 24 bits whose
// data chunk starts within `bytes`.
[[nodiscard]] bool drReadWaveHeader(std::span<const u8> bytes, u64 fileSize, tagWaveHeader& out);
