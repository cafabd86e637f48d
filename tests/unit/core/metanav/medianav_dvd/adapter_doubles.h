// What the adapter's tests inject beside the recorded calls (nav_engine_calls.h).
#pragma once

#include "util/types.h"

// The next OS_MemAlloc of exactly `size` bytes, on any task, fails.
void FailNextAllocationOf(u32 size);
