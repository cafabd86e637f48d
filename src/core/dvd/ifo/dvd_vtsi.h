// The DVD-Video information files in memory: the video manager (VIDEO_TS.IFO)
// and the one loaded title set (VTS_nn_0.IFO), read sector by sector through
// the drive into fixed tables that the rest of the navigator reads.
#pragma once

#include <cstddef>

#include "util/types.h"

constexpr u32 kMaxLangUnits = 8;
constexpr u32 kMaxTitles = 99;
constexpr u32 kMaxPttEntries = 2999;
constexpr std::size_t kPttBufBytes = 12000;
constexpr u32 kMaxTmaps = 1000;
constexpr u32 kMaxCellAddresses = 6000;
constexpr u32 kMaxVobuAddresses = 30000;
constexpr u32 kMaxVtsAudio = 8;
constexpr u32 kMaxVtsSubpictures = 32;
constexpr u32 kPtlCountries = 8;  // room of the mask table; 5 search pointers are read
constexpr u32 kPtlSearchPointers = 5;
constexpr u32 kPtlLevels = 8;
constexpr u32 kPtlTitleSets = 99;  // slot 0 is the video manager

// ---- the table window --------------------------------------------------------

constexpr u32 kWindowSectors = 30;

// The table being read: its start LBA, the window's sector offset within it
// and its size in sectors.
struct TABLE_DESCRIPTOR {
    u32 start_lba;
    u32 offset;
    u32 size;
};
extern TABLE_DESCRIPTOR cBfd;
extern const char dvdvideo_vmg[12];

// ---- VMGI --------------------------------------------------------------------

struct VMGI_MAT {
    u8 vmg_identifier[12];
    u32 vmg_last_sector;
    u32 vmgi_last_sector;
    u16 version;
    u8 vmg_category[4];
    u16 number_of_volumes;
    u16 volume_number;
    u8 side;
    u16 number_of_title_sets;
    u8 provider_identifier[32];
    u8 vmg_pos_code[8];
    u32 vmgi_mat_last_byte;
    u32 first_play_pgc;  // start byte; 0 none
    u32 vmgm_vobs;
    u32 tt_srpt;
    u32 vmgm_pgci_ut;
    u32 ptl_mait;
    u32 vts_atrt;
    u32 txtdt_mg;
    u32 vmgm_c_adt;
    u32 vmgm_vobu_admap;
    u8 vmgm_video_attr[2];
    u8 vmgm_audio_count[2];
    u8 vmgm_audio_attr[8];
    u8 vmgm_subp_count[2];
    u8 vmgm_subp_attr[6];
};
extern VMGI_MAT vmgi_mat;

struct TT_SRPTI {
    u16 number_of_titles;
    u32 last_byte;
};
struct TT_SRP {
    u8 playback_type;  // bit 6 set: not a one-sequential-PGC title
    u8 number_of_angles;
    u16 number_of_chapters;
    u8 parental_mask[2];
    u8 title_set_number;
    u8 vts_ttn;
    u32 title_set_start;  // absolute LBA
};
extern TT_SRPTI tt_srpti;
extern TT_SRP tt_srp[kMaxTitles];

// A PGCI unit table header (VMGM or VTSM) and one language unit.
struct PGCI_UTI {
    u16 number_of_lang_units;
    u32 last_byte;
};
struct LU_SRP {
    u8 lang_code[2];
    u8 menu_existence;
    u32 start_byte;
};
struct LUI {
    u16 number_of_pgcs;
    u32 last_byte;
};
// One PGC search pointer: the category bytes as on the disc (entry type and
// menu id, block mode and type, parental mask) and the PGCI's start byte.
struct PGCI_SRP {
    u8 category[4];
    u32 start_byte;
};
extern PGCI_UTI vmgm_pgci_uti;
extern LU_SRP vmgm_lu_srp[kMaxLangUnits];
extern LUI vmgm_lui[kMaxLangUnits];
extern PGCI_SRP* vmgm_pgci_srp[kMaxLangUnits];  // OS_MemAlloc'd; null when not loaded

struct PTL_MAITI {
    u16 number_of_countries;
    u16 number_of_title_sets;
    u32 last_byte;
};
struct PTL_MAI_SRP {
    u16 country_code;
    u16 start_byte;
};
extern PTL_MAITI ptl_maiti;
extern PTL_MAI_SRP ptl_mai_srp[kPtlSearchPointers];
// [country][level - 1][title set], slot 0 of the last index the video manager.
extern u16 ptl_lvli[kPtlCountries][kPtlLevels][kPtlTitleSets];

struct VTS_ATRTI {
    u16 number_of_title_sets;
    u32 last_byte;
};
extern VTS_ATRTI vts_atrti;
extern u32 vts_atr_srp[kMaxTitles];

// ---- VTSI --------------------------------------------------------------------

