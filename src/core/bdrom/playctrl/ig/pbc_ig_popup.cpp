// Pop-up menus on and off. On a stereoscopic play item that asks for a fixed
// offset while a pop-up is shown, the menu shows the base view to both eyes
// (B-B requester 1) and moves a stereoscopic subtitle to one plane; closing
// the menu, or the decoder's selection time-out, puts both back.
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/ig/pbc_ig.h"
#include "core/bdrom/playctrl/ig/pbc_ig_send.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrSubtitle = 2;
constexpr u32 kPsrPlayItem = 7;
constexpr u8 kBBPopup = 1;
constexpr u32 kAlignmentFromPsr = 4;
constexpr u32 kStereoPair = 1;

// What the pop-up handling reads of the play item in PSR 7.
struct PopupItem {
    u16 item;
    u32 subtitle;      // PSR 2 bits 0-11
    bool fixedOffset;  // its stereoscopic table entry asks for a fixed offset during pop-ups
};

// False, logged, when the playlist's stereoscopic table cannot be read.
bool ReadItem(tagPBC_HANDLE* handle, const char* fn, PopupItem* out) {
    out->item = static_cast<u16>(pbcAvPresReadPsr(handle, kPsrPlayItem));
    out->subtitle = pbcAvPresReadPsr(handle, kPsrSubtitle) & 0xFFF;
    tagSTN_TABLE_SS_db* table = nullptr;
    if (MPLSGetStnTableSS(&table) != 0 || !table) {
        AppLog("%s(): Could not retrieve STN table for SS\n", fn);
        return false;
    }
    out->fixedOffset = table->entry && out->item < table->number_of_entries &&
                       table->entry[out->item].Fixed_offset_during_PopUp_flag != 0;
    return true;
}

int Presentation(tagPBC_HANDLE* handle, const char* fn, const PopupItem& p,
                 tagPBC_GRAPHICS_PRESENTATION* out) {
    const int rc = PbcPLCtrlGetGraphicsPresentation(handle, PBC_KIND_PG_TEXTST, p.item, p.subtitle, out,
                                                    kAlignmentFromPsr);
    if (rc != 0) AppLog("%s(): PbcPLCtrlGetGraphicsPresentation() FAILED!\n", fn);
    return rc;
}

// The subtitle presented again as the B-B set now chooses it.
int PresentSubtitleAgain(tagPBC_HANDLE* handle, const PopupItem& p) {
    return PbcAvPresSubtitleChange(handle, p.subtitle, kAlignmentFromPsr, 1);
}

// B-B and the one-plane subtitle for the menu. 0 or the failing step's result.
int EnterFixedOffset(tagPBC_HANDLE* handle, const PopupItem& p) {
    tagPBC_GRAPHICS_PRESENTATION presentation{};
    if (const int rc = Presentation(handle, "PbcIGPopUpOn", p, &presentation)) return rc;
    if (const int rc = PbcAvPresVideoBB(handle, 1, kBBPopup, 0)) {
        AppLog("%s(): Failed to set video B-B\n", "PbcIGPopUpOn");
        return rc;
    }
    if (presentation.presentation == kStereoPair) {
        if (const int rc = PresentSubtitleAgain(handle, p)) {
            AppLog("%s(): Failed to set PG to 1 plane\n", "PbcIGPopUpOn");
            // No menu comes up: the video must not stay on the base view for it.
            (void)PbcAvPresVideoBB(handle, 0, kBBPopup, 0);
            return rc;
        }
    }
    return 0;
}

}  // namespace

int PbcIGPopUpOn(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("PbcIGPopUpOn: NULL handle!\n");
        return -2;
    }
    if (handle->engineState == PBC_STATE_STOPPED) return pbcIGProhibited();
    PopupItem p{};
    if (!ReadItem(handle, __func__, &p)) return -1;
    const bool fixedOffset = PlayCtrlGetOutputMode() != 0 && p.fixedOffset;
    if (fixedOffset) {
        if (const int rc = EnterFixedOffset(handle, p)) return rc;
    }
    if (pbcIGSend(handle, __func__, PBC_IG_POPUP_ON) != 0) {
        // No menu came up: B-B and the subtitle go back to how they were.
        if (fixedOffset) (void)PbcIGPopUpRestoreSSSettings(handle);
        return -1;
    }
    return 0;
}

int PbcIGPopUpOff(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("PbcIGPopUpOff: NULL handle!\n");
        return -2;
    }
    if (handle->engineState == PBC_STATE_STOPPED) return pbcIGProhibited();
    if (pbcIGSend(handle, __func__, PBC_IG_POPUP_OFF) != 0) return -1;
    (void)PbcIGPopUpRestoreSSSettings(handle);
    return 0;
}

int PbcIGPopUpRestoreSSSettings(tagPBC_HANDLE* handle) {
    static constexpr const char* kFn = "PbcIGPopUpRestoreSSSettings";
    if (!handle) {
        AppLog("%s: NULL handle!\n", kFn);
        return -2;
    }
    PopupItem p{};
    if (!ReadItem(handle, kFn, &p)) return -1;
    if (PlayCtrlGetOutputMode() == 0) return 0;
    if (const int rc = PbcAvPresVideoBB(handle, 0, kBBPopup, 0)) {
        AppLog("%s(): Failed to set video B-D\n", kFn);
        return rc;
    }
    tagPBC_GRAPHICS_PRESENTATION presentation{};
    if (const int rc = Presentation(handle, kFn, p, &presentation)) return rc;
    if (p.fixedOffset && presentation.presentation == kStereoPair) {
        if (const int rc = PresentSubtitleAgain(handle, p)) {
            AppLog("%s(): Failed to reset PG\n", kFn);
            return rc;
        }
    }
    return 0;
}
