// Not built yet: AV presentation's audio, secondary audio and IG stream
// changes, and the secondary input's sub-path switch.
// Each stub logs "<name>: not built yet" and answers -1; the module that
// builds a function deletes its stub here (and this file with the last).
#include "core/bdrom/playctrl/pbc_avpres.h"
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_ig.h"
#include "util/not_built.h"

int PbcAvPresAudioChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresAudioChange", -1);
}
int PbcAvPresSecondaryAudioChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresSecondaryAudioChange", -1);
}
int PbcAvPresSecondaryAudioEnable(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresSecondaryAudioEnable", -1);
}
int PbcAvPresIGChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresIGChange", -1);
}
u32 pbcAvPresGetSecondarySubpathID(tagPBC_HANDLE*, const PbcAvPresSelection&) {
    return NotBuiltYet("pbcAvPresGetSecondarySubpathID", 255u);
}
int pbcAvPresStartStopSecondary(tagPBC_HANDLE*, u32, u32) {
    return NotBuiltYet("pbcAvPresStartStopSecondary", -1);
}
