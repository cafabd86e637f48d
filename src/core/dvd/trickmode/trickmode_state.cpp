/*
 * Holds the state that the timer callbacks, the time display and trick play share. The five
 * deadlines start disarmed, so none can fire before it is armed, and a zero timer handle means no
 * timer exists.
 */
#include "core/dvd/trickmode/trickmode.h"

u32 timer_nav = 0;
u32 timer_nav_cmd = 0;
std::atomic<u32> nav_timer_counter{0};
std::atomic<u32> highlight_expire{kDeadlineDisarmed};
std::atomic<u32> button_sl_expire{kDeadlineDisarmed};
std::atomic<u32> cell_still_expire{kDeadlineDisarmed};
std::atomic<u32> pgc_still_expire{kDeadlineDisarmed};
std::atomic<u32> skip_expire{kDeadlineDisarmed};
std::atomic<i32> timeout_wait_next_cmd{0};
TIME_STRUCT time_info_struct{};
TIME_STRUCT* time_info = &time_info_struct;
u32 bin_title_time = 0;
u32 bin_chap_time = 0;
u32 bin_bound_time = 0;
std::atomic<u32> prev_eltm{0};
u16 prev_cur_cell = 0;
u32 timedisp_sem = 0;
u8 trick_rsm = 0;
u8 trick_rsm_cell = 0;
u32 trick_resume_offset = 0;
u32 trick_resume_offset_rewind = 0;
