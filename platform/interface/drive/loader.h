/*
 * The optical drive (Loader*) and the drive self-test service (LstApp*).
 *
 * Every call returns LOADER_SUCCESS (0) or one of the negative LOADER_* codes
 * below; a null handle is refused with LOADER_NULL_PTR (never a crash), an
 * unknown or destroyed handle with LOADER_FAILURE. A handle comes from
 * LoaderCreate; several handles may be open on the one drive.
 *
 * Order of use: LoaderCreate, then LoaderStart. Before LoaderStart and after
 * LoaderStop the calls that touch the medium or the tray (status, tray,
 * resume, unit ready, media data, layer, TOC, reads, sub-channel, disc
 * structure, start/stop unit) answer LOADER_FAILURE; capabilities, disk type,
 * OPU string and bar code work on any live handle. LoaderDestroy frees it.
 *
 * A read made while the medium spins up (after the tray closed, a layer
 * change or a stop) waits for it; a read during which the tray opens or the
 * disc changes fails with LOADER_NOT_READY.
 *
 * Sectors are logical block addresses of the medium (on a CD: LBA 0 is MSF
 * 00:02:00). A read never writes beyond `count` sectors of the stated size and
 * writes nothing on failure of its argument checks.
 */
#ifndef METANAV_LOADER_H
#define METANAV_LOADER_H

#include "os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- result codes ------------------------------------------------------------ */

#define LOADER_SUCCESS 0
/* The drive cannot do it now: not started, unknown handle, internal failure.
 * Its low 8 bits are 255. */
#define LOADER_FAILURE (-1)
/* A sector of the medium could not be read (a retry elsewhere may work). */
#define LOADER_READ_ERROR (-2)
#define LOADER_NULL_PTR (-3)
/* A bad argument: count, type, flags, format, a buffer too small for the
 * result, a sector outside the medium, a layer the medium does not have. */
#define LOADER_INVALID_PARAMETER (-4)
/* LoaderReadSubChannel: no Q data for the moment (nothing read yet). */
#define LOADER_NO_DATA (-5)
/* No medium, tray open or moving, medium spun down, or the tray was opened
 * while the read ran. */
#define LOADER_NOT_READY (-6)
/* The request does not apply to this medium (a TOC of a DVD, the disc
 * structure of a CD, a CD read of a BD). */
#define LOADER_NOT_SUPPORTED (-7)

/* ---- handle and records --------------------------------------------------- */

typedef struct LoaderDrive* LOADER_HANDLE;
typedef LOADER_HANDLE LoaderHandle;

typedef enum { LOADER_BUS_TYPE_DEFAULT = 0 } LOADER_BUS_TYPE;

/* Media types (word 0 of the media data). */
typedef enum _tagLOADER_MEDIA_TYPE {
    LOADER_MEDIA_NONE = 0,
    LOADER_MEDIA_CD_ROM = 1,
    LOADER_MEDIA_CD_R = 2,
    LOADER_MEDIA_CD_RW = 3,
    LOADER_MEDIA_DVD_ROM = 4,
    LOADER_MEDIA_DVD_R = 5,
    LOADER_MEDIA_DVD_RW = 6,
    LOADER_MEDIA_DVD_PLUS_R = 7,
    LOADER_MEDIA_DVD_PLUS_RW = 8,
    LOADER_MEDIA_DVD_R_DL = 9,
    LOADER_MEDIA_DVD_PLUS_R_DL = 10,
    LOADER_MEDIA_DVD_RAM = 11,
    LOADER_MEDIA_DVD_PLUS_RW_DL = 12,
    LOADER_MEDIA_BD_ROM = 13,
    LOADER_MEDIA_BD_R = 14,
    LOADER_MEDIA_BD_RE = 15,
    LOADER_MEDIA_HD_DVD_ROM = 16,
    LOADER_MEDIA_HD_DVD_R = 17,
    LOADER_MEDIA_HD_DVD_RW = 18,
    LOADER_MEDIA_HD_DVD_RAM = 19,
    LOADER_MEDIA_HD_DVD_R_DL = 20,
    LOADER_MEDIA_HD_DVD_RW_DL = 21,
    LOADER_MEDIA_HYBRID = 22,
    LOADER_MEDIA_UNKNOWN = 23
} LOADER_MEDIA_TYPE;

