/*
 * Works out the moment of start-up from the cycle counter and turns pairs of time stamps into
 * elapsed times. The disc-related getters answer -1 until the no-disc flag is set. IsDiscLoaded
 * and IsBDJLoaded latch: once a call has seen their condition met, later calls keep answering 1
 * until ClearWords runs.
 */
#include "util/timing_profiling.h"

#include "os/os.h"
#include "sys/sys.h"
#include "util/types.h"

namespace {

constexpr u32 kCyclesPerSecond = 198000000;
constexpr u32 kCyclesPerMicrosecond = 198;

}  // namespace

cTimingProfiling* cTimingProfiling::pInstance = nullptr;

cTimingProfiling* cTimingProfiling::Instance() {
    if (!pInstance) pInstance = new cTimingProfiling;
    return pInstance;
}

// Being noexcept, it may return null: the new expression in Instance() then skips the constructor
// and yields null.
void* cTimingProfiling::operator new(std::size_t size) noexcept {
    return OS_MemAlloc(static_cast<u32>(size));
}

void cTimingProfiling::operator delete(void* block) noexcept { OS_MemFree(block); }

cTimingProfiling::~cTimingProfiling() {
    ClearWords();
    // A later Instance() makes a fresh record instead of handing out this one.
    if (pInstance == this) pInstance = nullptr;
}

void cTimingProfiling::ClearWords() {
    phase_.store(0, std::memory_order_relaxed);
    presentationCount_.store(0, std::memory_order_relaxed);
    noDiscFlag_.store(0, std::memory_order_relaxed);
    discLoaded_.store(0, std::memory_order_relaxed);
    bdjLoaded_.store(0, std::memory_order_relaxed);
}

// Subtracts the counter's age from the time of day. With 495000000 cycles the age is 2 s and
// 500000 us; at 100.2 s the microseconds (200000) are too few, so a second is borrowed and the
// result is 97 s and 700000 us.
void cTimingProfiling::SetStartupTime() {
    const u32 cycles = OS_GetCycleCount();
    timeval now{};
    OS_GetTimeOfDay(&now);
    const long seconds = static_cast<long>(cycles / kCyclesPerSecond);
    const long micros = static_cast<long>(cycles / kCyclesPerMicrosecond) - seconds * 1000000L;
    startup_.tv_sec = now.tv_sec - seconds;
    if (now.tv_usec < micros) {
        startup_.tv_sec -= 1;
        startup_.tv_usec = now.tv_usec + 1000000L - micros;
    } else {
        startup_.tv_usec = now.tv_usec - micros;
    }
}

int cTimingProfiling::IsBDJLoaded() {
    if (GetTimeOfBDJLoadBDJO() > 0 && GetTimeOfBDJTerminateBDJO() > 0)
        bdjLoaded_.store(1, std::memory_order_relaxed);
    return bdjLoaded_.load(std::memory_order_relaxed);
}

// Only a first-playback time of at least 1 sets the latch, so neither the -1 of a clear no-disc
// flag nor a zero difference counts as loaded.
int cTimingProfiling::IsDiscLoaded() {
    if (GetTimeOfFirstPlayback() >= 1) discLoaded_.store(1, std::memory_order_relaxed);
    return discLoaded_.load(std::memory_order_relaxed);
}

// This span and the next do not depend on the no-disc flag. The end of the span is passed before
// its beginning.
long cTimingProfiling::GetTimeFromStartupToAppStart() const {
    return timeval_diff(nullptr, &appStart_, &startup_);
}

long cTimingProfiling::GetTimeFromStartupToFirstPlayback() const {
    return timeval_diff(nullptr, &firstPresentation_, &startup_);
}

long cTimingProfiling::GetTimeOfFirstPlayback() const {
    if (!HasNoDiscTime()) return -1;
    return timeval_diff(nullptr, &firstPresentation_, &firstDiscLoad_);
}

long cTimingProfiling::GetTimeFromFirstPlayToPbStart() const {
    if (!HasNoDiscTime()) return -1;
    return timeval_diff(nullptr, &firstPresentation_, &firstPlay_);
}

long cTimingProfiling::GetTimeFromFirstDiscReadyToPlay() const {
    if (!HasNoDiscTime()) return -1;
    return timeval_diff(nullptr, &firstPlay_, &firstDiscReady_);
}

long cTimingProfiling::GetTimeFromFirstDiscLoadToDiscReady() const {
    if (!HasNoDiscTime()) return -1;
    return timeval_diff(nullptr, &firstDiscReady_, &firstDiscLoad_);
}

long cTimingProfiling::GetTimeFromStartupToNoDisc() const {
    if (!HasNoDiscTime()) return -1;
    return timeval_diff(nullptr, &noDisc_, &startup_);
}

long cTimingProfiling::GetTimeFromAppStartToNoDisc() const {
    if (!HasNoDiscTime()) return -1;
    return timeval_diff(nullptr, &noDisc_, &appStart_);
}
