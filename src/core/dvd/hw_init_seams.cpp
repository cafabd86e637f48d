// The decoder set-up comes with the DVD playback work; spu_get_id,
// stop_spu_decode, get_nav_state and start_drive are built in hw_init_spu.cpp.
#include "core/dvd/hw_init.h"
#include "util/not_built.h"

// The string repeats the function's own name, so a rename has to change both; the 0 passed by the
// void functions goes to no caller.
void dvd() { NotBuiltYet("dvd", 0); }
// The parameters stay unnamed because none is read. The result is made from -1, whereas the other
// functions with a result pass 0.
int start_dvd(u32, u8, const u8*, u32, const u8*, const u8*) { return NotBuiltYet("start_dvd", -1); }
void change_video_mode() { NotBuiltYet("change_video_mode", 0); }
void spu_set_id(u8) { NotBuiltYet("spu_set_id", 0); }
void start_spu() { NotBuiltYet("start_spu", 0); }
void stop_spu() { NotBuiltYet("stop_spu", 0); }
// The 0u matches the unsigned return type; a plain 0 would be an int.
u32 spu_is_decode_on() { return NotBuiltYet("spu_is_decode_on", 0u); }
void pause_spu() { NotBuiltYet("pause_spu", 0); }
void unpause_spu() { NotBuiltYet("unpause_spu", 0); }
u32 spu_is_disp_off() { return NotBuiltYet("spu_is_disp_off", 0u); }
void spu_disp_on() { NotBuiltYet("spu_disp_on", 0); }
void spu_disp_off() { NotBuiltYet("spu_disp_off", 0); }
void spu_disp_hide() { NotBuiltYet("spu_disp_hide", 0); }
void spu_disp_unhide() { NotBuiltYet("spu_disp_unhide", 0); }
void spu_disp_force_on() { NotBuiltYet("spu_disp_force_on", 0); }
void spu_disp_force_off() { NotBuiltYet("spu_disp_force_off", 0); }
// Neither cell is looked at, so equal and different pairs get the same answer.
u32 compare_cell(u32, u32) { return NotBuiltYet("compare_cell", 0u); }
// The type is spelled out because C++ has no u8 literal: a bare 0 is an int.
u8 get_cc_state() { return NotBuiltYet<u8>("get_cc_state", 0); }
void set_cc_state(u8) { NotBuiltYet("set_cc_state", 0); }
u8 get_program_transfer() { return NotBuiltYet<u8>("get_program_transfer", 0); }
void set_program_transfer(u8) { NotBuiltYet("set_program_transfer", 0); }
void pause_scr() { NotBuiltYet("pause_scr", 0); }
void start_scr() { NotBuiltYet("start_scr", 0); }
void reset_scr() { NotBuiltYet("reset_scr", 0); }
void get_n_spu() { NotBuiltYet("get_n_spu", 0); }
void get_c_spu() { NotBuiltYet("get_c_spu", 0); }
void disable_venc_cc() { NotBuiltYet("disable_venc_cc", 0); }
void enable_venc_cc() { NotBuiltYet("enable_venc_cc", 0); }
