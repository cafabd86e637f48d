// Not built yet: play-item and sub-play-item start with their stream contexts, the reader-stream lookup and
// the same-clip test; PiP subtitle validity. Each stub logs "<name>: not built yet" and answers its failure;
// the module that builds a function deletes its stub here (and this file with the last one).
#include "core/bdrom/playctrl/pbc_avpres.h"
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playctrl_queries.h"
#include "core/bdrom/playctrl/playctrl_vpc.h"
#include "util/not_built.h"

int PbcPLCtrlPlayPlayitem(tagPBC_HANDLE*, u16, u16, u32, u32, u32, u8, u32, u32, u32, u32, u32) {
    return NotBuiltYet("PbcPLCtrlPlayPlayitem", -1);
}
int PbcPLCtrlPlaySubPlayitem(tagPBC_HANDLE*, u16, u32, u32, u32, u32, u32) {
    return NotBuiltYet("PbcPLCtrlPlaySubPlayitem", -1);
}
u32 PbcPLCtrlGetDRStreamType(tagPBC_HANDLE*, u32, u16, u32) {
    return NotBuiltYet("PbcPLCtrlGetDRStreamType", static_cast<u32>(PBC_DR_STREAM_NONE));
}
int pbcPLCtrlIsSameClip(tagPBC_HANDLE*, u32, u16, u32, u16, u32) {
    return NotBuiltYet("pbcPLCtrlIsSameClip", 0);
}
u32 PbcAvPresIsPipSTValid(tagPBC_HANDLE*) { return NotBuiltYet("PbcAvPresIsPipSTValid", 0u); }
