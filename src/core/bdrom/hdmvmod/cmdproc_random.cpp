// The command processor's random numbers, apart from every other generator
// in the process: a Rnd command must not move playback control's random and
// shuffle orders, which keep their own seeds.
#include <random>

#include "core/bdrom/hdmvmod/cmdproc.h"

namespace {

// Drawn only on "HdmvModTask" (and seeded before it starts).
std::minstd_rand& Generator() {
    static std::minstd_rand generator;
    return generator;
}

}  // namespace

void cmdprocSeedRandom(u32 seed) { Generator().seed(seed); }

u32 cmdprocNextRandom() { return static_cast<u32>(Generator()()); }
