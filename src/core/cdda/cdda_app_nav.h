// What the audio CD navigator's own files share beyond the module record: the
// task's internal message, posting to the task, status events, the current
// track's sectors, the handling of one task message and the shuffle table.
#pragma once

#include "core/cdda/cdda_app_internal.h"

// The prefill-complete handling, sent by the engine's callback to the task so
// that the callback makes no waiting stream-control call. Outside the command
// table; dropped like any command while stopped.
inline constexpr u8 CDDA_CMD_PREFILL_DONE = 0x80;

// Posts a message to the task's queue; 0, or the queue's result after the
// failure line naming `function` has been logged.
int cddaPost(const char* function, const tagCDDAAPPMESSAGE& message, i32 timeout);
// Sends a status event to the host; a failure is logged and changes nothing.
void cddaSendStatus(u32 type, uintptr_t p1 = 0, uintptr_t p2 = 0);
// Reads the current track's first and last sector into the record.
void cddaLoadTrackSectors();
// The task's handling of one message (cdda_app_play.cpp).
void cddaRunMessage(const tagCDDAAPPMESSAGE& message);

// Random order (cdda_shuffle.cpp). Fills the table with the tracks first to
// last (at most 99) in an order drawn from `seed`, position 0.
void cddaShuffleFill(u8 first, u8 last, u32 seed);
// The seed of a switch-on: the tick count, or the test's fixed seed.
u32 cddaShuffleSeed();
// The next entry (wrapping after the last), and the one before the entry
// last taken (wrapping before the first); both move the position.
u8 cddaShuffleNext();
u8 cddaShufflePrevious();
