// The navigator's own random numbers: one generator seeded when the task
// starts (not per draw, so draws within one tick still differ), and a
// shuffle that draws each place once.
#include <atomic>

#include "core/vcd/disc/vcd_con.h"

namespace vcd {

namespace {

std::atomic<bool> gFixedSeed{false};
std::atomic<u32> gTestSeed{0};

// SplitMix64: every seed, 0 included, gives a full-period sequence.
struct Random {
    u64 state = 0x9E3779B97F4A7C15ull;
    u32 Next() {
        u64 z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return u32((z ^ (z >> 31)) >> 32);
    }
    // Uniform in 0 to n - 1: draws in the short top band are redrawn, so
    // that no value is more likely than another.
    u32 Below(u32 n) {
        const u32 limit = 0xFFFFFFFFu - 0xFFFFFFFFu % n;
        u32 v = Next();
        while (v >= limit) v = Next();
        return v % n;
    }
};

Random gRandom;  // "VCDTask" only

}  // namespace

void com_random_seed(u32 seed) { gRandom.state = gFixedSeed ? gTestSeed.load() : seed; }

void com_random_set_test_seed(const u32* seed) {
    if (seed) gTestSeed = *seed;
    gFixedSeed = seed != nullptr;
}

// n 0 has no number to give; it answers 1 like n 1.
u8 com_random_get(u8 n) { return n ? u8(gRandom.Below(n) + 1) : 1; }

void com_shuffle_get(u8 n, u16* table) {
    for (u32 i = 0; i < n; ++i) table[i] = u16(i + 1);
    for (u32 i = n; i > 1; --i) {
        const u32 j = gRandom.Below(i);
        const u16 kept = table[i - 1];
        table[i - 1] = table[j];
        table[j] = kept;
    }
}

}  // namespace vcd
