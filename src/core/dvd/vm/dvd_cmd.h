// The DVD-Video navigation command interpreter: one 8-byte command at a time,
// its condition on the registers, its register operation and its branch
// (goto, link, jump, call), answered as a navigation result code.
#pragma once

#include "util/types.h"

// Contexts of dvd_cmd.
constexpr u32 kCmdButton = 0;
constexpr u32 kCmdCell = 1;
constexpr u32 kCmdPre = 2;
constexpr u32 kCmdPost = 3;

struct RSM_SML_AGL {
    u32 address;
    u32 size;
};
// What a call saves for the resume link.
struct RSM_INFO {
    u32 vts_start;
    u32 nv_pck_lbn;  // relative to the VOB set
    u8 cell;
    u8 domain;
    u8 vtsn;
    u8 kind;  // 0 nothing, 1 at the NAV pack, 2 while starting programs, 3 at the PGC end
    u16 ttn;
    u16 vts_ttn;
    u16 pgcn;
    u16 chapter;  // the resume cell for kind 3
    u16 button;   // SPRM 8
    u32 nsml_agli[9];
    RSM_SML_AGL sml_agli[9];
};
extern RSM_INFO rsm_info;

extern u8 jump_tt_flag;
extern u8 settmppml_on;
extern u8 temp_pml;
extern u16 suspending_nav_cmd;
extern u32 nv_tmr_100;
extern u32 nv_tmr_set;
extern u32 rsm_nv_pck_lbn;
extern u32 rsm_nsml_agli;
extern RSM_SML_AGL rsm_sml_agli;

u16 dvd_cmd(const u8* command, u32 context);
u32 IsValidCommand(const u8* command);
u32 IsBranchCommand(const u8* command);
u32 compare_cmd(u32 ci, u32 c, u32 gprm_number, u16 value);
void set_cmd(u32 i, u32 s, u32 gprm_number, u16 value);
u32 set_system_cmd(u32 i, u32 s, const u8* bytes);
u16 goto_cmd(u32 o, const u8* bytes);
u16 link_cmd(u32 o, const u8* bytes);
u16 link_sins_cmd(const u8* bytes);
u16 jump_cmd(u32 o, const u8* bytes);
u16 link_top_pg();
u16 link_next_pg();
u16 link_prev_pg();
u16 link_pttn(u16 pttn);
u16 get_pgc();
u16 go_up_pgc();
u16 resume();
u16 jump(u16 pttn, u16 vts_ttn, u8 vtsn);
u16 jump_tt(u16 ttn);
u16 jump_vts_ptt(u16 vts_ttn, u16 pttn);
u16 jump_ss(u8 domain, u8 menu, u16 vts_ttn, u8 vtsn, u16 pgcn);
u16 call_ss(u8 domain, u8 menu, u8 resume_cell, u16 pgcn);
void stop_nv_tmr();
