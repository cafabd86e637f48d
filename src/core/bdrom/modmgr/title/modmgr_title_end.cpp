// The end of a title: terminate (no title afterwards), the full stop of a
// BD-J title, and the resume of a title that a call suspended.
#include "core/bdrom/modmgr/title/modmgr_title.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

extern "C" {

// Puts the handle, the registers and the player into the no-title state, but does not end the
// running object: the stop paths do that first and call this only once it has ended. Past the
// handle check no failing step aborts the rest, and the result is 0 even when some were logged as
// failed.
i32 ModMgrTerminate(u32 notifyHost) {
    tagMODMGR_HANDLE* h = modmgr::Read(hModMgr);
    if (!h) return -1;
    modmgr::Write(h->suspended.valid, 0u);
    modmgr::Write(h->state, static_cast<u32>(MODMGR_STATE_NO_TITLE));
    modmgr::Write(h->titleType, static_cast<u32>(MODMGR_TITLE_NONE));
    modmgr::Write(h->current.valid, 0u);

    (void)PlayCtrlSetPSR(4, kModMgrFirstPlayback);
    (void)PlayCtrlSetPSR(9, 0);
    // Stays 0 when the read fails, which leaves the display flag off. With 0x80010001 read, the
    // value written back is 0x8FFF0FFF.
    u32 psr2 = 0;
    (void)PlayCtrlGetPSR(2, &psr2);
    (void)PlayCtrlSetPSR(1, 255);
    // The display flag stays; PG/TextST and PiP PG/TextST become "none".
    (void)PlayCtrlSetPSR(2, (psr2 & 0x80000000u) | 0x0FFF0FFFu);

    if (PlayCtrlClearAllGPR() != 0) AppLog("%s: Unable to clear GPR Values.\n", "ModMgrTerminate");
    if (PlayCtrlClearBackupPSR() != 0) AppLog("ModMgrTerminate: failed to clear backup registers!");
    if (PEiStreamCtrlSetGraphicsMode(h->peHandle, 10) != 0)
        AppLog("ModMgrTerminate: Failed to set graphics mode!");
    (void)UsrSendSplashScreenEvent(4);
    // The stop operations pass 0; a BD-J title that fails to load or run passes 1.
    if (notifyHost == 1) (void)UsrSendStatusEvent(USR_EVENT_STOPPED, 1, 0, 0);  // p1 1: no resume
    (void)PEiStreamCtrlStop(h->peHandle, 0);
    // Clearing current.valid left the number in place, so this is still the title that just ended.
    NS_VFS::SetTitleNumber(static_cast<int>(h->current.titleNumber));
    return 0;
}

// The title records are reset only when the object really ended; otherwise they keep naming it and
// the result is -1. The planes, PSR 8 and the splash screen are handled in both cases.
i32 ModMgrBDJFullStop(void) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrBDJFullStop");
    if (!h) return -1;
    i32 result;
    if (modmgr::TerminateBDJObject("ModMgrBDJFullStop") != 0) {
        AppLog("ModMgrBDJFullStop: Failed to terminate a BD-J object!");
        result = -1;
    } else {
        result = ModMgrTerminate(0);
        (void)ModMgrBDJCleanup();
    }
    modmgr::HideVideoPlanes(h->peHandle);
    (void)PlayCtrlSetPSR(8, 0);
    (void)UsrSendSplashScreenEvent(4);
    return result;
}

// Ends the running title first, then changes the package, then brings the suspended object back.
// An early failure leaves the suspended record valid.
i32 ModMgrResume(u32 vfsUpdateMode) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrResume");
    if (!h) return -1;
    if (!h->suspended.valid) {
        AppLog("ModMgrResume: No suspended object!");
        return -1;
    }
    const u32 running = h->titleType;
    if (modmgr::IsHdmvTitle(running)) {
        // The failure is remembered instead of returned at once, so that the clean-up still runs
        // for an object that did not terminate.
        const bool failed = HdmvModTerminateMobj() != 0;
        if (failed) AppLog("ModMgrResume: Failed to terminate HDMV mobj!");
        if (ModMgrHDMVCleanup() != 0) AppLog("ModMgrResume: ModMgrHDMVCleanup failed");
        if (failed) return -1;
    } else if (modmgr::IsBDJTitle(running) && h->bdjEnabled) {
        const bool failed = modmgr::TerminateBDJObject("ModMgrResume") != 0;
        if (failed) AppLog("ModMgrResume: Failed to terminate a BD-J Object!");
        (void)ModMgrBDJCleanup();
        if (failed) return -1;
    }
    // A failed package change is only logged; the resume goes on and its result is unaffected.
    if (ModMgrVFSTitleChange(vfsUpdateMode) != 0) AppLog("ModMgrResume: ModMgrVFSTitleChange() FAILED");

    const tagMODMGR_SUSPENDED_RECORD suspended = h->suspended;
    if (modmgr::IsBDJTitle(suspended.titleType)) return 0;
    if (!modmgr::IsHdmvTitle(suspended.titleType)) {
        AppLog("ModMgrResume: invalid suspended object type!");
        return -1;
    }
    (void)UsrSendSplashScreenEvent(6);
    (void)PEiStreamCtrlSetGraphicsMode(h->peHandle, 1);
    (void)PlayCtrlSetTitleType(suspended.titleType == MODMGR_TITLE_HDMV_INTERACTIVE ? 1 : 0);
    i32 result = 0;
    // On failure the records stay as they were, suspended.valid included, and the clip region
    // below is still reset.
    if (HdmvModResumeMobj(suspended.objectRef, suspended.suspendInfo) != 0) {
        AppLog("ModMgrResume: Failed to resume HDMV mobj!");
        result = -1;
    } else {
        // The suspended record keeps a single reference word, so the second one is filled with 0.
        const u32 ref[2] = {suspended.objectRef, 0};
        modmgr::SetCurrentTitle(*h, suspended.titleNumber, suspended.titleType, ref);
        modmgr::Write(h->state, static_cast<u32>(MODMGR_STATE_TITLE_ACTIVE));
        modmgr::Write(h->titleType, suspended.titleType);
        modmgr::Write(h->suspended.valid, 0u);
    }
    const _tagPE_ICONFIGURE_RECT noClip{0, 0, 0, 0};
    (void)PEiConfigureSetClipRegion(h->peHandle, 1, &noClip);
    return result;
}

}  // extern "C"
