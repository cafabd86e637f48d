// Not built yet: AV presentation's play rate, pause and still handlers.
// Each stub logs "<name>: not built yet" and answers -1; the module that
// builds a function deletes its stub here (and this file with the last).
#include "core/bdrom/playctrl/pbc_avpres.h"
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_ig.h"
#include "util/not_built.h"

int PbcAvPresPauseOn(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresPauseOn", -1);
}
int PbcAvPresPauseOff(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresPauseOff", -1);
}
int PbcAvPresStillOn(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresStillOn", -1);
}
int PbcAvPresStillOff(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresStillOff", -1);
}
int PbcAvPresForwardPlay(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresForwardPlay", -1);
}
int PbcAvPresBackwardPlay(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresBackwardPlay", -1);
}
