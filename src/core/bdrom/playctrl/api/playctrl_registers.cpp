// The exported register functions: the PbcReg layer under the handle's
// registerLock, for the module manager, the navigation commands,
// user-operation control and the BD-J module.
#include "core/bdrom/playctrl/registers/pbc_register_file.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"

namespace {

// One register access under the lock, with the caller's failure line.
template <typename Access>
int Locked(const char* fn, const char* failure, Access access) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    int result;
    {
        PbcRegisterLock lock{*handle};
        result = access();
    }
    if (result != 0) {
        AppLog("%s: %s\n", fn, failure);
        return -1;
    }
    return 0;
}

// A bulk image copy: its own checks first, so that a short buffer is named
// by the exported function, then the PbcReg copy under the lock.
template <typename Access>
int LockedImage(const char* fn, const void* buffer, size_t size, size_t need, Access access) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    if (const int refused = PbcRegCheckImage(buffer, size, need, fn)) return refused;
    PbcRegisterLock lock{*handle};
    return access();
}

// A change of the backup and of the flag that says whether it holds one, as
// one step under the lock.
template <typename Change>
int BackupUnderLock(const char* fn, Change change) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    PbcRegisterLock lock{*handle};
    change(*handle);
    return 0;
}

}  // namespace

int PlayCtrlGetPSR(u32 n, u32* value) {
    return Locked("PlayCtrlGetPSR", "failed to get PSR!", [&] { return PbcRegGetPSR(n, value); });
}

int PlayCtrlSetPSR(u32 n, u32 value) {
    return Locked("PlayCtrlSetPSR", "failed to set PSR!", [&] { return PbcRegSetPSR(n, value); });
}

int PlayCtrlGetGPR(u32 n, u32* value) {
    return Locked("PlayCtrlGetGPR", "failed to get GPR!", [&] { return PbcRegGetGPR(n, value); });
}

int PlayCtrlSetGPR(u32 n, u32 value) {
    return Locked("PlayCtrlSetGPR", "failed to set GPR!", [&] { return PbcRegSetGPR(n, value); });
}

int PlayCtrlLoadAllPSR(const void* buffer, size_t size) {
    return LockedImage("PlayCtrlLoadAllPSR", buffer, size, kPbcPsrImageBytes,
                       [&] { return PbcRegLoadPSR(buffer, size); });
}

int PlayCtrlCopyAllPSR(void* buffer, size_t size) {
    return LockedImage("PlayCtrlCopyAllPSR", buffer, size, kPbcPsrImageBytes,
                       [&] { return PbcRegCopyPSR(buffer, size); });
}

int PlayCtrlLoadAllGPR(const void* buffer, size_t size) {
    return LockedImage("PlayCtrlLoadAllGPR", buffer, size, kPbcGprImageBytes,
                       [&] { return PbcRegLoadGPR(buffer, size); });
}

int PlayCtrlCopyAllGPR(void* buffer, size_t size) {
    return LockedImage("PlayCtrlCopyAllGPR", buffer, size, kPbcGprImageBytes,
                       [&] { return PbcRegCopyGPR(buffer, size); });
}

int PlayCtrlClearAllGPR() {
    if (!PlayCtrlEngineFor("PlayCtrlClearAllGPR")) return -1;
    PbcRegClearGPR();
    return 0;
}

int PlayCtrlStoreBackupPSR() {
    return BackupUnderLock("PlayCtrlStoreBackupPSR", [](tagPBC_HANDLE& handle) {
        handle.backupValid = 1;
        PbcRegStoreBackup();
    });
}

int PlayCtrlLoadBackupPSR() {
    return BackupUnderLock("PlayCtrlLoadBackupPSR", [](tagPBC_HANDLE& handle) {
        PbcRegLoadBackup();
        handle.backupValid = 0;
    });
}

int PlayCtrlClearBackupPSR() {
    return BackupUnderLock("PlayCtrlClearBackupPSR", [](tagPBC_HANDLE& handle) {
        PbcRegResetBackup();
        handle.backupValid = 0;
    });
}

// Read under the lock too: the flag changes with the backup it describes.
int PlayCtrlIsPSRBackupValid() {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlIsPSRBackupValid");
    if (!handle) return 0;
    PbcRegisterLock lock{*handle};
    return handle->backupValid ? 1 : 0;
}
