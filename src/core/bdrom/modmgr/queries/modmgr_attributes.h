// The conversion of a stream's database attributes into the host's audio and
// video attribute records: the host's codes for coding type, channels,
// sampling frequency, video format and aspect ratio.
#pragma once

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/metanav/facade/metanav_facade_types.h"
#include "core/metanav/output/metanav_output_types.h"

extern "C" {

// All four fields are written; an unknown value logs a line and stores the
// host's "unknown" code. The language code goes in the fourth field.
void ModMgrMapAudioAttributes(const tagSTREAM_ATTRIBUTES_db* in, tagZEBU_AUDIO_ATTR* out);
// An unknown video format leaves `out->videoFormat` as it was.
void ModMgrMapVideoAttributes(const tagSTREAM_ATTRIBUTES_db* in, tagZEBU_VIDEO_ATTR* out);
}

namespace modmgr {

// Byte `n` (0 the coding type) of a six-byte attribute record.
inline u8 AttributeByte(const tagSTREAM_ATTRIBUTES_db& a, unsigned n) {
    return n == 0 ? a.stream_coding_type : a.attr.bytes[n - 1];
}

// Three bytes of the record from `first` on, packed as a host language code
// (first × 65536 + second × 256 + third).
inline u32 PackedLanguage(const tagSTREAM_ATTRIBUTES_db& a, unsigned first) {
    return static_cast<u32>(AttributeByte(a, first)) << 16 |
           static_cast<u32>(AttributeByte(a, first + 1)) << 8 | AttributeByte(a, first + 2);
}

}  // namespace modmgr
