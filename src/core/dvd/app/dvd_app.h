// The C face of the DVD-Video navigator for the engine core's DVD adapter:
// its lifetime, host commands posted to "NavTask", queries answered from the
// navigator's tables and registers, the user's preferences, and the reader
// and presentation-engine callbacks that turn events into messages.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/metanav/engine/metanav_types.h"
#include "dr/dr_base/dr.h"
#include "drive/loader.h"
#include "util/types.h"

constexpr u64 kDvdPeEventMask = 0x000000000102003EULL;

// Module state (tLoader is the directory reader's, readdir.h).
extern void* tDR;
extern void* tPE;
extern std::atomic<u32> fNavRunning;
extern std::atomic<u32> fKillNavTasks;
// The callbacks read these two on the reader's and the engine's tasks while
// the lifecycle creates and deletes them.
extern std::atomic<u32> queue_nav;
extern u32 ulNavTaskID;
extern u32 watchDogTimer;
extern std::atomic<u32> nvpck_sem;
extern u32 prm_sem;
extern u32 semPlayrate;

// Records handed to the host.
struct DVD_VIDEO_ATTRIBUTES {
    u32 codec;      // 0 MPEG-1, 1 MPEG-2, 5 unrecognised
    u32 tv_system;  // 0 525/60, 2 625/50
    u32 aspect;     // 0 4:3, 1 16:9, 2 unrecognised
};
struct DVD_AUDIO_ATTRIBUTES {
    u32 codec;
    u32 channels;
    u32 sampling_frequency;
    u32 language;  // packed three-letter code, "eng" 0x656E67
};

extern "C" {

int DvdAppInitialize(LOADER_HANDLE loader, void* dr, void* pe);
int DvdAppUnInitialize(void);
int DvdAppStartNav(void);
// The parameter is pointer-sized: ZEBU_COMMAND_PLAY_LOCATION carries a play-location record.
int DvdAppCommandHandler(ZEBU_COMMAND command, uintptr_t parameter);

u32 DvdAppGetLocationHandleSize(void);
u32 DvdAppGetRepeatMode(void);
u32 DvdAppGetTitleInfo(void);
u32 DvdAppGetPlayState(void);
u32 DvdAppGetCurrentTitle(void);
u32 DvdAppGetCurrentChapter(void);
u32 DvdAppGetCurrentAngle(void);
u32 DvdAppGetNumberOfTitles(void);
u32 DvdAppGetNumberOfChapters(void);
u32 DvdAppGetNumberOfAngles(void);
u32 DvdAppGetNumberOfAvailableAngles(void);
u32 DvdAppGetNumberOfAudio(void);
u32 DvdAppGetNumberOfSubtitles(void);
u32 DvdAppGetCurrentAudio(void);
u32 DvdAppGetCurrentSubtitleStream(void);
u32 DvdAppIsSubtitleOn(void);
u32 DvdAppGetSubtitleState(void);
u32 DvdAppGetAudioLanguage(u16 stream);
u32 DvdAppGetSubtitleLanguage(u16 stream);
int DvdAppGetAudioAttributes(u16 stream, DVD_AUDIO_ATTRIBUTES* out);
int DvdAppGetVideoAttributes(u32 stream, DVD_VIDEO_ATTRIBUTES* out);
u32 DvdAppGetPlayTime(u8 mode);
i32 DvdAppGetPlayRate(void);
int DvdAppGetLocation(void* record, u32 size);

void DvdAppSetVideoFormat(u8 format);
void DvdAppSetAspectRatio(u8 aspect);
void DvdAppSetAudioLanguage(u8 language);
void DvdAppSetSubtitleLanguage(u8 language);
void DvdAppSetMenuLanguage(u8 language);
void DvdAppSetCountry(u8 country);
void DvdAppSetDigitalAudioOutput(u8 mode);
void DvdAppSetParentalLevel(u8 level);

u32 dvdDREventCallback(void* context, _tagDR_EVENT_CODE code, void* data);
u32 dvdPEEventCallback(void* context, u64 event, void* data);

}  // extern "C"
