// The BD-ROM application's module state.
#include "core/bdrom/bdromapp/bdromapp_internal.h"

extern "C" {
u32 bdromAppInitialized = 0;
void* bdromAppPEHandle = nullptr;
}

bool bdromapp::Initialized() { return __atomic_load_n(&bdromAppInitialized, __ATOMIC_RELAXED) == 1; }
