// The virtual file system's notices: the callback copies what the file system
// reports (valid only during the call) into records of its own and posts
// them; "ModMgrTask" carries them out and frees them. A local-storage change
// ends a running title on a disc that may use the storage, mounts the
// storage again and tells the BD-J module.
#include <cstring>

#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "os/os.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

// The records handed from the callback to the task.
struct DeleteDescription {
    char* language;
    char* message;
};
struct LocalStorageChange {
    u32 kind;
    u32 parameter;
    u32 unused;
};

constexpr u32 kProfileWithLocalStorage = 11;
constexpr u32 kFullStop = 2;

// A copy of `text` in a block of the OS layer; a null text is copied as an
// empty one. Null when the block cannot be had.
char* CopyText(const char* text) {
    if (!text) text = "";
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(OS_MemAlloc(static_cast<u32>(length + 1)));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

void FreeDeleteDescription(DeleteDescription* record) {
    OS_MemFree(record->language);
    OS_MemFree(record->message);
    OS_MemFree(record);
}

i32 PostNothing() { return ModMgrAddVFSEvent(MODMGR_INVALID, nullptr); }

i32 PostLocalStorageChange(const NS_VFS::nav_callback_info_t& info) {
    auto* record = static_cast<LocalStorageChange*>(OS_MemAlloc(sizeof(LocalStorageChange)));
    if (!record) {
        AppLog("ModMgrVFSCallback: Can't allocate p_localStorChange!");
        return PostNothing();
    }
    *record = {info.localStorage.kind, info.localStorage.parameter, info.localStorage.unused};
    const i32 result = ModMgrAddVFSEvent(MODMGR_VFS_LOCAL_STORAGE_CHANGE, record);
    if (result != 0) OS_MemFree(record);
    return result;
}

i32 PostDeleteList(const NS_VFS::nav_callback_info_t& info) {
    auto* record = static_cast<DeleteDescription*>(OS_MemAlloc(sizeof(DeleteDescription)));
    if (!record) {
        AppLog("ModMgrVFSCallback: Can't allocate p_deleteDesc!");
        return PostNothing();
    }
    *record = {};
    record->language = CopyText(info.deleteList.language);
    if (!record->language) {
        AppLog("ModMgrVFSCallback: Can't allocate p_deleteDesc->language!");
        FreeDeleteDescription(record);
        return PostNothing();
    }
    record->message = CopyText(info.deleteList.message);
    if (!record->message) {
        AppLog("ModMgrVFSCallback: Can't allocate p_deleteDesc->message!");
        FreeDeleteDescription(record);
        return PostNothing();
    }
    const i32 result = ModMgrAddVFSEvent(MODMGR_VFS_DELETE_LIST, record);
    if (result != 0) FreeDeleteDescription(record);
    return result;
}

}  // namespace

extern "C" {

void ModMgrVFSCallback(NS_VFS::eNavCallbackCode code, NS_VFS::nav_callback_info_t* info, void*) {
    if (!info) {
        AppLog("ModMgrVFSCallback: NULL info!");
        (void)PostNothing();
        return;
    }
    switch (code) {
        case NS_VFS::NAV_CB_LOCAL_STORAGE_CHANGED:
            (void)PostLocalStorageChange(*info);
            return;
        case NS_VFS::NAV_CB_DELETE_LIST_1:
        case NS_VFS::NAV_CB_DELETE_LIST_2:
            (void)PostDeleteList(*info);
            return;
        default:
            AppLog("ModMgrVFSCallback: Unknown VFS event received!");
            (void)PostNothing();
            return;
    }
}

void ModMgrVFSLocalStorageChange(u32 kind, u32 parameter, u32) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrVFSLocalStorageChange");
    if (!h) return;
    // A disc that may use local storage must not go on playing from a
    // package whose storage changed under it.
    if (NS_VFS::GetBDProfile() >= static_cast<int>(kProfileWithLocalStorage) &&
        modmgr::Read(h->state) != MODMGR_STATE_NO_TITLE) {
        if (UsrSendStatusEvent(USR_EVENT_STOPPED, 1, 0, 0) != 0)
            AppLog("ModMgrVFSLocalStorageChange: failed to send 'no resume' status event!");
        (void)ModMgrUOPStop(kFullStop);
    }
    if (!NS_VFS::SetLocalStorageMountPoint()) AppLog("ModMgrVFSLocalStorageChange: Failed to mount local storage");
    if (!h->bdjEnabled) return;
    if (kind == 1) (void)BDJ_SystemEvent(modmgr::Read(bdj_handle), BDJ_SE_LOCAL_STORAGE_1, parameter, 0);
    if (kind == 2) (void)BDJ_SystemEvent(modmgr::Read(bdj_handle), BDJ_SE_LOCAL_STORAGE_2, parameter, 0);
}

}  // extern "C"

namespace modmgr {

void HandleVFSEvent(u32 code, uintptr_t parameter) {
    if (!parameter) return;
    if (code == MODMGR_VFS_DELETE_LIST) {
        const auto* record = reinterpret_cast<const DeleteDescription*>(parameter);
        ModMgrVFSDeleteList(record->language, record->message);
    } else if (code == MODMGR_VFS_LOCAL_STORAGE_CHANGE) {
        const auto* record = reinterpret_cast<const LocalStorageChange*>(parameter);
        ModMgrVFSLocalStorageChange(record->kind, record->parameter, record->unused);
    }
    DropVFSEvent(code, parameter);
}

void DropVFSEvent(u32 code, uintptr_t parameter) {
    if (!parameter) return;
    if (code == MODMGR_VFS_DELETE_LIST) FreeDeleteDescription(reinterpret_cast<DeleteDescription*>(parameter));
    if (code == MODMGR_VFS_LOCAL_STORAGE_CHANGE) OS_MemFree(reinterpret_cast<LocalStorageChange*>(parameter));
}

}  // namespace modmgr
