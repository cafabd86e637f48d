// How the platform's audio decoder renders the programme audio and how loud
// each output plays: karaoke vocal mode, dialogue normalisation, dual-mono
// channel, dynamic range control, downmix mode and coefficients, the
// per-output gain, the reset of every mixer stream level, and two queries
// (the input channels of a mixer stream, the audio attributes the decoder
// sees). Decoder settings are read and written whole under g_bdvdMutex.
//
// Decisions recorded here:
// - The setters take their records and gains as const pointers.
// - The dual-mono mode of the audio attributes goes into the record's third
//   word (reserved2 of stream control's record).
#pragma once

#include <stddef.h>

#include "pe/pe_consumer/pe_types.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

extern "C" {

// Dynamic range control: 16 bytes.
struct _tagPE_ICONFIGURE_AUDIO_DRC_SETTINGS {
    u32 enable_mode;  // 0, 1, 2
    u32 op_mode;      // 0, 1
    u32 drc_switch;   // non-zero: on
    u8 drc_byte[2];   // passed through
    u8 reserved[2];   // ignored
};
static_assert(sizeof(_tagPE_ICONFIGURE_AUDIO_DRC_SETTINGS) == 16);

// Downmix mode (decoder) and coefficients (audio-output configuration): 60 bytes.
struct _tagPE_ICONFIGURE_AUDIO_DOWNMIX_COEFFICIENTS {
    u32 mode;     // 0, 1, 2
    u32 switchA;  // non-zero: on
    u8 coefficientsA[32];
    u32 switchB;
    u8 coefficientsB[16];
};
static_assert(sizeof(_tagPE_ICONFIGURE_AUDIO_DOWNMIX_COEFFICIENTS) == 60);
static_assert(offsetof(_tagPE_ICONFIGURE_AUDIO_DOWNMIX_COEFFICIENTS, switchB) == 40);
static_assert(offsetof(_tagPE_ICONFIGURE_AUDIO_DOWNMIX_COEFFICIENTS, coefficientsB) == 44);

// Every call: PE_INVALID_HANDLE for a null PE handle; PE_FAILURE when the
// decoder's settings cannot be read or written.

// Modes 0 to 3. An invalid mode is logged and not written (the rest is
// written back; the result is the write's); an invalid platform value is
// logged and leaves *mode, result 0.
u32 PEiConfigureAMGetKaraokeVocalMode(void* pe, u32* mode);
u32 PEiConfigureAMSetKaraokeVocalMode(void* pe, u32 mode);
u32 PEiConfigureAMGetDualMonoMode(void* pe, u32* mode);
u32 PEiConfigureAMSetDualMonoMode(void* pe, u32 mode);
// Modes 0 to 2; the setter also switches the downmix on and keeps an invalid
// mode out silently; an invalid platform value fails the getter.
u32 PEiConfigureAMGetDownmixMode(void* pe, u32* mode);
u32 PEiConfigureAMSetDownmixMode(void* pe, u32 mode);
// Mode 1 with its value, 255 (stored with 31, read back as 255, 255), else 0, 0.
u32 PEiConfigureAMGetDialogueNormalization(void* pe, u32* mode, u8* value);
u32 PEiConfigureAMSetDialogueNormalization(void* pe, u32 mode, u8 value);
// The secondary decoder, when open, follows the primary's settings.
u32 PEiConfigureAMGetDynamicRangeControlSettings(void* pe, _tagPE_ICONFIGURE_AUDIO_DRC_SETTINGS* settings);
u32 PEiConfigureAMSetDynamicRangeControlSettings(void* pe,
                                                 const _tagPE_ICONFIGURE_AUDIO_DRC_SETTINGS* settings);
u32 PEiConfigureAMGetDownmixCoefficients(void* pe,
                                         _tagPE_ICONFIGURE_AUDIO_DOWNMIX_COEFFICIENTS* coefficients);
u32 PEiConfigureAMSetDownmixCoefficients(void* pe,
                                         const _tagPE_ICONFIGURE_AUDIO_DOWNMIX_COEFFICIENTS* coefficients);

// Host outputs 0 stereo, 1 multichannel, 2 HDMI, 3 SPDIF, 4 all (setter
// only); eight gains, 1.0 unity. PE_INVALID_STATE without a configuration.
u32 PEiConfigureAMGetGain(void* pe, u32 output, float gains[8]);
u32 PEiConfigureAMSetGain(void* pe, u32 output, const float gains[8]);

// Mixer streams 0 to 9.
u32 PEiConfigureAMGetNumberOfInputChannels(void* pe, u32 stream, u8* count);
// Every mixer stream 0 to 10 back to unity, centred, muted only where a mute
// reason holds it; clears StreamMuteState.
u32 PEiConfigureAMResetStreamLevels(void* pe);

// Input 0 primary, any other the secondary decoder. Fills the first three
// words: sampling frequency, channel layout, dual-mono mode (4: none).
u32 PEiStreamCtrlGetAudioAttributes(void* pe, u32 input, _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes);

}  // extern "C"
