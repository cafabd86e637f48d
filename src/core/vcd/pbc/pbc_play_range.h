// What the play requests share between their files: BCD times of the disc as
// frame counts, and the frame range of a segment play item.
#pragma once

#include "dr/dr_base/cd_address.h"
#include "util/types.h"

namespace vcd {

inline constexpr u32 kSegmentFrames = 150;
inline constexpr u8 kContentContinuation = 0x20;

// True when all three bytes of a BCD time from the disc are two decimal digits.
inline bool bcd_time_valid(const u8* msf) {
    return CdBcdValid(msf[0]) && CdBcdValid(msf[1]) && CdBcdValid(msf[2]);
}
inline u32 bcd_time_frames(const u8* msf) {
    return CdFrames(CdBcdToBin(msf[0]), CdBcdToBin(msf[1]), CdBcdToBin(msf[2]));
}
inline u32 bcd_time_sector(const u8* msf) { return CdSectorFromFrames(bcd_time_frames(msf)); }

// The first and last frame of segment `segment` with the continuation
// segments that directly follow it, walking no further than the INFO
// maximum segment number. False (and a log line) for a segment not on the
// disc or a first segment address that is not BCD.
bool segment_range(u16 segment, u32* first, u32* last);

// The reader request of pbc_fe_playcd_req; false when DRPlay failed, in
// which case playback has been ended through stop_on_error.
bool request_range(u8 kind, u8 content, u8 queue, const u8* start, const u8* end);

}  // namespace vcd
