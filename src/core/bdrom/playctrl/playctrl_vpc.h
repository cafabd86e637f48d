// Video positioning of the playback-control interface: where the primary
// video goes on the output, as the BD-J module sets it and playlist control
// applies it.
#pragma once

#include "os/os_types.h"

extern "C" {

// 0; -2 null out; -1 no engine.
int PlayCtrlVPCGetFullScreenMode(u32* out);
// Mode 0 is refused (-1) while a playlist with secondary video plays.
int PlayCtrlVPCSetFullScreenMode(u32 mode);
// window 1 the primary video. out 1 when it fills the output. 0; -1; -2.
int PlayCtrlVPCIsVideoFullScreen(u32 window, u32* out);
// Source and destination rectangles of the primary video's default layout.
int PlayCtrlVPCGetDefaultScaling(u32* sourceX, u32* sourceY, u32* sourceWidth, u32* sourceHeight,
                                 u32* destinationX, u32* destinationY, u32* destinationWidth,
                                 u32* destinationHeight);

}  // extern "C"
