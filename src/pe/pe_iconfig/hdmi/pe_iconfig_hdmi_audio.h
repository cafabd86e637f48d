// The HDMI transmitter's audio side and identification: EDID audio types and
// their platform values, the digital output mode, applying a new HDMI audio
// format reported by the audio outputs, and the SPD InfoFrame.
#pragma once

#include "decoder/bdvd_hdmi.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/display/pe_iconfig_formats.h"
#include "util/types.h"

// EDID audio types of the sink record's audioFormats; 17 means no type.
enum : u32 {
    PE_ICONFIGURE_EDID_AUDIO_TYPE_RESERVED = 0,
    PE_ICONFIGURE_EDID_AUDIO_TYPE_PCM = 1,
    PE_ICONFIGURE_EDID_AUDIO_TYPE_WMA_PRO = 15,
    PE_ICONFIGURE_EDID_AUDIO_TYPE_RESERVED_FORMAT_15 = 16,
    PE_ICONFIGURE_EDID_AUDIO_TYPE_NONE = 17
};

// Printed name of an EDID audio type ("EDID_AUDIO_TYPE_..."); a fixed text
// for values outside 0 to 16.
const char* PeEdidAudioTypeName(u32 type);
// peiConfig_bdvd2PE_edid_audio of a raw platform word (any value).
_tagPE_ICONFIGURE_EDID_AUDIO_TYPE PeEdidAudioTypeOfPlatformValue(u32 value);

// The HDMI audio fields of the external video device's sixteen-word state
// record, from word kPeExtStateAudioType on: type, digital-out mode, sample
// rate, the passed-through parameter, the two channel bytes (a word each), a
// zero word, the flag. The record starts with 17 (no type) and 6 (no mode)
// in the first two of them.
inline constexpr u32 kPeExtStateAudioType = 2;
inline constexpr u32 kPeExtStateHdmiAudioFlag = kPeExtStateAudioType + 7;
struct PeExtDeviceHdmiAudio {
    _tagPE_ICONFIGURE_EDID_AUDIO_TYPE type = 17;
    u32 mode = 6;
    u32 sampleRate = 0;
    u32 param = 0;
    u32 channels = 0;
    u32 channelsExtra = 0;
    u32 flag = 0;
};
// Writes them; the default value is "no HDMI audio" (what a disconnect gives,
// keeping the flag).
void PeExtDeviceStateSetHdmiAudio(u32 words[16], const PeExtDeviceHdmiAudio& audio);

extern "C" {

// Platform 0 to 14 give 1 to 15; anything else 17.
_tagPE_ICONFIGURE_EDID_AUDIO_TYPE peiConfig_bdvd2PE_edid_audio(bdvd_edid_audio_format format);
// 1 to 15 give 0 to 14; anything else 15.
bdvd_edid_audio_format peiConfig_PE2bdvd_edid_audio(_tagPE_ICONFIGURE_EDID_AUDIO_TYPE type);
// 0 to 5 give themselves; anything else 6.
u32 peiConfig_PE2bdvd_digital_out_mode(_tagPE_ICONFIGURE_AUDIO_DIGITAL_OUT_MODE mode);

// Writes hdmiAudioChange into the HDMI output's audio settings and has the
// display put it out. mutex 0: no lock taken. 0 or PE_FAILURE.
u32 peiConfigHDMIAudioChange(tagICONFIGUREHANDLE* handle, u32 mutex);
// Sends the SPD InfoFrame; the platform's result.
u32 peiConfigSetSPDInfo(tagICONFIGUREHANDLE* handle);

}  // extern "C"
