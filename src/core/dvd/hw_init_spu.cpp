// The sub-picture decoder's selection and the navigator's small state
// operations.
#include "core/dvd/dvd_app.h"
#include "core/dvd/hw_init.h"
#include "core/dvd/nav_task.h"
#include "core/dvd/readdir.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

u8 spu_get_id() { return gSPUSubStreamID; }

void stop_spu_decode() {
    gSPUStateInfo &= static_cast<u8>(~SPU_STATE_DECODING);
    if (gSPUSubStreamID == 0) return;
    if (PEiStreamCtrlDemuxRemoveSubpic(tPE) != 0)
        AppLog("%s:%u - PEiStreamCtrlDemuxRemoveSubpic FAILED\n", "src/core/dvd/hw_init", __LINE__);
}

u32 get_nav_state() { return nav_state; }

// The drive needs no start here: it is the reader's.
int start_drive(u32) {
    read_in_progress = 0;
    return 0;
}
