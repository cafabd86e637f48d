// Telling the navigator which button is selected now (or that none is).
#include "ig_decode/render/ig_render.h"
#include "sys/sys.h"
#include "util/log.h"

u32 IGToPEButtonSelect(tag_IGInfo* info, _tag_Button* button, bool noSound) {
    const IG_EVENT_CALLBACK callback = info->callback;
    if (!callback) {
        AppLog("IGToPEButtonSelect(): WARNING -> IG event was null while trying to fire event");
        return IG_STATUS_OK;
    }
    if (button && QAPrint(1, 1) == 0) AppLog("Position: %d\n", button->buttonId + 1);
    if (callback(info->callbackContext, noSound ? IG_EVENT_SELECT_BUTTON_SILENT : IG_EVENT_SELECT_BUTTON,
                 button) != IG_STATUS_OK)
        AppLog("IGToPEButtonSelect(): Failed call to IG_EVENT_SELECT_BUTTON");
    return IG_STATUS_OK;
}
