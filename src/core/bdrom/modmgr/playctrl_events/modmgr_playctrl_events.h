// What the playback-control callback's files share: the button commands of
// an interactive-graphics activation and the title-kind status event.
#pragma once

#include <cstdint>

#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "pe/pe_app/pe_events.h"
#include "util/types.h"

namespace modmgr {

// Event 2: the activated button's commands, handed to the HDMV module while
// a movie program runs; every activation the module does not take goes back
// to the graphics decoder.
void ButtonCommands(u32 titleType, tagPE_EVENT_IG_BUTTON_ACTIVATED* record);

// Event 16: status event 60 with the title-kind flags of the running title
// and of the playlist's application type (`applicationType`, may be null).
void SendTitleKind(u32 titleType, const u8* applicationType);

}  // namespace modmgr
