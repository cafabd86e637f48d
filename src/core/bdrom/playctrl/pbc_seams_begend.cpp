// Not built yet: stream begin and end, and prefill completion.
// Each stub logs "<name>: not built yet" and answers its failure; the
// module that builds a function deletes its stub here (and this file with
// the last one).
#include "core/bdrom/playctrl/pbc_avpres.h"
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playctrl_queries.h"
#include "core/bdrom/playctrl/playctrl_vpc.h"
#include "util/not_built.h"

int PbcPLCtrlBegStream(tagPBC_HANDLE*, tagPBC_STREAM_CONTEXT*, u32, u32) {
    return NotBuiltYet("PbcPLCtrlBegStream", -1);
}
int PbcPLCtrlEndStream(tagPBC_HANDLE*, tagPBC_STREAM_CONTEXT*, u32, u32) {
    return NotBuiltYet("PbcPLCtrlEndStream", -1);
}
int PbcPLCtrlPrefillComplete(tagPBC_HANDLE*, u32) { return NotBuiltYet("PbcPLCtrlPrefillComplete", -1); }
