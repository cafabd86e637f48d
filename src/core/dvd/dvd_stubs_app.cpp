// Placeholders of the navigator interface until its real definitions land.
#include "core/dvd/dvd_app.h"
#include "core/dvd/dvd_stream.h"
#include "util/not_built.h"

// Storage for the navigator's shared handles, flags and counters is defined here at idle values,
// and the host's calls are answered with fixed fallbacks. Nothing here raises fNavRunning, and
// DvdAppStartNav answers -1, so a caller sees a navigator that did not start. Queries mostly
// report 0, while calls that would fill a caller's buffer report -1.
void* tDR = nullptr;
void* tPE = nullptr;
// Code that follows the navigator's state compares this with exactly 1, so 0 leaves those paths
// off.
std::atomic<u32> fNavRunning{0};
std::atomic<u32> fKillNavTasks{0};
u32 queue_nav = 0;
u32 ulNavTaskID = 0;
u32 watchDogTimer = 0;
u32 nvpck_sem = 0;
u32 prm_sem = 0;
u32 semPlayrate = 0;

extern "C" {
int DvdAppInitialize(LOADER_HANDLE, void*, void*) { return NotBuiltYet("DvdAppInitialize", -1); }
// Teardown answers 0 although initialisation answers -1, so an unconditional teardown by the
// caller does not add a second error.
int DvdAppUnInitialize(void) { return NotBuiltYet("DvdAppUnInitialize", 0); }
int DvdAppStartNav(void) { return NotBuiltYet("DvdAppStartNav", -1); }
int DvdAppCommandHandler(ZEBU_COMMAND, uintptr_t) { return NotBuiltYet("DvdAppCommandHandler", -1); }
// The size is nonzero even though DvdAppGetLocation answers -1, so a caller can still allocate a
// buffer from it but must check the later result before using the contents.
u32 DvdAppGetLocationHandleSize(void) { return NotBuiltYet("DvdAppGetLocationHandleSize", 176u); }
u32 DvdAppGetRepeatMode(void) { return NotBuiltYet("DvdAppGetRepeatMode", 0u); }
u32 DvdAppGetTitleInfo(void) { return NotBuiltYet("DvdAppGetTitleInfo", 0u); }
// Unlike the neighbouring queries this one does not answer 0, so callers must not take zero as its
// idle value.
u32 DvdAppGetPlayState(void) { return NotBuiltYet("DvdAppGetPlayState", 67u); }
u32 DvdAppGetCurrentTitle(void) { return NotBuiltYet("DvdAppGetCurrentTitle", 0u); }
u32 DvdAppGetCurrentChapter(void) { return NotBuiltYet("DvdAppGetCurrentChapter", 0u); }
u32 DvdAppGetCurrentAngle(void) { return NotBuiltYet("DvdAppGetCurrentAngle", 0u); }
u32 DvdAppGetNumberOfTitles(void) { return NotBuiltYet("DvdAppGetNumberOfTitles", 0u); }
u32 DvdAppGetNumberOfChapters(void) { return NotBuiltYet("DvdAppGetNumberOfChapters", 0u); }
u32 DvdAppGetNumberOfAngles(void) { return NotBuiltYet("DvdAppGetNumberOfAngles", 0u); }
u32 DvdAppGetNumberOfAvailableAngles(void) { return NotBuiltYet("DvdAppGetNumberOfAvailableAngles", 0u); }
u32 DvdAppGetNumberOfAudio(void) { return NotBuiltYet("DvdAppGetNumberOfAudio", 0u); }
u32 DvdAppGetNumberOfSubtitles(void) { return NotBuiltYet("DvdAppGetNumberOfSubtitles", 0u); }
u32 DvdAppGetCurrentAudio(void) { return NotBuiltYet("DvdAppGetCurrentAudio", 0u); }
u32 DvdAppGetCurrentSubtitleStream(void) { return NotBuiltYet("DvdAppGetCurrentSubtitleStream", 0u); }
u32 DvdAppIsSubtitleOn(void) { return NotBuiltYet("DvdAppIsSubtitleOn", 0u); }
u32 DvdAppGetSubtitleState(void) { return NotBuiltYet("DvdAppGetSubtitleState", 0u); }
u32 DvdAppGetAudioLanguage(u16) { return NotBuiltYet("DvdAppGetAudioLanguage", 0u); }
u32 DvdAppGetSubtitleLanguage(u16) { return NotBuiltYet("DvdAppGetSubtitleLanguage", 0u); }
// The attributes are left unwritten, so only the -1 tells the caller that they hold nothing new.
int DvdAppGetAudioAttributes(u16, DVD_AUDIO_ATTRIBUTES*) {
    return NotBuiltYet("DvdAppGetAudioAttributes", -1);
}
int DvdAppGetVideoAttributes(u32, DVD_VIDEO_ATTRIBUTES*) {
    return NotBuiltYet("DvdAppGetVideoAttributes", -1);
}
u32 DvdAppGetPlayTime(u8) { return NotBuiltYet("DvdAppGetPlayTime", 0u); }
i32 DvdAppGetPlayRate(void) { return NotBuiltYet("DvdAppGetPlayRate", 0); }
int DvdAppGetLocation(void*, u32) { return NotBuiltYet("DvdAppGetLocation", -1); }
// The setters drop their argument and leave dvd_system_params unchanged, so a preference given
// here is not remembered for a later start.
void DvdAppSetVideoFormat(u8) { NotBuiltYet("DvdAppSetVideoFormat", 0); }
void DvdAppSetAspectRatio(u8) { NotBuiltYet("DvdAppSetAspectRatio", 0); }
void DvdAppSetAudioLanguage(u8) { NotBuiltYet("DvdAppSetAudioLanguage", 0); }
void DvdAppSetSubtitleLanguage(u8) { NotBuiltYet("DvdAppSetSubtitleLanguage", 0); }
void DvdAppSetMenuLanguage(u8) { NotBuiltYet("DvdAppSetMenuLanguage", 0); }
void DvdAppSetCountry(u8) { NotBuiltYet("DvdAppSetCountry", 0); }
void DvdAppSetDigitalAudioOutput(u8) { NotBuiltYet("DvdAppSetDigitalAudioOutput", 0); }
void DvdAppSetParentalLevel(u8) { NotBuiltYet("DvdAppSetParentalLevel", 0); }
// Both callbacks answer 0 and discard the event, so nothing is posted to a queue.
u32 dvdDREventCallback(void*, _tagDR_EVENT_CODE, void*) { return NotBuiltYet("dvdDREventCallback", 0u); }
u32 dvdPEEventCallback(void*, u64, void*) { return NotBuiltYet("dvdPEEventCallback", 0u); }
}  // extern "C"

// Every code gives 16, the index that the header documents for an unknown code; even "pt",
// documented as 95, gives 16 here. The braces make the fallback a u8, so the deduced type matches
// the return type.
u8 get_language_code(u16) { return NotBuiltYet("get_language_code", u8{16}); }
