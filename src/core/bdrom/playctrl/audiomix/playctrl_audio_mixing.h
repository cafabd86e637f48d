// Interactive-audio mixing for playback control and the BD-J module: the
// sounds played in the mixer's effect slots 2 to 9, and the stream levels,
// fade and balance of the mixer.
//
// Results: 0; -1 no playback-control handle, a sound id outside 2 to 9, no
// free effect slot, or a failing mixer call; -2 a null pointer.
//
// The first argument of the level, mute, fade, balance and input-channel
// calls selects the mixer input: 1 the effect slot given as the sound id,
// 2 input 10, 4 the secondary audio (input 1), anything else the primary
// audio (input 0). The sound id matters only for selector 1.
//
// Decisions recorded here:
// - An effect slot is taken by one opener at a time: PlayCtrlAMOpenSound
//   reserves a free-looking slot before it checks it again and opens it, so
//   two threads opening at once never get the same slot.
// - Selector 1 with a sound id outside 2 to 9 is refused like the per-sound
//   calls (": INVALID IAUDIO_ID!", -1): it would otherwise reach the primary
//   audio or input 10 under the name of an effect sound.
// - PlayCtrlAMSetMute takes a further word for its callers and does not use
//   it: the mixer's stream mute has no such argument.
#pragma once

#include "os/os_types.h"

extern "C" {
// `unused` is not interpreted; stereo 1 opens two channels, anything else one.
// The samples are 16-bit 48 kHz linear PCM; the caller keeps them alive until
// the sound is closed. Opening does not start the sound.
int PlayCtrlAMOpenSound(u32 unused, u32 stereo, const void* data, u32 size, i32* soundId);
int PlayCtrlAMCloseSound(i32 soundId);
int PlayCtrlAMPlaySound(i32 soundId);
int PlayCtrlAMStopSound(i32 soundId);
int PlayCtrlAMSetSoundPosition(i32 soundId, u32 position);
int PlayCtrlAMGetSoundPosition(i32 soundId, u32* position);
// *playing = 1 while the sound plays, else 0 (also when the state cannot be read).
int PlayCtrlAMGetSoundState(i32 soundId, u32* playing);

// Levels are floats, 1.0 unity; fade and balance share the input's pan.
int PlayCtrlAMSetLevel(u32 selector, i32 soundId, float level);
int PlayCtrlAMGetLevel(u32 selector, i32 soundId, float* level);
int PlayCtrlAMSetMute(u32 selector, i32 soundId, u32 mute, u32 further);
int PlayCtrlAMGetMute(u32 selector, i32 soundId, u32* mute);
int PlayCtrlAMSetFade(u32 selector, i32 soundId, float fade);
int PlayCtrlAMGetFade(u32 selector, i32 soundId, float* fade);
int PlayCtrlAMSetBalance(u32 selector, i32 soundId, float balance);
int PlayCtrlAMGetBalance(u32 selector, i32 soundId, float* balance);
int PlayCtrlAMGetNumberOfInputChannels(u32 selector, i32 soundId, u8* channels);
int PlayCtrlAMResetStreamLevels();
int PlayCtrlAMSetMetaDataProcessingOn(u32 on);
int PlayCtrlAMIsMetaDataProcessingOn(u32* on);
}
