// Not built yet: AV presentation's subtitle changes.
// Each stub logs "<name>: not built yet" and answers -1; the module that
// builds a function deletes its stub here (and this file with the last).
#include "core/bdrom/playctrl/pbc_avpres.h"
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_ig.h"
#include "util/not_built.h"

int PbcAvPresSecondaryVideoDisplay(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresSecondaryVideoDisplay", -1);
}
int PbcAvPresSubtitleChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresSubtitleChange", -1);
}
int PbcAvPresSubtitleDisplay(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresSubtitleDisplay", -1);
}
int PbcAvPresPIPSubtitleChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresPIPSubtitleChange", -1);
}
int PbcAvPresPIPSubtitleValid(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresPIPSubtitleValid", -1);
}
int PbcAvPresSetAlignedSubtitle(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresSetAlignedSubtitle", -1);
}
int PbcAvPresTextSTStyleChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresTextSTStyleChange", -1);
}
int PbcAvPresGetNumTextSTStyles(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresGetNumTextSTStyles", -1);
}
int pbcAvPresSubtitlePresentationChange(tagPBC_HANDLE*, u32, u32) {
    return NotBuiltYet("pbcAvPresSubtitlePresentationChange", -1);
}
