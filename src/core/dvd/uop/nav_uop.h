// The navigation task's handlers of the user's operations: play and stop
// with their resume logic, trick play and steps, searches, repeat, menus,
// streams, angles, cursor keys, zoom, button numbers, the parental answer
// and playing from a stored location.
#pragma once

#include "core/dvd/task/nav_task.h"
#include "util/types.h"

// State of the user operations that other parts of the navigator read.
extern u8 prev_apstb;          // 0xFF: the audio stream is chosen again at the next VOB
extern u32 resume_prev_state;  // nav_state before STOP
extern u8 tmp_disc_type;       // the last start-up's init_nav result
extern u8 stepDir;             // 0 forward, 1 backward
extern u8 zoom_cursor_flg;     // zoom panning: 0 none, 1 left, 2 right, 3 up, 4 down
extern u8 pre_menu_next_pgn;   // the program to return to from a menu

void nav_play(const tagNAV_MSG& msg);
void nav_fast_forward(const tagNAV_MSG& msg);
void nav_slow_forward(const tagNAV_MSG& msg);
void nav_slow_backward(const tagNAV_MSG& msg);
void nav_fast_backward(const tagNAV_MSG& msg);
void nav_stop(const tagNAV_MSG& msg);
void nav_step_forward(const tagNAV_MSG& msg);
void nav_step_backward(const tagNAV_MSG& msg);
void nav_title_menu(const tagNAV_MSG& msg);
void nav_title_play(const tagNAV_MSG& msg);
void nav_chapter_play(const tagNAV_MSG& msg);
void nav_time_search(const tagNAV_MSG& msg);
void nav_repeat(const tagNAV_MSG& msg);
void nav_ab_repeat(const tagNAV_MSG& msg);
void nav_go_up(const tagNAV_MSG& msg);
void nav_restart_chapter(const tagNAV_MSG& msg);
void nav_cursor(const tagNAV_MSG& msg);  // messages 28 to 31
void nav_enter(const tagNAV_MSG& msg);
void nav_audio_stream(const tagNAV_MSG& msg);
void nav_subpicture_stream(const tagNAV_MSG& msg);
void nav_angle(const tagNAV_MSG& msg);
void nav_root_menu(const tagNAV_MSG& msg);
void nav_next_chapter(const tagNAV_MSG& msg);
void nav_prev_chapter(const tagNAV_MSG& msg);
void nav_subpicture_display(const tagNAV_MSG& msg);
void nav_zoom(const tagNAV_MSG& msg);
void nav_button_number(const tagNAV_MSG& msg);
void nav_parental_answer(const tagNAV_MSG& msg);
void nav_play_location(const tagNAV_MSG& msg);
