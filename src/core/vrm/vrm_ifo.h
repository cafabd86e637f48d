// The DVD-VR management information (DVD_RTAV/VR_MANGR.IFO, with its backup
// VR_MANGR.BUP): the handle the navigator reads directly, the tables loaded
// on demand, and the summaries and queries on top of them.
//
// Decisions the disc layout leaves to the reader:
// - A movie VOB's start address is its time map's address offset; a still
//   group's and an audio group's start address the 32-bit word its general
//   part keeps (S_VOGI bytes 12-15, S_AAGI bytes 2-5).
// - M_VOB_STI byte 2 is the audio-stream count, byte 3 the sub-picture-stream
//   count.
// - The recording's time zone is RTR_VMGI bytes 68-69, big-endian, the low
//   12 bits in minutes.
// - The fallback to the backup copy is decided per read, so one table may
//   come partly from each file.
// - Disc data is never trusted: a count above the handle's 99 entries, a
//   number of 0 or past its table, cell counts that sum past the header's,
//   S_AA_STI entries without any still group, or an address past the file
//   fail with 2 and a log line; nothing stays allocated after a failed Init.
#pragma once

#include "util/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define IFO_MAX_PGPL 99u
#define IFO_MAX_STI 64u
#define IFO_M_VOB_STI_SIZE 60u
#define IFO_PRM_TXT_SIZE 128u

#define IFO_OK 0u
#define IFO_NO_MEMORY 1u
#define IFO_FAILED 2u

typedef struct {
    u16 usCellNs;
    u16 usEpNs;
    u16 usBmNs;
    u64 ullMovieDuration;
    u64 ullTotalDuration;
    u8 aucThmPtr[6];
} IFO_PGPL_INFO;

typedef struct {
    u32 ulAttr;   // decoded attribute word
    u16 usField;  // stored bytes 4-5
    u8 aucColor[48];
} IFO_SVOB_STI;

typedef struct {
    u8 ucType;  // stored bits 7-6
    u64 ullTime;
    u8 aucPrmTxt[IFO_PRM_TXT_SIZE];
} IFO_MOVIE_EP;

typedef struct {
    u8 ucType;
    u8 ucSVobNo;
    u8 aucPrmTxt[IFO_PRM_TXT_SIZE];
} IFO_STILL_EP;

// One cell; ucCellType bits 7-5 say which half is valid (0 movie, 1 still).
typedef struct {
    u8 ucCellType;
    u16 usEpNs;
    u16 usBmNs;
    // movie
    u64 ullStartTm;
    u64 ullEndTm;
    u16 usMVobiNo;
    IFO_MOVIE_EP* psMovieEp;
    // still
    u16 usSVogiNo;
    u8 ucFirstSVob;
    u8 ucLastSVob;
    IFO_STILL_EP* psStillEp;
} IFO_CELL_INFO;

#define IFO_CELL_TYPE(cell) (((cell)->ucCellType >> 5) & 7u)
#define IFO_CELL_MOVIE 0u
#define IFO_CELL_STILL 1u

typedef struct {
    u16 usVobuEntNo;
    u8 ucTimeDiff;
    u32 ulVobuAddr;
} IFO_TIME_ENT;

typedef struct {
    u8 ucFirstField;  // first-reference end, in sectors
    u8 ucPbFields;    // 6 bits
    u16 usSize;       // 10 bits, sectors
} IFO_VOBU_ENT;

typedef struct {
    u16 usVobType;
    u8 ucMVobStiNo;
    u64 ullStartTm;
    u64 ullEndTm;
    u32 aulBlk12Tm[2];
    u32 aulBlk16Tm[2];
    u16 ausBlk16[2];
    u16 usTimeEntNs;
    u16 usVobuEntNs;
    u16 usTimeOffset;
    u32 ulAddrOffset;
    IFO_TIME_ENT* psTimeEnt;
    IFO_VOBU_ENT* psVobuEnt;
} IFO_MVOBI;

#define IFO_VOB_ERASED 0x8000u

typedef struct {
    u8 ucType;  // bits 7-6 type, bit 5 erased
    u8 ucByte1;
    u16 usWord2;    // S_AAGI number for type 2
    u16 usAudio;    // own-audio fields (types 1, 3) or audio entry (type 2)
    u16 usSAagiNo;  // type 3
    u8 ucByte8;     // type 3
} IFO_SVOB_ENT;

#define IFO_SVOB_TYPE(e) (((e)->ucType >> 6) & 3u)
#define IFO_SVOB_ERASED 0x20u

typedef struct {
    u8 ucSVobNs;
    u8 ucSVobStiNo;
    u32 ulStartAddr;
    IFO_SVOB_ENT* psEnt;
} IFO_SVOGI;

typedef struct {
    u8 ucByte0;
    u16 usWord1;
    u16 usPbFields;
} IFO_AA_ENT;

