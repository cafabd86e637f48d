// The time, track-order and time-display functions, not built yet.
#include "core/vcd/pbc.h"
#include "util/not_built.h"

namespace vcd {

// Answers the time, track-order and random calls with fixed values. No track table is read, and
// g_track and the time display stay unchanged. Where a function fills the caller's msf bytes, it
// zeroes them first, so the caller does not go on with uninitialised times.
u8 com_bintobcd(u8) { return NotBuiltYet<u8>("vcd::com_bintobcd", 0xFF); }
u8 com_bcdtobin(u8) { return NotBuiltYet<u8>("vcd::com_bcdtobin", 0); }
u8 com_bcd_chk(u8) { return NotBuiltYet<u8>("vcd::com_bcd_chk", 0xFF); }
u32 com_tno_time_bcdtobin(const u8*) { return NotBuiltYet<u32>("vcd::com_tno_time_bcdtobin", 0); }
void com_tno_time_bintobcd(u32, u8* msf) {
    // The pointer must be valid for three bytes; it is not tested for null.
    msf[0] = msf[1] = msf[2] = 0;
    (void)NotBuiltYet<int>("vcd::com_tno_time_bintobcd", 0);
}
u32 msf_sector_length(const u8*, const u8*) { return NotBuiltYet<u32>("vcd::msf_sector_length", 0); }
u16 com_tno_time_get(u8, u8* start, u8* end) {
    // Clears both ends, so start and end are equal and the span between them is zero.
    start[0] = start[1] = start[2] = end[0] = end[1] = end[2] = 0;
    return NotBuiltYet<u16>("vcd::com_tno_time_get", 0xFFFF);
}
// Unlike com_tno_time_get, this leaves the two outputs unwritten; a caller must set them
// beforehand.
u32 get_track_time(u8, u32*, u32*) { return NotBuiltYet<u32>("vcd::get_track_time", 0); }
u8 vcd_current_track() { return NotBuiltYet<u8>("vcd::vcd_current_track", 0); }
u32 get_disk_playing_time() { return NotBuiltYet<u32>("vcd::get_disk_playing_time", 0); }
u32 get_title_time() { return NotBuiltYet<u32>("vcd::get_title_time", 0); }
u8 get_max_number_track() { return NotBuiltYet<u8>("vcd::get_max_number_track", 0); }
u8 get_track_num() { return NotBuiltYet<u8>("vcd::get_track_num", kNoTrack); }
u32 get_vcd_max_time() { return NotBuiltYet<u32>("vcd::get_vcd_max_time", 0); }
u8 check_g_track_end() { return NotBuiltYet<u8>("vcd::check_g_track_end", kNoTrack); }
u8 first_video_track() { return NotBuiltYet<u8>("vcd::first_video_track", kNoTrack); }
// Every track counts as data, so a caller that plays only other tracks finds none.
bool is_data_track(u8) { return NotBuiltYet<bool>("vcd::is_data_track", true); }
// Gives the time back unmodified, whatever the other two arguments are.
u32 msf_modify(u32 msf, u32, u8) { return NotBuiltYet<u32>("vcd::msf_modify", msf); }
u8 timesearch_valid(u32, u8*) { return NotBuiltYet<u8>("vcd::timesearch_valid", 0); }
// pbc_run_message calls this after every message but the exit, with TimeLock held.
void update_timedisp_vcd() { (void)NotBuiltYet<int>("vcd::update_timedisp_vcd", 0); }
u8 cd_start_tno_get(tagNAV_COMMAND) { return NotBuiltYet<u8>("vcd::cd_start_tno_get", 0); }
u8 cd_next_tno_get() { return NotBuiltYet<u8>("vcd::cd_next_tno_get", kNoTrack); }
u8 cd_prev_tno_get(u8) { return NotBuiltYet<u8>("vcd::cd_prev_tno_get", kNoTrack); }
u8 com_random_get(u8) { return NotBuiltYet<u8>("vcd::com_random_get", 1); }
// The array is left as it was; no order is written to it.
void com_shuffle_get(u8, u16*) { (void)NotBuiltYet<int>("vcd::com_shuffle_get", 0); }
void com_random_seed(u32) { (void)NotBuiltYet<int>("vcd::com_random_seed", 0); }
void com_random_set_test_seed(const u32*) { (void)NotBuiltYet<int>("vcd::com_random_set_test_seed", 0); }
// pbc_init passes this to OS_TimerCreate as the expiry callback, so its signature must stay as it
// is.
u32 pbc_apause() { return NotBuiltYet<u32>("vcd::pbc_apause", 0); }
void stop_on_error() { (void)NotBuiltYet<int>("vcd::stop_on_error", 0); }
// Empty and silent, unlike the functions above that go through NotBuiltYet.
void reset_play_point() {}
void set_track_params(u8) {}

}  // namespace vcd
