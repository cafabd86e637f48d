// Disc directory detection of the DVD-Video navigator: where the VIDEO_TS
// files lie on the disc (from its UDF structures, or through the mounted file
// system on an ISO 9660-only disc), the disc's layer layout, its identifier,
// and the known misauthored discs ("MISAUTHORED").
#pragma once

#include <cstddef>

#include "drive/loader.h"
#include "util/types.h"

// The VIDEO_TS file table. During the UDF search `ifoLba` holds the block of
// the VIDEO_TS directory's File Entry within the partition until VIDEO_TS.IFO
// is found.
struct VMG_FILE_STRUCT {
    u32 ifoLba;
    u32 ifoLength;
    u32 bupLba;
    u32 bupLength;
    u32 vobLba;
    u32 vobLength;
    u8 found;
};

// One title set's files; lengths are known in UDF mode only, the VOB's LBA
// in file-system mode only.
struct VTS_FILE_STRUCT {
    u32 ifoLba;
    u32 ifoLength;
    u32 bupLba;
    u32 bupLength;
    u32 vobLba;
};

// The AUDIO_TS table that the combined search takes; never filled.
struct AMG_FILE_STRUCT {
    u32 atsIfoLba;
    u32 atsIfoLength;
    u32 atsBupLba;
    u32 atsBupLength;
    u8 found;
};

constexpr u32 kVtsFiles = 99;
constexpr std::size_t kDiscIdBytes = 16;  // written into the caller's identifier buffer

// The navigator's tables (record n - 1 for title set n) and state.
extern VMG_FILE_STRUCT video_ts;
extern VTS_FILE_STRUCT vts_file[kVtsFiles];
extern u8 read_in_progress;
// The navigator's drive handle (kept by the navigator's initialisation).
extern LOADER_HANDLE tLoader;

// Results of read_directory.
constexpr int kReaddirOk = 0;
constexpr int kReaddirNoMedium = 1;  // no medium data, no file system, no memory
constexpr int kReaddirReadError = 2;
constexpr int kReaddirNoUdf = 4;
constexpr int kReaddirNoVideoTsFiles = 10;

// Results of the VIDEO_TS searches besides the partition start.
constexpr int kFindReadFailed = -2;
constexpr int kFindNoStructure = -4;

extern "C" {

int read_directory(u8* disc_id, u32 size);
int readdir_FindVid_TS(LOADER_HANDLE loader, VMG_FILE_STRUCT* vmg, u8* disc_id, u32 size);
int readdir_FindVidAud_TS(LOADER_HANDLE loader, VMG_FILE_STRUCT* vmg, AMG_FILE_STRUCT* amg, u8* disc_id,
                          u32 size);
// 1 when the disc holds a VIDEO_TS directory (UDF) or VIDEO_TS.IFO (ISO 9660).
// Safe beside a running read_directory: it reads into a buffer of its own and
// leaves the navigator's read_in_progress alone.
int ReaddirIsVidTS(LOADER_HANDLE loader, u8* disc_id, u32 size);
// The DVD-Audio probe; there is no DVD-Audio support, so always 0. Takes no
// arguments as the directory reader defines it (the medium detection would
// pass the drive, a buffer and 32).
int ReaddirIsAudTS(void);

u32 ReaddirIsFSUsed(void);
u32 ReaddirIsDualLayer(void);
u32 ReaddirGetLayerChangeLBA(void);

void readdir_GetLayerInfo(LOADER_HANDLE loader);

// The u32 at `position` of the shared sector buffer; 0 beyond its end.
u32 get_le(u32 position);
u32 get_be(u32 position);
// The first allocation descriptor of the File Entry at `position` of the
// shared sector buffer: its extent length into *length, its extent position
// plus partition_start into *lba (and returned). 0 when the entry does not
// fit in the buffer.
u32 get_file_entry(u32* length, u32* lba, u32 partition_start, u32 position);
// (digits[0] - '0') x 10 + (digits[1] - '1'): the title-set number minus one.
u8 get_ts_num(const char* digits);

int readdirFS_GetFileExists(const char* path);
u32 readdirFS_GetLBA(const char* path);

}  // extern "C"
