// The binding of "/mnt/cdrom" to a folder of BD-ROM content (on a USB medium,
// say) through the platform's mount calls, and its undoing. A link in a small
// tmpfs points at the folder and is bind-mounted onto "/mnt/cdrom", so the
// folder itself is never touched. A binding that cannot be made leaves
// nothing behind and falls back to treating "/mnt/cdrom" as the optical disc.
#include <sys/stat.h>

#include <cerrno>

#include "core/metanav/adapters/medianav_bdrom.h"
#include "sys/sys.h"
#include "sys/sys_mount.h"
#include "util/log.h"

namespace {

constexpr const char* kBind = "BindToOpticalPath";
constexpr const char* kRestore = "RestoreOpticalPath";
constexpr unsigned long kTmpfsFlags = SYS_MS_SYNCHRONOUS | SYS_MS_DIRSYNC;
constexpr const char* kTmpfsOptions = "nr_inodes=1k";

// The folder as every file call of the engine sees it (after any mount).
bool IsFolder(const char* path) {
    struct stat st{};
    return path && stat(SysMappedPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void DropTmpfs() {
    (void)SysUmount(cMediaNav_BDROM::kTmpfsMount);
    (void)SysRmdir(cMediaNav_BDROM::kTmpfsMount);
}

}  // namespace

void cMediaNav_BDROM::BindToOpticalPath(const char* path) {
    AppLog("%s(): Rebind /mnt/cdrom to %s\n", kBind, path ? path : "(null)");
    // A path that names no folder would bind "/mnt/cdrom" to nothing usable.
    if (!IsFolder(path)) {
        AppLog("%s:%s is not a folder\n", kBind, path ? path : "(null)");
        opticalDisc_ = 1;
        return;
    }
    if (SysMkdir(kTmpfsMount, 0777) != 0 && errno != EEXIST) {
        AppLog("%s:Could not create the mount point for tmpfs\n", kBind);
        opticalDisc_ = 1;
        return;
    }
    if (SysMount("tmpfs", kTmpfsMount, "tmpfs", kTmpfsFlags, kTmpfsOptions) != 0) {
        AppLog("%s:Could not mount tmpfs\n", kBind);
        opticalDisc_ = 1;
        (void)SysRmdir(kTmpfsMount);
        return;
    }
    if (SysSymlink(path, kTmpfsLink) != 0) {
        AppLog("%s:Could not create symlink\n", kBind);
        opticalDisc_ = 1;
        DropTmpfs();
        return;
    }
    if (SysMount(kTmpfsLink, kDiscPath, nullptr, SYS_MS_BIND, nullptr) != 0) {
        AppLog("%s:Could not bind\n", kBind);
        // Nothing is bound on "/mnt/cdrom", so the destruction must not
        // unmount it: the content is taken as the optical disc.
        opticalDisc_ = 1;
        DropTmpfs();
    }
}

void cMediaNav_BDROM::RestoreOpticalPath() {
    AppLog("%s(): Restore /mnt/cdrom\n", kRestore);
    if (SysUmount(kDiscPath) != 0) {
        AppLog("%s:Could not unmount /mnt/cdrom\n", kRestore);
        return;
    }
    if (SysUnlink(kTmpfsLink) != 0) {
        AppLog("%s:Could not unlink \n", kRestore);
        return;
    }
    if (SysUmount(kTmpfsMount) != 0) {
        AppLog("%s:Could not unlink \n", kRestore);
        return;
    }
    (void)SysRmdir(kTmpfsMount);
}
