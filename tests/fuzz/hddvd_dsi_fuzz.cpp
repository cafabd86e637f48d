// The HD DVD DSI parse on arbitrary NAV packs, then the read region and the
// steering record on whatever parsed, with the read-until-reference value and
// the NAV pack's sector from the input's first bytes.
#include <cstdint>
#include <vector>

#include "dr/dr_prefetch_hddvd/hddvd_dsi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const u32 until = data[0] & 7;
    const u32 sector = static_cast<u32>(data[1]) << 24 | data[2] << 16 | data[3] << 8 | data[4];
    // The rest is the pack from its DSI packet on; shorter packs stay short.
    std::vector<u8> pack(hddvd::kDsiPacketAt, 0);
    pack.insert(pack.end(), data + 5, data + size);
    hddvd::tagDSI dsi{};
    if (drParseDSI(pack, dsi) != 0) return 0;
    u32 end = 0;
    if (drGetVobuEndAddr(dsi, until, sector, end) && end < sector) __builtin_trap();
    const tagVobuSteering steer = drSteeringOf(dsi);
    volatile u32 sink = steer.search[kVobuSearchEntries - 1] + steer.angles[kAngles - 1];
    (void)sink;
    return 0;
}
