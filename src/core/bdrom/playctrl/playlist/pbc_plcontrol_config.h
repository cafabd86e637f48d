// Playlist control's stream configuration calls that the settings reach:
// the stereoscopic output mode of stream control and the video set-up of a
// play item.
#pragma once

#include "core/bdrom/playctrl/engine/pbc_handle.h"

// mode 1 stereoscopic, 0 flat; baseView the AppInfo's right-eye base-view flag. 0 or -1.
int PbcPLCtrlConfigSSOutputMode(tagPBC_HANDLE* handle, u8 mode, u8 baseView);
// index: the primary video entry (0 the first). 0 or -1.
int pbcplctrlConfigVideo(tagPBC_HANDLE* handle, u32 playlist, u16 item, u32 index);
