// Playing a loaded program chain and its cells: the state machine from the
// pre-commands to the PGC end, the cell sequencing and the reader requests.
#pragma once

#include <atomic>

#include "util/types.h"

// pgc_mode values.
enum : u16 {
    PGC_MODE_STOP = 0,
    PGC_MODE_PRE_COMMANDS = 2,
    PGC_MODE_PROGRAMS = 3,
    PGC_MODE_SEQUENTIAL = 4,
    PGC_MODE_NEXT_RANDOM = 5,
    PGC_MODE_HOLD = 6,
    PGC_MODE_POST_COMMANDS = 7,
    PGC_MODE_PGC_END = 8,
};

// Navigation result codes (only the high byte is examined, but for 0x600's line).
enum : u16 {
    NAV_RESULT_NONE = 0,
    NAV_RESULT_STOP = 0x100,
    NAV_RESULT_PREV_PGC = 0x200,
    NAV_RESULT_BREAK = 0x300,
    NAV_RESULT_NEW_PGC = 0x400,
    NAV_RESULT_POST = 0x500,
    NAV_RESULT_GOTO = 0x600,  // + line
    NAV_RESULT_TOP_PG = 0x700,
    NAV_RESULT_NEXT_RANDOM_PG = 0x800,
    NAV_RESULT_PLAY_FROM_CELL = 0x900,
    NAV_RESULT_PLAY_CELL = 0xA00,
    NAV_RESULT_TMP_PARENTAL = 0xB00,
    NAV_RESULT_ERROR = 0xFFFF,
};

extern u16 pgc_mode;
extern u16 next_pgcn;
extern u8 next_pgn;
extern std::atomic<u16> next_cell;  // the presentation engine's callback reads it
extern u8 next_vtsn;
extern u32 next_vts_sa;
extern std::atomic<u8> repeat_mode;  // 0 off, 2 title, 3 chapter, 4 A-B
extern std::atomic<u8> A_B_count;
extern u8 repeat_count;
extern u16 repeat_ttn;
extern u32 A_addr;
extern u32 B_addr;
extern u8 title_play_enter;
extern u8 search_on;
extern u8 search_mode;
extern u8 menu_rsm;
extern u8 track_buffer_empty;
extern u8 button_number_on;
extern u8 zoom_on;
extern u8 shuffle_list[128];  // programs already played in shuffle mode
extern u16 num_of_sh_stored;
extern u8 nav_suspend_flag;  // a command list waits for the host's parental answer
extern u16 suspending_cmd_index;
extern u16 resume_cmd_index;
extern u16 continuous_skip_tt;
extern u8 block_continuous_skip;
extern u8 prev_pg_prohibited;
extern u32 misauthored_dvd;  // the decimal value of "MISAUTHORED", taken by first_play
// The command a button or cell runs (button_cell_cmd).
extern u8 button_cmd_buff[8];

// Cell sequencing (globals of the cell requests).
extern u8 next_pgn_v1;
extern u16 old_cell;
extern u32 ptt_v1;  // 0xFFFFFFFF none
extern u32 vts_tt_v1;
extern u32 tt_v1;
extern u16 last_vobu_c_idn;
extern u16 last_vobu_vob_idn;

// Program chain playback.
void pgc_play();
// 0 when title ttn (1-based) is loaded at its first chapter; else 1, or the
// PGC load's failure (9 the parental check refused it, 255 an aborted read).
int title_play(u32 ttn);
u16 ptt_play(u32 ttn, u32 pttn);
int ptt_search(u32 pttn);
// direction 0 previous, 1 restart, 2 next, 3 next (moving on to the next
// title at the end); 0 when it acted.
int pg_search(u32 direction, u32 play);
// menu 1 the title menu, other values the root menu; 1 when a menu plays.
int menu_play(u32 menu, u32 power_on);
void first_play();
void nv_tmr_expired();
void cell_still_expired();
void pgc_still_expired();
void vobu_still_off();
void pgc_end_repeat();
// context 0 a button command, 1 a cell command; 0 when playback was moved.
int button_cell_cmd(u32 context);
// Copies the cell command that cell `cell` of the loaded PGC names into
// button_cmd_buff; false when it names none or the cell or the number lies
// outside the PGC's tables.
bool load_cell_command(u32 cell);

// Cell sequencing and the reader.
void get_next_cell();
int send_next_cell_request();
int last_vobu_reached();
void play_after_last_vobu();
void send_seamless_angle_change();
void send_nonseamless_angle_change();
void abort_drive_reset_channel();
int play_ni();
void clear_loader_queue();
void disc_error_handle();
int check_invalid_disc(u8 type);
void setup_video_playback();

// Cell requests, A-B repeat and time search.
void cell_play(u32 send);
void send_cell_address(u32 send);
// Hands next_cell to the reader through `start` (cell_play or
// send_cell_address, given 1). A cell outside the PGC (a program map, link or
// jump of the disc that names none, a PGC replaced under a playing cell) is
// never requested: the PGC ends instead (pgc_mode = post-commands, for
// pgc_play to run) and the answer is false.
bool request_next_cell(void (*start)(u32) = cell_play);
void repeat_A_B();
void time_search(u32 seconds);
