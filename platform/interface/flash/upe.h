/*
 * Firmware flashing service (upe_*): checks an update against the player and
 * writes it to the flash partitions of lk.h.
 *
 * The service is handed the update's files (a file list: paths below a
 * directory, or members of a downloaded archive in memory) and its decrypted
 * command file, which is the update's manifest. upe_init_for_disc checks the
 * manifest's signature, the device and the firmware date; upe_software_update
 * validates every image, writes them to the inactive bank of partitions,
 * reads each back, and only then switches the boot record to that bank in one
 * step. A failure at any point, a power cut included, leaves the boot record
 * naming the firmware that was installed before, whole.
 *
 * Manifest (the decrypted command file), text lines ending in '\n', in this
 * order:
 *   "metanav-update 1"
 *   "device NAME"          the device the update is for (the rest of the line)
 *   "date YYYY-MM-DD"      the update's firmware date
 *   "version TEXT"         the update's firmware version (the rest of the line)
 *   "image PARTITION FILE SIZE SHA256"   1 to UPE_MAX_IMAGES lines: the
 *                          partition (lk.h name rules, at most 24 characters),
 *                          the file or archive member name (no '/' at its
 *                          start, no "..", at most 99 characters), its size
 *                          in decimal bytes and its SHA-256 in 64 lower-case
 *                          hex digits; no partition twice
 *   "signature HEX"        128 hex digits: Ed25519 over every byte before
 *                          this line, with the key stored in the key database
 *                          under UPE_KEY_MANIFEST (32 raw bytes)
 * and nothing after the signature line. NAME and TEXT are 1 to 63 printable
 * ASCII characters. Anything else is unreadable (103).
 *
 * Partitions: image PARTITION lives in the lk.h partitions "PARTITION_a" and
 * "PARTITION_b"; the boot record (partition UPE_BOOT_RECORD) names the active
 * bank with the device, version, date and every partition's size and digest.
 * With no boot record the flash holds no firmware and bank a is written.
 */
#ifndef METANAV_FLASH_UPE_H
#define METANAV_FLASH_UPE_H

#include "os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Results. */
#define UPE_OK 0
#define UPE_ERR_OLDER 102      /* the update's date is older than the installed date given */
#define UPE_ERR_MANIFEST 103   /* manifest unreadable, bad arguments, an image missing from the list */
#define UPE_ERR_DEVICE 104     /* the update is for another device */
#define UPE_ERR_VALIDATION 105 /* an image fails validation (size, digest or the host's callback) */
#define UPE_ERR_WRITE 106      /* a partition write or its read-back fails; a power cut */
#define UPE_ERR_SIGNATURE 110  /* the signature is refused, or no key to check it with */

#define UPE_MAX_IMAGES 8
#define UPE_BOOT_RECORD "bootrec"
/* Key database name of the Ed25519 public key (32-byte binary value). */
#define UPE_KEY_MANIFEST "system/update/manifest_key"

/* The update's files, as the update navigator lists them (native pointers). */
#define UPE_FILE_PATH 1   /* the file lies in a file system at `name` (a player path) */
#define UPE_FILE_MEMORY 2 /* the file lies in memory at `data`, `size` bytes long */
#define UPE_MAX_FILES 10

typedef struct UPE_FILE_ENTRY {
    u32 kind;
    char name[100]; /* terminated; path (kind 1) or archive member name (kind 2) */
    const u8* data; /* kind 2 */
    u32 size;       /* kind 2 */
} UPE_FILE_ENTRY;   /* 120 bytes on a 64-bit build */

typedef struct UPE_FILE_LIST {
    u32 count;           /* valid entries, 0 to UPE_MAX_FILES */
    const char* baseDir; /* the directory of the update files (kind 1); null for an archive */
    UPE_FILE_ENTRY entries[UPE_MAX_FILES];
} UPE_FILE_LIST;

/* The host's decrypt-and-validate function: 0 when `image` (`size` bytes, for
 * `partition`) may be written. `digest` is the manifest's SHA-256. */
typedef int (*upe_validate_fn)(const char* partition, const u8* image, u32 size, const u8 digest[32]);
typedef int (*upe_alloc_fn)(void** pointer, u32 size); /* 0 and a buffer */
typedef void (*upe_free_fn)(void* pointer);

/* The callback record: `reserved` 0; `validate` null checks the digest alone
 * (as upe_validate_digest); `alloc`/`free` null use the C heap. The images are
 * held in buffers of this allocator from validation to read-back, so the bytes
 * validated are the bytes written. */
typedef struct UPE_CALLBACKS {
    u32 reserved;
    upe_validate_fn validate;
    upe_alloc_fn alloc;
    upe_free_fn free;
} UPE_CALLBACKS;

/* The second record: all zero. */
typedef struct UPE_RESERVED {
    u32 words[4];
} UPE_RESERVED;

/* Source kinds. */
#define UPE_SOURCE_DISC 1
#define UPE_SOURCE_USB 2
#define UPE_SOURCE_NETWORK 3

typedef struct upe_instance upe_instance;

/* progress: context as given, percent 0 to 100, seconds remaining (estimate). */
typedef void (*upe_progress_fn)(void* context, int percent, int secondsRemaining);

/* 0 and a new instance in *instance; UPE_ERR_MANIFEST for a null pointer. */
int upe_create(upe_instance** instance);

/* Reads and checks the manifest: its signature (110), the device when
 * deviceName is not null (104), the date when currentDate is not null (102
 * when the update is older; equal dates pass; an installed date that is not
 * YYYY-MM-DD fails 102, as the update cannot be shown to be newer), and that
 * every image's file is in the list (103). 0 and, in the outs, the update's
 * date and version (owned by the instance until the next init or destroy).
 * currentVersion is recorded, not checked. The file list and what it points
 * to must stay valid until upe_software_update returns. sourceKind 1 to 3. */
int upe_init_for_disc(upe_instance* instance, const UPE_FILE_LIST* fileList, const u8* commandFile,
                      u32 commandLength, const char* deviceName, const char* currentDate,
                      const char* currentVersion, const UPE_CALLBACKS* callbacks,
                      const UPE_RESERVED* zeroRecord, u32 sourceKind, const char** updateDate,
                      const char** updateVersion);

/* Validates every image (105, nothing written), writes the inactive bank with
 * progress, reads every partition back against its digest (106), then switches
 * the boot record. Needs a successful init (103 otherwise). */
int upe_software_update(upe_instance* instance, void* context, upe_progress_fn progress);

/* 0; frees the instance (null is fine). */
int upe_destroy(upe_instance* instance);

/* The default validation: 0 when the image's SHA-256 equals digest. */
int upe_validate_digest(const char* partition, const u8* image, u32 size, const u8 digest[32]);

#ifdef __cplusplus
}
#endif

#endif