/* File system kind of the media data. */
#define LOADER_FS_NONE 0
#define LOADER_FS_UDF 1     /* UDF structures on the sectors (sector 256 anchor) */
#define LOADER_FS_ISO9660 2 /* no UDF: find files through the mounted file system */

/* LoaderGetMediaData's record, 16 bytes. */
typedef struct {
    u32 mediaType;   /* LOADER_MEDIA_TYPE */
    u32 fileSystem;  /* LOADER_FS_* */
    u8 layers;       /* byte 8: number of layers (1 or more with a medium) */
    u8 currentLayer; /* the layer set by LoaderChangeLayer */
    u8 reserved[2];
    u32 sectors; /* readable sectors of the medium (CD: up to the lead-out) */
} LOADER_MEDIA_DATA;

/* status[1] of LoaderGetStatus. */
#define LOADER_TRAY_OPEN 0
#define LOADER_TRAY_CLOSED 1
#define LOADER_TRAY_MOVING 2  /* closing or loading: counts as closed */
#define LOADER_TRAY_OPENING 3 /* counts as open */
/* status[0] of LoaderGetStatus. */
#define LOADER_DISC_ABSENT 0
#define LOADER_DISC_PRESENT 1 /* a disc lies in the drive (tray open or closed) */

/* LoaderGetTOC formats and response forms. */
#define LOADER_TOC_FORMAT_FULL 2   /* full table of contents */
#define LOADER_TOC_FORMAT_CDTEXT 5 /* CD-Text packs */
/* Form 0 of the full TOC: a 4-byte header {data length (2 bytes, big-endian),
 * first session 1, entry count N}, then the 11-byte descriptors from the
 * entry `index` on. So a read of 4 bytes gives the header and a read of 15
 * bytes at index i gives the header and entry i: byte 4 session, 5 ADR (high
 * nibble) and CONTROL (low nibble), 6 TNO, 7 POINT, 8-10 MIN SEC FRAME, 11
 * zero, 12-14 PMIN PSEC PFRAME (for POINT 0xA0 byte 13 is the disc type:
 * 0x00 CD-DA or CD-ROM, 0x20 CD-ROM XA). index >= N is refused. */
#define LOADER_TOC_FORM_ENTRIES 0
/* The medium detection reads form 0 and the CD navigators form 2 (their
 * fourth argument); the drive serves both. */
/* Form 2: the READ TOC response of MMC: {data length, first session, last
 * session}, then the descriptors of the sessions from `index` on (0 counts as
 * the first session). For format 5: {data length, 0, 0}, then the 18-byte
 * packs; a disc without CD-Text gives data length 0. Format 5 takes either
 * form. Times are binary (not BCD). */
#define LOADER_TOC_FORM_MMC 2

/* LoaderCDRead sector types (the expected sector type of READ CD). */
#define LOADER_CD_TYPE_CDDA 1
#define LOADER_CD_TYPE_MODE1 2
#define LOADER_CD_TYPE_MODE2 3
#define LOADER_CD_TYPE_MODE2_FORM1 4
#define LOADER_CD_TYPE_MODE2_FORM2 5
/* LoaderCDRead flags: which parts of each sector come back. */
#define LOADER_CD_FLAGS_USER_DATA               \
    16 /* CD-DA 2352, Mode 1 2048, Mode 2 2336, \
          Form 1 2048, Form 2 2324 bytes */
#define LOADER_CD_FLAGS_HEADERS_EDC            \
    120 /* header, sub-header, user data, EDC: \
           the raw sector without its 12 sync  \
           bytes, 2340 bytes (CD-DA 2352) */

/* LoaderSetDiskType values. */
#define LOADER_DISK_TYPE_BDAV_ON_BD 0
#define LOADER_DISK_TYPE_BDROM_ON_DVD 1
#define LOADER_DISK_TYPE_BDAV_ON_DVD 2
#define LOADER_DISK_TYPE_DIVX_ON_DVD 3
#define LOADER_DISK_TYPE_DIVX_ON_BD 4
#define LOADER_DISK_TYPE_STEREOSCOPIC_BD 5
#define LOADER_DISK_TYPE_NO_SPIN_CONTROL (-1)

