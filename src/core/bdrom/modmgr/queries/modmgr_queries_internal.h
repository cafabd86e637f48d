// What the module manager's query files share: one register read.
#pragma once

#include "core/bdrom/modmgr/manager/modmgr_internal.h"

namespace modmgr {

// PSR `n` as playback control reads it under the register lock; 0 when it
// cannot be read.
u32 Psr(u32 n);

}  // namespace modmgr
