#include "util/stated_wait.h"

#include <array>
#include <atomic>

#include "os/os.h"

namespace {

constexpr auto kKinds = static_cast<std::size_t>(StatedWait::kCount);

struct Tally {
    std::atomic<u64> usec{0};
    std::atomic<u64> waits{0};
};
std::array<Tally, kKinds> g_tallies;

constexpr std::array<const char*, kKinds> kNames{"dr_queue_gate",   "dr_abort_busy",        "consumer_flush_ack",
                                                 "demux_stop_ack", "dvd_subtask_flush", "spu_drain"};

// Only on the real clock: on the virtual clock every reading of the time is
// a point where the OS layer hands the turn on, and a tally must not change
// the order in which the engine's tasks run there.
bool Tallied() { return OS_GetClock() == OS_CLOCK_REAL; }

}  // namespace

StatedWaitTotal StatedWaitRead(StatedWait kind) {
    const auto i = static_cast<std::size_t>(kind);
    if (i >= kKinds) return {};
    return {g_tallies[i].usec.load(std::memory_order_relaxed), g_tallies[i].waits.load(std::memory_order_relaxed)};
}

const char* StatedWaitName(StatedWait kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < kKinds ? kNames[i] : "";
}

StatedWaitScope::StatedWaitScope(StatedWait kind) : kind_(kind), begun_(Tallied() ? OS_GetTicks() : 0) {}

StatedWaitScope::~StatedWaitScope() {
    if (!Tallied()) return;
    const u32 ticks = OS_GetTicks() - begun_;  // wrap-safe for any wait under 71 minutes
    if (ticks == 0) return;
    const u64 rate = OS_GetTickRate();
    Tally& t = g_tallies[static_cast<std::size_t>(kind_)];
    t.usec.fetch_add(rate ? u64{ticks} * 1000000u / rate : ticks, std::memory_order_relaxed);
    t.waits.fetch_add(1, std::memory_order_relaxed);
}
