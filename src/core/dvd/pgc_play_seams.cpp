// Program chain playback and cell sequencing come with the DVD playback work.
#include "core/dvd/pgc_play.h"
#include "util/not_built.h"

void pgc_play() { NotBuiltYet("pgc_play", 0); }
int pg_search(u32, u32) { return NotBuiltYet("pg_search", 1); }
void nv_tmr_expired() { NotBuiltYet("nv_tmr_expired", 0); }
void cell_still_expired() { NotBuiltYet("cell_still_expired", 0); }
void pgc_still_expired() { NotBuiltYet("pgc_still_expired", 0); }
int last_vobu_reached() { return NotBuiltYet("last_vobu_reached", 0); }
void abort_drive_reset_channel() { NotBuiltYet("abort_drive_reset_channel", 0); }
int play_ni() { return NotBuiltYet("play_ni", -1); }
void disc_error_handle() { NotBuiltYet("disc_error_handle", 0); }
int check_invalid_disc(u8) { return NotBuiltYet("check_invalid_disc", 1); }
void setup_video_playback() { NotBuiltYet("setup_video_playback", 0); }
void send_cell_address(u32) { NotBuiltYet("send_cell_address", 0); }
