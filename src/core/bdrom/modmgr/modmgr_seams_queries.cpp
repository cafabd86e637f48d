// Entry points of the module manager whose own module is not built yet.
#include "core/bdrom/modmgr/modmgr_internal.h"
#include "util/not_built.h"

extern "C" {
// Answers the host's and the other modules' questions about playback with constants passed through
// NotBuiltYet, without looking at the module manager's handle or at any argument. The fallback is
// chosen per query: mostly 0 for numbers and yes/no questions, -1 for the calls that return a
// status. A few differ because 0 would say something else, as here, where a caller that sizes a
// buffer by the answer gets the real constant and not an empty buffer.
u32 ModMgrGetLocationHandleSize(void) { return NotBuiltYet<u32>("ModMgrGetLocationHandleSize", kModMgrLocationSize); }
// The cast gives the argument the type void* itself. A bare nullptr has the type std::nullptr_t,
// which template deduction does not turn into a pointer type.
void* ModMgrGetPEHandle(void) { return NotBuiltYet<void*>("ModMgrGetPEHandle", static_cast<void*>(nullptr)); }
// The same number that lastStartedTitle starts with, so the answer matches a module manager that
// has not started a title yet.
u32 ModMgrGetPrevTitleNumber(void) { return NotBuiltYet<u32>("ModMgrGetPrevTitleNumber", kModMgrFirstPlayback); }
// This 1 and the 9 of MogMgrGetPlayState stand apart from the zeros around them, so neither can be
// folded into a common default of 0 without changing what callers see.
u32 ModMgrGetState(void) { return NotBuiltYet<u32>("ModMgrGetState", 1u); }
// Answers yes, the refusing side, which fits ModMgrGetPlayTime and ModMgrGetTitleDuration having
// only 0 to show. The PG and text subtitle display below refuses in the same way.
u32 ModMgrIsTimeDisplayProhibited(void) { return NotBuiltYet<u32>("ModMgrIsTimeDisplayProhibited", 1u); }
u32 ModMgrIsPGTextSTDisplayProhibited(void) { return NotBuiltYet<u32>("ModMgrIsPGTextSTDisplayProhibited", 1u); }
u32 ModMgrGetPGTextSTDisplayState(void) { return NotBuiltYet<u32>("ModMgrGetPGTextSTDisplayState", 0u); }
u32 ModMgrGetCurrentPGTextST(void) { return NotBuiltYet<u32>("ModMgrGetCurrentPGTextST", 0u); }
u32 ModMgrGetCurrentPipPGTextST(void) { return NotBuiltYet<u32>("ModMgrGetCurrentPipPGTextST", 0u); }
u32 ModMgrIsPipPGTextSTValid(void) { return NotBuiltYet<u32>("ModMgrIsPipPGTextSTValid", 0u); }
u32 ModMgrGetCurrentTextSTUserStyle(void) { return NotBuiltYet<u32>("ModMgrGetCurrentTextSTUserStyle", 0u); }
u32 ModMgrGetCurrentAudio(void) { return NotBuiltYet<u32>("ModMgrGetCurrentAudio", 0u); }
u32 ModMgrGetCurrentAngle(void) { return NotBuiltYet<u32>("ModMgrGetCurrentAngle", 0u); }
// Title 0 does not read as "no title" everywhere: IndexEntryOf refuses only numbers above 0xFFFF
// that are not one of its two named titles, so 0 still leads to an index lookup in ReloadBDJTitle.
u32 ModMgrGetTitle(void) { return NotBuiltYet<u32>("ModMgrGetTitle", 0u); }
u32 ModMgrGetPlayItem(void) { return NotBuiltYet<u32>("ModMgrGetPlayItem", 0u); }
u32 ModMgrGetCurrentSecondaryAudio(void) { return NotBuiltYet<u32>("ModMgrGetCurrentSecondaryAudio", 0u); }
u32 ModMgrGetCurrentSecondaryVideo(void) { return NotBuiltYet<u32>("ModMgrGetCurrentSecondaryVideo", 0u); }
u32 ModMgrIsSecondaryVideoOn(void) { return NotBuiltYet<u32>("ModMgrIsSecondaryVideoOn", 0u); }
u32 ModMgrIsSecondaryAudioOn(void) { return NotBuiltYet<u32>("ModMgrIsSecondaryAudioOn", 0u); }
// With a count of 0, a caller that loops over the streams never gets as far as asking for a
// language code or attributes by index. The other counts below work the same way.
u32 ModMgrGetNumberOfAudio(void) { return NotBuiltYet<u32>("ModMgrGetNumberOfAudio", 0u); }
u32 ModMgrGetNumberOfSecondaryAudio(void) { return NotBuiltYet<u32>("ModMgrGetNumberOfSecondaryAudio", 0u); }
u32 ModMgrGetNumberOfSecondaryVideo(void) { return NotBuiltYet<u32>("ModMgrGetNumberOfSecondaryVideo", 0u); }
u32 ModMgrGetNumberOfPGTextST(void) { return NotBuiltYet<u32>("ModMgrGetNumberOfPGTextST", 0u); }
u32 ModMgrGetNumberOfPipPGTextST(void) { return NotBuiltYet<u32>("ModMgrGetNumberOfPipPGTextST", 0u); }
u32 ModMgrIsPipPGTextSTSelectable(u32) { return NotBuiltYet<u32>("ModMgrIsPipPGTextSTSelectable", 0u); }
u32 ModMgrGetNumberOfTextSubtitleStyles(void) { return NotBuiltYet<u32>("ModMgrGetNumberOfTextSubtitleStyles", 0u); }
u32 ModMgrGetNumberOfAngles(void) { return NotBuiltYet<u32>("ModMgrGetNumberOfAngles", 0u); }
u32 ModMgrGetRawPTS(void) { return NotBuiltYet<u32>("ModMgrGetRawPTS", 0u); }
u32 ModMgrGetPlayTime(void) { return NotBuiltYet<u32>("ModMgrGetPlayTime", 0u); }
u32 ModMgrGetTitleDuration(void) { return NotBuiltYet<u32>("ModMgrGetTitleDuration", 0u); }
u32 ModMgrGetNumberOfChapters(void) { return NotBuiltYet<u32>("ModMgrGetNumberOfChapters", 0u); }
u32 ModMgrGetChapter(void) { return NotBuiltYet<u32>("ModMgrGetChapter", 0u); }
// Signed, unlike the counts and times around it, and answered with -1 and not 0, so a test for a
// rate of zero does not match.
i32 MogMgrGetPlayRate(void) { return NotBuiltYet<i32>("MogMgrGetPlayRate", -1); }
u32 ModMgrIsButtonSelected(void) { return NotBuiltYet<u32>("ModMgrIsButtonSelected", 0u); }
u32 ModMgrIsPopupOn(void) { return NotBuiltYet<u32>("ModMgrIsPopupOn", 0u); }
u32 ModMgrMPLSDBLoaded(void) { return NotBuiltYet<u32>("ModMgrMPLSDBLoaded", 0u); }
i32 ModMgrConfigBDLiveStorage(u32) { return NotBuiltYet<i32>("ModMgrConfigBDLiveStorage", -1); }
// A code of 0 comes back for every index, in range or not, so the index is not checked here. The
// two audio language queries do the same.
u32 ModMgrGetPGTextSTLanguageCode(u32) { return NotBuiltYet<u32>("ModMgrGetPGTextSTLanguageCode", 0u); }
u32 ModMgrGetPrimaryAudioLanguageCode(u32) { return NotBuiltYet<u32>("ModMgrGetPrimaryAudioLanguageCode", 0u); }
u32 ModMgrGetSecondaryAudioLanguageCode(u32) { return NotBuiltYet<u32>("ModMgrGetSecondaryAudioLanguageCode", 0u); }
// The attribute record is left untouched on -1. A caller that skips the result check reads
// whatever its own record held before, and this holds for all four attribute queries.
i32 ModMgrGetPrimaryAudioAttributes(u32, tagZEBU_AUDIO_ATTR*) { return NotBuiltYet<i32>("ModMgrGetPrimaryAudioAttributes", -1); }
i32 ModMgrGetSecondaryAudioAttributes(u32, tagZEBU_AUDIO_ATTR*) { return NotBuiltYet<i32>("ModMgrGetSecondaryAudioAttributes", -1); }
i32 ModMgrGetPrimaryVideoAttributes(u32, tagZEBU_VIDEO_ATTR*) { return NotBuiltYet<i32>("ModMgrGetPrimaryVideoAttributes", -1); }
i32 ModMgrGetSecondaryVideoAttributes(u32, tagZEBU_VIDEO_ATTR*) { return NotBuiltYet<i32>("ModMgrGetSecondaryVideoAttributes", -1); }
u32 ModMgrGetTitleInfo(void) { return NotBuiltYet<u32>("ModMgrGetTitleInfo", 0u); }
// Returns a status, not a value, hence -1 where the u32 queries on either side use 0.
i32 ModMgrGetBDJO(void) { return NotBuiltYet<i32>("ModMgrGetBDJO", -1); }
u32 MogMgrGetPlayState(void) { return NotBuiltYet<u32>("MogMgrGetPlayState", 9u); }
u32 ModMgrGetRepeatMode(void) { return NotBuiltYet<u32>("ModMgrGetRepeatMode", 0u); }
u32 ModMgrIsUnbound(void) { return NotBuiltYet<u32>("ModMgrIsUnbound", 0u); }
u32 ModMgrIsTopMenu(void) { return NotBuiltYet<u32>("ModMgrIsTopMenu", 0u); }
}
