// The runtime services the BD-J module calls back into the engine with:
// questions about the disc's databases, the load of a playlist, and the
// interactive sounds of the mixer's effect slots 2 to 9. Nothing inside the
// engine calls them; they run on the BD-J module's threads, which find them
// by name, hence the C linkage.
//
// Decisions recorded here:
// - RT_ParseLPCM takes the image's length in bytes as its last argument: the
//   image's own offsets are checked against it (the sound data, the index and
//   every sound's samples) before anything is read or copied.
// - RT_LoadPlaylist refuses a number above 99,999, which names no file.
// - The two play services choose their slot under the same reservation as
//   playback control's sound open (the engine's button sounds), so no two
//   openers ever take one slot; each RT_ParseLPCM call parses into a record
//   of its own.
// - RT_SetIAPosition answers -1 (logged) when the slot's state cannot be
//   read, rather than reporting success for a call that did nothing.
// - A playlist database that holds no playlist yet counts as one that does
//   not answer: the failure result, without the mismatch line.
// - RT_DBGetBDJOName answers -1 for an HDMV title: its record holds a movie
//   object id, not a name.
#pragma once

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---- database queries ----
int RT_GetLoadedPlaylistNum(unsigned int* number);  // 1 and the number; 0 no answer
int RT_LoadPlaylist(unsigned int playlist);         // 1 loaded, 0 failed
int RT_DBGetPlaylistSS(int playlist);
int RT_ValidateAlignment(unsigned int stream, int alignment);
int RT_GetPrevTitleNumber(void);
int RT_GetMarkType(int mark);
int RT_DBGetSTNTable(unsigned int playlist, int playItem, void** table);
int RT_DBGetPlayItemCount(int playlist);
int RT_DBGetPlayListDuration(unsigned int playlist);  // milliseconds
int RT_DBGetPlayListPlayBackType(unsigned int playlist);
int RT_DBGetTitleNumber(void);
int RT_DBGetTitleType(int title);
int RT_DBGetBDJOName(int title);

// ---- interactive sounds ----
int RT_GetNumChannels(int sound);
int RT_GetSoundDuration(int sound);  // whole seconds
int RT_PlayFromSoundDB(int sound, float gain);
void RT_ParseLPCM(unsigned char* image, unsigned char** object, unsigned long* size, int* channels,
                  unsigned long imageLength);
int RT_PlaySound(unsigned char* object, unsigned long size, int channels, float gain);
int RT_PauseIA(long slot, bool pause);
int RT_GetIAPosition(long slot);
int RT_SetIAPosition(long slot, long position);
int RT_StopIASound(long slot);
int RT_ReplayIASound(long slot, float gain);
void RT_LockRefreshSoundBuffer(unsigned char* object);
void RT_UnlockSoundBuffer(unsigned char* object);
void RT_FreeSoundBuffer(unsigned char* object);

#ifdef __cplusplus
}
#endif
