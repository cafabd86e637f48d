// The events through which the navigator learns that a button was activated
// (6) and that its commands are to run (7), and the showing of the activated
// state in between when the button has no sound of its own.
#include "ig_decode/render/ig_render_operation.h"
#include "util/log.h"

namespace {

constexpr u8 kIgNoSound = 0xFF;

u32 Send(tag_IGInfo* info, IG_EVENT_CALLBACK callback, u32 code, _tag_Button* button,
         IGActivation* activation) {
    IG_BUTTON_ACTIVATE record{button, activation};
    return callback(info->callbackContext, code, &record);
}

}  // namespace

u32 IGToPEButtonActivate(tag_IGInfo* info, _tag_Button* button, IGActivation* activation) {
    // The user time-out does not run down while the button's commands run.
    IGPauseUserTimeout(info, "IGToPEButtonActivate(): Could not get user timeout value");
    const IG_EVENT_CALLBACK callback = info->callback;
    if (!callback || !button) {
        AppLog("IGToPEButtonActivate(): no event or null button");
        // Nobody will hand this record back through the completion.
        IGFreeActivation(activation);
        return IG_STATUS_FAILURE;
    }
    const u32 answer = Send(info, callback, IG_EVENT_BUTTON_ACTIVATED, button, activation);
    if (answer == IG_STATUS_OK) ++info->activationCount;
    button->currentObjectId = button->activatedStartObjectId;
    // The navigator plays the sound, then asks for the activated animation.
    if (button->activatedSoundId != kIgNoSound) return answer;

    (void)IGRenderButton(info, button, kIgDrawButton);
    IGFlipSoon(info);
    if (button->activatedStartObjectId == button->activatedEndObjectId) {
        // Long enough for the activated state to be seen.
        if (!button->autoAction) OS_TaskDelay(OS_GetTickRate() / 2);
        return Send(info, callback, IG_EVENT_RUN_COMMANDS, button, activation);
    }
    if (info->stereoscopic) {
        // The animation timer sends 7 when the animation reaches its last object.
        info->pendingActivation = activation;
        return answer;
    }
    return Send(info, callback, IG_EVENT_RUN_COMMANDS, button, activation);
}
