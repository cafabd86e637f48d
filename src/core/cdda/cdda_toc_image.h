// Reading the navigator's TOC and CD-Text images: their big-endian length
// fields, the descriptors the parse mapped and the times they hold.
#pragma once

#include "core/cdda/cdda_app_internal.h"
#include "dr/dr_base/cd_address.h"
#include "util/types.h"

// The track map's mark of a track without a descriptor (the image holds at
// most 185 descriptors).
inline constexpr u8 kCddaTrackUnmapped = 0xFF;

inline u32 CddaBigEndian16(const u8* p) { return static_cast<u32>(p[0]) << 8 | p[1]; }

// Descriptor `index` of the TOC image (index below the entry count).
inline const u8* CddaTocDescriptor(u32 index) {
    return CddaAppControl.toc.image + kCddaTocHeaderBytes + index * kCddaTocDescriptorBytes;
}
