// Placeholder definitions of the command interpreter and the menu entry, so
// that other modules link before the interpreter is built.
#include "core/dvd/dvd_cmd.h"
#include "core/dvd/dvd_menu.h"
#include "util/not_built.h"

// The interpreter's shared state starts out zeroed, and each command function answers through
// NotBuiltYet with a constant, without reading the command bytes. None of them changes the state
// above, so no resume point is recorded and no jump takes place.
RSM_INFO rsm_info{};
u8 jump_tt_flag = 0;
u8 settmppml_on = 0;
u8 temp_pml = 0;
u16 suspending_nav_cmd = 0;
u32 nv_tmr_100 = 0;
u32 nv_tmr_set = 0;
u32 rsm_nv_pck_lbn = 0;
u32 rsm_nsml_agli = 0;
RSM_SML_AGL rsm_sml_agli{};

// The template argument is spelled out because a plain 0 would be deduced as int.
u16 dvd_cmd(const u8*, u32) { return NotBuiltYet<u16>("dvd_cmd", 0); }
u32 IsValidCommand(const u8*) { return NotBuiltYet<u32>("IsValidCommand", 0); }
// Answering 0 sends callers down their path for commands that do not branch, without a reset of
// the reader.
u32 IsBranchCommand(const u8*) { return NotBuiltYet<u32>("IsBranchCommand", 0); }
u32 compare_cmd(u32, u32, u32, u16) { return NotBuiltYet<u32>("compare_cmd", 0); }
// With no value to return, int merely satisfies the template and the result is dropped.
void set_cmd(u32, u32, u32, u16) { NotBuiltYet<int>("set_cmd", 0); }
u32 set_system_cmd(u32, u32, const u8*) { return NotBuiltYet<u32>("set_system_cmd", 0); }
u16 goto_cmd(u32, const u8*) { return NotBuiltYet<u16>("goto_cmd", 0); }
// Links answer 0xFFFF, apart from link_pttn, which shares 0x100 with most jumps; resume gives 0
// and jump gives 1. Callers compare these values, so they are not interchangeable.
u16 link_cmd(u32, const u8*) { return NotBuiltYet<u16>("link_cmd", 0xFFFF); }
u16 link_sins_cmd(const u8*) { return NotBuiltYet<u16>("link_sins_cmd", 0xFFFF); }
u16 jump_cmd(u32, const u8*) { return NotBuiltYet<u16>("jump_cmd", 0x100); }
u16 link_top_pg() { return NotBuiltYet<u16>("link_top_pg", 0xFFFF); }
u16 link_next_pg() { return NotBuiltYet<u16>("link_next_pg", 0xFFFF); }
u16 link_prev_pg() { return NotBuiltYet<u16>("link_prev_pg", 0xFFFF); }
u16 link_pttn(u16) { return NotBuiltYet<u16>("link_pttn", 0x100); }
u16 get_pgc() { return NotBuiltYet<u16>("get_pgc", 0x100); }
u16 go_up_pgc() { return NotBuiltYet<u16>("go_up_pgc", 0x100); }
u16 resume() { return NotBuiltYet<u16>("resume", 0); }
u16 jump(u16, u16, u8) { return NotBuiltYet<u16>("jump", 1); }
u16 jump_tt(u16) { return NotBuiltYet<u16>("jump_tt", 0x100); }
u16 jump_vts_ptt(u16, u16) { return NotBuiltYet<u16>("jump_vts_ptt", 0x100); }
u16 jump_ss(u8, u8, u16, u8, u16) { return NotBuiltYet<u16>("jump_ss", 0x100); }
u16 call_ss(u8, u8, u8, u16) { return NotBuiltYet<u16>("call_ss", 0x100); }
void stop_nv_tmr() { NotBuiltYet<int>("stop_nv_tmr", 0); }

int dvd_vts_menu(u8, u8, u16, u16) { return NotBuiltYet<int>("dvd_vts_menu", 1); }
// The u16 behind the pointer is not written.
int dvd_title_menu(u16*) { return NotBuiltYet<int>("dvd_title_menu", 1); }
