// The cell sequencing functions the navigation task calls, standing in for
// the library's in this binary (cell_doubles.cpp): the task's tests see which
// of them it called, without a reader or a decoder behind them.
#pragma once

#include <atomic>
#include <string>

#include "util/types.h"

namespace cell_doubles {

// Calls of `name` (abort_drive_reset_channel, play_ni, send_cell_address,
// disc_error_handle, last_vobu_reached) since the last Clear.
u32 Calls(const std::string& name);
void Clear();
// Runs on the task inside send_cell_address (null: nothing).
void OnSendCellAddress(void (*hook)());

// Used by the stand-ins.
void Note(const char* name);
extern std::atomic<void (*)()> gSendHook;

}  // namespace cell_doubles
