// Failures a PG or IG test injects into the calls the decoder makes while it
// is created: the `nth` (from 1) call of one function fails, counted from Arm.
// The IG tests build pg_faults.cpp into their binary too.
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
    RleOpen,
    ManagerSurface
};

// For MemAlloc only allocations of `size` bytes count.
void Arm(Call call, u32 nth, u32 size = 0);
void Disarm();

}  // namespace pg_faults
