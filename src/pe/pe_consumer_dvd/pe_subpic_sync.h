// The sub-picture decoder's clock, shared by the DVD and DVD-VR consumers.
// The decoder asks for a target time before it applies a display control
// sequence; the consumer blocks its task until the presentation reaches the
// target, estimated from the last delivered pack's sync PTS plus the wall
// clock (or the video clock's progress) since, and hands back the time the
// decoder is to take as its own.
//
// SubpicSyncEstimate is one look's estimate and decision without any call,
// so each rule can be shown with numbers; peSubpicSyncWait is the waiting
// loop both consumers run around it.
#pragma once

#include "util/types.h"

// What the two consumers' callbacks do differently.
struct SubpicSyncProfile {
    // DVD: wait out a clip transition, and give up waiting when the video
    // clock wraps or jumps back (the overflow and discontinuity exits).
    bool watchClockJumps;
};

inline constexpr SubpicSyncProfile kSubpicSyncDvd{.watchClockJumps = true};
inline constexpr SubpicSyncProfile kSubpicSyncVrm{.watchClockJumps = false};

// The 90 kHz values of one look, as the loop read them.
struct SubpicSyncLook {
    i64 target = 0;
    i64 cur = 0;              // the video PTS doubled
    u32 videoPtsWord = 0;     // as the decoder reported it, 45 kHz
    i64 prev = 0;             // cur of the previous look of this call, 0 on the first
    i64 first = 0;            // cur of the first look of this call
    bool overflowed = false;  // the video clock went back during this call
    i32 delta = 0;            // the previous look's increment, 0 on the first
    u32 speed = 1000;         // thousandths
    u32 msSincePack = 0;      // wall clock since the last pack's delivery
    // The pack sync state, read under the pack-state semaphore.
    i64 lastPackSyncPts = 0;   // L
    i64 lastPackVideoPts = 0;  // V
    bool useDecoderClock = false;
    u32 useDecoderClockPts = 0;
    // ESTD marks: pending while the end is nonzero.
    u32 estdStartPtm = 0;
    u32 estdEndPtm = 0;
};

enum class SubpicSyncVerdict { kReturn, kSleep };
enum class SubpicSyncClockMode { kKeep, kSet, kClear };
enum class SubpicSyncNote { kNone, kAlreadyOverflowed, kDiscontinuity };

struct SubpicSyncDecision {
    SubpicSyncVerdict verdict = SubpicSyncVerdict::kSleep;
    i64 outTime = 0;  // meaningful with kReturn
    i32 delta = 0;    // carried into the next look
    SubpicSyncClockMode clockMode = SubpicSyncClockMode::kKeep;
    SubpicSyncNote note = SubpicSyncNote::kNone;
};

SubpicSyncDecision SubpicSyncEstimate(const SubpicSyncLook& look, const SubpicSyncProfile& profile);

// The whole callback of `consumer` (cPEConsumer_DVD or cPEConsumer_VRM):
// 0 with or without *outTime written, or PE_FAILURE when the video PTS
// cannot be read. Every look also ends the call when the consumer's tasks
// are being ended, so a Reset never waits for a sleeping callback.
template <class Consumer>
u32 peSubpicSyncWait(Consumer& consumer, const SubpicSyncProfile& profile, long long target,
                     long long* outTime);
