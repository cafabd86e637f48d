// Inspection of the stand-in kernel interface (bkni.h), for tests. Not part
// of the platform contract.
//
// Behaviour the engine sees:
// - Events and mutexes are OS-layer semaphores, so every wait on them is an
//   OS wait: the virtual clock schedules it, a deadlock report names it, and
//   the OS layer's accounting counts each live one as a semaphore.
// - Memory is OS-layer memory: each live block counts as an OS allocation.
//   A request above 4 GiB - 1 fails (the OS layer counts in 32 bits).
// - An event or mutex that is destroyed while a task waits on it ends that
//   wait with BKNI_FAILURE rather than leaving it blocked.
// - BKNI_Fail logs one line and returns.
#pragma once

#include "os/os_types.h"

namespace standin::bkni {

struct Live {
    u32 events = 0;
    u32 mutexes = 0;
    u32 blocks = 0;  // BKNI_Malloc blocks not yet freed
    bool operator==(const Live&) const = default;
};
Live LiveObjects();

// BKNI_Fail calls since the process started.
u32 FailCalls();

}  // namespace standin::bkni
