// Conversions between the engine's stream values and the decoder platform's,
// and the fillers of the platform's decode-parameter records.
//
// None of these fails: an unmapped value is logged and answered with a fixed
// fallback, so a navigator handing an odd value still gets a playable setting.
// The reverse conversions take plain integers because the platform reports
// values its own enumerations may not list.
#pragma once

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_repackage.h"
#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

// The platform's format for DTS on an audio CD (the engine's audio type 15).
inline constexpr bdvd_audio_format_e kBdvdAudioFormatDtsCd = bdvd_audio_format_139;

// cPEConsumer derives from this, so the conversions read as cPEConsumer::... .
struct cPEConsumerConversions {
    // Repackage stream type of a media-file stream type (10..13); 3 otherwise.
    static bdvd_playback_stream_type_e pe2bdvd_stream_type(_tagPE_ISTREAMCTRL_STREAM_TYPE type);
    // 18 (none) for a platform type without an engine type.
    static _tagPE_ISTREAMCTRL_STREAM_TYPE bdvd2pe_stream_type(u32 type);

    static bdvd_video_codec_e pe2bdvd_video_codec(_tagPE_ISTREAMCTRL_VIDEO_TYPE type);
    static _tagPE_ISTREAMCTRL_VIDEO_TYPE bdvd2pe_video_codec(u32 codec);

    static bdvd_audio_format_e pe2bdvd_audio_format(_tagPE_ISTREAMCTRL_AUDIO_TYPE type);
    static _tagPE_ISTREAMCTRL_AUDIO_TYPE bdvd2pe_audio_format(u32 format);

    static u32 pe2bdvd_audio_sampling_frequency(_tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY frequency);
    static _tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY bdvd2pe_audio_sampling_frequency(u32 hz);

    static u8 pe2bdvd_audio_number_of_channels(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels);
    static _tagPE_ISTREAMCTRL_AUDIO_CHANNELS bdvd2pe_audio_number_of_channels(u8 count);

    static bdvd_timestamp_mode_e pe2bdvd_timestamp_mode(_tagPE_ISTREAMCTRL_TIMESTAMP_MODE mode);
    static _tagPE_ISTREAMCTRL_TIMESTAMP_MODE bdvd2pe_timestamp_mode(u32 mode);

    static bdvd_repackage_header_endianness pe2bdvd_audio_endianness(
        _tagPE_ICONFIGURE_AUDIO_ENDIANNESS_MODE mode);
    static _tagPE_ICONFIGURE_AUDIO_ENDIANNESS_MODE bdvd2pe_audio_endianness(u32 endianness);

    // Frames per 1000 seconds.
    static u32 pe2bdvd_video_frame_rate(_tagPE_VIDEO_FRAME_RATE rate);
    static _tagPE_VIDEO_FRAME_RATE bdvd2pe_video_frame_rate(u32 framesPer1000s);

    // Fill a record that the caller has set to the platform defaults; `spare`
    // is not read. Stores the chosen codec in g_video_params. Always 0.
    static u32 pe2bdvd_video_params(bdvd_decode_video_params* p, _tagPE_ISTREAMCTRL_INPUT input,
                                    _tagPE_VIDEO_FRAME_RATE frameRate, u16 pid, u8 streamId, i32 subStreamId,
                                    _tagPE_ISTREAMCTRL_VIDEO_TYPE type, _tagPE_ISTREAMCTRL_SYNC_MODE sync,
                                    u32 stcOffset, const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attr, u32 spare,
                                    i32 dependentPid, _tagPE_ISTREAMCTRL_INPUT dependentInput);
    // Zero-fills and fills the record; 0, or PE_FAILURE when the channel count
    // cannot be worked out.
    static u32 pe2bdvd_audio_params(bdvd_decode_audio_params* p, _tagPE_ISTREAMCTRL_INPUT input, u16 pid,
                                    u8 streamId, u8 subStreamId, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                    const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attr,
                                    _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset);
};

// Channels the decoder is to produce for a layout; 0, or PE_NULL_POINTER for a
// null `out`. The output configuration reports audio channels with it too.
u32 peNumberOfChannels(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels, _tagPE_ISTREAMCTRL_AUDIO_TYPE audioType,
                       u8* out);

// True while the last video codec chosen by pe2bdvd_video_params is a DivX one.
bool bIsStreamDivx();

// Only its codec word is used: the last codec pe2bdvd_video_params chose. The
// word is written under the platform mutex and read without a lock.
extern bdvd_decode_video_params g_video_params;
