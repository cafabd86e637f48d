// The one loaded program chain: its general part, program map, commands and
// cell tables, read from the IFO of the current domain, with the parental
// check applied before a chain is entered.
#pragma once

#include <atomic>

#include "util/types.h"

constexpr u32 kMaxPrograms = 99;
constexpr u32 kMaxCells = 255;
constexpr u32 kMaxCommands = 128;
constexpr u32 kCommandBytes = 8;

struct PGC_COLOUR {
    u8 y, cr, cb;
};
struct PGC_GI {
    u8 reserved[2];
    u8 number_of_programs;  // as on the disc: the low 7 bits are used
    u8 number_of_cells;
    u32 playback_time;  // BCD, hours in the top byte
    u8 uop[4];          // prohibited user operations, disc order
    u8 audio_control[8][2];
    u8 subp_control[32][4];
    u16 next_pgcn;
    u16 prev_pgcn;
    u16 goup_pgcn;  // 0xFFFF resume
    u8 playback_mode;
    u8 still_time;
    PGC_COLOUR colour[16];
    u16 cmd_table_offset;
    u16 program_map_offset;
    u16 cell_playback_offset;
    u16 cell_position_offset;
};
extern PGC_GI pgc_gi;
extern u8 pgc_pgmap[kMaxPrograms];

struct PGC_CMDTI {
    u16 pre_count;
    u16 post_count;
    u16 cell_count;
    u16 end_address;
};
extern PGC_CMDTI pgc_cmdti;
extern u8 pre_cmd_buff[kMaxCommands][kCommandBytes];
extern u8 post_cmd_buff[kMaxCommands][kCommandBytes];
extern u8 c_cmd_buff[kMaxCommands][kCommandBytes];

struct C_PBI {
    u8 category[2];
    u8 still_time;
    u8 cell_cmd;  // 1-based; 0 none
    u32 playback_time;
    u32 first_vobu_start;
    u32 first_ilvu_end;
    u32 last_vobu_start;
    u32 last_vobu_end;
};
extern C_PBI c_pbi[kMaxCells];

struct C_POSI {
    u16 vob_id;
    u8 cell_id;
};
extern C_POSI c_posi[kMaxCells];

// Read by the engine's NAV-pack callback on its own task.
extern std::atomic<u16> playback_mode;  // 0 sequential, 1 random, 2 shuffle
extern u8 pg_repeat_count;
extern u32 last_sector_address;
extern u32 last_start_address;
extern u8 parental_prohibit;  // 0, or the domain of the last refusal
extern u16 country_index;
extern u16 lang_index;

constexpr int kParentalRefused = 9;

// 0 loaded (or already loaded), 9 refused by the parental check, otherwise
// the failing read's status, 1 for a PGC that is not on the disc or whose
// tables run past its bytes (the PGC loaded before stays). The check may
// replace *pgcn.
int parse_pgci(u16* pgcn);
// 0 when the first-play PGC (if any) of the video manager's copy in use loaded.
int parse_fp_pgci();
int check_parental(u16* pgcn);
void is_last_cell(u32 cell, u32* no_neighbour, u32* last_cell);
void update_playback_mode();
int parse_pgci_gi(u32 base);
int parse_pgc_cmdti(u16 offset, u32 base);
int parse_pgc_pgmap(u16 offset, u32 base);
int parse_c_pbi(u16 offset, u32 base);
int parse_c_posit(u16 offset, u32 base);
