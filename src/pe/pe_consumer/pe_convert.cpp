// Engine <-> platform value conversions; exact lookups except the frame rate
// from the platform, which is taken by ranges.
#include "pe/pe_consumer/pe_convert.h"

#include <array>
#include <utility>

#include "util/log.h"

namespace {

// The file name the conversion log lines carry.
constexpr const char* kConvertSource = "src/pe/pe_consumer";

void LogUnknownType(unsigned line, u32 value) {
    AppLog("%s[%u] ERROR: Unknown type %u!\n", kConvertSource, line, value);
}
void LogUnknownValue(unsigned line, u32 value) {
    AppLog("%s[%u] ERROR: Unknown value %u!\n", kConvertSource, line, value);
}

// Engine audio type -> platform format; bdvd_audio_format_none marks a type
// the platform has no format for.
constexpr std::array<bdvd_audio_format_e, 27> kAudioFormat{
    bdvd_audio_format_mpeg,       bdvd_audio_format_mpeg_mc, bdvd_audio_format_lpcm_dvd,
    bdvd_audio_format_lpcm_bd,    bdvd_audio_format_131,     bdvd_audio_format_ac3,
    bdvd_audio_format_ac3_plus,   bdvd_audio_format_truehd,  bdvd_audio_format_dts,
    bdvd_audio_format_dts_hd,     bdvd_audio_format_none,    bdvd_audio_format_none,
    bdvd_audio_format_dts_hd_ma,  bdvd_audio_format_25,      bdvd_audio_format_dts_hd_lbr,
    kBdvdAudioFormatDtsCd,        bdvd_audio_format_mp3,     bdvd_audio_format_none,
    bdvd_audio_format_aac,        bdvd_audio_format_aac_2,   bdvd_audio_format_aac_plus,
    bdvd_audio_format_aac_plus_2, bdvd_audio_format_wma,     bdvd_audio_format_pcm,
    bdvd_audio_format_wma_2,      bdvd_audio_format_8,
    bdvd_audio_format_none,  // 26 none: 0 is its mapping
};

constexpr std::array<u32, 11> kSamplingHz{11025, 12000, 16000, 22050,  24000, 32000,
                                          44100, 48000, 96000, 192000, 8000};

constexpr std::array<u32, 11> kFramesPer1000s{0,     23976, 24000, 25000, 29970, 30000,
                                              50000, 59949, 60000, 12000, 8000};

}  // namespace

bdvd_playback_stream_type_e cPEConsumerConversions::pe2bdvd_stream_type(_tagPE_ISTREAMCTRL_STREAM_TYPE type) {
    switch (type) {
        case PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS:
            return bdvd_playback_stream_type_program;
        case PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_ES:
            return bdvd_playback_stream_type_elementary;
        case PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS:
            return bdvd_playback_stream_type_transport;
        case PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_SP:
            return bdvd_playback_stream_type_source_packets;
        default:
            LogUnknownType(__LINE__, static_cast<u32>(type));
            return bdvd_playback_stream_type_program;
    }
}

_tagPE_ISTREAMCTRL_STREAM_TYPE cPEConsumerConversions::bdvd2pe_stream_type(u32 type) {
    switch (type) {
        case bdvd_playback_stream_type_source_packets:
            return PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_SP;
        case bdvd_playback_stream_type_transport:
            return PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS;
        case bdvd_playback_stream_type_program:
            return PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS;
        case bdvd_playback_stream_type_elementary:
            return PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_ES;
        default:
            LogUnknownType(__LINE__, type);
            return PE_ISTREAMCTRL_STREAM_TYPE_NONE;
    }
}

bdvd_video_codec_e cPEConsumerConversions::pe2bdvd_video_codec(_tagPE_ISTREAMCTRL_VIDEO_TYPE type) {
    switch (type) {
        case PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2:
            return bdvd_video_codec_mpeg2;
        case PE_ISTREAMCTRL_VIDEO_TYPE_AVC:
            return bdvd_video_codec_avc;
        case PE_ISTREAMCTRL_VIDEO_TYPE_VC1:
            return bdvd_video_codec_vc1;
        case PE_ISTREAMCTRL_VIDEO_TYPE_MPEG1:
            return bdvd_video_codec_mpeg1;
        case PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_1:
            return bdvd_video_codec_divx_b;
        case PE_ISTREAMCTRL_VIDEO_TYPE_VC1_2:
            return bdvd_video_codec_vc1_2;
        case PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_0:
            return bdvd_video_codec_divx_a;
        default:
            LogUnknownValue(__LINE__, static_cast<u32>(type));
            return bdvd_video_codec_mpeg2;
    }
}

