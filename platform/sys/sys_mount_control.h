/*
 * Inspection and control of the folder, link and mount calls (sys_mount.h),
 * for tests and the host. The engine never calls these.
 *
 * Every call of sys_mount.h is recorded in order, injected failure or not, as
 * "Name(arg, ...)" with null arguments shown as "null", modes in octal and
 * mount flags in hex:
 *   "Mkdir(/mnt/pstor/bind_tmpfs_mount, 0777)"
 *   "Mount(tmpfs, /mnt/pstor/bind_tmpfs_mount, tmpfs, 0x90, nr_inodes=1k)"
 *   "Symlink(/mnt/removable/usb1/MOVIE, /mnt/pstor/bind_tmpfs_mount/cdrom)"
 *   "Mount(/mnt/pstor/bind_tmpfs_mount/cdrom, /mnt/cdrom, null, 0x1000, null)"
 *   "Umount(/mnt/cdrom)", "Unlink(...)", "Rmdir(...)"
 *   "Mount(/mnt/removable/usb1/update.iso, /mnt/pstor/isoimage, iso9660, 0x1, null)"
 *   "Umount2(/mnt/pstor/isoimage, 0x1)"
 * Mounts that another stand-in makes (the BD virtual file system's package at
 * "/mnt/bdd") are in force and listed by Mounts(), but not recorded.
 *
 * The layer's rules, as a system's: a mount target must be an existing folder
 * (ENOENT, ENOTDIR) given as an absolute player path (EINVAL); a bind's source
 * is mapped and its links followed when it is mounted, so later changes of
 * the link do not move the bind; a tmpfs is a fresh, empty folder of the
 * layer's own outside the player tree (in the system's temporary folder),
 * removed with everything in it at unmount; an iso9660 mount is such a
 * folder holding the image's files as the virtual drive extracts a disc
 * image's (libiso9660, libudfread): the image itself is never changed, and
 * the folder goes at unmount like a tmpfs; other file system types fail with
 * ENODEV. SysUmount takes the newest mount of the target away: EINVAL
 * when none is in force, EBUSY while a newer mount lies below it. SysRmdir
 * and SysUnlink of a mount target in force fail with EBUSY. Mkdir, rmdir,
 * symlink and unlink act on the mapped path with the system's own errno.
 *
 * Safe from any thread.
 */
#pragma once

#include <string>
#include <vector>

namespace standin::mounts {

enum class Call { Mkdir, Rmdir, Symlink, Unlink, Mount, Umount, Umount2 };

/* Unmounts everything (tmpfs folders are removed), forgets the calls and the
 * injected failures. */
void Reset();

std::vector<std::string> Calls();
void ClearCalls();

/* Of the calls of this kind from now on, `after` succeed as usual, then the
 * next `count` fail with `error` (after being recorded) and change nothing.
 * A later FailNext of the same kind replaces the plan; count 0 clears it. */
void FailNext(Call call, int error, unsigned count = 1, unsigned after = 0);

/* One mount in force. */
struct Mount {
    std::string source;  /* as given; "" for null */
    std::string target;  /* the player path, normalised */
    std::string fsType;  /* as given; "" for null */
    unsigned long flags = 0;
    std::string folder;  /* the folder on this machine that the target shows */
    bool byEngine = true; /* made through sys_mount.h */
};
/* The mounts in force, oldest first. */
std::vector<Mount> Mounts();

}  // namespace standin::mounts