typedef struct {
    u8 ucAaNs;
    u8 ucSAaStiNo;
    u32 ulStartAddr;
    IFO_AA_ENT* psEnt;
} IFO_SAAGI;

typedef struct {
    u8 sVmgi[512];
    u8 asMVobSti[IFO_MAX_STI][IFO_M_VOB_STI_SIZE];
    IFO_SVOB_STI asSVobSti[IFO_MAX_STI];
    u32 asSAaSti[IFO_MAX_STI];
    u8 ucPgNs;
    IFO_PGPL_INFO asPgInfo[IFO_MAX_PGPL];
    u64 ullAllPgDuration;
    u8 ucPlNs;
    u8 aucPlPgcn[IFO_MAX_PGPL];
    IFO_PGPL_INFO asPlInfo[IFO_MAX_PGPL];
    IFO_MVOBI* psMVobi;
    IFO_SVOGI* psSVogGi;
    IFO_SAAGI* psSAagGi;
    IFO_CELL_INFO* psCellInfo;
} IFO_HANDLE;

extern IFO_HANDLE gsIfoHandle;

// Native-order reads of the RTR_VMGI image.
u32 VRM_IFO_VmgiAddr(u32 offset);
#define IFO_VMGI_M_AVFIT 256u
#define IFO_VMGI_S_AVFIT 260u
#define IFO_VMGI_ORG_PGCI 304u
#define IFO_VMGI_UD_PGCIT 308u
#define IFO_VMGI_STILL_TIME 66u
#define IFO_VMGI_CHAR_SET 67u

// 1 while the tables are loaded.
u32 VRM_IFO_IsLoaded(void);

u32 VRM_IFO_Init(void);
u32 VRM_IFO_Deinit(void);
u32 VRM_IFO_UpdateCellInfo(u32 type, u8 number, u16 cell);
u32 VRM_IFO_UpdateMVobi(u16 vobi);
u32 VRM_IFO_UpdateSVogi(u16 svogi);
u32 VRM_IFO_UpdateSAagi(u16 saagi);

u32 ifoReadBytes(void* buffer, u32 length, u64 offset);

// Recomputes every program and playlist summary and the hidden-cell marks
// under player parameter 34.
u32 VRM_IFO_UpdatePgPlMetadata(void);

// Readers on records of the caller's own.
u32 ifoReadCellGenInfo(u32 type, u8 number, u16 cell, IFO_CELL_INFO* info, u64* cellInfoOffset);
u32 ifoReadEntryPoint(IFO_CELL_INFO* info, u64 cellInfoOffset);
void ifoFreeEntryPoints(IFO_CELL_INFO* info);
u32 ifoReadMVobi(u16 vobi, IFO_MVOBI* vob);
u32 ifoReadSVogGi(u16 svogi, IFO_SVOGI* group);
u32 ifoReadSAagGi(u16 saagi, IFO_SAAGI* group);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    u32 ulCellType;   // 0 movie, 1 still
    u32 ulStiOrType;  // movie: M_VOB_STI number; still: type of the group's first still
    u8 ucSVobStiNo;
    u8 ucSAaStiNo;
} IFO_CELL_STI;

typedef struct {
    u16 usYear;
    u8 ucMonth;
    u8 ucDay;
    u8 ucHour;
    u8 ucMinute;
    u8 ucSecond;
} IFO_PL_CREATE_TIME;

typedef struct {
    u8 ucHours;
    u8 ucMinutes;
    u8 ucSeconds;
    u8 ucFrames;
} IFO_HMSF;

void VRM_IFO_GetAbsPgStartCellNo(u8 program, u16* cell);
u32 VRM_IFO_GetCellStiInfo(u32 type, u8 number, u16 cell, IFO_CELL_STI* out);
u32 VRM_IFO_GetSAaStiNo(u16 saagi, u8* sti);
u32 VRM_IFO_ReadPlCreationTime(u8 playlist, IFO_PL_CREATE_TIME* out);
// Decodes the 40 bits from the most significant bit of b[0] down.
void VRM_IFO_DecodeCreationTime(const u8 b[5], IFO_PL_CREATE_TIME* out);
u32 VRM_IFO_GetPgPlPrmTxtInfo(u32 type, u8 number, i32 second, u8* text);
// Bookmark 0 or past the count returns 2 and copies nothing.
u32 VRM_IFO_GetBookMarkInfo(u32 type, u8 number, u16 bookmark, i32 second, u8* text);

// Entry point 0 lasts from the start to the first counted entry point (all
// of it when there is none). Bookmark sections are summed in 64 bits.
u32 VRM_IFO_GetEntryPointDuration(u32 type, u8 number, u16 entryPoint, IFO_HMSF* out);
u32 VRM_IFO_GetBookmarkDuration(u32 type, u8 number, u16 bookmark, IFO_HMSF* out);

#ifdef __cplusplus
}
#endif
