// The DVD-VR navigator's answers to the host: counts, durations, texts and
// preferences of the disc, and what plays now. They run on the host's
// thread, never post a message and change no state.
//
// Results: 0 done, 1 a reader (or play-information) call failed, 3 a null
// output or a number of 0 or past its count, 4 nothing plays.
#pragma once

#include "core/vrm/vrm_ifo.h"
#include "util/types.h"

// What plays now, for the host's position display.
struct tagVRM_PLAYBACK_INFO {
    u32 ulMode;   // VRM_PII_MODE_*
    u8 ucNumber;  // program or playlist
    u16 usEp;
    u32 ulCellKind;  // 0 movie, 1 still
    IFO_HMSF sTime;  // from the start of the program or playlist
    u32 ulAudioA;
    u32 ulAspect;
};

enum : u32 {
    VRM_PII_MODE_ONE_PG = 0,
    VRM_PII_MODE_ALL_PG = 1,
    VRM_PII_MODE_PL = 2,
};

// Four words per stream as VRM_SRU_GetAudioAttributes fills them; word 1 is
// the channel value (1 dual mono).
using VRM_AUDIO_RECORDS = u32[2][4];

u32 VRM_PII_GetProgramNumbers(void);
u32 VRM_PII_GetPlaylistNumbers(void);
u32 VRM_PII_GetProgramEntryPointNumbers(u8 program, u16* out);
u32 VRM_PII_GetPlaylistEntryPointsNunbers(u8 playlist, u16* out);
// kind 0 program, 1 playlist; another kind answers 0 and writes nothing.
u32 VRM_PII_GetBookmarkNumbers(u32 kind, u8 number, u16* out);
u32 VRM_PII_GetTotalDuration(IFO_HMSF* out);
u32 VRM_PII_GetProgramDuration(u8 program, IFO_HMSF* out);
u32 VRM_PII_GetProgramMovieDuration(u8 program, IFO_HMSF* out);
u32 VRM_PII_GetPlaylistDuration(u8 playlist, IFO_HMSF* out);
u32 VRM_PII_GetPlaylistMovieDuration(u8 playlist, IFO_HMSF* out);
u32 VRM_PII_GetProgramBookmarkDuration(u8 program, u16 bookmark, IFO_HMSF* out);
u32 VRM_PII_GetPlaylistBookmarkDuration(u8 playlist, u16 bookmark, IFO_HMSF* out);
// Entry point 0 (from the start to the first entry point) is a valid ask.
u32 VRM_PII_GetProgramEntryPointDuration(u8 program, u16 entryPoint, IFO_HMSF* out);
u32 VRM_PII_GetPlaylistEntryPointDuration(u8 playlist, u16 entryPoint, IFO_HMSF* out);
// `text` holds IFO_PRM_TXT_SIZE bytes; `selector` goes to the reader unchanged.
u32 VRM_PII_GetBookmarkPrimaryText(u32 kind, u8 number, u16 bookmark, i32 selector, u8* text);
u32 VRM_PII_GetProgramPrimaryText(u8 program, i32 selector, u8* text);
u32 VRM_PII_GetPlaylistPrimaryText(u8 playlist, i32 selector, u8* text);
// {year (u16), month, day, hour, minute, second, 0}; local 1 adds the disc's time zone.
u32 VRM_PII_GetPlaylistCreationTime(u8 playlist, u32 local, u8 out[8]);
u32 VRM_PII_GetCharacterSetCode(void);
u32 VRM_PII_GetTemporarilyErasedCellsPreference(void);
u32 VRM_PII_GetOriginalAudioPreference(void);
u32 VRM_PII_IsSubPictureOn(void);
u32 VRM_PII_GetRepeatMode(void);

u32 VRM_PII_GetState(void);
// Signed, 1000 normal; 0 in INIT and STOP.
i32 VRM_PII_GetPlayRate(void);
// Also in STOP (the last play); 4 only in INIT.
u32 VRM_PII_GetCurrentPlaybackInformation(tagVRM_PLAYBACK_INFO* out);
u32 VRM_PII_GetCurrentPlaybackTime(IFO_HMSF* out);
u32 VRM_PII_IsStill(u32* out);
u32 VRM_PII_IsSubpictureStreamPresent(u32* out);
u32 VRM_PII_GetCurrentAspectRatio(u32* out);
u32 VRM_PII_GetCurrentAudioStreamInfo(u32* stream, u32* mode);
u32 VRM_PII_GetVideoStreamInformation(u32 out[4]);
u32 VRM_PII_GetAudioStreamInformation(u8* count, VRM_AUDIO_RECORDS records);
