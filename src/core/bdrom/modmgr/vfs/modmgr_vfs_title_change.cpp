// The virtual package at a title change: a pending update is cancelled, or
// brought into effect with the disc's databases read again through the new
// package; and the entries of a delete-list notice, logged.
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kMountLocalStorage = 2;
constexpr u32 kApplyPendingUpdate = 1;

// One step of bringing the update into effect: false, and its line logged,
// when it failed.
bool Step(bool done, const char* failure) {
    if (!done) AppLog("ModMgrVFSTitleChange: %s", failure);
    return done;
}

// Every step runs: a half-applied update still needs the databases read
// again from what the package shows now.
i32 ApplyUpdate(void* peHandle) {
    bool ok = Step(NS_VFS::ApplyUpdate(), "Failed to apply VFS update");
    ok &= Step(NS_VFS::FinishUpdate(true), "Failed to finish the VFS update");
    (void)PEiStreamCtrlStop(peHandle, 0);
    ok &= Step(IndexLoad("/mnt/cdrom/BDMV/index.bdmv", "/mnt/cdrom/BDMV/BACKUP/index.bdmv") == 0,
               "Failed to load index database");
    ok &= Step(MvObjLoad() == 0, "Failed to load mobj database");
    ok &= Step(SOUNDDBLoad() == 0, "Failed to load sound database");
    return ok ? 0 : -1;
}

}  // namespace

extern "C" {

i32 ModMgrVFSTitleChange(u32 vfsUpdateMode) {
    const tagMODMGR_HANDLE* h = modmgr::Created("ModMgrVFSTitleChange");
    if (!h) return -1;
    if (vfsUpdateMode == kMountLocalStorage) {
        AppLog("======> ModMgrVFSTitleChange %d - SetLocalStorageMountPoint\n", 2);
        // The title change goes on without the local storage: the BD-J
        // module finds it missing.
        if (!NS_VFS::SetLocalStorageMountPoint())
            AppLog("ModMgrVFSTitleChange: Failed to mount local storage");
        return 0;
    }
    NS_VFS::eVfsState state = NS_VFS::VFS_STATE_IDLE;
    if (!NS_VFS::GetState(&state)) {
        AppLog("ModMgrVFSTitleChange: Failed to get VFS state");
        return -1;
    }
    switch (state) {
        case NS_VFS::VFS_STATE_IDLE:
        case NS_VFS::VFS_STATE_UPDATE_DONE:
            return 0;
        case NS_VFS::VFS_STATE_UPDATE_PENDING:
            return Step(NS_VFS::CancelUpdate(), "Failed to cancel VFS update") ? 0 : -1;
        case NS_VFS::VFS_STATE_UPDATE_READY:
            return vfsUpdateMode == kApplyPendingUpdate ? ApplyUpdate(h->peHandle) : 0;
        default:
            AppLog("ModMgrVFSTitleChange: Invalid VFS state");
            return -1;
    }
}

void ModMgrVFSDeleteList(const char* language, const char* text) {
    AppLog("%s, lang: %s, text: %s\n", "ModMgrVFSDeleteList", language ? language : "", text ? text : "");
}

}  // extern "C"
