// Level controls of the platform mixer's eleven input streams (0 primary
// audio, 1 secondary audio, 2 to 9 the interactive sounds, 10 the eleventh
// stream): gain, pan and mute of a whole stream, and the per-channel gain and
// pan. Gains and pans cross this interface as floats and reach the platform
// as 32-bit fixed point with 2^30 as 1.0; per-channel levels cross it as
// bytes in half-decibel steps, 255 being unity. Gain, mute and pan changes are
// announced as presentation-engine events after the platform lock is given
// back.
//
// Decisions recorded here:
// - Stream ids above 9 are the platform's stream 10 for every call, the
//   stream mute included: its mute value is kept in entry 10 of
//   StreamMuteState.
// - A per-channel level reads back as the byte it was set from (254 reads
//   254): the level is turned back into the nearest step, not truncated to
//   the step below. Levels under the byte 0's (-127.5 dB) read as 0, levels
//   over unity as 255.
// - Gains and pans outside what the fixed-point words hold (below 0.0 or
//   from 4.0 up for a gain, outside -2.0 to 2.0 for a pan, NaN) reach the
//   platform saturated to the word's range (NaN as 0).
#pragma once

#include "util/types.h"

// Data of PE_EVENT_MIXER_STREAM_GAIN.
struct PeMixerGainEventData {
    u32 mute;    // the mute value (stream mute) or the platform's mute flag (gain)
    float gain;  // as passed (gain) or as the platform holds it (mute)
};
static_assert(sizeof(PeMixerGainEventData) == 8);

// Data of PE_EVENT_MIXER_STREAM_PAN: the two values as passed.
struct PeMixerPanEventData {
    float balance;
    float fade;
};
static_assert(sizeof(PeMixerPanEventData) == 8);

inline constexpr u32 kPeMixerChannels = 8;

extern "C" {

// PE status: PE_INVALID_HANDLE for a null PE handle, PE_NULL_POINTER for a
// null array or output, PE_FAILURE when the platform refuses.
u32 PEiConfigureAMSetStreamGain(void* pe, u32 stream, float gain);
u32 PEiConfigureAMGetStreamGain(void* pe, u32 stream, float* gain);
u32 PEiConfigureAMSetStreamPan(void* pe, u32 stream, float balance, float fade);
u32 PEiConfigureAMGetStreamPan(void* pe, u32 stream, float* balance, float* fade);
// Also PE_INVALID_STATE without a configuration. The primary and secondary
// streams stay muted at the platform while a mute reason holds them.
u32 PEiConfigureAMSetStreamMute(void* pe, u32 stream, u32 mute);
u32 PEiConfigureAMSetChannelGain(void* pe, u32 stream, const u8 levels[8]);
u32 PEiConfigureAMGetChannelGain(void* pe, u32 stream, u8 levels[8]);
u32 PEiConfigureAMSetChannelPan(void* pe, u32 stream, const u8 first[8], const u8 second[8]);
u32 PEiConfigureAMGetChannelPan(void* pe, u32 stream, u8 first[8], u8 second[8]);

}  // extern "C"

// The platform stream of a mixer stream id.
constexpr u32 PeMixerPlatformStream(u32 stream) { return stream <= 9 ? stream : 10; }
// A per-channel byte as the platform's level: 255 is 2^30, 0 is 452.
u32 PeChannelLevelFromByte(u8 byte);
// The byte a platform level stands for; 0 for a level of 0.
u8 PeChannelByteFromLevel(u32 level);
