// Output re-configuration: brings the two platform displays, the HDMI output
// and the DirectFB video mode in line with the settings, the source and the
// TV, behind a display and audio mute (reason 0x8) that a 1000 ms timer lifts
// when decoders had to be frozen for the switch. Also the display blanking,
// the presentation-start handling of display message 11 and the source
// format setter (declared with stream control's calls in pe_iconfig.h).
//
// Decisions recorded here:
// - peiConfigAdjustVideoOutputProc takes its "changed" result as u32*
//   (null: not wanted); the display task and the setters pass 0.
// - A failed DirectFB video-mode change is logged and makes the run return
//   PE_FAILURE; the run still finishes (mutes lifted, mutex given, status
//   event sent) instead of ending the process.
// - The un-mute timer's procedure takes the configuration handle as void*,
//   the OS layer's timer argument; it holds g_bdvdMutex while it lifts
//   reason 0x8 (the mask operation takes no lock of its own). It lifts
//   nothing when a newer switch armed the timer again while it waited for the
//   mutex: that firing un-mutes the newer switch.
// - A run whose un-mute timer cannot be armed un-mutes at its end, as for a
//   change that froze nothing, instead of staying muted.
// - The display status is compared with and stored into lastDisplayStatus
//   before g_bdvdMutex is given (the event itself goes out after): runs on
//   different threads would otherwise race on that record. A run does not
//   send a status older than one another run has already sent.
// - The presentation start does not pass the source format to stream
//   control while stream control is being deleted (its fExit set).
// - The re-configuration mutes and un-mutes audio through the all-outputs
//   mask operation, not peAudioMute/peAudioUnMute: it holds g_bdvdMutex,
//   which those take.
#pragma once

#include <atomic>

#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

// 1 from start-up until the first PEiConfigureSetVideoPlaneVisible call
// clears it (under g_bdvdMutex); while set the re-configuration does nothing.
extern std::atomic<u32> g_awaitingFirstPlaneVisible;

extern "C" {

// PE status; 0 also for the early returns (not at full power, no change,
// waiting for the first visible plane). changed, when given, receives 1 when
// the displays were muted for this change or the HDMI signal changed.
u32 peiConfigAdjustVideoOutputProc(void* pe, const char* callerName, u32* changed);

// Lifts audio reason 0x8 and un-mutes both displays (or keeps them muted
// while the video is blanked); the caller holds g_bdvdMutex.
void peiConfigAdjustVideoOutputUnmuteDisplays(tagICONFIGUREHANDLE* handle);

// The un-mute timer's procedure: the argument is the configuration handle.
void peiConfigUnmuteDisplayTimerProc(void* handle);

// Blanks (non-zero) or shows the video on both displays; 0.
u32 PEiConfigureBlankVideoOutput(void* pe, u32 blank);

// Display message 11: derives the source format from the primary decoder
// and re-configures when it or the requested aspect changed.
u32 peiconfigPresentationStartNotify(void* pe);

}  // extern "C"
