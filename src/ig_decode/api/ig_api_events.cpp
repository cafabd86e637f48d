// Events to the callback stream control attaches. Stream control attaches
// right after creation and detaches before deletion, and events fire on
// tasks that may hold the State lock (a flush inside IGStop), so the two
// words are atomics rather than guarded by that lock.
#include "ig_decode/render/ig_render.h"
#include "util/log.h"

bool IGInvalidHandle(const tag_IGInfo* info, const char* name) {
    if (info) return false;
    AppLog("%s: Invalid handle\n", name);
    return true;
}

extern "C" {

u32 IGAttachEvent(tag_IGInfo* info, void* context, IG_EVENT_CALLBACK callback) {
    if (IGInvalidHandle(info, "IGAttachEvent")) return IG_STATUS_INVALID_HANDLE;
    info->callbackContext = context;
    info->callback = callback;
    return IG_STATUS_OK;
}

u32 IGDetachEvent(tag_IGInfo* info) {
    if (IGInvalidHandle(info, "IGDetachEvent")) return IG_STATUS_INVALID_HANDLE;
    info->callback = nullptr;
    info->callbackContext = nullptr;
    return IG_STATUS_OK;
}

}  // extern "C"

u32 IGToPEPageSelect(tag_IGInfo* info, IG_PAGE_SELECT* record, bool flagged) {
    const IG_EVENT_CALLBACK callback = info->callback;
    if (!callback) {
        AppLog("IGToPEPageSelect(): WARNING -> IG event was null while trying to fire event");
        return IG_STATUS_OK;
    }
    if (callback(info->callbackContext, flagged ? IG_EVENT_ACTIVATE_PAGE_REPORTED : IG_EVENT_ACTIVATE_PAGE,
                 record) != IG_STATUS_OK)
        AppLog("IGToPEPageSelect(): Failed call to IG_EVENT_ACTIVATE_PAGE");
    return IG_STATUS_OK;
}

u32 IGToPEICSInValid(tag_IGInfo* info) {
    const IG_EVENT_CALLBACK callback = info->callback;
    if (!callback) {
        AppLog("IGToPEICSInValid(): WARNING -> The IG Event pointer was NULL while trying to fire event");
        return IG_STATUS_OK;
    }
    if (callback(info->callbackContext, IG_EVENT_ICS_INVALID, nullptr) != IG_STATUS_OK)
        AppLog("IGToPEICSInValid(): Failed call to IG_EVENT_ICS_INVALID");
    return IG_STATUS_OK;
}

u32 IGToPERunCommands(tag_IGInfo* info, _tag_Button* button, IGActivation* activation) {
    const IG_EVENT_CALLBACK callback = info->callback;
    if (!callback) {
        // Nobody is left to complete the activation and free its record.
        AppLog("IGToPERunCommands(): WARNING -> The IG Event pointer was NULL while trying to fire event");
        IGFreeActivation(activation);
        return IG_STATUS_FAILURE;
    }
    IG_BUTTON_ACTIVATE record{button, activation};
    if (callback(info->callbackContext, IG_EVENT_RUN_COMMANDS, &record) != IG_STATUS_OK)
        AppLog("IGToPERunCommands(): Failed call to IG_EVENT_RUN_COMMANDS");
    return IG_STATUS_OK;
}
