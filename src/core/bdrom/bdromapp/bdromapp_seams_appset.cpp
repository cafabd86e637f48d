// The BD-ROM application's settings and queries, not built yet.
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "util/not_built.h"

extern "C" {
// The setters here ignore their argument and discard the fallback, since a setter has no result to
// give. The same extern "C" names are defined in bdromapp_settings.cpp, and many of the queries
// below in bdromapp_queries.cpp. One program can link just one definition of each, so a function
// has to leave this file when its working version joins the build.
void BDROMAppSetMenuLanguage(u8) { (void)NotBuiltYet("BDROMAppSetMenuLanguage", 0); }
void BDROMAppSetAudioLanguage(u8) { (void)NotBuiltYet("BDROMAppSetAudioLanguage", 0); }
void BDROMAppSetSubtitleLanguage(u8) { (void)NotBuiltYet("BDROMAppSetSubtitleLanguage", 0); }
void BDROMAppSetCountryCode(u8) { (void)NotBuiltYet("BDROMAppSetCountryCode", 0); }
void BDROMAppSetParentalLevel(u8) { (void)NotBuiltYet("BDROMAppSetParentalLevel", 0); }
void BDROMAppSetAspectRatio(u32) { (void)NotBuiltYet("BDROMAppSetAspectRatio", 0); }
void BDROMAppSetVideoFormat(u32) { (void)NotBuiltYet("BDROMAppSetVideoFormat", 0); }
// The version in bdromapp_settings.cpp does no more than log a line, so this setting takes no
// effect with either one.
void BDROMAppSetDigitalAudioOutput(u8) { (void)NotBuiltYet("BDROMAppSetDigitalAudioOutput", 0); }
void BDROMAppSetBDLiveStorage(u32) { (void)NotBuiltYet("BDROMAppSetBDLiveStorage", 0); }
// The force-2D switch and the output mode stay as they were.
void BDROMAppSet3DMode(u32) { (void)NotBuiltYet("BDROMAppSet3DMode", 0); }
i32 BDROMAppSetColorKeyOrder(void) { return NotBuiltYet<i32>("BDROMAppSetColorKeyOrder", -1); }
// The version in bdromapp_settings.cpp returns 1 whatever the check finds, so -1 is a result that
// callers of that one do not meet.
i32 BDROMAppCheckForMisAuthoredDisk(void) { return NotBuiltYet<i32>("BDROMAppCheckForMisAuthoredDisk", -1); }
// A size of 0 gives the host no room to allocate for a location, in step with BDROMAppGetLocation
// below, which reports failure.
u32 BDROMAppGetLocationHandleSize(void) { return NotBuiltYet<u32>("BDROMAppGetLocationHandleSize", 0); }
// The block is not looked at, so a null pointer gives -1 here but -2 in bdromapp_queries.cpp.
i32 BDROMAppGetLocation(void*, u32) { return NotBuiltYet<i32>("BDROMAppGetLocation", -1); }
// 67 is the value bdromapp_queries.cpp names kUnknownPlayState, and the two must stay equal. A 0
// would match no state in that file's table.
u32 BDROMAppGetPlayState(void) { return NotBuiltYet<u32>("BDROMAppGetPlayState", 67); }
// The fallback is -1 here, while bdromapp_queries.cpp answers 0 before initialisation.
i32 BDROMAppGetPlayRate(void) { return NotBuiltYet<i32>("BDROMAppGetPlayRate", -1); }
// The mode is ignored. A 0 is also what bdromapp_play_time.cpp gives for a mode it does not know.
u32 BDROMAppGetPlayTime(u32) { return NotBuiltYet<u32>("BDROMAppGetPlayTime", 0); }
u32 BDROMAppGetCurrentTitle(void) { return NotBuiltYet<u32>("BDROMAppGetCurrentTitle", 0); }
u32 BDROMAppGetTitleInfo(void) { return NotBuiltYet<u32>("BDROMAppGetTitleInfo", 0); }
u32 BDROMAppGetNumberOfTitles(void) { return NotBuiltYet<u32>("BDROMAppGetNumberOfTitles", 0); }
u32 BDROMAppGetCurrentChapter(void) { return NotBuiltYet<u32>("BDROMAppGetCurrentChapter", 0); }
// With a count of 0, LeftInChapter in bdromapp_play_time.cpp takes whatever chapter is current for
// the last one, because its test chapter >= 0 holds for any unsigned number.
u32 BDROMAppGetNumberOfChapters(void) { return NotBuiltYet<u32>("BDROMAppGetNumberOfChapters", 0); }
u32 BDROMAppGetNumberOfSubtitles(void) { return NotBuiltYet<u32>("BDROMAppGetNumberOfSubtitles", 0); }
u32 BDROMAppGetNumberOfPipSubtitles(void) { return NotBuiltYet<u32>("BDROMAppGetNumberOfPipSubtitles", 0); }
u32 BDROMAppIsPopupOn(void) { return NotBuiltYet<u32>("BDROMAppIsPopupOn", 0); }
u32 BDROMAppIsUnbound(void) { return NotBuiltYet<u32>("BDROMAppIsUnbound", 0); }
u32 BDROMAppIsSubtitleOn(void) { return NotBuiltYet<u32>("BDROMAppIsSubtitleOn", 0); }
u32 BDROMAppIsPipSubtitleValid(void) { return NotBuiltYet<u32>("BDROMAppIsPipSubtitleValid", 0); }
u32 BDROMAppGetCurrentSubtitleStream(void) { return NotBuiltYet<u32>("BDROMAppGetCurrentSubtitleStream", 0); }
u32 BDROMAppGetCurrentPipSubtitleStream(void) { return NotBuiltYet<u32>("BDROMAppGetCurrentPipSubtitleStream", 0); }
u32 BDROMAppGetNumberOfTextSubtitleStyles(void) { return NotBuiltYet<u32>("BDROMAppGetNumberOfTextSubtitleStyles", 0); }
u32 BDROMAppGetCurrentTextSTUserStyle(void) { return NotBuiltYet<u32>("BDROMAppGetCurrentTextSTUserStyle", 0); }
u32 BDROMAppGetSubtitleLanguage(u32) { return NotBuiltYet<u32>("BDROMAppGetSubtitleLanguage", 0); }
u32 BDROMAppGetPipSubtitleLanguage(u32) { return NotBuiltYet<u32>("BDROMAppGetPipSubtitleLanguage", 0); }
// 0 reads as "display prohibited", since bdromapp_queries.cpp gives 1 only when the module manager
// reports no prohibition.
u32 BDROMAppGetSubtitleState(void) { return NotBuiltYet<u32>("BDROMAppGetSubtitleState", 0); }
u32 BDROMAppGetTimeDisplayState(void) { return NotBuiltYet<u32>("BDROMAppGetTimeDisplayState", 0); }
u32 BDROMAppGetNumberOfAngles(void) { return NotBuiltYet<u32>("BDROMAppGetNumberOfAngles", 0); }
u32 BDROMAppGetCurrentAngle(void) { return NotBuiltYet<u32>("BDROMAppGetCurrentAngle", 0); }
u32 BDROMAppGetRepeatMode(void) { return NotBuiltYet<u32>("BDROMAppGetRepeatMode", 0); }
u32 BDROMAppGetNumberOfAudio(void) { return NotBuiltYet<u32>("BDROMAppGetNumberOfAudio", 0); }
u32 BDROMAppGetCurrentAudio(void) { return NotBuiltYet<u32>("BDROMAppGetCurrentAudio", 0); }
u32 BDROMAppGetPrimaryAudioLanguage(u32) { return NotBuiltYet<u32>("BDROMAppGetPrimaryAudioLanguage", 0); }
u32 BDROMAppGetSecondaryAudioLanguage(u32) { return NotBuiltYet<u32>("BDROMAppGetSecondaryAudioLanguage", 0); }
// The attribute queries leave the caller's structure unwritten. Their -1 is the same failure code
// that AttributesOf gives in bdromapp_queries.cpp, so a caller that checks the result handles both
// alike.
i32 BDROMAppGetPrimaryVideoAttributes(u32, tagZEBU_VIDEO_ATTR*) { return NotBuiltYet<i32>("BDROMAppGetPrimaryVideoAttributes", -1); }
i32 BDROMAppGetSecondaryVideoAttributes(u32, tagZEBU_VIDEO_ATTR*) { return NotBuiltYet<i32>("BDROMAppGetSecondaryVideoAttributes", -1); }
i32 BDROMAppGetPrimaryAudioAttributes(u32, tagZEBU_AUDIO_ATTR*) { return NotBuiltYet<i32>("BDROMAppGetPrimaryAudioAttributes", -1); }
i32 BDROMAppGetSecondaryAudioAttributes(u32, tagZEBU_AUDIO_ATTR*) { return NotBuiltYet<i32>("BDROMAppGetSecondaryAudioAttributes", -1); }
u32 BDROMAppGetNumberOfSecondaryVideo(void) { return NotBuiltYet<u32>("BDROMAppGetNumberOfSecondaryVideo", 0); }
u32 BDROMAppGetCurrentSecondaryVideo(void) { return NotBuiltYet<u32>("BDROMAppGetCurrentSecondaryVideo", 0); }
u32 BDROMAppIsSecondaryVideoOn(void) { return NotBuiltYet<u32>("BDROMAppIsSecondaryVideoOn", 0); }
u32 BDROMAppGetNumberOfSecondaryAudio(void) { return NotBuiltYet<u32>("BDROMAppGetNumberOfSecondaryAudio", 0); }
u32 BDROMAppGetCurrentSecondaryAudio(void) { return NotBuiltYet<u32>("BDROMAppGetCurrentSecondaryAudio", 0); }
u32 BDROMAppIsSecondaryAudioOn(void) { return NotBuiltYet<u32>("BDROMAppIsSecondaryAudioOn", 0); }
// 2 is neither of the working answers, 0 for 2D not forced and 1 for 2D forced.
// bdromapp_stereo.cpp gives the same 2 before initialisation.
u32 BDROMAppGet3DMode(void) { return NotBuiltYet<u32>("BDROMAppGet3DMode", 2); }
u32 BDROMAppIs3DCapable(void) { return NotBuiltYet<u32>("BDROMAppIs3DCapable", 0); }
}
