// Audio mute reasons: every owner of a temporary mute (trick play, abrupt
// stop, output re-configuration, standby, media-file stop, the host's
// streaming player) holds one bit, and the platform is told only when a
// target's reason mask turns empty or non-empty, so one owner's un-mute never
// lifts another's. Beside them the host's own per-output mute, kept apart
// from the reasons, and the re-application of the whole mute state.
//
// peAudioMute, peAudioUnMute and peAudioReapplyMutes are declared with stream
// control's calls in pe_iconfig.h.
//
// Decisions recorded here:
// - PEiConfigureAMGetStreamMute answers PE_INVALID_PARAM (0x8000000A) for
//   a stream number above 10 and leaves *mute as it was.
#pragma once

#include <string>

#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

// Mute reason bits.
enum : u32 {
    PE_MUTE_REASON_TRICKPLAY_OUTPUT = 0x1,
    PE_MUTE_REASON_TRICKPLAY_PRIMARY = 0x2,
    PE_MUTE_REASON_TRICKPLAY_SECONDARY = 0x4,
    PE_MUTE_REASON_ADJUST_VIDEO_OUTPUT = 0x8,
    PE_MUTE_REASON_NETFLIX = 0x10,
    PE_MUTE_REASON_STANDBY = 0x40,
    PE_MUTE_REASON_ABRUPTSTOP_OUTPUT = 0x80,
    PE_MUTE_REASON_ABRUPTSTOP_PRIMARY = 0x100,
    PE_MUTE_REASON_ABRUPTSTOP_SECONDARY = 0x200,
    PE_MUTE_REASON_MEDIAFILESTOP = 0x400
};

// Reasons routed to the primary and the secondary stream; every other bit
// mutes all outputs.
inline constexpr u32 kPeMutePrimaryStreamMask = 0x102;
inline constexpr u32 kPeMuteSecondaryStreamMask = 0x204;

// Host output numbers of PEiConfigureAMSetMute / PEiConfigureAMGetMute.
enum : u32 {
    PE_AM_OUTPUT_STEREO = 0,
    PE_AM_OUTPUT_MULTICHANNEL = 1,
    PE_AM_OUTPUT_HDMI = 2,
    PE_AM_OUTPUT_SPDIF = 3,
    PE_AM_OUTPUT_ALL = 4,
    PE_AM_OUTPUT_COUNT = 5
};

extern "C" {

// The three mask operations: mute != 0 adds the reasons, 0 removes them.
// They take no lock (peAudioMute / peAudioUnMute call them under
// g_bdvdMutex; the re-configuration's un-mute timer calls the all-outputs
// one directly). Reasons 0 are logged and stand for every reason. PE status.
u32 peiconfigAudioAllOutputMute(void* pe, int mute, u32 reasons);
u32 peiconfigAudioPrimaryStreamMute(void* pe, int mute, u32 reasons);
u32 peiconfigAudioSecondaryStreamMute(void* pe, int mute, u32 reasons);

// The host's mute of one output (host output numbers); an output of 5 or
// more changes nothing. PE status.
u32 PEiConfigureAMSetMute(void* pe, u32 output, int mute);
// The stored host mute of one output, not the effective one.
u32 PEiConfigureAMGetMute(void* pe, u32 output, u32* mute);
// The stream-mute value last given to mixer stream 0 to 10.
u32 PEiConfigureAMGetStreamMute(void* pe, u32 stream, u32* mute);

// Logs the labels of the reason bits set, lowest first, as one bare line;
// nothing for 0. Every log line of this engine ends its line, so callers that
// put the labels after a text of their own use PeMuteReasonLabels instead.
void peiconfigPrintMuteReasons(u32 mask);

}  // extern "C"

// The effective mute the platform is kept at. Output 5 (all): a reason of
// all outputs or the host's all-outputs mute; outputs 0 to 4: the host's
// mute. Stream 0 / 1: a primary / secondary reason or the stream mute value;
// streams 2 to 10: the stream mute value. False outside the tables.
bool PeEffectiveOutputMute(const tagICONFIGUREHANDLE& h, u32 output);
bool PeEffectiveStreamMute(const tagICONFIGUREHANDLE& h, u32 stream);

// The labels of the bits set, lowest first, each with its leading blank
// (" TrickPlay Output", " Unknown[0x00000800]"); empty for 0.
std::string PeMuteReasonLabels(u32 mask);
