// Random order of the audio CD's tracks: a table shuffled with the module's
// own generator (not the C library's, which other modules share and reseed),
// read forward by the end of each track and backward by the previous command.
#include <atomic>

#include "core/cdda/cdda_app_nav.h"
#include "os/os.h"

namespace {

std::atomic<bool> gFixedSeed{false};
std::atomic<u32> gTestSeed{0};

// A 32-bit linear congruential generator; the high half is the better half.
struct ShuffleRandom {
    u32 state;
    u32 Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 16;
    }
};

}  // namespace

void cddaShuffleSetTestSeed(const u32* seed) {
    if (seed) gTestSeed = *seed;
    gFixedSeed = seed != nullptr;
}

u32 cddaShuffleSeed() { return gFixedSeed ? gTestSeed.load() : OS_GetTicks(); }

void cddaShuffleFill(u8 first, u8 last, u32 seed) {
    tagCDDAAPPCONTROL& c = CddaAppControl;
    u32 count = last >= first ? u32(last - first) + 1 : 0;
    if (count > kCddaMaxTrack) count = kCddaMaxTrack;
    for (u32 i = 0; i < count; ++i) c.shuffleTable[i] = u16(first + i);
    ShuffleRandom random{seed};
    for (u32 i = 0; i < count; ++i) {
        const u32 j = random.Next() % count;
        const u16 kept = c.shuffleTable[i];
        c.shuffleTable[i] = c.shuffleTable[j];
        c.shuffleTable[j] = kept;
    }
    c.shuffleCount = u16(count);
    c.shufflePosition = 0;
}

u8 cddaShuffleNext() {
    tagCDDAAPPCONTROL& c = CddaAppControl;
    if (c.shuffleCount == 0) return c.currentTrack;
    u16 at = c.shufflePosition;
    if (at >= c.shuffleCount) at = 0;
    c.shufflePosition = u16(at + 1);
    return u8(c.shuffleTable[at]);
}

u8 cddaShufflePrevious() {
    tagCDDAAPPCONTROL& c = CddaAppControl;
    if (c.shuffleCount == 0) return c.currentTrack;
    const u16 position = c.shufflePosition;
    const u16 at = position < 2 ? u16(c.shuffleCount - 1) : u16(position - 2);
    c.shufflePosition = u16(at + 1);
    return u8(c.shuffleTable[at]);
}
