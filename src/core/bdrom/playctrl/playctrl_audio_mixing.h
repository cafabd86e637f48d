// Interactive-audio mixing for playback control and the BD-J module: the
// sounds played in the mixer's effect slots 2 to 9, and the stream levels,
// fade and balance of the mixer.
#pragma once

#include "os/os_types.h"

extern "C" {
int PlayCtrlAMOpenSound(u32 unused, u32 stereo, const void* data, u32 size, i32* soundId);
int PlayCtrlAMCloseSound(i32 soundId);
int PlayCtrlAMPlaySound(i32 soundId);
int PlayCtrlAMStopSound(i32 soundId);
int PlayCtrlAMGetSoundState(i32 soundId, u32* playing);
}
