// Failures a PG test injects into the calls the decoder makes while it is
// created: the `nth` (from 1) call of one function fails, counted from Arm.
#pragma once

#include "util/types.h"

namespace pg_faults {

enum class Call {
    None,
    MemAlloc,
    SemBCreate,
    MsgQCreate,
    TaskSpawn,
    TimerCreate,
    ViewSurface,
    SurfaceManager,
    RleOpen
};

// For MemAlloc only allocations of `size` bytes count.
void Arm(Call call, u32 nth, u32 size = 0);
void Disarm();

}  // namespace pg_faults
