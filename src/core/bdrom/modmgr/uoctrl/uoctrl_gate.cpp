// The refusal notice, the mask read, the result of a member's call and the
// current play item.
#include "core/bdrom/modmgr/uoctrl/uoctrl_gate.h"

#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "util/log.h"

namespace uoctrl {

i32 Refuse(int k) {
    // With no module open there is nobody to tell, and a disabled BD-J
    // module must see no call at all.
    if (modmgr::Read(bdjModuleOpen))
        (void)BDJ_SystemEvent(modmgr::Read(bdj_handle), BDJ_SE_UOP_PROHIBITED, static_cast<u32>(k), 0);
    return kProhibited;
}

bool ReadMask(const Operation& op, u64& mask) {
    if (PlayCtrlGetUOPMaskTable(&mask) == 0) return true;
    AppLog("%s: Failed to get UO Mask table!\n", op.name);
    return false;
}

i32 Finish(const Operation& op, Outcome outcome) {
    switch (outcome) {
        case Outcome::Done:
            return kCarriedOut;
        case Outcome::FailedQuietly:
            return kFailure;
        case Outcome::Failed:
            break;
    }
    if (!op.failure) return Refuse(op.k);
    AppLog("%s: %s\n", op.name, op.failure);
    return kFailure;
}

int CurrentPlayItem(tagPLAYITEM_db** item) {
    u32 psr7 = 0;
    if (PlayCtrlGetPSR(7, &psr7) != 0) return -1;
    return MPLSGetPlayItem(static_cast<u16>(psr7 & 0xFFFF), item) == 0 ? 0 : -1;
}

}  // namespace uoctrl
