// The button highlight comes with the DVD menu work.
#include "core/dvd/but_hl.h"
#include "util/not_built.h"

u32 enable_spu() { return NotBuiltYet("enable_spu", 0xFFFFFFFFu); }
void forcedly_activate_button() { NotBuiltYet("forcedly_activate_button", 0); }
