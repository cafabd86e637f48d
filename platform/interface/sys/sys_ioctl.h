/*
 * Device requests on the stand-in devices (the disc mount, the power device):
 * one call with the request numbers and records the player passes to ioctl,
 * answered by the stand-in that registered the path.
 */
#ifndef METANAV_SYS_IOCTL_H
#define METANAV_SYS_IOCTL_H

#ifdef __cplusplus
extern "C" {
#endif

/* The disc mount's get-volume-identifier request: fills a 64-byte buffer with
 * the volume label, NUL-terminated. */
#define SYS_IOCTL_GETVOLIDENT 0x40046C42ul
#define SYS_VOLIDENT_SIZE 64

/* Answers one request on `path` (a player path such as "/mnt/cdrom/."):
 * 0, or -1 with errno set. */
typedef int (*SYS_IOCTL_HANDLER)(const char* path, unsigned long request, void* arg, void* context);

/* `prefix` is a player path ("/mnt/cdrom"); it covers itself and every path
 * below it. A second registration of the same prefix replaces the first; a
 * null handler removes it. 0, or -1 for a bad prefix. */
int SysIoctlRegister(const char* prefix, SYS_IOCTL_HANDLER handler, void* context);

/* Like ioctl on the device or file at `path`: the handler of the longest
 * registered prefix answers; -1 with errno ENOTTY when none covers the path,
 * EFAULT for a null path. */
int SysIoctl(const char* path, unsigned long request, void* arg);

#ifdef __cplusplus
}
#endif

#endif
