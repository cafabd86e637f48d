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
        c.shuffleTable[i] = c.shuffleTable[j].load();
        c.shuffleTable[j] = kept;
    }
    c.shuffleCount = u16(count);
    c.shufflePosition = 0;
}

namespace {

// Moves the position from where `step` says and answers the entry it passed:
// the end of a track and a host's previous may move it at the same moment.
template <class Step>
u8 MoveShufflePosition(Step step) {
    tagCDDAAPPCONTROL& c = CddaAppControl;
    const u16 count = c.shuffleCount;
    if (count == 0) return c.currentTrack;
    u16 position = c.shufflePosition;
    u16 at = 0;
    do {
        at = step(position, count);
    } while (!c.shufflePosition.compare_exchange_weak(position, u16(at + 1)));
    return u8(c.shuffleTable[at].load());
}

}  // namespace

u8 cddaShuffleNext() {
    return MoveShufflePosition([](u16 position, u16 count) { return position >= count ? u16(0) : position; });
}

u8 cddaShufflePrevious() {
    return MoveShufflePosition(
        [](u16 position, u16 count) { return position < 2 ? u16(count - 1) : u16(position - 2); });
}