_tagPE_ISTREAMCTRL_VIDEO_TYPE cPEConsumerConversions::bdvd2pe_video_codec(u32 codec) {
    switch (codec) {
        case bdvd_video_codec_mpeg1:
            return PE_ISTREAMCTRL_VIDEO_TYPE_MPEG1;
        case bdvd_video_codec_mpeg2:
            return PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2;
        case bdvd_video_codec_divx_a:
            return PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_0;
        case bdvd_video_codec_divx_b:
            return PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_1;
        case bdvd_video_codec_avc:
            return PE_ISTREAMCTRL_VIDEO_TYPE_AVC;
        case bdvd_video_codec_vc1:
            return PE_ISTREAMCTRL_VIDEO_TYPE_VC1;
        case bdvd_video_codec_vc1_2:
            return PE_ISTREAMCTRL_VIDEO_TYPE_VC1_2;
        default:
            LogUnknownValue(__LINE__, codec);
            return PE_ISTREAMCTRL_VIDEO_TYPE_NONE;
    }
}

bdvd_audio_format_e cPEConsumerConversions::pe2bdvd_audio_format(_tagPE_ISTREAMCTRL_AUDIO_TYPE type) {
    if (type == PE_ISTREAMCTRL_AUDIO_TYPE_NONE) return bdvd_audio_format_none;
    if (type >= 0 && static_cast<std::size_t>(type) < kAudioFormat.size() &&
        kAudioFormat[static_cast<std::size_t>(type)] != bdvd_audio_format_none)
        return kAudioFormat[static_cast<std::size_t>(type)];
    LogUnknownValue(__LINE__, static_cast<u32>(type));
    return bdvd_audio_format_ac3;
}

_tagPE_ISTREAMCTRL_AUDIO_TYPE cPEConsumerConversions::bdvd2pe_audio_format(u32 format) {
    if (format == bdvd_audio_format_none) return PE_ISTREAMCTRL_AUDIO_TYPE_NONE;
    // The decoder's own lossless format means the same stream as the file one.
    if (format == bdvd_audio_format_truehd_bd) return PE_ISTREAMCTRL_AUDIO_TYPE_TRUEHD;
    for (std::size_t t = 0; t < PE_ISTREAMCTRL_AUDIO_TYPE_NONE; ++t)
        if (kAudioFormat[t] != bdvd_audio_format_none && static_cast<u32>(kAudioFormat[t]) == format)
            return static_cast<_tagPE_ISTREAMCTRL_AUDIO_TYPE>(t);
    LogUnknownValue(__LINE__, format);
    return PE_ISTREAMCTRL_AUDIO_TYPE_AC3;
}

u32 cPEConsumerConversions::pe2bdvd_audio_sampling_frequency(
    _tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY frequency) {
    if (frequency >= 0 && static_cast<std::size_t>(frequency) < kSamplingHz.size())
        return kSamplingHz[static_cast<std::size_t>(frequency)];
    // "None given" is our own value, not an unknown one: a consumer that
    // takes its audio off the decoder passes it on purpose.
    if (frequency == PE_ISTREAMCTRL_AUDIO_FS_NONE) return 48000;
    LogUnknownValue(__LINE__, static_cast<u32>(frequency));
    return 48000;
}

_tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY cPEConsumerConversions::bdvd2pe_audio_sampling_frequency(u32 hz) {
    for (std::size_t f = 0; f < kSamplingHz.size(); ++f)
        if (kSamplingHz[f] == hz) return static_cast<_tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY>(f);
    LogUnknownValue(__LINE__, hz);
    return PE_ISTREAMCTRL_AUDIO_FS_48000;
}

u8 cPEConsumerConversions::pe2bdvd_audio_number_of_channels(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels) {
    if (channels == PE_ISTREAMCTRL_AUDIO_CHANNELS_MONO) return 1;
    if (channels >= PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO && channels <= PE_ISTREAMCTRL_AUDIO_CHANNELS_8)
        return static_cast<u8>(channels);
    LogUnknownValue(__LINE__, static_cast<u32>(channels));
    return 2;
}

_tagPE_ISTREAMCTRL_AUDIO_CHANNELS cPEConsumerConversions::bdvd2pe_audio_number_of_channels(u8 count) {
    if (count == 1) return PE_ISTREAMCTRL_AUDIO_CHANNELS_MONO;
    if (count >= 2 && count <= 8) return static_cast<_tagPE_ISTREAMCTRL_AUDIO_CHANNELS>(count);
    LogUnknownValue(__LINE__, count);
    return PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO;
}

