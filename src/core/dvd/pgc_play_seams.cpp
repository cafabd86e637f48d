// Program chain playback comes with the DVD playback work.
#include "core/dvd/pgc_play.h"
#include "util/not_built.h"

// The void functions here drop the 0 they pass to NotBuiltYet as the result.
void pgc_play() { NotBuiltYet("pgc_play", 0); }
int title_play(u32) { return NotBuiltYet("title_play", 1); }
// The explicit u16 makes the result type match the function whatever type NAV_RESULT_STOP has;
// without it the type would be deduced from the constant.
u16 ptt_play(u32, u32) { return NotBuiltYet<u16>("ptt_play", NAV_RESULT_STOP); }
int ptt_search(u32) { return NotBuiltYet("ptt_search", 1); }
int pg_search(u32, u32) { return NotBuiltYet("pg_search", 1); }
int menu_play(u32, u32) { return NotBuiltYet("menu_play", 0); }
void first_play() { NotBuiltYet("first_play", 0); }
void nv_tmr_expired() { NotBuiltYet("nv_tmr_expired", 0); }
void cell_still_expired() { NotBuiltYet("cell_still_expired", 0); }
void pgc_still_expired() { NotBuiltYet("pgc_still_expired", 0); }
void vobu_still_off() { NotBuiltYet("vobu_still_off", 0); }
void pgc_end_repeat() { NotBuiltYet("pgc_end_repeat", 0); }
int button_cell_cmd(u32) { return NotBuiltYet("button_cell_cmd", 1); }
