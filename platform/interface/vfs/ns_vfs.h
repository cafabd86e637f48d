/*
 * The BD virtual file system service: the engine's view of it (free functions
 * of the namespace NS_VFS). The stand-in keeps the BD-Live local storage in
 * folders below the platform root (SysMappedPath) and records every call for
 * tests (vfs_control.h).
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

}  // namespace NS_VFS
