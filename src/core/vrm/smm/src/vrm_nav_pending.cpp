// The navigator's other halves (the VOB plays, cell handlers and stream set-up;
// the playback manager, dispatcher and status sender) land on branches of
// their own. Until then these weak definitions stand in: each logs "not built
// yet" and fails, the dispatcher leaves everything to the state machine but
// ends the task on its exit message. A real definition anywhere in the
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

VRM_PENDING u32 smmMVobDrPlay(void) { return NotBuiltYet("smmMVobDrPlay", VRM_FAILED); }
VRM_PENDING u32 smmMVobDrTrickPlay(void) { return NotBuiltYet("smmMVobDrTrickPlay", VRM_FAILED); }
VRM_PENDING u32 smmSVobDrPlay(void) { return NotBuiltYet("smmSVobDrPlay", VRM_FAILED); }
VRM_PENDING u32 smmSVobDrTrickPlay(void) { return NotBuiltYet("smmSVobDrTrickPlay", VRM_FAILED); }
VRM_PENDING u32 VRM_SMM_CellPbInit(void) { return NotBuiltYet("VRM_SMM_CellPbInit", VRM_FAILED); }
VRM_PENDING u32 smmCellPlayState(u32) { return NotBuiltYet("smmCellPlayState", VRM_FAILED); }
VRM_PENDING u32 smmCellTrickState(u32) { return NotBuiltYet("smmCellTrickState", VRM_FAILED); }
VRM_PENDING u32 smmVobPlayEntry(void) { return NotBuiltYet("smmVobPlayEntry", VRM_FAILED); }
VRM_PENDING u32 smmVobStillEntry(void) { return NotBuiltYet("smmVobStillEntry", VRM_FAILED); }
VRM_PENDING u32 smmTrickEntry(void) { return NotBuiltYet("smmTrickEntry", VRM_FAILED); }
VRM_PENDING u32 smmHandleVobDecodeDone(tagVRM_PLAY_CONTEXT*) { return NotBuiltYet("smmHandleVobDecodeDone", VRM_FAILED); }
VRM_PENDING u32 VRM_SMM_StillOff(void) { return NotBuiltYet("VRM_SMM_StillOff", VRM_FAILED); }
