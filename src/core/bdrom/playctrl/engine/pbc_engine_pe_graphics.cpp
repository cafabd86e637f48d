// The interactive-graphics decoder's events as playback control answers
// them: the selected button and page kept in PSR 10 and 11, the page's
// user-operation mask, button sounds queued to the engine task, and the
// button commands handed to the navigator.
#include "core/bdrom/playctrl/engine/pbc_engine_pe_internal.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "pe/pe_app/pe_events.h"

namespace {

constexpr u32 kPsrButton = 10;
constexpr u32 kPsrPage = 11;
constexpr u8 kNoSound = 255;

// Takes no lock of its own, so the caller holds PbcRegisterLock around it. The handlers below keep
// one lock over several register accesses, so no other holder can change a PSR between them. A
// failed read gives 0.
u32 PsrLocked(u32 n) {
    u32 value = 0;
    (void)PbcRegGetPSR(n, &value);
    return value;
}

u32 CompositionQuery(tagPBC_HANDLE* handle, void* data) {
    if (!data) return kPbcPEInvalidParameter;
    auto& query = *static_cast<tagPE_EVENT_IG_COMPOSITION_QUERY*>(data);
    PbcRegisterLock lock{*handle};
    query.reply[0] = PsrLocked(kPsrButton);
    query.reply[1] = PsrLocked(kPsrPage);
    return 0;
}

u32 PageActivated(tagPBC_HANDLE* handle, void* data) {
    if (!data) return kPbcPEInvalidParameter;
    auto& page = *static_cast<tagPE_EVENT_IG_PAGE*>(data);
    PbcRegisterLock lock{*handle};
    // The mask arrives by pointer. When it is null, the mask of the page before stays in force.
    if (page.userOperationMask) handle->igUopMask = *page.userOperationMask;
    (void)PbcRegSetPSR(kPsrPage, page.pageId);
    // Read under the same lock as the page write, so the decoder gets the button number that goes
    // with the page just stored.
    page.reply = PsrLocked(kPsrButton);
    return 0;
}

u32 ButtonSelected(tagPBC_HANDLE* handle, void* data) {
    if (!data) return kPbcPEInvalidParameter;
    const auto& selected = *static_cast<const tagPE_EVENT_IG_BUTTON_SELECTED*>(data);
    {
        // The inner block ends the lock before the sound is posted, so registerLock is not held
        // during the queue call.
        PbcRegisterLock lock{*handle};
        (void)PbcRegSetPSR(kPsrButton, selected.buttonId);
    }
    if (selected.soundId == kNoSound) return 0;
    return pbcEnginePEPost(PBCENGINE_MSGTYPE_BUTTON_SOUND, handle, selected.soundId, 0);
}

u32 ButtonActivated(tagPBC_HANDLE* handle, void* data) {
    // Tested before anything is stored: without an event callback PSR 10 keeps its value and no
    // sound is queued.
    if (!handle->eventCallback) return kPbcPEFailure;
    if (!data) return kPbcPEInvalidParameter;
    const auto& activated = *static_cast<const tagPE_EVENT_IG_BUTTON_ACTIVATED*>(data);
    {
        PbcRegisterLock lock{*handle};
        (void)PbcRegSetPSR(kPsrButton, activated.buttonId);
    }
    if (activated.soundId == kNoSound) return 0;
    // The activation goes with the sound: the engine animates the button before it plays.
    return pbcEnginePEPost(PBCENGINE_MSGTYPE_BUTTON_SOUND, handle, activated.soundId, activated.userValue);
}

u32 ButtonCommands(tagPBC_HANDLE* handle, void* data) {
    if (!data) return kPbcPEInvalidParameter;
    if (!handle->eventCallback) return kPbcPEFailure;
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_PROCESS_BOBJ, data);
    // What the callback answers is dropped; the decoder gets 0 once the commands have been handed
    // over.
    return 0;
}

}  // namespace

u32 pbcEnginePEGraphicsEvent(tagPBC_HANDLE* handle, u64 event, void* data) {
    switch (event) {
        case PE_EVENT_IG_COMPOSITION_QUERY:
            return CompositionQuery(handle, data);
        case PE_EVENT_IG_COMPOSITION_INVALID:
            // The kept mask belonged to a page that no longer counts, so it goes to 0 until a page
            // brings another.
            handle->igUopMask = 0;
            return 0;
        case PE_EVENT_IG_PAGE_ACTIVATED:
            return PageActivated(handle, data);
        case PE_EVENT_IG_BUTTON_SELECTED:
            return ButtonSelected(handle, data);
        case PE_EVENT_IG_BUTTON_ACTIVATED:
            return ButtonActivated(handle, data);
        case PE_EVENT_IG_ACTIVATION_COMPLETE:
            return ButtonCommands(handle, data);
        // Every event number not listed above lands here. The decoder gets 0 even when the post
        // fails.
        default:  // PE_EVENT_IG_SELECTION_TIMEOUT
            (void)pbcEnginePEPost(PBCENGINE_MSGTYPE_POPUP_RESTORE, handle, 0);
            return 0;
    }
}
