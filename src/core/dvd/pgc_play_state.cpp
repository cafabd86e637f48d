/*
 * Defines the shared state of program chain playback, which starts in stop mode with everything
 * else zero; the atomics tolerate concurrent access.
 */
#include "core/dvd/pgc_play.h"

u16 pgc_mode = PGC_MODE_STOP;
u16 next_pgcn = 0;
u8 next_pgn = 0;
std::atomic<u16> next_cell{0};
u8 next_vtsn = 0;
u32 next_vts_sa = 0;
std::atomic<u8> repeat_mode{0};
std::atomic<u8> A_B_count{0};
u8 repeat_count = 0;
u16 repeat_ttn = 0;
u32 A_addr = 0;
u32 B_addr = 0;
u8 title_play_enter = 0;
u8 search_on = 0;
u8 search_mode = 0;
u8 menu_rsm = 0;
u8 track_buffer_empty = 0;
u8 button_number_on = 0;
u8 zoom_on = 0;
