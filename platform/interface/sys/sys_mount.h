/*
 * Folder, link and mount calls on player paths ("/mnt/..."), in place of the
 * system calls of the same names: every path is taken below the platform's
 * root directory (sys.h), so the engine binds folders without privileges.
 *
 * A mount changes what the engine sees: after SysMount of a bind, every file
 * and directory call of the engine and of the stand-in platform (everything
 * that maps paths through SysMapPath / SysMappedPath) that names the target
 * or a path below it reaches the source instead; a tmpfs mount shows a fresh,
 * empty folder at the target; an iso9660 mount of an image file shows the
 * image's files there, read-only (SYS_MS_RDONLY is required). SysUmount takes
 * the newest mount of a target away again; SysUmount2 with SYS_MNT_FORCE does
 * so also while files below it are open. The real file system is never
 * mounted.
 *
 * Results as the system calls': 0, or -1 with errno set (EEXIST for a folder
 * that exists, ENOENT, ENOTDIR, EBUSY, EINVAL ...).
 */
#ifndef METANAV_SYS_MOUNT_H
#define METANAV_SYS_MOUNT_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Mount flags the engine passes (the system's values). */
#define SYS_MS_RDONLY 0x1
#define SYS_MS_SYNCHRONOUS 0x10
#define SYS_MS_DIRSYNC 0x80
#define SYS_MS_BIND 0x1000
/* Unmount flags (the system's values). */
#define SYS_MNT_FORCE 0x1

int SysMkdir(const char* path, mode_t mode);
int SysRmdir(const char* path);
/* A symbolic link at `linkPath` to the player path `target`. */
int SysSymlink(const char* target, const char* linkPath);
int SysUnlink(const char* path);
/* `fsType` "tmpfs" (source and data are recorded, not used), "iso9660"
 * (`source` an ISO 9660 or UDF image file, flags SYS_MS_RDONLY; an image that
 * cannot be read fails with EINVAL, a source that is no file with ENOTBLK),
 * or flags with SYS_MS_BIND (`source` must be an existing folder, or a link
 * to one). */
int SysMount(const char* source, const char* target, const char* fsType, unsigned long flags, const void* data);
int SysUmount(const char* target);
/* flags 0 or SYS_MNT_FORCE (anything else EINVAL); the layer keeps no files
 * open, so both act as SysUmount. */
int SysUmount2(const char* target, int flags);

#ifdef __cplusplus
}
#endif

#endif
