// The register file's widths and defaults as rows, so a new word is one row.
#include "core/vrm/vrm_spm.h"

#include <array>
#include <atomic>

#include "util/log.h"

namespace {

// Keeps the navigator's parameters in gParams, with kMasks giving each word's width and kDefaults
// the starting values other than 0. VRM_SPM_SetParam masks on the way in, so VRM_SPM_GetParam
// returns the stored word as it is. Bits handles 32 apart because shifting a 32-bit value by 32 is
// undefined; Bits(4) gives 0xF.
constexpr u32 Bits(u32 n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }

constexpr std::array<u32, VRM_SPM_PARAM_COUNT> kMasks = [] {
    std::array<u32, VRM_SPM_PARAM_COUNT> m{};
    // Ids not listed below keep the full 32 bits.
    m.fill(Bits(32));
    for (u32 id : {0u, 1u, 9u, 10u, 11u, 12u}) m[id] = Bits(7);
    for (u32 id : {2u, 14u, 15u, 33u, 34u, 35u, 36u, 37u, 39u, 40u, 44u, 45u, 47u}) m[id] = Bits(1);
    for (u32 id : {3u, 7u, 8u, 17u, 18u}) m[id] = Bits(10);
    for (u32 id : {4u, 5u, 41u, 42u}) m[id] = Bits(2);
    m[6] = Bits(3);
    m[13] = Bits(4);
    m[16] = Bits(4);
    m[38] = Bits(6);
    return m;
}();

struct Default {
    u32 id, value;
};
constexpr std::array kDefaults{Default{13, 14}, Default{16, 2}, Default{35, 1}};

std::array<std::atomic<u32>, VRM_SPM_PARAM_COUNT> gParams{};

}  // namespace

extern "C" u32 VRM_SPM_Init(void) {
    for (auto& p : gParams) p.store(0, std::memory_order_relaxed);
    // Defaults are stored without the mask, so a new row must fit its id's width.
    for (const Default& d : kDefaults) gParams[d.id].store(d.value, std::memory_order_relaxed);
    return 0;
}

extern "C" void VRM_SPM_SetParam(u32 id, u64 value) {
    if (id >= VRM_SPM_PARAM_COUNT) {
        AppLog("VRM_SPM_SetParam(): Invalid parameter id %u \n", id);
        return;
    }
    // Excess bits are cut, not clamped: 6 written to the two-bit id 4 is stored as 2.
    gParams[id].store(static_cast<u32>(value) & kMasks[id], std::memory_order_relaxed);
}

extern "C" u32 VRM_SPM_GetParam(u32 id) {
    if (id >= VRM_SPM_PARAM_COUNT) {
        AppLog("VRM_SPM_GetParam(): Invalid parameter id %u \n", id);
        return 0;
    }
    return gParams[id].load(std::memory_order_relaxed);
}