/* LoaderStartStopUnit bits (LoEj and Start of START STOP UNIT). */
#define LOADER_SSU_STOP 0
#define LOADER_SSU_START 1
#define LOADER_SSU_EJECT 2
#define LOADER_SSU_LOAD 3

#define LOADER_CAPABILITY_WORDS 5
#define LOADER_OPU_STRING_SIZE 12

/* ---- life ------------------------------------------------------------------- */

/* A handle, or null when the drive cannot be opened now. */
LOADER_HANDLE LoaderCreate(LOADER_BUS_TYPE bus, u32 unit);
int LoaderStart(LOADER_HANDLE h);
int LoaderStop(LOADER_HANDLE h);
int LoaderDestroy(LOADER_HANDLE h);

/* ---- tray, status, medium --------------------------------------------------- */

int LoaderOpenTray(LOADER_HANDLE h);
int LoaderCloseTray(LOADER_HANDLE h);
/* Spins a stopped (paused) medium up again. */
int LoaderResume(LOADER_HANDLE h);
/* status[0] LOADER_DISC_*, status[1] LOADER_TRAY_*. */
int LoaderGetStatus(LOADER_HANDLE h, u32 status[2]);
/* *ready non-zero when the medium can be read now. */
int LoaderTestUnitReady(LOADER_HANDLE h, u32* ready);
/* Without a medium: media type LOADER_MEDIA_NONE, layers 0, result 0. */
int LoaderGetMediaData(LOADER_HANDLE h, LOADER_MEDIA_DATA* record);
/* The unit is not ready for a short while after a change. */
int LoaderChangeLayer(LOADER_HANDLE h, u32 layer);
int LoaderGetCapabilities(LOADER_HANDLE h, u32 caps[LOADER_CAPABILITY_WORDS]);
/* value: LOADER_DISK_TYPE_*; recorded by the drive. */
int LoaderSetDiskType(LOADER_HANDLE h, i32 value);

/* ---- reading ------------------------------------------------------------------ */

/* CD media only. `length` bytes at most are written (the response is cut as
 * MMC cuts it at the allocation length); see the forms above. */
int LoaderGetTOC(LOADER_HANDLE h, u32 format, u32 index, u32 form, void* buffer, u32 length);
/* READ CD, CD media only. count 0 reads as many sectors as fit in `size`. A
 * sector of another kind than `type` fails the read (LOADER_READ_ERROR). */
int LoaderCDRead(LOADER_HANDLE h, u32 sector, u32 count, u32 type, u32 flags, void* buffer, u32 size);
/* `count` 2048-byte user-data sectors (on a CD: Mode 1 or Mode 2 Form 1). The
 * two calls read alike; the AV form is the one the stream readers use. */
int LoaderSectorRead(LOADER_HANDLE h, u32 sector, void* buffer, u32 count);
int LoaderSectorReadAV(LOADER_HANDLE h, u32 sector, void* buffer, u32 count);
/* READ SUB-CHANNEL: msf 1 (MSF addresses) or 0 (LBA), subQ 1, format 1 (the
 * current position), track ignored. Fills min(length, 12) bytes: 0 format
 * code 1, 1 ADR/CONTROL, 2 track, 3 index, 4-7 absolute address, 8-11
 * address relative to the track's index 1 (MSF: 0, M, S, F binary; LBA:
 * big-endian, negative in a pregap). The position is the last sector of the
 * most recent LoaderCDRead; LOADER_NO_DATA before any read of the medium. */
int LoaderReadSubChannel(LOADER_HANDLE h, u32 msf, u32 subQ, u32 format, u32 track, void* buffer, u32 length);
/* READ DISC STRUCTURE, DVD media, format 0 (physical format information):
 * a 4-byte header, then the information (byte 6 layers and track path,
 * bytes 8-11 first, 12-15 last physical sector of the data area, 16-19 last
 * physical sector of layer 0). Other formats are refused. */
