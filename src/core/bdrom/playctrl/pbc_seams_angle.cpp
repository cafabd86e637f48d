// Not built yet: AV presentation's angle and secondary video changes.
// Each stub logs "<name>: not built yet" and answers -1; the module that
// builds a function deletes its stub here (and this file with the last).
#include "core/bdrom/playctrl/pbc_avpres.h"
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_ig.h"
#include "util/not_built.h"

int PbcAvPresAngleChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresAngleChange", -1);
}
int PbcAvPresSecondaryVideoChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresSecondaryVideoChange", -1);
}