struct VTS_AUDIO_ATTR {
    u8 attr[2];     // coding mode and flags; quantisation, frequency, channels
    u16 lang_code;  // first letter in the high byte
    u8 code_extension;
    u8 application_info;
};
struct VTS_SUBP_ATTR {
    u8 attr;  // coding mode and language type
    u16 lang_code;
    u8 code_extension;
};
struct VTSI_MAT {
    u8 vts_identifier[12];
    u32 vts_last_sector;
    u32 vtsi_last_sector;
    u16 version;
    u8 vts_category[4];
    u32 vtsi_mat_last_byte;
    u32 vtsm_vobs;
    u32 vtstt_vobs;
    u32 vts_ptt_srpt;
    u32 vts_pgcit;
    u32 vtsm_pgci_ut;
    u32 vts_tmapt;
    u32 vtsm_c_adt;
    u32 vtsm_vobu_admap;
    u32 vts_c_adt;
    u32 vts_vobu_admap;
    u8 vtsm_video_attr[2];
    u8 vtsm_audio_count[2];
    u8 vtsm_audio_attr[2];
    u8 vtsm_subp_count[2];
    u8 vtsm_subp_attr;
    u16 vtsm_subp_lang_code;
    u8 vtsm_subp_code_extension;
    u8 vts_video_attr[2];
    u8 vts_audio_count[2];  // the count is the second byte
    VTS_AUDIO_ATTR vts_audio_attr[kMaxVtsAudio];
    u8 vts_subp_count[2];  // the count is the second byte
    VTS_SUBP_ATTR vts_subp_attr[kMaxVtsSubpictures];
    u8 vts_mu_audio_attr[kMaxVtsAudio][24];
};
extern VTSI_MAT vtsi_mat;

struct PTT_SRPTI {
    u16 number_of_titles;
    u32 last_byte;
};
struct PTT_SRP {
    u16 pgcn;
    u8 pgn;
};
extern PTT_SRPTI ptt_srpti;
extern u32 ttu_srp[kMaxTitles];
extern u16 ttu_srp_num[kMaxTitles];
extern PTT_SRP* ptt_srp[kMaxTitles];  // into ptt_srp_buf; null for a title without entries
extern PTT_SRP ptt_srp_buf[kPttBufBytes / 4];

struct PGCIT_I {
    u16 number_of_pgcs;
    u32 last_byte;
};
extern PGCIT_I vts_pgciti;
extern PGCI_SRP* vts_pgci_srp;  // OS_MemAlloc'd; null when not loaded

extern PGCI_UTI vtsm_pgci_uti;
extern LU_SRP vtsm_lu_srp[kMaxLangUnits];
extern LUI vtsm_lui[kMaxLangUnits];
extern PGCI_SRP* vtsm_pgci_srp[kMaxLangUnits];

struct TMAPTI {
    u16 number_of_tmaps;
    u32 last_byte;
};
struct TMAP {
    u8 time_unit;  // seconds
    u16 number_of_entries;
};
extern TMAPTI vts_tmapti;
extern u32 vts_tmap_srp[kMaxTmaps];
extern TMAP vts_tmap[kMaxTmaps];

struct C_ADTI {
    u16 number_of_vob_ids;
    u32 last_byte;
};
struct CELL_ADR {
    u16 vob_id;
    u8 cell_id;
    u32 first_sector;
    u32 last_sector;
};
extern C_ADTI vts_c_adti;
extern CELL_ADR vts_cpi[kMaxCellAddresses];

extern u32 vts_vobu_admap_ea;
extern u32 vts_vobu_sa[kMaxVobuAddresses];
extern i32 vts_vobu_ad_size;  // index of the last entry; -1 empty

// ---- operations --------------------------------------------------------------

// The first sector of the copy the loaded video manager's or title set's
// tables came from: the IFO's, or the backup's when the IFO was unusable (0
// nothing loaded). Every later read of a table (a PGC, a time-map entry) goes
// to that copy; addresses on the disc (the VOBs, the title-set starts) stay
// counted from the IFO's first sector, as the tables give them.
extern u32 vmgi_tables_lba;
extern u32 vtsi_tables_lba;

// 0 loaded, 1 failed. The second argument of get_vmgi_ifo is ignored.
int get_vmgi_ifo(u32 vmgi_lba, u32 unused);
int get_vtsi_ifo(u32 vtsi_lba);
void UnloadVMGI();
void UnloadVTSI();
// The two VOBU sector offsets of entry `entry` of time map `map_index`: 0, or
// 1 when the entry does not exist or the read fails.
int get_tmap_entry(u32* sector, u32* next_sector, u32 map_index, u32 entry, u32 vts_lba);
// Copies `length` bytes at `position` of the window (order 1 disc order, 0
// host order) and returns the field's position within the window that holds
// it; -1 on a bad argument; the drive's (negative) code on a failed read. A
// field that does not end inside the window moves the window on to the sector
// of the field's first byte, so the field lies whole in the new window.
int store(void* destination, u32 position, u32 length, u32 order);
// 0, or 1 when a read fails.
int GetTable(TABLE_DESCRIPTOR* descriptor, u32 end_offset);
u8 abort_startup();

int Parse_VMGI_MAT(u32 sector);
int Parse_TT_SRPT(u32 sector, u32 vmgi_lba);
int Parse_VMGM_PGCI_UT(u32 sector);
int Parse_PTL_MAIT(u32 sector);
int Parse_VTS_ATRT(u32 sector);
int Parse_VTSI_MAT(u32 sector);
int Parse_VTS_PTT_SRPT(u32 sector);
int Parse_VTS_PGCIT(u32 sector);
int Parse_VTSM_PGCI_UT(u32 sector);
int Parse_VTS_TMAPT(u32 sector);
int Parse_VTS_C_ADT(u32 sector);
int Parse_VTS_VOBU_ADMAP(u32 sector);

// The title set at `next_vts_sa` loaded as title play does it: on a failed
// read, the IFO and then the backup IFO of the title whose title-set start is
// `next_vts_sa`, from the directory's file table. 0 loaded, 1 failed.
int load_vtsi_with_fallback();