int LoaderReadDiscStruct(LOADER_HANDLE h, u32 mediaType, u32 address, u32 layer, u32 format, void* buffer,
                         u32 length);

/* ---- service commands ------------------------------------------------------- */

/* The pick-up's identification: exactly `length` bytes (at most 12 of text,
 * padded with NULs, not terminated when it fills them). */
int LoaderGetOpuString(LOADER_HANDLE h, char* buffer, u32 length);
/* 1 to 1024 bytes, kept by the drive as given. */
int LoaderWriteBarcode(LOADER_HANDLE h, const void* data, u32 length);
/* bits LOADER_SSU_*: stop spins down, start spins up, eject opens the tray,
 * load closes it. */
int LoaderStartStopUnit(LOADER_HANDLE h, u32 bits);

/* ---- drive self-test service -------------------------------------------------- */

/* The service's notifications, on its own task: kind LSTAPP_EVENT_*. */
typedef void (*LSTAPP_CALLBACK)(u32 kind, u32 p1, u32 p2, u32 p3);

#define LSTAPP_EVENT_PROGRESS 0 /* p1 record done (1-based), p2 records, p3 errors so far */
#define LSTAPP_EVENT_STARTED 1  /* p1 records to run, p2 sectors per record, p3 0 */
#define LSTAPP_EVENT_FINISHED 2 /* p1 LSTAPP_STATUS_*, p2 records run, p3 errors */

/* LstAppGetStatus values. */
#define LSTAPP_STATUS_PASSED 0
#define LSTAPP_STATUS_NONE 1 /* no test has run yet */
#define LSTAPP_STATUS_RUNNING 2
#define LSTAPP_STATUS_FAILED 3
#define LSTAPP_STATUS_ABORTED 4

/* Result columns (LstAppGetColumn). */
#define LSTAPP_COLUMN_RECORD 0 /* record number, 0-based */
#define LSTAPP_COLUMN_START_SECTOR 1
#define LSTAPP_COLUMN_SECTORS 2   /* sectors read in the record */
#define LSTAPP_COLUMN_ERRORS 3    /* sectors that failed */
#define LSTAPP_COLUMN_READ_TIME 4 /* milliseconds; extra: the record's rate in KiB/s */

/* Seek origins (LstAppSeek). */
#define LSTAPP_SEEK_SET 0
#define LSTAPP_SEEK_CUR 1
#define LSTAPP_SEEK_END 2

#define LSTAPP_RECORDS 10 /* records of the read test, spread over the medium */

/* One service at a time. `parameter` names the test: null, "" or "read" run
 * the read test; any other name is refused (LOADER_INVALID_PARAMETER). */
int LstAppCreate(LOADER_HANDLE h, LSTAPP_CALLBACK callback, const char* parameter);
/* Starts the test on the service's task; LOADER_NOT_READY without a readable
 * medium. */
int LstAppStart(void);
int LstAppGetStatus(u32* status);
/* Loads the results of a finished test and puts the cursor on record 0. */
int LstAppReadResult(void);
/* Of the record at the cursor: *valid 1 when the cursor is on a record,
 * *record its number, *records the number of records, *errors its errors. */
int LstAppRecordValid(int* valid, int* record, int* records, int* errors);
/* A column of the record at the cursor; extra may be null. */
int LstAppGetColumn(u32 column, int* value, u32* extra);
/* Moves the cursor by `offset` records from `whence` (LSTAPP_SEEK_*);
 * `reserved` is not used (pass 0). A target outside the records leaves the
 * cursor and answers LOADER_INVALID_PARAMETER. */
int LstAppSeek(u32 whence, int offset, int reserved);
/* Writes the results as text, one line per record. */
int LstAppSave(const char* path);
/* The test's name; "" when no service exists. */
const char* LstAppGetTestName(void);
/* The inserted disc's volume label; "" when none. */
const char* LstAppGetDiscName(void);
int LstAppDestroy(void);

#ifdef __cplusplus
}
static_assert(sizeof(LOADER_MEDIA_DATA) == 16, "media data record");
#endif

#endif
