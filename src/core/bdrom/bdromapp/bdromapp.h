// The BD-ROM application interface: the entry of BD-ROM navigation behind the
// BD-ROM navigator adapter. It builds and tears down the navigation stack
// (databases, module manager, capability registers), turns the host's
// commands into module-manager user events and answers the host's settings
// and queries. Every function runs on the caller's thread; the work itself is
// serialised on "ModMgrTask".
//
// Results: 0 success, -1 failure (or not initialised), -2 null pointer, unless
// a function says otherwise.
#pragma once

#include <cstdint>

#include "core/metanav/facade/metanav_facade_types.h"
#include "core/metanav/output/metanav_output_types.h"
#include "util/types.h"

extern "C" {

// ---- initialisation ----
// -1 already initialised or a step failed (everything made is deleted again),
// -2 a null disc-reader or presentation-engine handle. `handle` is the
// engine's own handle, not used here.
i32 BDROMAppInitialize(void* handle, void* drHandle, void* peHandle, u8 bdjEnabled, u32 playerVersion);
// -1 when not initialised.
i32 BDROMAppUnInitialize(void);

// ---- commands ----
// The host's command code (3 to 72) and its parameter; the parameter is
// pointer-wide because the play-location command carries the host's block.
// Codes without a user event are refused with a prohibited-operation event
// and answer 0.
i32 BDROMAppCommandHandler(u32 code, uintptr_t parameter);
i32 BDROMAppStartNav(void);
i32 BDROMAppDiscInsert(void);
// Synchronous; `unboundOut` receives whether a disc-unbound BD-J application
// runs on.
i32 BDROMAppDiscEject(u32* unboundOut);

// ---- settings (results are logged, not returned) ----
void BDROMAppSetMenuLanguage(u8 index);
void BDROMAppSetAudioLanguage(u8 index);
void BDROMAppSetSubtitleLanguage(u8 index);
void BDROMAppSetCountryCode(u8 index);
void BDROMAppSetParentalLevel(u8 index);
void BDROMAppSetAspectRatio(u32 aspectRatio);
void BDROMAppSetVideoFormat(u32 videoFormat);
void BDROMAppSetDigitalAudioOutput(u8 output);
void BDROMAppSetBDLiveStorage(u32 storage);
// 1 forces 2D output; any other value lifts the force.
void BDROMAppSet3DMode(u32 mode);

// The register of the remote's colour-key order, from the environment; the
// adapter calls it before BDROMAppInitialize.
i32 BDROMAppSetColorKeyOrder(void);
// Runs the index check for known mis-authored discs; always 1.
i32 BDROMAppCheckForMisAuthoredDisk(void);

// ---- queries ----
u32 BDROMAppGetLocationHandleSize(void);
// 0 filled, 1 no location can be taken now, -1 failure, -2 null block.
i32 BDROMAppGetLocation(void* block, u32 size);
u32 BDROMAppGetPlayState(void);
i32 BDROMAppGetPlayRate(void);
// Mode 0 time into the chapter, 1 left in the chapter, 2 into the title,
// 3 left in the title, 4 title duration; whole seconds.
u32 BDROMAppGetPlayTime(u32 mode);
u32 BDROMAppGetCurrentTitle(void);
u32 BDROMAppGetTitleInfo(void);
u32 BDROMAppGetNumberOfTitles(void);
u32 BDROMAppGetCurrentChapter(void);
u32 BDROMAppGetNumberOfChapters(void);
u32 BDROMAppGetNumberOfSubtitles(void);
u32 BDROMAppGetNumberOfPipSubtitles(void);
u32 BDROMAppIsPopupOn(void);
u32 BDROMAppIsUnbound(void);
u32 BDROMAppIsSubtitleOn(void);
u32 BDROMAppIsPipSubtitleValid(void);
u32 BDROMAppGetCurrentSubtitleStream(void);
u32 BDROMAppGetCurrentPipSubtitleStream(void);
u32 BDROMAppGetNumberOfTextSubtitleStyles(void);
u32 BDROMAppGetCurrentTextSTUserStyle(void);
u32 BDROMAppGetSubtitleLanguage(u32 stream);
u32 BDROMAppGetPipSubtitleLanguage(u32 stream);
u32 BDROMAppGetSubtitleState(void);
u32 BDROMAppGetTimeDisplayState(void);
u32 BDROMAppGetNumberOfAngles(void);
u32 BDROMAppGetCurrentAngle(void);
u32 BDROMAppGetRepeatMode(void);
u32 BDROMAppGetNumberOfAudio(void);
u32 BDROMAppGetCurrentAudio(void);
u32 BDROMAppGetPrimaryAudioLanguage(u32 stream);
u32 BDROMAppGetSecondaryAudioLanguage(u32 stream);
i32 BDROMAppGetPrimaryVideoAttributes(u32 stream, tagZEBU_VIDEO_ATTR* attributes);
i32 BDROMAppGetSecondaryVideoAttributes(u32 stream, tagZEBU_VIDEO_ATTR* attributes);
i32 BDROMAppGetPrimaryAudioAttributes(u32 stream, tagZEBU_AUDIO_ATTR* attributes);
i32 BDROMAppGetSecondaryAudioAttributes(u32 stream, tagZEBU_AUDIO_ATTR* attributes);
u32 BDROMAppGetNumberOfSecondaryVideo(void);
u32 BDROMAppGetCurrentSecondaryVideo(void);
u32 BDROMAppIsSecondaryVideoOn(void);
u32 BDROMAppGetNumberOfSecondaryAudio(void);
u32 BDROMAppGetCurrentSecondaryAudio(void);
u32 BDROMAppIsSecondaryAudioOn(void);
// 1 2D forced, 0 not forced, 2 not initialised.
u32 BDROMAppGet3DMode(void);
u32 BDROMAppIs3DCapable(void);
}
