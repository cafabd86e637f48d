// The DVD-VR search units: positions (times, stills, additional audio, the
// current cell) turned into sectors and times from the tables the reader
// holds in gsIfoHandle.
//
// Out-of-table input is refused with 3, which callers treat as a failed
// search: no current record, a still or unit of 0 or past its group, an STI
// number of 0 or past its table. A VOB whose time map has no time entries,
// or whose entry names VOBU 0, is walked from the VOB start; an entry naming
// a VOBU past the map gives the entry's own address.
#pragma once

#include "core/vrm/vrm_ifo.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VRM_SRU_OK 0u
#define VRM_SRU_SUB_FAILED 1u
#define VRM_SRU_READ_FAILED 2u
#define VRM_SRU_BAD_PARAM 3u

// The trick-play table: subsystem 12's record, which the disc reader's play
// requests point at.
typedef struct {
    u8 ucFirstRef;  // sectors from the VOBU start to the end of its first reference picture
    u32 ulAddr;     // VOBU start sector
} VRM_TRICK_ENTRY;

// Named, so that the disc reader's requests can point at it without this
// header.
typedef struct VRM_TRICK_TABLE {
    u16 usCount;
    VRM_TRICK_ENTRY* psEntry;
} VRM_TRICK_TABLE;

typedef struct {
    u32 ulAudioType;
    u32 ulAddr;
    u32 ulVideoSize;
    u32 ulAudioAddr;
    u32 ulAudioSize;
    u16 usSAagNo;
    u16 usAaUnitNo;
} VRM_STILL_VOB_LOC;

typedef struct {
    u32 ulAddr;
    u16 usSize;
} VRM_ADD_AUDIO_LOC;

typedef struct {
    u64 ullStartTm;
    u64 ullEndTm;
    u32 ulStartAddr;
    u32 ulEndAddr;
} VRM_CELL_TIME_RANGE;

typedef struct {
    u16 usCell;
    u16 usZero;
    u32 ulCellType;
    u16 usVobNo;
    u8 ucStiNo;
    u8 ucStillNo;
    u32 ulStillAddr;
    u64 ullTime;     // movie: thumbnail time; still: video part size
    u64 ullTimeEnd;  // movie: the end of the capture window
    u32 ulVobuAddr;
    u32 ulVobuRefEnd;
} VRM_THUMBNAIL_INFO;

typedef struct {
    u16 usMVobiNo;
    u8 ucMVobStiNo;
    u64 ullStartTm;
    u64 ullEndTm;
    u32 ulStartAddr;
    u32 ulEndAddr;
} VRM_SEARCH_MOVIE;

typedef struct {
    u16 usSVogNo;
    u8 ucSVobStiNo;
    u8 ucSAaStiNo;
    u8 ucStillNo;
    u32 ulAudioType;
    u32 ulStillAddr;
    u32 ulVideoSize;
    u32 ulAudioAddr;
    u32 ulAudioSize;
    u32 ulAddAudioAddr;
    u32 ulAddAudioSize;
} VRM_SEARCH_STILL;

// What a program or playlist search found; the movie and still halves share
// their storage, as the kind says.
typedef struct {
    u16 usCell;
    u32 ulKind;
    u16 usEp;
    u16 usEpInCell;
    u64 ullTimeToCell;
    u64 ullTimeInCell;
    union {
        VRM_SEARCH_MOVIE sMovie;
        VRM_SEARCH_STILL sStill;
    } u;
} VRM_SEARCH_RESULT;

// Entry point or bookmark 0, or one past the program's or playlist's, and a
// program or playlist without cells, return 3.
u32 VRM_SRU_PgPlEpSearch(u32 kind, u8 number, u16 ep, VRM_SEARCH_RESULT* out);
u32 VRM_SRU_PgPlBookmarkSearch(u32 kind, u8 number, u16 bookmark, VRM_SEARCH_RESULT* out);

// time: hours, minutes, seconds, frames. A target past every cell gives the
// start of the last cell.
u32 VRM_SRU_PgPlTimeSearch(u32 kind, u8 number, const u8 time[4], VRM_SEARCH_RESULT* out);

u32 VRM_SRU_VobTimeSearch(u64 time, u32* address);
u32 sruVobuTimeSearch(u64 time, u32* address, u8* firstRef);
// The last sector of a range of the current M_VOBI that ends at `endTime`:
// the last of the VOBU that holds that time, or the sector before it when
// that VOBU begins at that time.
u32 sruRangeLastSector(u64 endTime, u32* last);
u32 VRM_SRU_CellTimeSearch(VRM_CELL_TIME_RANGE* range);
u32 VRM_SRU_StillVobSearch(u8 still, VRM_STILL_VOB_LOC* out);
u32 VRM_SRU_StillAddAudioSearch(u8 unit, VRM_ADD_AUDIO_LOC* out);
u64 VRM_SRU_GetCurCellPbTime(void);
u64 VRM_SRU_GetSVobPbTime(u8 still);
u16 VRM_SRU_GetCellEpNs(void);
u32 VRM_SRU_UpdateStillCellEntPointInfo(IFO_STILL_EP* out);
u32 VRM_SRU_UpdateTrickPlayInfo(VRM_TRICK_TABLE* table);
u32 VRM_SRU_GetThumbnailInfo(u32 kind, u8 number, VRM_THUMBNAIL_INFO* out);
u32 VRM_SRU_GetAudioAttributes(u32 kind, u32 stream, u8 sti, u32 out[4]);
u32 VRM_SRU_GetVideoAttributes(u32 kind, u8 sti, u32 out[4]);
// {year (u16, native), month, day, hour, minute, second, 0}; local = 1 adds
// the disc's time zone.
u32 VRM_SRU_GetPlaylistCreationTime(u8 playlist, u32 local, u8 out[8]);

#ifdef __cplusplus
}
#endif
