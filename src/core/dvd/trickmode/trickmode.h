// The navigator's time bases and speed control: the 100 ms navigation timer,
// the 25 ms command timer with its deadlines, the watchdog, trick play and
// the time display.
#pragma once

#include <atomic>

#include "util/types.h"

constexpr u32 kDeadlineDisarmed = 0xFFFFFFFF;

extern u32 timer_nav;
extern u32 timer_nav_cmd;
extern std::atomic<u32> nav_timer_counter;
extern std::atomic<u32> highlight_expire;
extern std::atomic<u32> button_sl_expire;
extern std::atomic<u32> cell_still_expire;
extern std::atomic<u32> pgc_still_expire;
extern std::atomic<u32> skip_expire;
extern std::atomic<i32> timeout_wait_next_cmd;

// The deadline `ticks` ticks of the command timer from now: the counter plus
// `ticks`, or two more when that sum passes 0xFFFFFFFE (the counter's last
// value before 0). Every deadline of the navigator is armed through it.
u32 nav_deadline_in(u32 ticks);

struct TIME_STRUCT {
    u32 title_word;      // 1 while a title plays
    u32 seq_title_word;  // 1 for a one-sequential-PGC title
    u16 title;
    u16 chapter;
    u8 hours;
    u8 minutes;
    u8 seconds;
    i32 mode;  // display mode: 2 chapter elapsed, 3 chapter remaining, 4 title total,
               // 5 title elapsed, 6 title remaining, 7 chapter total
};
extern TIME_STRUCT time_info_struct;
extern TIME_STRUCT* time_info;
extern u32 bin_title_time;
extern u32 bin_chap_time;
extern u32 bin_bound_time;
// Cell elapsed time of the last valid NAV pack; the host's time query writes
// it too, on its own thread.
extern std::atomic<u32> prev_eltm;
extern u16 prev_cur_cell;

// The time display (time_info, the bin_* times, prev_cur_cell) is computed on
// "NavTask" and on the host's thread by the play-time query, which sets the
// mode first and reads the result after: both hold timedisp_sem (made by
// DvdAppInitialize) around it. Without the semaphore the lock holds nothing.
extern u32 timedisp_sem;
class TimeDisplayLock {
public:
    TimeDisplayLock();
    ~TimeDisplayLock();
    TimeDisplayLock(const TimeDisplayLock&) = delete;
    TimeDisplayLock& operator=(const TimeDisplayLock&) = delete;

private:
    bool held_;
};

// Where a trick mode resumes normal play.
extern u8 trick_rsm;  // 0 none, 1 after trick play, 2 angle change
extern u8 trick_rsm_cell;
extern u32 trick_resume_offset;
extern u32 trick_resume_offset_rewind;

// Timers.
void CreateNavCmdTimer();
void CreateNavTimer();
void EnableNavCmdTimer();
void EnableNavTimer();
void DisableNavCmdTimer();
void DisableNavTimer();
void DeleteNavCmdTimer();
void DeleteNavTimer();
void clear_nav_timers();
void clear_all_timers();
u32 nav_timer_expire();
u32 nav_cmd_timer();
u32 watchdog_timer();

// Trick play.
void TMForwardPlay(u32 rate);
void TMBackwardPlay(u32 rate);
void TMSetPlayRate(u32 rate, u32 backward);
// Negative for backward play.
i32 TMGetPlayRate();
u32 TMCalcSkipVOBU(u32 skip_factor, u32 backward);

// Time display.
void init_dvddisptimer();
// A BCD playback time in 1/150-second units.
u32 time_to_bin(u32 bcd);
void bin_to_time(TIME_STRUCT* time, u32 units);
// The display in time_info's mode from the cell elapsed time of the last NAV
// pack; takes the lock.
void update_timedisp(u32 cell_elapsed);
// The same for a caller that holds TimeDisplayLock.
void update_timedisp_locked(u32 cell_elapsed);
