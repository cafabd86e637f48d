// Presenting the current composition of a preloaded stream again.
#include <cstring>

#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

extern "C" u32 IGReset(tag_IGInfo* info) {
    if (IGInvalidHandle(info, "IGReset")) return IG_STATUS_INVALID_HANDLE;
    if (info->state != IG_STATE_RUNNING) {
        AppLog("IGReset(): IG must be running to reset");
        return IG_STATUS_NOT_RUNNING;
    }
    IGTakeLock(info->stateLock);
    // The pair is read under the ICS lock: the render task replaces it.
    IGTakeLock(info->icsLock);
    const IGRenderMessage pair{info->current[0], info->current[1], 0, 1};
    const u8 model = pair.base ? pair.base->model : 0;
    OS_SemGive(info->icsLock);
    u32 result = IG_STATUS_FAILURE;
    if (!pair.base) {
        AppLog("IGReset(): Current ICS not valid");
    } else if (!(model & kIgStreamModelPreloaded)) {
        AppLog("IGReset(): Reset is not valid for in-mux IG");
    } else if (u8* message = info->renderQueue->GetMsg(OS_WAIT_FOREVER); !message) {
        AppLog("IGReset(): Failed to get render msg");
    } else {
        std::memset(message, 0, info->renderQueue->MessageSize());
        std::memcpy(message, &pair, sizeof pair);
        if (info->renderQueue->SendMsg(message, OS_WAIT_FOREVER) != 0) {
            AppLog("IGReset(): Failed to write message to Render Queue");
            info->renderQueue->ReleaseMsg(message);
        } else {
            result = IG_STATUS_OK;
        }
    }
    OS_SemGive(info->stateLock);
    return result;
}
