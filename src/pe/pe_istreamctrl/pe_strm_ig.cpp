// The interactive-graphics decoder's side of stream control: a navigator's IG
// command (command 48 of "PECmds") becomes one call of the decoder, and the
// decoder's events become PE events with their records.
//
// The activation record that events 6 and 7 hand the navigator comes back as
// the argument of commands 12 and 16, so that argument and the events' user
// value are pointer-sized.
#include "ig_decode/api/ig_decode.h"
#include "ig_decode/model/ig_model.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/log.h"

namespace {

constexpr u32 kIgCommandCount = 18;
constexpr u32 kIgResetUserTimeout = 13;
constexpr u32 kIgEventCount = 9;
constexpr u16 kNoButton = 0xFFFF;
constexpr u8 kNoSound = 0xFF;
// How the navigator names a button to select: by its numeric select value.
constexpr u32 kSelectByNumber = 1;
constexpr u32 kShow = 0, kHide = 1;

IGActivation* Activation(uintptr_t argument) { return reinterpret_cast<IGActivation*>(argument); }

u32 RunIGCommand(tag_IGInfo* ig, u32 command, uintptr_t argument, u32 argument2, u8 flag) {
    const u32 button = static_cast<u32>(argument) & 0xFFFF;
    switch (command) {
        case 0:
            return IGPopupOn(ig);
        case 1:
            return IGPopupOff(ig);
        case 2:
            return IGButtonDisable(ig, button);
        case 3:
            return IGButtonEnable(ig, button);
        case 4:
            return IGButtonUp(ig);
        case 5:
            return IGButtonDown(ig);
        case 6:
            return IGButtonLeft(ig);
        case 7:
            return IGButtonRight(ig);
        case 8:
            return IGButtonSelect(ig, button, kSelectByNumber);
        case 9:
            return IGSetButtonPage(ig, static_cast<u32>(argument), static_cast<i32>(argument2), flag);
        case 10:
            return IGButtonActivate(ig);
        case 11: {
            const u32 selected = IGButtonSelect(ig, button, kSelectByNumber);
            return selected == IG_STATUS_OK ? IGButtonActivate(ig) : selected;
        }
        case 12:
            return IGButtonActivateComplete(ig, Activation(argument));
        case kIgResetUserTimeout:
            return IGResetUserTimeout(ig);
        // The decoder shows or hides the whole plane; it takes no further words.
        case 14:
            return IGShowHide(ig, kShow);
        case 15:
            return IGShowHide(ig, kHide);
        case 16:
            AppLog("peiStrmSendIGCmd(): PE_IG_ANIMATE_ACTIVE_BUTTON");
            return IGAnimateActivatedButton(ig, Activation(argument));
        default:
            return IGReset(ig);  // 17
    }
}

u32 Sent(void* pe, u64 event, void* record) {
    return peSendEvent(pe, event, record) == 0 ? IG_STATUS_OK : IG_STATUS_FAILURE;
}

u32 PageActivated(void* pe, IG_PAGE_SELECT* select, bool withMask) {
    tagPE_EVENT_IG_PAGE record{0, nullptr, select ? select->answer : 0};
    if (select && select->page) {
        auto* page = static_cast<const IGPage*>(select->page);
        record.pageId = page->pageId;
        if (withMask) record.userOperationMask = &page->uoMask;
    }
    const u32 result = Sent(pe, PE_EVENT_IG_PAGE_ACTIVATED, &record);
    if (select) select->answer = record.reply;
    return result;
}

u32 ButtonSelected(void* pe, const _tag_Button* button, bool withSound) {
    tagPE_EVENT_IG_BUTTON_SELECTED record{kNoButton, kNoSound};
    if (button) {
        record.buttonId = button->buttonId;
        if (withSound) record.soundId = button->selectedSoundId;
    }
    return Sent(pe, PE_EVENT_IG_BUTTON_SELECTED, &record);
}

u32 ButtonActivated(void* pe, const IG_BUTTON_ACTIVATE* activate, bool complete) {
    if (!activate) return IG_STATUS_FAILURE;
    tagPE_EVENT_IG_BUTTON_ACTIVATED record{kNoButton, nullptr, 0, kNoSound,
                                           reinterpret_cast<uintptr_t>(activate->activation)};
    if (const auto* button = static_cast<const _tag_Button*>(activate->button)) {
        if (!complete) record.buttonId = button->buttonId;
        record.commands = button->commands;
        record.commandCount = button->commandCount;
        record.soundId = button->activatedSoundId;
    }
    return Sent(pe, complete ? PE_EVENT_IG_ACTIVATION_COMPLETE : PE_EVENT_IG_BUTTON_ACTIVATED, &record);
}

u32 CompositionQuery(void* pe, u32* words) {
    if (!words) return IG_STATUS_FAILURE;
    tagPE_EVENT_IG_COMPOSITION_QUERY record{{words[0], words[1]}};
    const u32 result = Sent(pe, PE_EVENT_IG_COMPOSITION_QUERY, &record);
    words[0] = record.reply[0];
    words[1] = record.reply[1];
    return result;
}

}  // namespace

u32 peiStrmSendIGCmd(tag_IGInfo* decoder, u32 command, uintptr_t argument, u32 argument2, u8 flag) {
    if (command >= kIgCommandCount) {
        AppLog("peiStrmSendIGCmd(): PE_INVALID_PARAM!");
        return PE_INVALID_PARAM;
    }
    // The navigator restarts the menu's user time-out at every key, also
    // before the graphics planes have made a decoder or after they dropped
    // it: with no decoder there is no menu and no time-out to restart.
    if (command == kIgResetUserTimeout && !decoder) return PE_SUCCESS;
    return RunIGCommand(decoder, command, argument, argument2, flag) == IG_STATUS_OK ? PE_SUCCESS
                                                                                     : PE_FAILURE;
}

u32 peiStrmGraphicsEvent_cb(void* context, u32 code, void* data) {
    if (!context || code >= kIgEventCount) return IG_STATUS_FAILURE;
    switch (code) {
        case 0:
            return CompositionQuery(context, static_cast<u32*>(data));
        case IG_EVENT_ICS_INVALID:
            return Sent(context, PE_EVENT_IG_COMPOSITION_INVALID, nullptr);
        case IG_EVENT_ACTIVATE_PAGE:
            return PageActivated(context, static_cast<IG_PAGE_SELECT*>(data), true);
        case IG_EVENT_ACTIVATE_PAGE_REPORTED:
            return PageActivated(context, static_cast<IG_PAGE_SELECT*>(data), false);
        case IG_EVENT_SELECT_BUTTON:
            return ButtonSelected(context, static_cast<const _tag_Button*>(data), true);
        case IG_EVENT_SELECT_BUTTON_SILENT:
            return ButtonSelected(context, static_cast<const _tag_Button*>(data), false);
        case IG_EVENT_BUTTON_ACTIVATED:
            return ButtonActivated(context, static_cast<const IG_BUTTON_ACTIVATE*>(data), false);
        case IG_EVENT_RUN_COMMANDS:
            return ButtonActivated(context, static_cast<const IG_BUTTON_ACTIVATE*>(data), true);
        default:
            return Sent(context, PE_EVENT_IG_SELECTION_TIMEOUT, nullptr);  // 8
    }
}
