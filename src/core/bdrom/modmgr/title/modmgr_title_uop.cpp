// The user operations play, stop, resume, title search and menu call: each
// applies the disc's restrictions (UOP mask, the movie object's or the BD-J
// module's terminal info, the title's access type) before it starts, stops
// or resumes a title. 0 done, 1 prohibited by the disc, -1 failure.

#include "core/bdrom/modmgr/title/modmgr_title.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

// The first stop of an HDMV title pauses it and takes the menu and the
// subtitles away.
i32 PauseHdmvTitle(tagMODMGR_HANDLE& h) {
    // When the pause fails nothing else has been touched: the state, the menu and the subtitles
    // stay as they are.
    if (PlayCtrlPauseOn() != 0) {
        AppLog("ModMgrUOPStop: Failed to pause!");
        return -1;
    }
    i32 result = 0;
    // This state makes the next ModMgrUOPStop terminate the title, and lets ModMgrUOPPlay continue
    // it with a pause-off.
    modmgr::Write(h.state, static_cast<u32>(MODMGR_STATE_STOPPED));
    if (modmgr::SubtitleDisplayOn()) (void)PEiConfigureHideSubPic(h.peHandle);
    u32 model = 0;
    if (PEiStreamCtrlGetIGUserInterfaceModel(h.peHandle, &model) == 0) {
        // A pop-up menu is sent its off command only while it is open, whereas any other model is
        // sent the hide command without asking. If the model query fails, no command goes out.
        const bool popupModel = model == 1;
        if (!popupModel || PEiStreamCtrlIsPopupOn(h.peHandle) == 1) {
            if (modmgr::SendIGCommand(h.peHandle, popupModel ? modmgr::kIgPopupOff : modmgr::kIgHideMenu) !=
                0) {
                // The title stays paused and marked stopped although the caller gets -1.
                AppLog("ModMgrUOPStop: Failed to send IG command!");
                result = -1;
            }
        }
    }
    (void)UsrSendSplashScreenEvent(4);
    return result;
}

// Only stopMode 0 obeys the UOP mask, and stopMode 2 skips the pause. With stopMode 0 allowed by
// the mask, the first stop of an active movie outside the menu pauses it; the second finds
// MODMGR_STATE_STOPPED and terminates it. While ModMgrIsTopMenu reports a menu, even the first
// stop terminates.
i32 StopHdmvTitle(tagMODMGR_HANDLE& h, u32 stopMode) {
    u64 mask = 0;
    if (PlayCtrlGetUOPMaskTable(&mask) != 0) {
        AppLog("ModMgrUOPStop: failed to get UO Mask table!");
        return -1;
    }
    if (stopMode == 0 && uoctrl::Prohibits(mask, modmgr::kUopStop)) return 1;
    i32 result;
    if (stopMode != 2 && h.state != MODMGR_STATE_STOPPED && ModMgrIsTopMenu() == 0) {
        result = PauseHdmvTitle(h);
    } else {
        // ModMgrTerminate runs only after the object has ended, so a failure keeps the title
        // records. The clean-up follows either way.
        if (HdmvModTerminateMobj() != 0) {
            AppLog("ModMgrUOPStop: Failed to terminate HDMV mobj!");
            result = -1;
        } else {
            result = ModMgrTerminate(0);
        }
        if (ModMgrHDMVCleanup() != 0) AppLog("ModMgrUOPStop: ModMgrHDMVCleanup failed");
    }
    modmgr::HideVideoPlanes(h.peHandle);
    return result;
}

