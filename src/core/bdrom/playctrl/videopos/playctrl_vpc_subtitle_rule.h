// What follows every change of the primary video window: subtitles are shown
// or hidden as PSR 2 asks while the video fills the output, and only forced
// subtitles are turned off while it does not.
#pragma once

#include "core/bdrom/playctrl/engine/pbc_handle.h"

// fn names the caller in the log line of a failed full-screen test, which
// counts as not full screen.
void PbcApplySubtitleDisplayRule(tagPBC_HANDLE* handle, const char* fn);
