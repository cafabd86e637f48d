// What the key handlers of every playback mode share: the A-B and repeat
// clearing, the return to normal reader play, the PSD links of the current
// list and the track order without playback control.
#pragma once

#include "core/vcd/pbc/pbc.h"

namespace vcd {

// Playback control in force: switched on and a PSD to follow. A disc taken
// as playback-controlled without one plays its tracks, and its keys are
// those of track play.
inline bool pbc_is_on() { return pbc_in_force(); }

// A-B state and repeat mode 0, status event 12 {0}.
void key_clear_ab();
// key_clear_ab when A-B or a repeat mode is set.
void key_clear_repeat();
// Play kinds 5 and 6 restart the reader at normal speed.
void key_back_to_normal();
// Queues the range after point B behind the current one.
void key_restore_after_ab();
// The playback-control key is only offered on discs made for switching.
bool key_pbc_switch_allowed();
// g_pbc_on between 1 and 0.
void key_flip_pbc();
// Plays list `link`; false (and refused) for 0xFFFF.
bool key_link_play(u16 link);
// The current descriptor parsed when it is a play list or a selection list.
bool key_current_play_list(PLAY_LIST& list);
bool key_current_select_list(SELECT_LIST& list);
// Plays item `index` of `list` with its playing time; false when the index
// is outside the list.
bool key_play_list_item(const PLAY_LIST& list, u32 index);
// Without playback control: the next or previous track of the track order,
// with its chapter event, and the time display refreshed.
void key_next_track();
void key_prev_track(u8 step);
// The repeat key's parameter: 0 off, 2 all (track with playback control),
// 4 track; any other value sends event 12 {0} and changes nothing.
void key_set_repeat(uintptr_t parameter);
// The start and end of the current track into `start` and `end`.
void key_track_times(u8* start, u8* end);
// The number key: a selection on the current selection list with playback
// control on, nothing otherwise.
void key_number(uintptr_t number);
// The time search on a disc time that is not doubled on SVCD or HQ-VCD.
void timesearch_disc_time(i32 mode, u32 seconds);

}  // namespace vcd
