// The sequence every user-operation member runs: under the playback-control
// semaphore, read the user-operation mask, refuse what the disc prohibits
// (telling the BD-J module which operation it was), then make the member's
// playback-control call.
#pragma once

#include "core/bdrom/hdmvmod/navcmd_semaphore.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "util/types.h"

namespace uoctrl {

// A member without a mask test.
inline constexpr int kNoMask = -1;

inline constexpr i32 kCarriedOut = 0;
inline constexpr i32 kProhibited = 1;
inline constexpr i32 kFailure = -1;

struct Operation {
    const char* name;  // the member's name, which heads its log lines
    int k;             // user operation number, bit 63 - k of the mask; kNoMask
    // The text after "<name>: " when the call fails; null when a failing call
    // is a refusal (the point operations).
    const char* failure;
};

// What a member's call came to.
enum class Outcome {
    Done,
    Failed,        // the member's failure line (or a refusal, see Operation)
    FailedQuietly  // -1 with no line of the member's (the call logged its own, if any)
};

inline Outcome DoneIf(int result) { return result == 0 ? Outcome::Done : Outcome::Failed; }

// True when bit 63 - k of the mask is set.
inline bool Prohibits(u64 mask, int k) { return (mask >> (63 - k)) & 1u; }

// Tells the BD-J module that user operation k was refused, when it is open;
// returns kProhibited.
i32 Refuse(int k);

// The mask of the current playlist, play item and page; false with the
// member's line when playback control cannot give it.
bool ReadMask(const Operation& op, u64& mask);

i32 Finish(const Operation& op, Outcome outcome);

// The play item that PSR 7 names (its low 16 bits) in the playlist database.
int CurrentPlayItem(tagPLAYITEM_db** item);

// `refused()` is the member's further refusal condition, tested after the
// mask; `call()` its playback-control call. Both run under the semaphore.
template <class Refused, class Call>
i32 Run(const Operation& op, Refused refused, Call call) {
    return navcmd::UnderPlayCtrlSemaphore([&]() -> i32 {
        if (op.k != kNoMask) {
            u64 mask = 0;
            if (!ReadMask(op, mask)) return kFailure;
            if (Prohibits(mask, op.k) || refused()) return Refuse(op.k);
        }
        return Finish(op, call());
    });
}

template <class Call>
i32 Run(const Operation& op, Call call) {
    return Run(
        op, [] { return false; }, call);
}

}  // namespace uoctrl
