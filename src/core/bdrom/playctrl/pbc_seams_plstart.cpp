// Not built yet: playlist start, stop and completion; the base-view requesters.
// Each stub logs "<name>: not built yet" and answers its failure; the
// module that builds a function deletes its stub here (and this file with
// the last one).
#include "core/bdrom/playctrl/pbc_avpres.h"
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playctrl_queries.h"
#include "core/bdrom/playctrl/playctrl_vpc.h"
#include "util/not_built.h"

int PbcPLCtrlPlaylistComplete(tagPBC_HANDLE*, u32, u16, u32) {
    return NotBuiltYet("PbcPLCtrlPlaylistComplete", -1);
}
int PbcAvPresVideoBB(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresVideoBB", -1);
}
int PbcPLCtrlStartPL(tagPBC_HANDLE*, u32, u16, u32, u8, u32) { return NotBuiltYet("PbcPLCtrlStartPL", -1); }
int PbcPLCtrlStopPL(tagPBC_HANDLE*, u32) { return NotBuiltYet("PbcPLCtrlStopPL", -1); }
