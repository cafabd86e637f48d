// Whether the clip of a play item or of a sub-play-item of the loaded
// playlist is present in the BD virtual package.
#pragma once

#include "core/bdrom/playctrl/engine/pbc_handle.h"

int PbcPLCtrlIsEnabledPlayitem(tagPBC_HANDLE* handle, u16 playItem, u32* enabled);
int PbcPLCtrlIsEnabledSubPlayitem(tagPBC_HANDLE* handle, u8 subPathId, u8 subPlayItem, u32* enabled);
