// The data search information of an HD DVD NAV pack: the DSI packet that
// starts at byte 1,287 of the pack (big-endian fields, offsets counted from
// the packet's first byte), and the sector arithmetic the standard-content
// walk takes from it.
#pragma once

#include <span>

#include "dr/dr_prefetch_dvd/dvd_nav_pack.h"
#include "util/types.h"

namespace hddvd {

inline constexpr std::size_t kDsiPacketAt = 1287;
inline constexpr std::size_t kDsiPacketBytes = 761;  // to the pack's end
inline constexpr u32 kAngleWords = 34;

struct tagDSI {
    u32 packScr;
    u32 packAddress;
    u32 vobuEnd;  // sector offsets from the NAV pack
    u32 referenceEnds[3];
    u16 half31;
    u8 byte34;
    u16 category;  // bits 13 and 14: the VOBU ends an interleaved unit
    u32 word41;
    u32 interleavedUnitEnd;
    u16 half49;
    // Two interleaved groups: word 2(a - 1) is angle a's destination address,
    // the word after it that destination's size.
    u32 angles[kAngleWords];
    u32 word315;
    struct {
        u16 half;
        u32 word;
    } pairs[7];
    u16 half361;
    u32 search[kVobuSearchEntries];  // 0-20 forward, 21-41 backward
    u16 halves537[8];
    u32 words553[32];
    u32 word681;
};

}  // namespace hddvd

// 0 with `dsi` filled from the NAV pack `sector` (2,048 bytes); -1, `dsi`
// untouched, when the packet there does not begin 00 00 01 BF 02 F3 01.
[[nodiscard]] i32 drParseDSI(std::span<const u8> sector, hddvd::tagDSI& dsi);

// The last sector of the VOBU's read region: the NAV pack sector plus the end
// of reference picture 1, 2 or 3 for read-until-reference 1 to 3, else plus
// the VOBU's end; false when that would leave the 32-bit sector range.
[[nodiscard]] bool drGetVobuEndAddr(const hddvd::tagDSI& dsi, u32 readUntilReference, u32 navPackSector,
                                    u32& end);

// The steering record of the walk: the next VOBU of an interleaved unit's
// last VOBU lies at the unit's end address.
tagVobuSteering drSteeringOf(const hddvd::tagDSI& dsi);
