// What the playback control's files share about the PSD buffer and the
// current list.
#pragma once

#include "core/vcd/pbc/pbc.h"

namespace vcd {

// The descriptor at a PSD byte position; null when that lies outside the PSD
// as read (or there is no PSD buffer).
u8* psd_at(u32 byte_offset);

// The current descriptor parsed: kPlayListType into `play`,
// kSelectListType into `select`, 0 for anything else.
u8 pbc_current_list(PLAY_LIST& play, SELECT_LIST& select);

}  // namespace vcd
