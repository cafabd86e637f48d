// Not built yet: the presentation-engine event callback.
// Each stub logs "<name>: not built yet" and answers its failure; the
// module that builds a function deletes its stub here (and this file with
// the last one).
#include "core/bdrom/playctrl/pbc_avpres.h"
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playctrl_queries.h"
#include "core/bdrom/playctrl/playctrl_vpc.h"
#include "util/not_built.h"

u32 PbcEnginePEiStrmCtrlCallback(void*, u64, void*) {
    return NotBuiltYet("PbcEnginePEiStrmCtrlCallback", static_cast<u32>(-1));
}
