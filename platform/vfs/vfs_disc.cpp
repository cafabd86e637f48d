// The BD virtual file system stand-in's disc: the package shows the disc's
// files (those of "/mnt/cdrom" as the engine sees them) at the mount point the
// engine names, through the platform's mount table, and awaits a finish like
// an applied update.
#include <cerrno>
#include <cstring>
#include <mutex>

#include "sys/sys.h"
#include "sys/sys_mount_table.h"
#include "vfs/ns_vfs.h"
#include "vfs/vfs_control.h"
#include "vfs/vfs_internal.h"

namespace {

constexpr const char* kDisc = "/mnt/cdrom";

using standin::vfs::DiscCall;

struct Disc {
    std::mutex m;
    std::string mountPoint;  // "" while no disc is in the package
    bool unbound = false;
    bool failInsert = false;
    bool failRemove = false;
};

Disc& D() {
    static Disc d;
    return d;
}

}  // namespace

namespace NS_VFS {

bool InsertDisc(const char* mountPoint) {
    standin::vfs::detail::Record("InsertDisc(" + standin::vfs::detail::Arg(mountPoint) + ")");
    Disc& d = D();
    std::lock_guard lock(d.m);
    if (!mountPoint || d.failInsert || !d.mountPoint.empty()) return false;
    if (SysBindUnrecorded(kDisc, mountPoint) != 0) {
        SysLogf("NS_VFS", "InsertDisc(%s): cannot show %s there: %s", mountPoint, kDisc, std::strerror(errno));
        return false;
    }
    d.mountPoint = mountPoint;
    standin::vfs::detail::AwaitInsertionFinish(true);
    return true;
}

bool RemoveDisc() {
    standin::vfs::detail::Record("RemoveDisc()");
    Disc& d = D();
    std::lock_guard lock(d.m);
    if (d.mountPoint.empty() || d.failRemove) return false;
    if (SysUmountUnrecorded(d.mountPoint.c_str()) != 0) {
        SysLogf("NS_VFS", "RemoveDisc: cannot unmount %s: %s", d.mountPoint.c_str(), std::strerror(errno));
        return false;
    }
    d.mountPoint.clear();
    standin::vfs::detail::AwaitInsertionFinish(false);
    return true;
}

void EnableDiscUnbound() {
    standin::vfs::detail::Record("EnableDiscUnbound()");
    Disc& d = D();
    std::lock_guard lock(d.m);
    d.unbound = true;
}

void DisableDiscUnbound() {
    standin::vfs::detail::Record("DisableDiscUnbound()");
    Disc& d = D();
    std::lock_guard lock(d.m);
    d.unbound = false;
}

}  // namespace NS_VFS

namespace standin::vfs {

std::string DiscMountPoint() {
    Disc& d = D();
    std::lock_guard lock(d.m);
    return d.mountPoint;
}

bool DiscUnbound() {
    Disc& d = D();
    std::lock_guard lock(d.m);
    return d.unbound;
}

void FailDiscCall(DiscCall call, bool fail) {
    Disc& d = D();
    std::lock_guard lock(d.m);
    (call == DiscCall::Insert ? d.failInsert : d.failRemove) = fail;
}

namespace detail {

void ResetDisc() {
    Disc& d = D();
    std::lock_guard lock(d.m);
    if (!d.mountPoint.empty()) (void)SysUmountUnrecorded(d.mountPoint.c_str());
    d.mountPoint.clear();
    d.unbound = false;
    d.failInsert = false;
    d.failRemove = false;
}

}  // namespace detail
}  // namespace standin::vfs
