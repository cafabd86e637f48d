// Process-wide record of start-up time stamps (power-on to first picture).
// Pure bookkeeping: nothing in the engine behaves differently because of it.
#pragma once

#include <sys/time.h>

#include <atomic>
#include <cstddef>

class cTimingProfiling {
public:
    // The one instance, made on the first call; null only when its allocation failed.
    static cTimingProfiling* Instance();
    static cTimingProfiling* pInstance;

    cTimingProfiling() = default;
    ~cTimingProfiling();
    cTimingProfiling(const cTimingProfiling&) = delete;
    cTimingProfiling& operator=(const cTimingProfiling&) = delete;

    // The instance lives in the OS layer's memory, like the engine's other allocations.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Time of day minus the time since the cycle counter started; right only
    // before the 32-bit counter first wraps (about 21.7 s after it started).
    void SetStartupTime();

    void SetTimeOfBDJLoadBDJO(long ms) { bdjLoadTime_.store(ms, std::memory_order_relaxed); }
    void SetTimeOfBDJTerminateBDJO(long ms) { bdjTerminateTime_.store(ms, std::memory_order_relaxed); }
    long GetTimeOfBDJLoadBDJO() const { return bdjLoadTime_.load(std::memory_order_relaxed); }
    long GetTimeOfBDJTerminateBDJO() const { return bdjTerminateTime_.load(std::memory_order_relaxed); }

    int HasNoDiscTime() const { return noDiscFlag_.load(std::memory_order_relaxed); }
    int IsBDJLoaded();
    int IsDiscLoaded();

    // Milliseconds; the disc-related ones are -1 unless the no-disc flag is set.
    long GetTimeFromStartupToAppStart() const;
    long GetTimeFromStartupToFirstPlayback() const;
    long GetTimeOfFirstPlayback() const;
    long GetTimeFromFirstPlayToPbStart() const;
    long GetTimeFromFirstDiscReadyToPlay() const;
    long GetTimeFromFirstDiscLoadToDiscReady() const;
    long GetTimeFromStartupToNoDisc() const;
    long GetTimeFromAppStartToNoDisc() const;

    // Stamped by the host, the disc task and the presentation engine. A reader
    // may see a stamp half written; it only skews a diagnostic figure.
    timeval startup_{};
    timeval appStart_{};
    timeval noDisc_{};
    timeval firstDiscLoad_{};
    timeval firstDiscReady_{};
    timeval firstPlay_{};
    timeval firstPresentation_{};

private:
    std::atomic<long> bdjLoadTime_{0};
    std::atomic<long> bdjTerminateTime_{0};

public:
    // 1: the disc-load and disc-ready stamps are taken when the no-disc flag is
    // set, the presentation stamp when it is not; 2: the presentation stamp is
    // taken when the no-disc flag is set.
    std::atomic<int> phase_{0};
    std::atomic<int> presentationCount_{0};  // the presentation stamp is taken only while 0
    std::atomic<int> noDiscFlag_{0};         // non-zero when the no-disc stamp exists

private:
    void ClearWords();

    std::atomic<int> discLoaded_{0};
    std::atomic<int> bdjLoaded_{0};
};
