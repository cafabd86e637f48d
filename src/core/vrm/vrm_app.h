// The DVD-VR navigator's application interface, called by the engine's
// DVD-VR adapter: start and end, host commands as user operations, queries
// and the two playback preferences. Results are the user operations'.
#pragma once

#include "core/vrm/vrm_pii.h"
#include "util/types.h"

// Host commands of VrmAppCommandHandler; the argument packs a number in
// bits 0-7 and an index or a time (seconds) from bit 8.
enum : u32 {
    VRM_APP_PLAY = 0,
    VRM_APP_PG_PLAY = 1,
    VRM_APP_PG_TIME_PLAY = 2,
    VRM_APP_PL_PLAY = 3,
    VRM_APP_PL_TIME_PLAY = 4,
    VRM_APP_PG_EP_PLAY = 5,
    VRM_APP_PL_EP_PLAY = 6,
    VRM_APP_PG_BM_PLAY = 7,
    VRM_APP_PL_BM_PLAY = 8,
    VRM_APP_FORWARD_SKIP = 9,
    VRM_APP_BACKWARD_SKIP = 10,
    VRM_APP_RESTART_EP = 11,
    VRM_APP_FORWARD_SCAN = 12,
    VRM_APP_BACKWARD_SCAN = 13,
    VRM_APP_STILL_OFF = 14,
    VRM_APP_STOP = 15,
    VRM_APP_RESUME = 16,
    VRM_APP_PAUSE_ON = 17,
    VRM_APP_PAUSE_OFF = 18,
    VRM_APP_AUDIO_CHOICE = 19,
    VRM_APP_SUBPIC_ON = 20,
    VRM_APP_SUBPIC_OFF = 21,
    VRM_APP_REPEAT_PG = 22,
    VRM_APP_REPEAT_PL = 23,
    VRM_APP_REPEAT_ALL = 24,
    VRM_APP_REPEAT_EP = 25,
    VRM_APP_REPEAT_A_TO_B = 26,
    VRM_APP_CLEAR_REPEAT = 27,
    VRM_APP_NONE = 28,  // the first code that does nothing
};

u32 VrmAppInitialize(const u32 params[3], void* dr, void* pe);
u32 VrmAppUnInitialize(void);
u32 VrmAppCommandHandler(u32 command, u32 argument);
u32 VrmAppPgSetPlay(void);
u32 VrmAppSetTemporarilyErasedCellPlaybackPreference(u32 value);
u32 VrmAppSetOriginalAudioPreference(u32 value);
u32 VrmAppCancelThumbnail(void);

u32 VrmAppGetProgramNumbers(void);
u32 VrmAppGetPlaylistNumbers(void);
u32 VrmAppGetProgramEntryPointNumbers(u8 program, u16* out);
u32 VrmAppGetPlaylistEntryPointNumbers(u8 playlist, u16* out);
u32 VrmAppGetBookmarkNumbers(u32 kind, u8 number, u16* out);
u32 VrmAppGetTotalDuration(IFO_HMSF* out);
u32 VrmAppGetProgramDuration(u8 program, IFO_HMSF* out);
u32 VrmAppGetProgramMovieDuration(u8 program, IFO_HMSF* out);
u32 VrmAppGetPlaylistDuration(u8 playlist, IFO_HMSF* out);
u32 VrmAppGetPlaylistMovieDuration(u8 playlist, IFO_HMSF* out);
u32 VrmAppGetProgramBookmarkDuration(u8 program, u16 bookmark, IFO_HMSF* out);
u32 VrmAppGetPlaylistBookmarkDuration(u8 playlist, u16 bookmark, IFO_HMSF* out);
u32 VrmAppGetProgramEntryPointDuration(u8 program, u16 entryPoint, IFO_HMSF* out);
u32 VrmAppGetPlaylistEntryPointDuration(u8 playlist, u16 entryPoint, IFO_HMSF* out);
u32 VrmAppGetBookmarkPrimaryText(u32 kind, u8 number, u16 bookmark, i32 selector, u8* text);
u32 VrmAppGetProgramPrimaryText(u8 program, i32 selector, u8* text);
u32 VrmAppGetPlaylistPrimaryText(u8 playlist, i32 selector, u8* text);
u32 VrmAppGetPlaylistCreationTime(u8 playlist, u32 local, u8 out[8]);
u32 VrmAppGetCharacterSetCode(void);
u32 VrmAppGetTemporarilyErasedCellPlaybackPreference(void);
u32 VrmAppGetOriginalAudioPreference(void);
u32 VrmAppIsSubPictureOn(void);
u32 VrmAppGetRepeatMode(void);
u32 VrmAppGetState(void);
i32 VrmAppGetPlayRate(void);
u32 VrmAppGetCurrentPlaybackInformation(tagVRM_PLAYBACK_INFO* out);
u32 VrmAppGetCurrentPlaybackTime(IFO_HMSF* out);
u32 VrmAppIsStill(u32* out);
u32 VrmAppIsSubpictureStreamPresent(u32* out);
u32 VrmAppGetCurrentAspectRatio(u32* out);
u32 VrmAppGetCurrentAudioStreamInfo(u32* stream, u32* mode);
u32 VrmAppGetVideoStreamInformation(u32 out[4]);
// `count` is the number of audio choices: a dual-mono stream offers its two
// channels and both together, so it counts 3.
u32 VrmAppGetAudioStreamInformation(u8* count, VRM_AUDIO_RECORDS records);
