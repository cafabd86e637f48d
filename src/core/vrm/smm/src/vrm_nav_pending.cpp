// What of the navigator is still on its way (the trick entry; the playback
// manager's dispatcher, status sender and time plays) lands on a branch of
// its own. Until then these weak definitions stand in: each logs "not built
// yet" and fails, the dispatcher leaves the state machine's messages to it
// and ends the task on its exit message. A real definition anywhere in the
// library replaces one, so this file goes when the last of them lands.
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "util/not_built.h"

#define VRM_PENDING __attribute__((weak))

VRM_PENDING u32 VRM_MSM_HandleMessage(const tagVRM_MSG* msg) {
    if (msg->source == VRM_MSG_SRC_UOP && msg->id == VRM_MSG_EXIT) {
        gsVrmHandle.ulThreadRun.store(0);
        return VRM_OK;
    }
    return msg->source == VRM_MSG_SRC_SMM ? VRM_NOT_TAKEN : NotBuiltYet("VRM_MSM_HandleMessage", VRM_FAILED);
}
VRM_PENDING u32 VrmUsrSendVRMEvent(ZEBU_STATUS_EVENT*) { return NotBuiltYet("VrmUsrSendVRMEvent", 3u); }
VRM_PENDING u32 VRM_PBM_PgTimePlay(u8, const u8*) { return NotBuiltYet("VRM_PBM_PgTimePlay", VRM_FAILED); }
VRM_PENDING u32 VRM_PBM_PlTimePlay(u8, const u8*) { return NotBuiltYet("VRM_PBM_PlTimePlay", VRM_FAILED); }

VRM_PENDING u32 smmTrickEntry(void) { return NotBuiltYet("smmTrickEntry", VRM_FAILED); }
