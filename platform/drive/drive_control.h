/*
 * Control and inspection of the virtual drive behind loader.h, for the host
 * and for tests. The engine never calls these.
 *
 * A disc is one of:
 *  - an image file of 2048-byte sectors holding UDF and/or ISO 9660 (the
 *    sectors are the file's blocks);
 *  - a directory holding a disc's tree, laid out as below;
 *  - a CUE sheet (".cue") with its BIN file(s): an audio CD, a Video CD or
 *    Super Video CD, or any mix of AUDIO, MODE1/2048, MODE1/2352, MODE2/2336
 *    and MODE2/2352 tracks in BINARY files. "REM SESSION 02" before a track
 *    starts the second session: it begins 11,400 sectors after the first
 *    session's lead-out and the full TOC gives it its own A0, A1 and A2; the
 *    sectors in between fail every read. Track numbers go on across sessions;
 *    a sheet may begin at any track number.
 *
 * Directory layout: every regular file below the directory (symbolic links to
 * files count, links to directories are not followed) is taken in the order
 * of its relative path ('/'-separated, compared byte by byte) and given a
 * contiguous extent of ceil(size / 2048) sectors, the first file starting at
 * sector DRIVE_TREE_FIRST_SECTOR and each next one at the sector after the
 * previous extent (an empty file gets the start sector and no sectors). The
 * bytes past a file's end in its last sector, and sectors 0 to
 * DRIVE_TREE_FIRST_SECTOR - 1, read as zeros. The sectors carry no file
 * system: the media data says LOADER_FS_ISO9660 (files through the mount).
 *
 * While a disc is inserted its files are visible at the disc mount point
 * "/mnt/cdrom" below the platform root (SysMappedPath): an image's files are
 * extracted there at insertion and removed at ejection; a directory disc is
 * linked there. A bind over "/mnt/cdrom" (sys_mount.h) hides the disc without
 * touching it: the drive always works below every mount. OS_FileGetLBA on a file opened there answers the
 * file's first sector. The mount point must be absent or an empty directory at insertion.
 *
 * The volume label is answered to SysIoctl(path below "/mnt/cdrom",
 * SYS_IOCTL_GETVOLIDENT, 64-byte buffer).
 *
 * Results: DRIVE_OK or a negative DRIVE_ERR_* code, with a log line.
 */
#ifndef METANAV_DRIVE_CONTROL_H
#define METANAV_DRIVE_CONTROL_H

#include "drive/loader.h"

