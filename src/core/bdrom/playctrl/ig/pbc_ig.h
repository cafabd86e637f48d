// Interactive-graphics control that other parts of playback control call
// directly, outside the engine's command table.
#pragma once

#include "core/bdrom/playctrl/engine/pbc_handle.h"

// After a pop-up menu has gone: the base-view and subtitle presentation of a
// stereoscopic play item as it was before the menu. 0; -1 when the
// stereoscopic stream table cannot be read, or the B-B result.
int PbcIGPopUpRestoreSSSettings(tagPBC_HANDLE* handle);
