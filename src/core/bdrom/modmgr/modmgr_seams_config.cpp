// Entry points of the module manager whose own module is not built yet.
#include "core/bdrom/modmgr/modmgr_internal.h"
#include "util/not_built.h"

extern "C" {
// Each call gets a fixed result by way of NotBuiltYet, which is handed the function's own name and
// the value to answer with. The parameters have no names because they are not read, so the answer
// is the same for every argument and no setting is kept between calls. The i32 functions use -1,
// which the module manager's task takes as failure because it tests for nonzero. The void function
// passes 0 and casts the result away, so its caller learns nothing.
i32 ModMgrUOPRepeatTitle(u32) { return NotBuiltYet<i32>("ModMgrUOPRepeatTitle", -1); }
// HandleHdmvEvent passes false for a jump and true for a call, and takes a nonzero result as a
// failed transition. With -1 both kinds end in TransitionFailed.
i32 ModMgrStartObj(u32, bool) { return NotBuiltYet<i32>("ModMgrStartObj", -1); }
i32 ModMgrHDMVCleanup(void) { return NotBuiltYet<i32>("ModMgrHDMVCleanup", -1); }
// HandleBDJEvent ignores this result at title end and goes straight on to ModMgrTerminate(0), so
// -1 does not hold up that sequence.
i32 ModMgrBDJCleanup(void) { return NotBuiltYet<i32>("ModMgrBDJCleanup", -1); }
i32 ModMgrVFSTitleChange(u32) { return NotBuiltYet<i32>("ModMgrVFSTitleChange", -1); }
void ModMgrVFSDeleteList(const char*, const char*) { (void)NotBuiltYet("ModMgrVFSDeleteList", 0); }
i32 ModMgrConfigPSRValue(u32, u32) { return NotBuiltYet<i32>("ModMgrConfigPSRValue", -1); }
i32 ModMgrConfigAudioCapability(u32) { return NotBuiltYet<i32>("ModMgrConfigAudioCapability", -1); }
i32 ModMgrConfigDisplay3DCapability(u32) { return NotBuiltYet<i32>("ModMgrConfigDisplay3DCapability", -1); }
i32 ModMgrConfigPlayer3DCapability(u32) { return NotBuiltYet<i32>("ModMgrConfigPlayer3DCapability", -1); }
i32 ModMgrConfigPlayer3DCapabilityForBDJ(void) { return NotBuiltYet<i32>("ModMgrConfigPlayer3DCapabilityForBDJ", -1); }
i32 ModMgrConfigVideoCapability(u32) { return NotBuiltYet<i32>("ModMgrConfigVideoCapability", -1); }
i32 ModMgrConfigTextSTCapability(u32) { return NotBuiltYet<i32>("ModMgrConfigTextSTCapability", -1); }
i32 ModMgrConfigPlayerVersion(u32) { return NotBuiltYet<i32>("ModMgrConfigPlayerVersion", -1); }
i32 ModMgrConfigParentalLevel(u32) { return NotBuiltYet<i32>("ModMgrConfigParentalLevel", -1); }
i32 ModMgrConfigCountryCode(u32) { return NotBuiltYet<i32>("ModMgrConfigCountryCode", -1); }
i32 ModMgrConfigAudioLanguage(u32) { return NotBuiltYet<i32>("ModMgrConfigAudioLanguage", -1); }
i32 ModMgrConfigPGandSTLanguage(u32) { return NotBuiltYet<i32>("ModMgrConfigPGandSTLanguage", -1); }
i32 ModMgrConfigMenuLanguage(u32) { return NotBuiltYet<i32>("ModMgrConfigMenuLanguage", -1); }
i32 ModMgrSetVideoFormat(u32) { return NotBuiltYet<i32>("ModMgrSetVideoFormat", -1); }
i32 ModMgrSetAspectRatio(u32) { return NotBuiltYet<i32>("ModMgrSetAspectRatio", -1); }
}
