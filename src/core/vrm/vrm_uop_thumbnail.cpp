// Cancelling a thumbnail closes the frame capture, once the requests queued
// before it have started, and a play that the capture cut off plays on from
// where it stood, as a time play; the requests themselves are checked and
// posted by the application interface.
#include "core/vrm/pbm/src/vrm_pbm_thumbnail_starts.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_uop.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

u32 VRM_UOP_CancelThumbnail(void) {
    VRM_PBM_AwaitThumbnailStarts();
    if (PEiStreamCtrlCloseCaptureVideo(gsVrmHandle.pvPe) != 0) return VRM_UOP_FAILED;
    tagVRM_RESUME_INFO where{};
    if (!VRM_PBM_TakeInterruptedPlay(&where) || VRM_SMM_GetState(VRM_SMM_VAR_MAIN) != VRM_SMM_STATE_PLAY)
        return VRM_UOP_OK;
    u8 time[4];
    smmTimeToHmsf(where.ullTime, time);
    const u8 playlist = static_cast<u8>(where.ulPosition & 0xFF);
    const u8 program = static_cast<u8>((where.ulPosition >> 8) & 0xFF);
    const u32 played = playlist != 0 ? VRM_UOP_PlTimePlay(playlist, time) : VRM_UOP_PgTimePlay(program, time);
    if (played != VRM_UOP_OK) AppLog("VRM_UOP_CancelThumbnail(): the play cut off by the capture did not go on");
    return VRM_UOP_OK;
}
