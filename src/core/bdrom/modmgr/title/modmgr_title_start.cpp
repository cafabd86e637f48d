// Title start: First Playback, the Top Menu or a title of index.bdmv, under
// the HDMV module or the BD-J module, by a jump (the old title ends) or by a
// call (an HDMV title is suspended for a later resume).
#include <cstddef>
#include <cstring>

#include "bdmv/bdmv_common/bdmv_common.h"
#include "core/bdrom/hdmvmod/navcmd_semaphore.h"
#include "core/bdrom/modmgr/title/modmgr_title.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "ModMgrStartTitle";
constexpr u32 kPlaybackMovie = 0;
constexpr u32 kPlaybackInteractive = 1;

// The entry's object reference, both words as the index holds them.
void ObjectRefOf(const tagINDEX_OBJECT_db& entry, u32 (&ref)[2]) {
    static_assert(offsetof(tagINDEX_OBJECT_db, mobj_id) + sizeof ref <= sizeof(tagINDEX_OBJECT_db));
    std::memcpy(ref, reinterpret_cast<const unsigned char*>(&entry) + offsetof(tagINDEX_OBJECT_db, mobj_id),
                sizeof ref);
}

// What the start needs of the title being left and of the new one.
struct Start {
    u32 title;
    u32 call;
    u32 previousTitle;
    tagINDEX_OBJECT_db entry;
    u32 suspendInfo = 0;
};

// The new title becomes the current one; after a call the old one waits in
// the suspended record.
void EnterTitle(tagMODMGR_HANDLE& h, const Start& s, u32 titleType) {
    modmgr::Write(h.state, static_cast<u32>(MODMGR_STATE_TITLE_ACTIVE));
    modmgr::Write(h.titleType, titleType);
    if (s.call) {
        modmgr::SetSuspendedTitle(h, s.previousTitle, h.current.titleType, h.current.objectRef[0],
                                  s.suspendInfo);
    } else {
        modmgr::Write(h.suspended.valid, 0u);
    }
    u32 ref[2];
    ObjectRefOf(s.entry, ref);
    modmgr::SetCurrentTitle(h, s.title, titleType, ref);
}

// A BD-J entry starts only where the BD-J module is open: BD-J disabled, or
// an open that failed, refuses it before anything of the running title
// changes.
bool BDJAvailable(const tagMODMGR_HANDLE& h) {
    if (!h.bdjEnabled) {
        AppLog("ModMgrStartTitle: BD-J is disabled, BD-J title refused!");
        return false;
    }
    if (!modmgr::Read(bdjModuleOpen)) {
        AppLog("ModMgrStartTitle: BD-J module not open, BD-J title refused!");
        return false;
    }
    return true;
}

// Steps away from the running title; -1 when its object did not end.
i32 WindDown(tagMODMGR_HANDLE& h, Start& s, bool bdjEntry) {
    i32 result = 0;
    const u32 running = h.titleType;
    if (modmgr::IsHdmvTitle(running)) {
        if (s.call) {
            if (HdmvModSuspendMobj(&s.suspendInfo) != 0) {
                AppLog("ModMgrCallTitle: Failed to suspend HDMV mobj!");
                result = -1;
            }
        } else if (HdmvModTerminateMobj() != 0) {
            AppLog("ModMgrStartTitle: Failed to terminate HDMV mobj!");
            result = -1;
        }
        if (bdjEntry) (void)PEiStreamCtrlStop(h.peHandle, 0);
        if (ModMgrHDMVCleanup() != 0) AppLog("ModMgrStartTitle: ModMgrHDMVCleanup failed");
    } else if (modmgr::IsBDJTitle(running) && bdjEntry) {
        (void)navcmd::UnderPlayCtrlSemaphore(PlayCtrlHold);
    } else if (modmgr::IsBDJTitle(running)) {
        if (h.bdjEnabled && modmgr::TerminateBDJObject(kFn) != 0) {
            AppLog("ModMgrStartTitle: Failed to terminate a BD-J Object!");
            result = -1;
        }
        (void)navcmd::UnderPlayCtrlSemaphore([] {
            if (PlayCtrlGetState() == PBC_STATE_HELD && PlayCtrlStop() != 0)
                AppLog("ModMgrStartTitle: Failed to stop playctrl");
            return 0;
        });
        (void)PEiStreamCtrlStop(h.peHandle, 0);
        (void)ModMgrBDJCleanup();
    }
    return result;
}

// The virtual package follows the title change; a held playback goes on.
i32 ChangePackage(tagMODMGR_HANDLE& h, u32 vfsUpdateMode, i32 result) {
    NS_VFS::SetTitleNumber(static_cast<int>(h.current.titleNumber));
    const i32 vfs = ModMgrVFSTitleChange(vfsUpdateMode);
    if (vfs != 0) {
        AppLog("ModMgrStartTitle: ModMgrVFSTitleChange() FAILED");
        result = vfs;
    }
    const bool failed = navcmd::UnderPlayCtrlSemaphore([] {
                            return PlayCtrlGetState() == PBC_STATE_HELD && PlayCtrlContinue() != 0 ? 1 : 0;
                        }) != 0;
    if (failed) {
        AppLog("ModMgrStartTitle: failed to continue!");
        result = -1;
    }
    return result;
}

