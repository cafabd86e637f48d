// The button highlight comes with the DVD menu work.
#include "core/dvd/but_hl.h"
#include "core/dvd/pgc_play.h"
#include "util/not_built.h"

// Every button entry point answers through NotBuiltYet with its own name and a fixed fallback, so
// no highlight is drawn and no button command is loaded or run.
u32 enable_spu() { return NotBuiltYet("enable_spu", 0xFFFFFFFFu); }
int select_or_active_button() { return NotBuiltYet("select_or_active_button", 0); }
void right_button() { NotBuiltYet("right_button", 0); }
void left_button() { NotBuiltYet("left_button", 0); }
void upper_button() { NotBuiltYet("upper_button", 0); }
void lower_button() { NotBuiltYet("lower_button", 0); }
void change_button_num(u32) { NotBuiltYet("change_button_num", 0); }
// Callers get the shared command buffer with whatever it already holds.
u8* activate_selected_button() { return NotBuiltYet("activate_selected_button", button_cmd_buff); }
void forcedly_activate_button() { NotBuiltYet("forcedly_activate_button", 0); }
void enter_key() { NotBuiltYet("enter_key", 0); }
