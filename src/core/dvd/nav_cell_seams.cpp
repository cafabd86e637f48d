// Cell sequencing and the cell requests come with the DVD playback work.
#include "core/dvd/pgc_play.h"
#include "util/not_built.h"

void get_next_cell() { NotBuiltYet("get_next_cell", 0); }
int send_next_cell_request() { return NotBuiltYet("send_next_cell_request", 1); }
int last_vobu_reached() { return NotBuiltYet("last_vobu_reached", 0); }
void play_after_last_vobu() { NotBuiltYet("play_after_last_vobu", 0); }
void send_seamless_angle_change() { NotBuiltYet("send_seamless_angle_change", 0); }
void send_nonseamless_angle_change() { NotBuiltYet("send_nonseamless_angle_change", 0); }
void abort_drive_reset_channel() { NotBuiltYet("abort_drive_reset_channel", 0); }
int play_ni() { return NotBuiltYet("play_ni", -1); }
void clear_loader_queue() { NotBuiltYet("clear_loader_queue", 0); }
void disc_error_handle() { NotBuiltYet("disc_error_handle", 0); }
int check_invalid_disc(u8) { return NotBuiltYet("check_invalid_disc", 1); }
void setup_video_playback() { NotBuiltYet("setup_video_playback", 0); }
void cell_play(u32) { NotBuiltYet("cell_play", 0); }
void send_cell_address(u32) { NotBuiltYet("send_cell_address", 0); }
void repeat_A_B() { NotBuiltYet("repeat_A_B", 0); }
void time_search(u32) { NotBuiltYet("time_search", 0); }
