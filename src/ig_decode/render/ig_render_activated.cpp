// The activated-state animation of the selected button, shown before the
// navigator runs its commands.
//
// The animation sleeps a frame between steps while it holds the ICS lock. The
// host's timers share one thread, so the animation does not run in its
// timer's callback (that would hold back the flip timer, and with it every
// step's flip, until the animation ended): the callback hands it to
// "IGMessengerTask", where the user operations that would wait for the ICS
// lock anyway queue behind it.
#include <new>

#include "ig_decode/render/ig_render.h"
#include "message/messenger.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kAnimationDelayMsec = 50;

class AnimateActivatedButton : public MessageBase {
public:
    explicit AnimateActivatedButton(tag_IGInfo* info) : info_(info) {}
    void operator()() override { (void)IGAnimateAndProcessCommands(info_); }

private:
    tag_IGInfo* info_;
};

u32 Refuse(const char* line) {
    AppLog("%s", line);
    return IG_STATUS_NO_INTERFACE;
}

void DrawAndFlip(tag_IGInfo* info, _tag_Button* button) {
    IGTakeLock(info->blitLock);
    (void)IGRenderButton(info, button, kIgDrawButton);
    OS_SemGive(info->blitLock);
    OS_TimerSet(info->flipTimer, 1);
    OS_TaskYield();
}

bool GoesOn(const tag_IGInfo* info) { return info->state == IG_STATE_RUNNING && !info->stopEffects; }

void Animate(tag_IGInfo* info, _tag_Button* button) {
    const u32 frame = IGFrameTicks(info->current[0], info->activePage);
    if (button->activatedStartObjectId == button->activatedEndObjectId) {
        DrawAndFlip(info, button);
        return;
    }
    while (GoesOn(info) && info->selectedButton) {
        _tag_Button* selected = info->selectedButton;
        const u16 end = selected->activatedEndObjectId;
        if (selected->currentObjectId == end) break;
        selected->currentObjectId = static_cast<u16>(
            selected->currentObjectId < end ? selected->currentObjectId + 1 : selected->currentObjectId - 1);
        DrawAndFlip(info, selected);
        if (frame != 0) OS_TaskDelay(frame);
    }
}

}  // namespace

u32 IGRenderAnimateActivatedButton(tag_IGInfo* info, IGActivation* activation) {
    if (info->state != IG_STATE_RUNNING) {
        AppLog("%s(): Return IG_STATUS_NOT_RUNNING\n", "IGRenderAnimateActivatedButton");
        return IG_STATUS_NOT_RUNNING;
    }
    IGTakeLock(info->icsLock);
    if (!info->current[0]) {
        OS_SemGive(info->icsLock);
        AppLog("%s(): No ICS valid\n", "IGRenderAnimateActivatedButton");
        return IG_STATUS_NO_INTERFACE;
    }
    info->pendingActivation = activation;
    if (OS_TimerSetMsec(info->timerAnimateActivated, kAnimationDelayMsec) != 0)
        AppLog("IGRenderAnimateActivatedButton(): Failed to start the Animate Activated Button timer");
    OS_SemGive(info->icsLock);
    return IG_STATUS_OK;
}

u32 IGOnAnimateActivatedTimer(void* context) {
    tag_IGInfo* info = static_cast<tag_IGInfo*>(context);
    auto* message = new (std::nothrow) AnimateActivatedButton(info);
    if (!message || info->messenger->SendMsg(message, false) != 0)
        AppLog("IGOnAnimateActivatedTimer(): Failed to hand the animation to the messenger");
    return 0;
}

u32 IGAnimateAndProcessCommands(void* context) {
    tag_IGInfo* info = static_cast<tag_IGInfo*>(context);
    IGTakeLock(info->icsLock);
    u32 result = IG_STATUS_OK;
    if (!info->current[0]) {
        result = Refuse("IGAnimateAndProcessCommands(): No ICS valid");
    } else if (!info->activePage) {
        result = Refuse("IGAnimateAndProcessCommands(): No Active Page");
    } else if (!info->selectedButton) {
        result = Refuse("IGAnimateAndProcessCommands(): No Activated Button");
    } else if (!info->callback) {
        // Nobody is left to complete the activation and free its record.
        IGFreeActivation(info->pendingActivation);
        info->pendingActivation = nullptr;
        result = Refuse("IGAnimateAndProcessCommands(): No IG Event pointer");
    } else if (!info->pendingActivation) {
        result = Refuse("IGAnimateAndProcessCommands(): No IG context");
    }
    if (result != IG_STATUS_OK) {
        OS_SemGive(info->icsLock);
        return result;
    }
    _tag_Button* button = info->selectedButton;
    button->currentObjectId = button->activatedStartObjectId;
    if (button->activatedStartObjectId < kIgObjectSlots) Animate(info, button);
    IGActivation* activation = info->pendingActivation;
    info->pendingActivation = nullptr;
    (void)IGToPERunCommands(info, button, activation);
    OS_SemGive(info->icsLock);
    return IG_STATUS_OK;
}