#ifdef __cplusplus
extern "C" {
#endif

#define DRIVE_OK 0
#define DRIVE_ERR_NOT_FOUND (-1)   /* the path does not exist */
#define DRIVE_ERR_NOT_A_DISC (-2)  /* no UDF or ISO 9660 on it, or not a disc at all */
#define DRIVE_ERR_TRUNCATED (-3)   /* the image is shorter than its file system says */
#define DRIVE_ERR_BAD_CUE (-4)     /* a CUE sheet that cannot be understood */
#define DRIVE_ERR_MISSING_BIN (-5) /* a file the CUE sheet names is missing or too short */
#define DRIVE_ERR_MOUNT (-6)       /* the mount point cannot be prepared */
#define DRIVE_ERR_INVALID (-7)     /* a bad argument */

#define DRIVE_MOUNT_POINT "/mnt/cdrom"
#define DRIVE_TREE_FIRST_SECTOR 32u

typedef enum {
    DRIVE_DISC_NONE = 0,
    DRIVE_DISC_IMAGE = 1,
    DRIVE_DISC_TREE = 2,
    DRIVE_DISC_CUE = 3
} DRIVE_DISC_KIND;

/* What the drive reports about a disc; zero fields take the drive's choice. */
typedef struct {
    u32 mediaType;           /* LOADER_MEDIA_*; 0: from the disc (CUE: CD-ROM; tree or
                                image with BDMV: BD-ROM, with BDAV: BD-RE; else DVD-ROM) */
    u32 layers;              /* 0: 1, or 2 for a DVD above 4.7 GB / BD above 25 GB */
    u32 layer0Sectors;       /* dual layer: sectors of layer 0; 0: half, rounded up */
    u32 parallelTrackPath;   /* dual layer: 1 parallel, 0 opposite track path */
    const char* volumeLabel; /* null: from the file system (tree: its name) */
    u32 spunUp;              /* 1: the disc lay in the drive while the player came on, and
                                the drive spun it up meanwhile: readable at once */
} DRIVE_DISC_OPTIONS;

/* Puts a disc into the drive, replacing any disc in it. With the tray closed
 * the disc is loaded (readable after the spin-up time, or at once when the
 * options say it was spun up); with the tray open it lies on the tray until
 * the tray closes. */
int DriveInsertDisc(const char* path);
int DriveInsertDiscWith(const char* path, const DRIVE_DISC_OPTIONS* options);
/* Takes the disc out of the drive (whatever the tray does); its files leave
 * the mount point. DRIVE_OK also when there was none. */
int DriveEject(void);
/* The drive's own button / a hand on the tray: the tray starts to move. */
int DriveOpenTray(void);
int DriveCloseTray(void);
/* Changes what the drive reports for the inserted disc (media type, layers). */
int DriveSetMedia(u32 mediaType, u32 layers);

/* Timings in milliseconds: tray travel, spin-up after the tray closed or a
 * start, settling after a layer change. Defaults 500, 500, 100. */
void DriveSetTimings(u32 trayMsec, u32 spinUpMsec, u32 layerMsec);
void DriveSetCapabilities(const u32 caps[LOADER_CAPABILITY_WORDS]);
void DriveSetOpuString(const char* text); /* default "VDRV0001 1.0" */

/* ---- faults ------------------------------------------------------------------ */

/* Sectors first .. first + count - 1 fail every read (LOADER_READ_ERROR), and
 * every OS_FileRead of a file on the disc that touches one (OS_FILE_ERROR).
 * Ranges add up until DriveClearFaults. */
int DriveFailSectors(u32 first, u32 count);
/* Every read waits ticksPerRead + ticksPerSector x sectors (OS_TaskDelay). */
void DriveSetReadDelay(u32 ticksPerRead, u32 ticksPerSector);
/* The next medium read finds the tray opened while it runs: it waits its
 * delay, the tray starts opening, and the read fails (LOADER_NOT_READY). A
 * read also fails so when the tray is opened or the disc taken out by anyone
 * while it waits. */
void DriveOpenTrayDuringNextRead(void);
/* LoaderGetTOC fails (LOADER_READ_ERROR) while set. */
void DriveSetTocUnreadable(int unreadable);
/* LoaderReadSubChannel answers LOADER_NO_DATA while set. */
void DriveSetNoSubChannel(int none);
/* The next `count` LoaderCreate calls answer null. */
void DriveFailCreates(u32 count);
/* LoaderGetTOC of `format` (LOADER_TOC_FORMAT_FULL or _CDTEXT) answers these
 * bytes as the whole response, whatever the disc holds, for every session
 * index and form (cut at the caller's length as the drive cuts a response);
 * a null `bytes` gives the disc's own response again. At most 65,536 bytes;
 * DRIVE_OK or DRIVE_ERR_INVALID. */
int DriveSetTocResponse(u32 format, const void* bytes, u32 length);
/* Clears every fault above (not the timings). */
void DriveClearFaults(void);

/* ---- inspection --------------------------------------------------------------- */

typedef struct {
    u32 kind;      /* DRIVE_DISC_KIND of the disc in the drive */
    u32 tray;      /* LOADER_TRAY_* now */
    u32 ready;     /* the medium could be read now */
    u32 mediaType; /* as reported with the tray closed */
    u32 layers;
    u32 currentLayer;
    u32 fileSystem; /* LOADER_FS_* */
    u32 sectors;
    u32 spunDown;          /* stopped by START STOP UNIT */
    u32 handles;           /* live LoaderCreate handles */
    u32 started;           /* handles between LoaderStart and LoaderStop */
    i32 diskType;          /* the last LoaderSetDiskType value, -2 before any */
    u32 lastStartStopBits; /* the last LoaderStartStopUnit bits, 0xFFFFFFFF before any */
    u32 reads;             /* successful sector reads (calls) since the insertion */
    u32 failedReads;
    u64 sectorsRead;
    u32 lastReadSector; /* first sector of the last read call, 0xFFFFFFFF before any */
    u32 barcodeLength;
    u8 barcode[1024];
    char volumeLabel[64];
    char mountPath[512]; /* host path of the mount point while a disc is in */
} DRIVE_INFO;

void DriveGetInfo(DRIVE_INFO* out);

/* One LoaderSectorRead or LoaderSectorReadAV call, whatever its result. */
typedef struct {
    u32 first;
    u32 count;
    u32 failed; /* the call answered other than LOADER_SUCCESS */
} DRIVE_READ;

#define DRIVE_READ_LOG_ENTRIES 65536u

/* Copies up to `capacity` entries of the read log (oldest first) and returns
 * how many the log holds. The log holds the last DRIVE_READ_LOG_ENTRIES
 * sector-read calls since the insertion, DriveReset or DriveClearReadLog. */
u32 DriveGetReadLog(DRIVE_READ* out, u32 capacity);
void DriveClearReadLog(void);

/* Back to the state of a fresh process: the disc taken out, tray closed,
 * faults, timings, capabilities, counters and the read log reset. Handles
 * stay valid. */
void DriveReset(void);

#ifdef __cplusplus
}
#endif

#endif
