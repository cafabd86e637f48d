// Audio output configuration: each call changes or reports one group of the
// platform's audio-output configuration record (digital outputs, SPDIF
// category, multichannel speakers, stereo mode, re-encoder, metadata
// processing, mixer bypass, Neo mode, mixer stream switches), always reading
// the whole record and writing it back under g_bdvdMutex; plus the HDMI audio
// level the output re-configuration derives from the video format.
//
// PEiConfigureAMGetHDMIOutputConfig and PEiConfigureAMSetHDMIOutputConfig are
// declared with stream control's calls in pe_iconfig.h.
//
// Decisions recorded here:
// - The stereo output mode setter takes its word by pointer, like the getter
//   (null: PE_NULL_POINTER).
#pragma once

#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

extern "C" {

// Speaker set-up: 26 words.
struct _tagPE_ICONFIGURE_AUDIO_MULTICHANNEL_CONFIG {
    // 0, 1 or 2 (2 large); LFE 0 or 2. One front size at the platform:
    // setting takes frontLeft for both, reading gives it in both.
    u32 frontLeft;
    u32 frontRight;
    u32 center;
    u32 leftSurround;
    u32 rightSurround;
    u32 lfe;
    u32 leftBack;
    u32 rightBack;
    u32 distance[8];  // same speaker order
    u32 level[8];
    u32 crossover;  // 0 to 3
    u32 extra;      // passed through
};
static_assert(sizeof(_tagPE_ICONFIGURE_AUDIO_MULTICHANNEL_CONFIG) == 104);

struct _tagPE_ICONFIGURE_AUDIO_ENCODER_CONFIG {
    u32 format;       // 0 or 1
    u32 channelMode;  // 0 to 4: the platform's 1, 2, 3, 6, 7
    u32 bitDepth;     // 0 to 2
    u32 enable;       // non-zero on
};
static_assert(sizeof(_tagPE_ICONFIGURE_AUDIO_ENCODER_CONFIG) == 16);

// Four switches; the platform keeps them in the order a, c, b, d.
struct _tagPE_ICONFIGURE_AUDIO_MIXER_STREAM_SETTINGS {
    u32 a;
    u32 b;
    u32 c;
    u32 d;
};
static_assert(sizeof(_tagPE_ICONFIGURE_AUDIO_MIXER_STREAM_SETTINGS) == 16);

// SPDIF categories.
enum : u32 { PE_SPDIF_CATEGORY_DVD = 0, PE_SPDIF_CATEGORY_COUNT = 3 };

// Which digital output peiConfigSetDigAudioOutput changes.
enum : u32 { PE_DIG_AUDIO_OUTPUT_SPDIF = 0, PE_DIG_AUDIO_OUTPUT_HDMI = 1 };

// Every call: PE_INVALID_HANDLE for a null PE handle, PE_NULL_POINTER for a
// null record, PE_FAILURE when the platform's record cannot be read or
// written (or, where said, an invalid value), else 0.

// which 0 SPDIF, 1 HDMI. An invalid mode or rate is logged and left as it
// was; the result is the write's alone.
u32 peiConfigSetDigAudioOutput(void* pe, u32 which,
                               const _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG* config);
u32 PEiConfigureAMSetSPDIFOutputConfig(void* pe, const _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG* config);
u32 PEiConfigureAMGetSPDIFOutputConfig(void* pe, _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG* config);
// 0 DVD, 1, 2; anything else is logged and becomes 0.
u32 PEiConfigureAMSetSPDIFCategory(void* pe, u32 category);

// An invalid value fails the whole set (nothing written) and a platform value
// outside the set fails the get (that word left as it was).
u32 PEiConfigureAMGetMultiChannelOutputConfig(void* pe, _tagPE_ICONFIGURE_AUDIO_MULTICHANNEL_CONFIG* config);
u32 PEiConfigureAMSetMultiChannelOutputConfig(void* pe,
                                              const _tagPE_ICONFIGURE_AUDIO_MULTICHANNEL_CONFIG* config);

u32 PEiConfigureAMGetStereoOutputConfig(void* pe, u32* mode);
u32 PEiConfigureAMSetStereoOutputConfig(void* pe, const u32* mode);

u32 PEiConfigureAMGetEncoderConfig(void* pe, _tagPE_ICONFIGURE_AUDIO_ENCODER_CONFIG* config);
u32 PEiConfigureAMSetEncoderConfig(void* pe, const _tagPE_ICONFIGURE_AUDIO_ENCODER_CONFIG* config);

// *on 1 or 0; 0 and PE_FAILURE when the record cannot be read.
u32 PEiConfigureAMIsMetaDataProcessingOn(void* pe, u32* on);
// Only 1 switches on.
u32 PEiConfigureAMSetMetaDataProcessingOn(void* pe, u32 on);
// Only 1 bypasses.
u32 PEiConfigureAMSetMixerBypass(void* pe, u32 bypass);

// Modes 0 to 2; another mode is logged and changes nothing, but the record is
// still written.
u32 PEiConfigureAMGetNeoMode(void* pe, u32* mode);
u32 PEiConfigureAMSetNeoMode(void* pe, u32 mode);

// Streams 0 to 9 their own switches, any other number the further stream's.
// The setter: PE_INVALID_STATE when stream control does not exist.
u32 PEiConfigureAMGetMixerStreamSettings(void* pe, u32 stream,
                                         _tagPE_ICONFIGURE_AUDIO_MIXER_STREAM_SETTINGS* settings);
u32 PEiConfigureAMSetMixerStreamSettings(void* pe, u32 stream,
                                         const _tagPE_ICONFIGURE_AUDIO_MIXER_STREAM_SETTINGS* settings);

// The HDMI audio level (1 to 3) of a video format and pixel-repetition
// setting. Takes no lock: the re-configuration calls it holding g_bdvdMutex.
u32 peiConfigUpdateHDMIAudioOutput(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format, u32 pixelRepetition);

}  // extern "C"
