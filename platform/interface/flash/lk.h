/*
 * Flash partition access (LK*): partitions are read from their start, updated
 * whole from a file, and described by name.
 *
 * The stand-in keeps one file per partition in the directory LK_PARTITION_DIR
 * below the platform's root directory (SysMapPath). A partition that was never
 * written, or holds fewer bytes than asked for, reads as zero bytes beyond
 * what it holds, as erased flash would. An update replaces the partition's
 * contents at once: a reader sees the old or the new contents, never a mix.
 *
 * Partition names are 1 to LK_PARTITION_NAME_MAX characters of letters,
 * digits, '_', '-' and '.', not "." or "..".
 */
#ifndef METANAV_FLASH_LK_H
#define METANAV_FLASH_LK_H

#include "os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LK_PARTITION_DIR "/flash"
#define LK_PARTITION_NAME_MAX 31

#define LK_OK 0
#define LK_ERROR (-1)

typedef struct LK_PARTITION_INFO {
    char name[LK_PARTITION_NAME_MAX + 1];
    char device[256]; /* where the partition's contents live (a host path here) */
    u64 size;         /* bytes the partition holds; 0 for one never written */
} LK_PARTITION_INFO;

/* Copies the first `size` bytes of the partition into buffer (zeros beyond
 * what it holds). LK_OK, or LK_ERROR for a bad name, a null buffer with a
 * non-zero size, or a partition that cannot be read. */
int LKReadPartition(const char* name, void* buffer, u32 size);

/* Replaces the partition's contents with those of the file at `path` (a player
 * path, mapped below the root like every absolute path). flags: 0. LK_OK, or
 * LK_ERROR (the partition keeps its old contents) for a bad name, a missing or
 * unreadable file, non-zero flags or a failed write. */
int LKUpdatePartition(const char* path, const char* name, u32 flags);

/* Describes the partition. LK_OK, or LK_ERROR for a bad name or null info. */
int LKGetPartitionInfo(const char* name, LK_PARTITION_INFO* info);

#ifdef __cplusplus
}
#endif

#endif
