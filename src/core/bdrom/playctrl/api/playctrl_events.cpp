// Raising a playback-control event through the handle's callback.
#include "core/bdrom/playctrl/api/playctrl_events.h"

bool PbcRaiseEvent(tagPBC_HANDLE* handle, PLAYCTRL_EVENT event, void* data) {
    if (!handle || !handle->eventCallback) return false;
    handle->eventCallback(handle->eventContext, event, data);
    return true;
}
