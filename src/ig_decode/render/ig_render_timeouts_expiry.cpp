// The user time-out's expiry: an idle always-on menu goes back to its first
// page, an idle pop-up menu closes.
//
// Closing a pop-up plays its out-effects, which sleep between frames, and
// the selection on the first page may activate an auto-action button, which
// sleeps half a second. The host's timers share one thread, so the expiry
// does not run in its timer's callback (that would hold back the flip timer
// and every other timer meanwhile): the callback hands it to
// "IGMessengerTask", where it also never interleaves with a user operation.
#include <new>

#include "ig_decode/render/ig_render_operation.h"
#include "message/messenger.h"
#include "os/os.h"
#include "util/log.h"

namespace {

class UserTimeoutExpired : public MessageBase {
public:
    explicit UserTimeoutExpired(tag_IGInfo* info) : info_(info) {}
    void operator()() override { (void)IGOnUserSelectionTimeout(info_); }

private:
    tag_IGInfo* info_;
};

void DropSelection(tag_IGInfo* info) {
    if (info->selectedButton) IGSetButtonState(info->selectedButton, kIgButtonNormal);
    info->selectedButton = nullptr;
}

void SendUserTimeout(tag_IGInfo* info) {
    if (const IG_EVENT_CALLBACK callback = info->callback)
        (void)callback(info->callbackContext, IG_EVENT_USER_TIMEOUT, nullptr);
}

void BackToFirstPage(tag_IGInfo* info, tag_InteractiveCompositionSegment* ics) {
    if (!info->activePage || info->activePage->pageId == 0) return;
    DropSelection(info);
    IGPage* page = &ics->pages[0];
    info->activePage = page;
    const u16 answer = IGSendActivatePage(info, page);
    (void)OS_TimerStop(info->timerAnimation);
    IGTakeLock(info->blitLock);
    // The page that timed out leaves the plane as a page change leaves it.
    (void)IGGraphicsClearBuffer(info, nullptr, 1);
    (void)IGRenderHelper(info, page, false);
    (void)IGDoButtonSelection(info, page, answer);
    (void)IGGraphicsSetPalette(info, &info->palettes[page->paletteId]);
    OS_SemGive(info->blitLock);
    IGFlipSoon(info);
    IGStartAnimationTimer(info);
    SendUserTimeout(info);
}

void ClosePopup(tag_IGInfo* info) {
    IGClosePopup(info, "IGOnUserSelectionTimeout");
    SendUserTimeout(info);
}

}  // namespace

u32 IGOnUserSelectionTimeout(void* handle) {
    tag_IGInfo* info = static_cast<tag_IGInfo*>(handle);
    if (info->state != IG_STATE_RUNNING) return IG_STATUS_NOT_RUNNING;
    IGTakeLock(info->icsLock);
    tag_InteractiveCompositionSegment* ics = info->current[0];
    if (ics && (ics->model & kIgPopupModel))
        ClosePopup(info);
    else if (ics && ics->pageCount > 0 && ics->pages)
        BackToFirstPage(info, ics);
    OS_SemGive(info->icsLock);
    return IG_STATUS_OK;
}

u32 IGOnUserTimeoutTimer(void* context) {
    tag_IGInfo* info = static_cast<tag_IGInfo*>(context);
    auto* message = new (std::nothrow) UserTimeoutExpired(info);
    if (!message || info->messenger->SendMsg(message, false) != 0)
        AppLog("IGOnUserTimeoutTimer(): Failed to hand the user time-out to the messenger");
    return 0;
}