// There is no pause stage here: a permitted stop is a full stop at once. Unlike the HDMV path,
// stopMode 1 also obeys the mask. A mask that cannot be read fails the stop while the playlist
// database is loaded; without the database the title is stopped all the same, after the BD-J
// module has been told of the ejection.
i32 StopBDJTitle(const tagMODMGR_HANDLE& h, u32 stopMode) {
    u64 mask = 0;
    if (PlayCtrlGetUOPMaskTable(&mask) != 0) {
        AppLog("ModMgrUOPStop: failed to get UO Mask table!");
        if (ModMgrMPLSDBLoaded()) return -1;
        if (h.bdjEnabled) (void)BDJ_SystemEvent(bdj_handle, BDJ_SE_DISC_EJECTED, 0, 0);
    } else if (uoctrl::Prohibits(mask, modmgr::kUopStop) && stopMode != 2) {
        (void)BDJ_SystemEvent(bdj_handle, BDJ_SE_UOP_PROHIBITED, modmgr::kUopStop, 0);
        return 1;
    }
    return ModMgrBDJFullStop();
}

// The BD-J module's terminal info; false (logged) when it gives none.
bool BDJTerminalInfo(const char* caller, bool& menuCallMask, bool& titleSearchMask) {
    // Set before the call so that both hold a value even when the module gives none; the callers
    // pass them uninitialised.
    menuCallMask = false;
    titleSearchMask = false;
    if (BDJ_GetTerminalInfo(bdj_handle, &menuCallMask, &titleSearchMask) == 0) return true;
    AppLog("%s: failed to get BD-J terminal info!", caller);
    return false;
}

}  // namespace

extern "C" {

i32 ModMgrUOPStop(u32 stopMode) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrUOPStop");
    if (!h) return -1;
    const u32 titleType = h->titleType;
    if (modmgr::IsHdmvTitle(titleType)) return StopHdmvTitle(*h, stopMode);
    // With no title there is nothing to stop, and the caller gets the same 1 as for a prohibited
    // stop.
    if (titleType == MODMGR_TITLE_NONE) return 1;
    if (modmgr::IsBDJTitle(titleType)) return StopBDJTitle(*h, stopMode);
    return 0;
}

i32 ModMgrUOPResume(void) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrUOPResume");
    if (!h) return -1;
    if (h->suspended.valid != 1) return 1;
    // A range test that relies on the numeric order of the title types.
    if (h->titleType >= MODMGR_TITLE_BDJ_MOVIE) return -1;
    u64 mask = 0;
    if (PlayCtrlGetUOPMaskTable(&mask) != 0) {
        AppLog("ModMgrUOPResume: failed to get UO Mask table!");
        return -1;
    }
    if (uoctrl::Prohibits(mask, modmgr::kUopResume)) return 1;
    return ModMgrResume(1);
}

i32 ModMgrUOPPlay(void) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrUOPPlay");
    if (!h) return -1;
    // In this memory mode the module may still be closed when play is asked for. It is opened
    // before any title starts, since ModMgrStartTitle refuses a BD-J entry while bdjModuleOpen is
    // 0. A failed open is not reported here.
    if (modmgr::InMemoryMode256MB() && h->bdjEnabled && !modmgr::Read(bdjModuleOpen))
        (void)modmgr::OpenBDJModule("ModMgrUOPPlay");
    const u32 titleType = h->titleType;
    const bool hdmv = modmgr::IsHdmvTitle(titleType);
    // Undoes PauseHdmvTitle: pause off, video plane and subtitles shown, state active again. An
    // always-on menu is shown again, but a pop-up that the stop closed stays closed.
    if ((hdmv || modmgr::IsBDJTitle(titleType)) && h->state == MODMGR_STATE_STOPPED) {
        if (PlayCtrlPauseOff() != 0) {
            AppLog("ModMgrUOPPlay: Failed to pause-off!");
            return -1;
        }
        i32 result = 0;
        (void)UsrSendSplashScreenEvent(6);
        (void)PEiConfigureSetVideoPlaneVisible(h->peHandle, 1, 1);
        if (hdmv && modmgr::AlwaysOnMenu(h->peHandle) &&
            modmgr::SendIGCommand(h->peHandle, modmgr::kIgShowMenu) != 0) {
            AppLog("ModMgrUOPPlay: Failed to send IG command!");
            result = -1;
        }
        if (modmgr::SubtitleDisplayOn()) (void)PEiConfigureShowSubPic(h->peHandle);
        // Written even when the menu command failed, because playback is already running again.
        modmgr::Write(h->state, static_cast<u32>(MODMGR_STATE_TITLE_ACTIVE));
        return result;
    }
    // Reached when no title is stopped. First Playback starts as a jump, so entering it also drops
    // a suspended title.
    if (titleType <= MODMGR_TITLE_BDJ_INTERACTIVE) return ModMgrStartTitle(kModMgrFirstPlayback, 0, 1);
    return 0;
}

