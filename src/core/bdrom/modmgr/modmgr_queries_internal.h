// What the module manager's query files share: the existence check most
// queries start with, and one register read.
#pragma once

#include "core/bdrom/modmgr/modmgr_internal.h"

namespace modmgr {

// The module manager, or null with "<fn>: Module Manager not created!"
// logged.
tagMODMGR_HANDLE* Created(const char* fn);

// PSR `n` as playback control reads it under the register lock; 0 when it
// cannot be read.
u32 Psr(u32 n);

}  // namespace modmgr
