// Inspection and control of the stand-in's board memory configuration, for
// tests and the host. Not part of the platform contract.
//
// Behaviour the engine sees:
// - bdvd_bmem_get_boardram_mode answers the mode last set (default 1, 512 MB);
//   it needs no bdvd_init, and the setting stays until ResetControls.
#pragma once

#include "os/os_types.h"

namespace standin::bmem {

void ResetControls();  // mode 1
// Any value, also one outside 1 to 3, which a platform may report.
void SetBoardRamMode(u32 mode);

}  // namespace standin::bmem
