// The read-error jumps of the linear readers that walk an entry table (the
// BD-ROM EP map, the HD DVD time map): after each failed read the reader
// jumps ahead 1, 2, 4 ... 32 entries and reads on from there, every landing
// past the last one, so that a stretch of damaged data is left behind and a
// read that fails before it gets anywhere cannot repeat the same jump for
// ever. A read that had sent more than 20 buffers before it failed starts the
// jumps again at 1.
#pragma once

#include "util/types.h"

struct DRErrorJumps {
    u32 errors = 0;      // failed reads since the jumps started again
    u32 lastTarget = 0;  // the entry the last jump landed on

    // The entries to jump after a read whose result was `result` (the negated
    // number of buffers it sent); logs the jump.
    u32 Length(i32 result);
    // The entry a jump of `jump` from entry `from` lands on, at most `last`;
    // false (logged) when the last jump reached `last` already, or this one
    // would not pass it.
    [[nodiscard]] bool Target(u32 from, u32 jump, u32 last, u32& target) const;
    void Landed(u32 target) {
        ++errors;
        lastTarget = target;
    }
};
