// The user operations come with the DVD playback work.
#include "core/dvd/nav_uop.h"
#include "util/not_built.h"

// The handlers here share one signature, so a caller can pass the same navigation message to
// whichever it picks. The parameter has no name because the bodies read nothing from it. A second
// definition of one of these functions linked into the program would clash with its line here, so
// the line goes when another definition comes in.
void nav_play(const tagNAV_MSG&) { NotBuiltYet("nav_play", 0); }
void nav_fast_forward(const tagNAV_MSG&) { NotBuiltYet("nav_fast_forward", 0); }
void nav_slow_forward(const tagNAV_MSG&) { NotBuiltYet("nav_slow_forward", 0); }
void nav_slow_backward(const tagNAV_MSG&) { NotBuiltYet("nav_slow_backward", 0); }
void nav_fast_backward(const tagNAV_MSG&) { NotBuiltYet("nav_fast_backward", 0); }
void nav_stop(const tagNAV_MSG&) { NotBuiltYet("nav_stop", 0); }
void nav_step_forward(const tagNAV_MSG&) { NotBuiltYet("nav_step_forward", 0); }
void nav_step_backward(const tagNAV_MSG&) { NotBuiltYet("nav_step_backward", 0); }
void nav_title_menu(const tagNAV_MSG&) { NotBuiltYet("nav_title_menu", 0); }
void nav_title_play(const tagNAV_MSG&) { NotBuiltYet("nav_title_play", 0); }
void nav_chapter_play(const tagNAV_MSG&) { NotBuiltYet("nav_chapter_play", 0); }
void nav_time_search(const tagNAV_MSG&) { NotBuiltYet("nav_time_search", 0); }
// The string is typed by hand and not derived from the function, so a renamed or copied line needs
// both places changed to keep the reported name right.
void nav_repeat(const tagNAV_MSG&) { NotBuiltYet("nav_repeat", 0); }
void nav_ab_repeat(const tagNAV_MSG&) { NotBuiltYet("nav_ab_repeat", 0); }
void nav_go_up(const tagNAV_MSG&) { NotBuiltYet("nav_go_up", 0); }
void nav_restart_chapter(const tagNAV_MSG&) { NotBuiltYet("nav_restart_chapter", 0); }
void nav_cursor(const tagNAV_MSG&) { NotBuiltYet("nav_cursor", 0); }
void nav_enter(const tagNAV_MSG&) { NotBuiltYet("nav_enter", 0); }
void nav_audio_stream(const tagNAV_MSG&) { NotBuiltYet("nav_audio_stream", 0); }
void nav_subpicture_stream(const tagNAV_MSG&) { NotBuiltYet("nav_subpicture_stream", 0); }
void nav_angle(const tagNAV_MSG&) { NotBuiltYet("nav_angle", 0); }
void nav_root_menu(const tagNAV_MSG&) { NotBuiltYet("nav_root_menu", 0); }
void nav_next_chapter(const tagNAV_MSG&) { NotBuiltYet("nav_next_chapter", 0); }
void nav_prev_chapter(const tagNAV_MSG&) { NotBuiltYet("nav_prev_chapter", 0); }
void nav_subpicture_display(const tagNAV_MSG&) { NotBuiltYet("nav_subpicture_display", 0); }
void nav_zoom(const tagNAV_MSG&) { NotBuiltYet("nav_zoom", 0); }
// The handlers return void, so whatever NotBuiltYet yields is dropped and the caller has no result
// to test.
void nav_button_number(const tagNAV_MSG&) { NotBuiltYet("nav_button_number", 0); }
void nav_parental_answer(const tagNAV_MSG&) { NotBuiltYet("nav_parental_answer", 0); }
void nav_play_location(const tagNAV_MSG&) { NotBuiltYet("nav_play_location", 0); }