i32 ModMgrUOPTitleSearch(i32 title) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrUOPTitleSearch");
    if (!h) return -1;
    const u16* count = IndexGetNumberOfTitles();
    if (!count) {
        AppLog("ModMgrUOPTitleSearch: failed to get number of titles!");
        return -1;
    }
    // Must come before the cast to u16: 65537 would otherwise wrap to title 1. With 5 titles, 0
    // and 6 both return 1.
    if (title < 1 || title > *count) return 1;
    const u16 n = static_cast<u16>(title);
    const u32 titleType = h->titleType;
    // What can forbid the search depends on what runs: for HDMV the running object's mask or the
    // target's access type, for BD-J the module's answer alone, and with no title the access type
    // alone.
    if (modmgr::IsHdmvTitle(titleType)) {
        const tagMOBJ_TERMINFO_db* terminal = MvObjGetTermInfo(h->current.objectRef[0]);
        const tagINDEX_OBJECT_db* entry = IndexGetTitle(n);
        if (!terminal || !entry) {
            AppLog("ModMgrUOPTitleSearch: failed to get title info!");
            return -1;
        }
        if (terminal->title_search_mask == 1 || entry->access_type != 0) return 1;
    } else if (modmgr::IsBDJTitle(titleType)) {
        bool menuCallMask;
        bool titleSearchMask;
        if (!BDJTerminalInfo("ModMgrUOPTitleSearch", menuCallMask, titleSearchMask)) return -1;
        if (titleSearchMask) return 1;
    } else if (titleType == MODMGR_TITLE_NONE) {
        const tagINDEX_OBJECT_db* entry = IndexGetTitle(n);
        if (!entry) {
            AppLog("ModMgrUOPTitleSearch: failed to get title info!");
            return -1;
        }
        if (entry->access_type != 0) return 1;
    } else {
        return -1;
    }
    // A jump, so the running title is not kept for a later resume.
    return ModMgrStartTitle(n, 0, 1);
}

// The return to the calling title goes through ModMgrUOPResume, so the resume bit of the UOP mask
// can still prohibit it.
i32 ModMgrUOPMenuCall(void) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrUOPMenuCall");
    if (!h) return -1;
    // A menu call in the Top Menu returns to the title that called it.
    if (ModMgrGetTitle() == kModMgrTopMenu && h->suspended.valid == 1) return ModMgrUOPResume();
    // Stays 0 for a BD-J title and for no title; only an HDMV object can ask to be suspended.
    u32 callTitle = 0;
    const u32 titleType = h->titleType;
    if (modmgr::IsHdmvTitle(titleType)) {
        const tagMOBJ_TERMINFO_db* terminal = MvObjGetTermInfo(h->current.objectRef[0]);
        if (!terminal) {
            AppLog("ModMgrUOPMenuCall: failed to get terminal info!");
            return -1;
        }
        if (terminal->menu_call_mask == 1) return 1;
        // Nonzero makes ModMgrStartTitle suspend the movie object and fill the suspended record,
        // which a later menu call in the Top Menu resumes; 0 terminates the object.
        callTitle = terminal->resume_intention_flag;
    } else if (modmgr::IsBDJTitle(titleType)) {
        bool menuCallMask;
        bool titleSearchMask;
        if (!BDJTerminalInfo("ModMgrUOPMenuCall", menuCallMask, titleSearchMask)) return -1;
        if (menuCallMask) return 1;
    } else if (titleType != MODMGR_TITLE_NONE) {
        return -1;
    }
    return ModMgrStartTitle(kModMgrTopMenu, callTitle, 1);
}

}  // extern "C"
