// Cancelling a thumbnail closes the frame capture at once; the requests
// themselves are checked and posted by the application interface.
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/vrm_uop.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

u32 VRM_UOP_CancelThumbnail(void) {
    return PEiStreamCtrlCloseCaptureVideo(gsVrmHandle.pvPe) == 0 ? VRM_UOP_OK : VRM_UOP_FAILED;
}
