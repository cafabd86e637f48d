/*
 * The BD virtual file system service: the engine's view of it (free functions
 * of the namespace NS_VFS). The stand-in keeps the BD-Live local storage in
 * folders below the platform root (SysMappedPath) and records every call for
 * tests (vfs_control.h).
 *
 * The package is the disc ("/mnt/cdrom") with, once an update is applied, the
 * update's folder in the local storage over it. Nothing is verified: the
 * stand-in shows whatever the update folder holds.
 *
 * Sizes are in KiB. Every call is safe from any thread.
 */
#pragma once

#include <string>

#include "os/os_types.h"

namespace NS_VFS {

/* Opens the module. The engine passes (null, persistent-storage root); the
 * BD-ROM navigator passes (local-storage folder, null) while the engine holds
 * it open. Opens are counted: each successful one is balanced by one
 * CloseModule. A null `localStorage` keeps the local storage in use (at first
 * the internal one, "/mnt/pstor/bd_vfs/lstor"), a null `persistentRoot` the
 * persistent root. False when the persistent root given does not exist, or a
 * failure was injected. */
bool OpenModule(const char* localStorage, const char* persistentRoot);
/* Closes one open; false when none is left to close. */
bool CloseModule();

/* Where the local storage lives from now on: kind 1 a removable medium
 * mounted at `mountPath` (the storage is GetLstPath(mountPath)), kind 2 the
 * internal storage (`mountPath` is ignored). The folder is created when it is
 * missing. False for another kind or a folder that cannot be made. */
bool PrepareLocalStorageMountPoint(int kind, const char* mountPath);

/* Measures the storage's write throughput (the stand-in only checks that the
 * mount point exists and remembers a rate). False for a null argument or a
 * missing mount point. */
bool ThroughputTestRun(const char* device, const char* mountPoint, const char* fsType);
/* The rate of the last successful test in KiB per second; false when there
 * was none. */
bool ThroughputTestGetResult(u32* rate);

/* Makes the virtual package follow the local storage at `path`: 1 when the
 * folder exists (it is created when missing), 0 when it cannot be made. */
int SyncToMounts(const char* path);

/* The local-storage folder on a removable medium mounted at `mountPath`:
 * mountPath + "/BUDA". Empty for a null path. */
std::string GetLstPath(const char* mountPath);
/* Total and free space of the file system holding `path`, in KiB; -1 when
 * it cannot be read. */
long long GetLstTotalSpace(const char* path);
long long GetLstFreeSpace(const char* path);

/* ---- navigation --------------------------------------------------------- */

/* What a notification reports. */
enum eNavCallbackCode : int {
    NAV_CB_LOCAL_STORAGE_CHANGED = 0, /* info: localStorage */
    NAV_CB_DELETE_LIST_1 = 1,         /* info: deleteList; two kinds, handled alike */
    NAV_CB_DELETE_LIST_2 = 2,
};

/* The event information; valid only during the callback. */
union nav_callback_info_t {
    struct {
        u32 kind;      /* 1 or 2 */
        u32 parameter; /* passed on to the BD-J module */
        u32 unused;
    } localStorage;
    struct {
        const char* language;
        const char* message;
    } deleteList;
};

/* Called on the file system's own thread; copies what it needs. */
typedef void (*nav_callback_t)(eNavCallbackCode code, nav_callback_info_t* info, void* context);

/* One callback at a time; registering replaces it. Unregistering returns once
 * a callback under way has returned (except when called from the callback
 * itself), and nothing is delivered after it. */
void RegisterNavCallback(nav_callback_t callback, void* context);
void UnregisterNavCallback();

/* The title whose package content applies from now on. */
void SetTitleNumber(int title);

/* Update states: nothing pending (0 and 3), an update being prepared that can
 * only be cancelled (1), an update ready to apply (2). */
enum eVfsState : int {
    VFS_STATE_IDLE = 0,
    VFS_STATE_UPDATE_PENDING = 1,
    VFS_STATE_UPDATE_READY = 2,
    VFS_STATE_UPDATE_DONE = 3,
};

/* True and the state; false for a null pointer or an injected failure. */
bool GetState(eVfsState* state);
/* State 2 only: the disc's index.bdmv, MovieObject.bdmv, sound.bdmv and
 * playlists show the update's files from now on. */
bool ApplyUpdate();
/* After ApplyUpdate: `keep` true makes it last (state 3), false takes it back
 * (state 0). After InsertDisc: commits the disc's package (either `keep`).
 * False without an applied update or an inserted disc awaiting it. */
bool FinishUpdate(bool keep);
/* State 1 only: drops the pending update (state 0). */
bool CancelUpdate();

/* The player's BD profile. */
int GetBDProfile();
/* Mounts the local storage in use (its folder is made when missing); false
 * when it cannot be made. */
bool SetLocalStorageMountPoint();

/* ---- the disc in the package -------------------------------------------- */

/* Builds the virtual package from the disc ("/mnt/cdrom") and the local
 * storage and mounts it at `mountPoint` ("/mnt/bdd"): from then on the
 * package's files show there (through the platform's mount calls,
 * sys_mount.h). The package awaits a FinishUpdate, which commits it. False
 * for a null or missing mount point, a disc already inserted, or an injected
 * failure. */
bool InsertDisc(const char* mountPoint);
/* Unmounts the package; false when no disc is inserted. */
bool RemoveDisc();
/* Whether a disc-unbound application keeps the package's local storage in
 * use after RemoveDisc. */
void EnableDiscUnbound();
void DisableDiscUnbound();
/* The mount point of the local storage in use: a removable medium's mount
 * path ("/mnt/removable/usb...") or the internal storage's folder. */
std::string GetLocalStorageMountPoint();

/* True when the clip at `path` ("/mnt/cdrom/BDMV/STREAM/nnnnn.m2ts") is in the
 * package and has been downloaded. */
bool IsEnabledClip(const char* path);

}  // namespace NS_VFS
