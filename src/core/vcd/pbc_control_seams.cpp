// The task, the PSD lists and their traversal, not built yet.
#include "core/vcd/pbc.h"
#include "util/not_built.h"

namespace vcd {

// Answers the task, list and timer calls with fixed values and does no navigation: no message is
// taken, no list parsed and no timer armed. Functions with a result pass NotBuiltYet their name
// and the answer to give; the void ones discard its result. Several names, pbc_main and pbc_init
// among them, are also defined in pbc_task.cpp or pbc_timer.cpp, so a program can link only one
// definition of each.
u32 psd_bytes_left(const u8*) { return NotBuiltYet<u32>("vcd::psd_bytes_left", 0); }
// The list behind the pointer is left unwritten, so a caller must not read it after this answer.
u8 pbcParsePlayList(PLAY_LIST*, const u8*) { return NotBuiltYet<u8>("vcd::pbcParsePlayList", 0xFF); }
u8 pbcParseSelectList(SELECT_LIST*, const u8*) { return NotBuiltYet<u8>("vcd::pbcParseSelectList", 0xFF); }
// Has no loop, so it returns at once and leaves the queue unread.
u32 pbc_main(void*) { return NotBuiltYet<u32>("vcd::pbc_main", 0); }
// Allocates nothing: g_lot_addr and g_psd_addr keep their initial null.
void pbc_init() { (void)NotBuiltYet<int>("vcd::pbc_init", 0); }
void pbc_run_message(const VcdMessage&) { (void)NotBuiltYet<int>("vcd::pbc_run_message", 0); }
void pbc_start_vcd() { (void)NotBuiltYet<int>("vcd::pbc_start_vcd", 0); }
void pbc_timeout_proc() { (void)NotBuiltYet<int>("vcd::pbc_timeout_proc", 0); }
void pbc_play_end() { (void)NotBuiltYet<int>("vcd::pbc_play_end", 0); }
void pbc_fe_msf_rcv(const VcdMessage&) { (void)NotBuiltYet<int>("vcd::pbc_fe_msf_rcv", 0); }
u32 pbc_list_play(u32) { return NotBuiltYet<u32>("vcd::pbc_list_play", 0); }
u16 pbc_play_list() { return NotBuiltYet<u16>("vcd::pbc_play_list", 0xFFFF); }
u16 pbc_selection_list() { return NotBuiltYet<u16>("vcd::pbc_selection_list", 0xFFFF); }
u16 pbc_scene_play() { return NotBuiltYet<u16>("vcd::pbc_scene_play", 0xFFFF); }
u16 pbc_play_item(u16, u16) { return NotBuiltYet<u16>("vcd::pbc_play_item", 0xFFFF); }
void pbc_random_choice() { (void)NotBuiltYet<int>("vcd::pbc_random_choice", 0); }
void pbc_stop_com() { (void)NotBuiltYet<int>("vcd::pbc_stop_com", 0); }
void logo_display() { (void)NotBuiltYet<int>("vcd::logo_display", 0); }
void logo_hide() { (void)NotBuiltYet<int>("vcd::logo_hide", 0); }
void pbc_waite_time_req(u8, u32) { (void)NotBuiltYet<int>("vcd::pbc_waite_time_req", 0); }
// The same answer pbc_timer.cpp gives for code 0, a wait of zero seconds.
u32 pbc_get_waite_time(u8) { return NotBuiltYet<u32>("vcd::pbc_get_waite_time", 0); }
// kNoLink is what pbc_timeout_proc tests for before it follows a link, so a caller with the same
// test goes nowhere.
u16 pbc_next_check() { return NotBuiltYet<u16>("vcd::pbc_next_check", kNoLink); }
u16 pbc_prev_check() { return NotBuiltYet<u16>("vcd::pbc_prev_check", kNoLink); }
u16 pbc_ret_check() { return NotBuiltYet<u16>("vcd::pbc_ret_check", kNoLink); }
u16 pbc_default_check() { return NotBuiltYet<u16>("vcd::pbc_default_check", kNoLink); }
u8 pbc_loop_jump_chk() { return NotBuiltYet<u8>("vcd::pbc_loop_jump_chk", 0); }
u16 pbc_get_selection_no() { return NotBuiltYet<u16>("vcd::pbc_get_selection_no", 0xFFFF); }

}  // namespace vcd
