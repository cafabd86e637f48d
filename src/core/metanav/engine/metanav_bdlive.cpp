// Where the BD-Live local storage lives: the host's request, the command
// task's side and the storage information the host reads.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "sys/sys.h"
#include "util/log.h"
#include "vfs/ns_vfs.h"

namespace {

// Moves the BD-Live storage between a removable medium and the internal directory, and reports its
// path and space. The host's request is posted to the command task and waited for, and the task's
// side does the move, so it cannot overlap a start or stop of navigation there. m_BDLiveDevice
// records the current choice; the storage query runs on the caller's thread and reads the medium
// it is given, not that choice.
constexpr const char* kInternalStorage = "/mnt/pstor/bd_vfs/lstor";

// The host's persistent-storage items: device, mount point, file-system type.
constexpr int kPersistentDevice = 27;
constexpr int kPersistentMount = 28;
constexpr int kPersistentFsType = 29;

// Relies on the removable media being numbered without a gap from MEDIUM_USB_A to
// MEDIUM_MEMORY_CARD.
bool IsRemovable(u32 medium) { return medium >= MEDIUM_USB_A && medium <= MEDIUM_MEMORY_CARD; }

u32 ToUnsigned(long long size) { return static_cast<u32>(size); }

}  // namespace

u32 cMetaNav::SetBDLiveStorageDevice(ZEBU_MEDIUM_TYPE medium, int force) {
    // The task reads the medium from p2 and force from p3, so p1 stays 0. It drops the handler's
    // result: 0 here means handled.
    if (SendLocalCommand(SIMPLECMD_BDLIVE_DEVICE, 1, 0, medium, static_cast<u32>(force), 0, nullptr, 0) !=
        0) {
        AppLog("%s::%s() -- SendLocalCommand Failed\n", kMetaNavLogPath, "SetBDLiveStorageDevice");
        return 1;
    }
    return 0;
}

u32 cMetaNav::SetBDLiveStorage(int flag) {
    m_BDLiveStorage = static_cast<u32>(flag);
    return 0;
}

u32 cMetaNav::LocalSetBDLiveStorageDevice(ZEBU_MEDIUM_TYPE medium, int force) {
    // Force redoes the setup even when the device is unchanged.
    if (force == 0 && m_BDLiveDevice.load() == medium) return 0;
    // A running BD-ROM navigator is stopped before its storage moves.
    if (GetActiveMediaFormat() == MEDIA_FORMAT_BDROM) (void)LocalStopNav();

    const ZEBU_MEDIUM_INFO record = GetAvailableMediumInfo(medium);
    if (IsRemovable(medium)) {
        (void)NS_VFS::PrepareLocalStorageMountPoint(1, record.path);
        m_BDLiveDevice = medium;
        (void)NS_VFS::ThroughputTestRun(record.device, record.path, "vfat");
        return 0;
    }

    (void)NS_VFS::PrepareLocalStorageMountPoint(2, record.path);
    // Any medium outside the removable range ends up here, so the internal one is stored, not the
    // argument.
    m_BDLiveDevice = MEDIUM_INTERNAL;
    if (NS_VFS::SyncToMounts(kInternalStorage) == 1) {
        char* device = SysInfoGet(kPersistentDevice);
        char* mount = SysInfoGet(kPersistentMount);
        char* fsType = SysInfoGet(kPersistentFsType);
        if (device && mount && fsType) {
            if (!NS_VFS::ThroughputTestRun(device, mount, fsType))
                AppLog("cMetaNav:: NS_VFS::ThroughputTestRun() FAILURE");
            u32 rate = 0;
            (void)NS_VFS::ThroughputTestGetResult(&rate);
        } else {
            AppLog("%s: Could not get persistent storage info \n", "LocalSetBDLiveStorageDevice");
        }
        // The three strings belong to this function; freeing a null one does nothing, so a partial
        // failure needs no case of its own.
        std::free(device);
        std::free(mount);
        std::free(fsType);
    }
    return 0;
}

u32 cMetaNav::GetBDLiveStorageInfo(ZEBU_MEDIUM_TYPE medium, ZEBU_BDLIVE_STORAGE_INFO* info) {
    if (!info) {
        AppLog("%s: Invalid parameter(s)\n", "GetBDLiveStorageInfo");
        return 1;
    }
    const std::string path = IsRemovable(medium) ? NS_VFS::GetLstPath(GetAvailableMediumInfo(medium).path)
                                                 : std::string(kInternalStorage);
    info->totalSpace = ToUnsigned(NS_VFS::GetLstTotalSpace(path.c_str()));
    info->freeSpace = ToUnsigned(NS_VFS::GetLstFreeSpace(path.c_str()));
    // The record's path field is fixed: a longer path is cut to fit.
    const std::size_t kept = std::min(path.size(), sizeof info->path - 1);
    std::memcpy(info->path, path.data(), kept);
    info->path[kept] = '\0';
    return 0;
}
