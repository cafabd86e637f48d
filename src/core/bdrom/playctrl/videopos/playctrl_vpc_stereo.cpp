// Whether the base view is shown to both eyes, as the BD-J module asks it;
// the request itself is an engine command (playctrl_avpres_cmds.cpp).
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"

extern "C" int PlayCtrlVPCIsStereoVideoBB(u8* out) {
    if (!out) {
        AppLog("%s(): Invalid input pointer!\n", __func__);
        return -2;
    }
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    *out = handle->videoBBFlags.load() != 0 ? 1 : 0;
    return 0;
}