i32 StartHdmvObject(tagMODMGR_HANDLE& h, const Start& s, i32 result) {
    if (PEiStreamCtrlSetGraphicsMode(h.peHandle, 1) != 0)
        AppLog("ModMgrStartTitle: Failed to set graphics mode!");
    if (HdmvModProcessMobj(s.entry.mobj_id) != 0) {
        AppLog("ModMgrStartTitle: Failed to process HDMV mobj!");
        result = -1;
    } else if (s.entry.playback_type == kPlaybackMovie || s.entry.playback_type == kPlaybackInteractive) {
        EnterTitle(h, s,
                   s.entry.playback_type == kPlaybackMovie ? MODMGR_TITLE_HDMV_MOVIE
                                                           : MODMGR_TITLE_HDMV_INTERACTIVE);
    } else {
        AppLog("ModMgrStartTitle: Invalid playback type!");
        result = -1;
    }
    if (modmgr::AlwaysOnMenu(h.peHandle) && modmgr::SendIGCommand(h.peHandle, modmgr::kIgShowMenu) != 0) {
        AppLog("ModMgrStartTitle: Failed to send IG command!");
        result = -1;
    }
    if (modmgr::SubtitleDisplayOn()) (void)PEiConfigureShowSubPic(h.peHandle);
    modmgr::Write(disc_unbound_app, 0u);
    return result;
}

// The records take the BD-J title before its object runs (the playback
// events its object causes find it current). The old title has been wound
// down and PSR 4 names the new one by then, so an object that does not load
// or run ends the title: state, records and PSR 4 all say that nothing runs,
// and the host hears once that there is nothing to resume.
i32 StartBDJObject(tagMODMGR_HANDLE& h, const Start& s, const char (&path)[modmgr::kBDJObjectPathSize],
                   i32 result) {
    if (PEiStreamCtrlSetGraphicsMode(h.peHandle, 2) != 0)
        AppLog("ModMgrStartTitle: Failed to set graphics mode!");
    (void)PEiConfigureSetVideoPlaneVisible(h.peHandle, 1, 0);
    modmgr::Write(h.bdjTitleRepeat, 0u);
    if (s.entry.playback_type == kPlaybackMovie || s.entry.playback_type == kPlaybackInteractive) {
        EnterTitle(
            h, s,
            s.entry.playback_type == kPlaybackMovie ? MODMGR_TITLE_BDJ_MOVIE : MODMGR_TITLE_BDJ_INTERACTIVE);
    } else {
        AppLog("ModMgrStartTitle: Invalid BD-J playback type!");
        result = -1;
    }
    const char* failure = nullptr;
    if (modmgr::LoadBDJObject(kFn, path) != 0) {
        failure = "load";
    } else {
        const int workaround = bdmvMisauthored();
        if (workaround == 28 || workaround == 45) modmgr::Write(disc_unbound_app, 0u);
        if (modmgr::TimedBDJCall(kFn, "BDJ_RunBDJO( bdj_handle )", modmgr::BDJProfile::None,
                                 [] { return BDJ_RunBDJO(bdj_handle); }) != 0)
            failure = "run";
    }
    if (!failure) return result;
    AppLog("ModMgrStartTitle: Failed to %s BD-J object %s!", failure, path);
    (void)ModMgrBDJCleanup();
    (void)ModMgrTerminate(1);
    return -1;
}

}  // namespace

extern "C" i32 ModMgrStartTitle(u32 title, u32 callTitle, u32 vfsUpdateMode) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrStartTitle");
    if (!h) return -1;
    Start s{.title = title, .call = callTitle != 0, .previousTitle = ModMgrGetTitle(), .entry = {}};
    modmgr::Write(lastStartedTitle, title);
    const tagINDEX_OBJECT_db* entry = modmgr::IndexEntryOf(title);
    if (!entry) {
        AppLog("ModMgrStartTitle: title object does not exist!");
        return -1;
    }
    s.entry = *entry;
    const bool bdjEntry = s.entry.object_type == INDEX_OBJECT_BDJ;
    char path[modmgr::kBDJObjectPathSize] = {};
    if (s.entry.object_type == INDEX_OBJECT_HDMV) {
        if (s.entry.mobj_id == INDEX_NO_MOVIE_OBJECT) return 0;
        const u16* count = MvObjGetNumberOfMvObjs();
        if (!count || s.entry.mobj_id >= *count) {
            AppLog("ModMgrStartTitle: title object does not exist!");
            return -1;
        }
    } else if (bdjEntry && (!BDJAvailable(*h) || !modmgr::BDJObjectPath(kFn, s.entry, path))) {
        return -1;
    }

    if (bdjEntry && PlayCtrlGet3DCapability() != 0) {
        const u32 running = h->titleType;
        if (modmgr::IsHdmvTitle(running) ||
            (running == MODMGR_TITLE_NONE && modmgr::Read(disc_unbound_app) == 0))
            (void)PlayCtrlSetMetadataOffsetID(255);
    }

    i32 result = WindDown(*h, s, bdjEntry);
    if (h->titleType != MODMGR_TITLE_NONE) {
        (void)PlayCtrlSetPSR(9, 0);
        if (!s.call && PlayCtrlClearBackupPSR() != 0) {
            AppLog("ModMgrStartTitle: failed to clear backup registers!");
            return -1;
        }
        if (result == -1) return -1;
    }
    if (h->bdjEnabled) result = ChangePackage(*h, vfsUpdateMode, result);

    (void)PlayCtrlSetPSR(4, title);
    (void)PlayCtrlSetTitleType(s.entry.playback_type == kPlaybackInteractive ? 1 : 0);
    (void)PEiConfigureSetVideoPlaneVisible(h->peHandle, 0, 0);

    if (s.entry.object_type == INDEX_OBJECT_HDMV) return StartHdmvObject(*h, s, result);
    if (bdjEntry) return StartBDJObject(*h, s, path, result);
    AppLog("ModMgrStartTitle: Invalid title object type!");
    return -1;
}
