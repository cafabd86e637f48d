// The navigator's own copies of the host's location records: the key that
// plays a saved location crosses two asynchronous hops, so the task must never
// read the host's memory after the command handler returned.
#include <array>
#include <atomic>
#include <cstring>

#include "core/vcd/pbc/pbc.h"
#include "util/log.h"

namespace vcd {
namespace {

// One slot per message the queue can hold: every queued key can carry one.
std::array<tagNAV_VCD_LOCATION, kQueueDepth> slots;
std::array<std::atomic<bool>, kQueueDepth> in_use;

}  // namespace

tagNAV_VCD_LOCATION* location_slot_take(const tagNAV_VCD_LOCATION* host) {
    if (!host || host->size < sizeof(tagNAV_VCD_LOCATION)) return nullptr;
    for (u32 i = 0; i < kQueueDepth; ++i) {
        bool expected = false;
        if (!in_use[i].compare_exchange_strong(expected, true)) continue;
        std::memcpy(&slots[i], host, sizeof slots[i]);
        return &slots[i];
    }
    AppLog("location_slot_take: every location slot is in use\n");
    return nullptr;
}

void location_slot_release(tagNAV_VCD_LOCATION* slot) {
    if (!slot) return;
    for (u32 i = 0; i < kQueueDepth; ++i) {
        if (slot != &slots[i]) continue;
        in_use[i] = false;
        return;
    }
    AppLog("location_slot_release: not a location slot\n");
}

void location_slots_reset() {
    for (auto& flag : in_use) flag = false;
}

}  // namespace vcd