bdvd_timestamp_mode_e cPEConsumerConversions::pe2bdvd_timestamp_mode(_tagPE_ISTREAMCTRL_TIMESTAMP_MODE mode) {
    switch (mode) {
        case PE_ISTREAMCTRL_TIMESTAMP_MODE_DECODE:
            return bdvd_timestamp_mode_decode;
        case PE_ISTREAMCTRL_TIMESTAMP_MODE_DISPLAY:
            return bdvd_timestamp_mode_display;
        default:
            LogUnknownType(__LINE__, static_cast<u32>(mode));
            return bdvd_timestamp_mode_decode;
    }
}

_tagPE_ISTREAMCTRL_TIMESTAMP_MODE cPEConsumerConversions::bdvd2pe_timestamp_mode(u32 mode) {
    switch (mode) {
        case bdvd_timestamp_mode_decode:
            return PE_ISTREAMCTRL_TIMESTAMP_MODE_DECODE;
        case bdvd_timestamp_mode_display:
            return PE_ISTREAMCTRL_TIMESTAMP_MODE_DISPLAY;
        default:
            LogUnknownType(__LINE__, mode);
            return PE_ISTREAMCTRL_TIMESTAMP_MODE_DECODE;
    }
}

bdvd_repackage_header_endianness cPEConsumerConversions::pe2bdvd_audio_endianness(
    _tagPE_ICONFIGURE_AUDIO_ENDIANNESS_MODE mode) {
    switch (mode) {
        case PE_ICONFIGURE_AUDIO_ENDIANNESS_0:
            return bdvd_repackage_endianness_0;
        case PE_ICONFIGURE_AUDIO_ENDIANNESS_1:
            return bdvd_repackage_endianness_1;
        default:
            LogUnknownType(__LINE__, static_cast<u32>(mode));
            return bdvd_repackage_endianness_0;
    }
}

_tagPE_ICONFIGURE_AUDIO_ENDIANNESS_MODE cPEConsumerConversions::bdvd2pe_audio_endianness(u32 endianness) {
    switch (endianness) {
        case bdvd_repackage_endianness_0:
            return PE_ICONFIGURE_AUDIO_ENDIANNESS_0;
        case bdvd_repackage_endianness_1:
            return PE_ICONFIGURE_AUDIO_ENDIANNESS_1;
        default:
            LogUnknownType(__LINE__, endianness);
            return PE_ICONFIGURE_AUDIO_ENDIANNESS_0;
    }
}

u32 cPEConsumerConversions::pe2bdvd_video_frame_rate(_tagPE_VIDEO_FRAME_RATE rate) {
    if (rate >= 0 && static_cast<std::size_t>(rate) < kFramesPer1000s.size())
        return kFramesPer1000s[static_cast<std::size_t>(rate)];
    LogUnknownType(__LINE__, static_cast<u32>(rate));
    return 0;
}

_tagPE_VIDEO_FRAME_RATE cPEConsumerConversions::bdvd2pe_video_frame_rate(u32 framesPer1000s) {
    // Upper bounds (exclusive), first match wins; they sit just above each
    // nominal rate so that a slightly drifting platform value still maps.
    static constexpr std::array<std::pair<u32, _tagPE_VIDEO_FRAME_RATE>, 10> kBands{{
        {8001, PE_VIDEO_FRAME_RATE_8},
        {12001, PE_VIDEO_FRAME_RATE_12},
        {23977, PE_VIDEO_FRAME_RATE_23_976},
        {24002, PE_VIDEO_FRAME_RATE_24},
        {25002, PE_VIDEO_FRAME_RATE_25},
        {29980, PE_VIDEO_FRAME_RATE_29_97},
        {30002, PE_VIDEO_FRAME_RATE_30},
        {50002, PE_VIDEO_FRAME_RATE_50},
        {59950, PE_VIDEO_FRAME_RATE_59_94},
        {60002, PE_VIDEO_FRAME_RATE_60},
    }};
    if (framesPer1000s == 0) return PE_VIDEO_FRAME_RATE_NONE;
    for (const auto& [below, rate] : kBands)
        if (framesPer1000s < below) return rate;
    LogUnknownValue(__LINE__, framesPer1000s);
    return PE_VIDEO_FRAME_RATE_NONE;
}
