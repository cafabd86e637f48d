// The pack presentation wait of the DVD-family pack tasks: the pack task
// holds a pack until the decoders present its time. One look compares the
// pack's sync time with the decoder clock or, where that clock cannot be
// trusted (trick play, a frozen picture, the start of playback), with the
// last pack's sync time plus the time that has passed since; it also holds
// the pack after an announced change of time base (ESTD) until the decoder
// clock steps back. The look is a pure function; the loop around it reads
// the clocks, sleeps between looks and ends on a flush or a reset.
#pragma once

#include <atomic>

#include "util/types.h"

// Everything one look reads. Times are 90 kHz.
struct tPackWaitInput {
    i32 packSyncState;  // 0 steady, 2 the second pack after a start or flush
    i64 target;         // T: the pack's sync time
    i64 lastSyncPts;    // L: the last delivered pack's sync time
    i64 lastVideoPts;   // V: the video clock read right after that delivery
    u32 estdEndPtm;     // nonzero: an ESTD is pending
    u32 backward;       // the play rate's direction word
    u32 trick;          // the play rate's trick flag: the decoders are not asked
    u32 speed;          // thousandths; 1000 normal, 0 still or pause
    bool useVideoClock;
    i64 cur;  // the decoder clock of this look (0 in trick play)
    i64 stc;  // the decoder's system clock of this look (0 in trick play)
    u32 now;  // OS_GetTicks of this look
    u32 tickRate;
    u32 startTicks;      // the last delivery's tick count, as moved by earlier looks
    i64 window;          // W: how far the decoder clock may be beyond T and still release
    bool waited;         // a look of this wait has slept
    i64 prevDecoderPts;  // the decoder clock of the previous look
};

enum class tPackWaitVerdict { Leave, Sleep, ClearEstdAndLeave };

struct tPackWaitLook {
    tPackWaitVerdict verdict;
    u32 startTicks;  // moved to `now` while paused on the video clock
};

[[nodiscard]] tPackWaitLook PackWaitLook(const tPackWaitInput& in);

// The decoder clock from a 45 kHz status word.
constexpr i64 PackWaitClock90k(u32 clock45k) { return static_cast<u32>(clock45k << 1 | (clock45k & 1)); }

// What differs between the DVD and the DVD-VR wait.
struct tPackWaitProfile {
    i64 window;            // 90000 (DVD) or 900000 (DVD-VR)
    bool clearsEstdStart;  // clearing the marks also clears the start mark (DVD)
};
inline constexpr tPackWaitProfile kNavPackWait{90000, true};
inline constexpr tPackWaitProfile kRdiPackWait{900000, false};

// The loop: returns when the pack may be delivered, at once for the first
// pack after a start or flush, and whenever a flush or a reset begins.
// `prevDecoderPts` is the class's own s_PrevDecoderPts.
template <class Consumer>
void PackAVSync(Consumer& consumer, const tPackWaitProfile& profile, std::atomic<i64>& prevDecoderPts,
                long long syncPts, unsigned int startTicks, int useVideoClock);
