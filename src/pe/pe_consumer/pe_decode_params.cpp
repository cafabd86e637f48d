// The platform's video and audio decode-parameter records, filled from the
// engine's values.
#include <atomic>

#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer/pe_convert.h"
#include "util/log.h"

bdvd_decode_video_params g_video_params{};

namespace {

constexpr const char* kParamsSource = "src/pe/pe_consumer";

// Playback channels are opened with index input + 1; 0 names no playback.
constexpr bdvd_playback_index PlaybackIndexOf(i32 input) {
    return input >= 0 && input <= 199 ? static_cast<bdvd_playback_index>(input + 1)
                                      : BDVD_PLAYBACK_INDEX_NONE;
}

struct VideoCodecChoice {
    bdvd_video_codec_e codec;
    u32 divxSubCode;  // 0: not a DivX type, the record's word is left alone
};

// The decoder record names each DivX variant by codec and sub-code, and has a
// codec for the stereoscopic type that the plain conversion lacks.
constexpr VideoCodecChoice ChooseVideoCodec(_tagPE_ISTREAMCTRL_VIDEO_TYPE type) {
    switch (type) {
        case PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2:
            return {bdvd_video_codec_mpeg2, 0};
        case PE_ISTREAMCTRL_VIDEO_TYPE_AVC:
            return {bdvd_video_codec_avc, 0};
        case PE_ISTREAMCTRL_VIDEO_TYPE_VC1:
            return {bdvd_video_codec_vc1, 0};
        case PE_ISTREAMCTRL_VIDEO_TYPE_VC1_2:
            return {bdvd_video_codec_vc1_2, 0};
        case PE_ISTREAMCTRL_VIDEO_TYPE_STEREO:
            return {bdvd_video_codec_stereo, 0};
        case PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_0:
            return {bdvd_video_codec_divx_a, 3};
        case PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_1:
            return {bdvd_video_codec_divx_b, 1};
        case PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_2:
            return {bdvd_video_codec_divx_c, 2};
        case PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_3:
            return {bdvd_video_codec_divx_c, 3};
        case PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_4:
            return {bdvd_video_codec_divx_c, 4};
        case PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_5:
            return {bdvd_video_codec_divx_c, 5};
        default:
            return {bdvd_video_codec_mpeg1, 0};  // MPEG-1, none, and anything unknown
    }
}

// The decoder wants the multichannel MPEG format from three channels on, its
// own lossless format, and the high-resolution DTS format for types 10 and 11,
// so this differs from pe2bdvd_audio_format.
bool ChooseAudioFormat(_tagPE_ISTREAMCTRL_AUDIO_TYPE type, u8 channels, bdvd_audio_format_e* format) {
    switch (type) {
        case PE_ISTREAMCTRL_AUDIO_TYPE_MPEG1:
        case PE_ISTREAMCTRL_AUDIO_TYPE_MPEG2:
            *format = channels < 3 ? bdvd_audio_format_mpeg : bdvd_audio_format_mpeg_mc;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_LPCM_DVD:
            *format = bdvd_audio_format_lpcm_dvd;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_LPCM_BD:
            *format = bdvd_audio_format_lpcm_bd;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_4:
            *format = bdvd_audio_format_131;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_AC3:
            *format = bdvd_audio_format_ac3;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_AC3_PLUS:
            *format = bdvd_audio_format_ac3_plus;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_TRUEHD:
            *format = bdvd_audio_format_truehd_bd;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_DTS:
            *format = bdvd_audio_format_dts;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD:
        case PE_ISTREAMCTRL_AUDIO_TYPE_10:
        case PE_ISTREAMCTRL_AUDIO_TYPE_11:
            *format = bdvd_audio_format_dts_hd;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD_MA:
            *format = bdvd_audio_format_dts_hd_ma;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_13:
            *format = bdvd_audio_format_25;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD_LBR:
            *format = bdvd_audio_format_dts_hd_lbr;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_DTS_CD:
            *format = kBdvdAudioFormatDtsCd;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_MP3:
            *format = bdvd_audio_format_mp3;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_AAC:
            *format = bdvd_audio_format_aac;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_AAC_2:
            *format = bdvd_audio_format_aac_2;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_AAC_PLUS:
            *format = bdvd_audio_format_aac_plus;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_AAC_PLUS_2:
            *format = bdvd_audio_format_aac_plus_2;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_WMA:
            *format = bdvd_audio_format_wma;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_PCM:
            *format = bdvd_audio_format_pcm;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_WMA_2:
            *format = bdvd_audio_format_wma_2;
            return true;
        case PE_ISTREAMCTRL_AUDIO_TYPE_25:
            *format = bdvd_audio_format_8;
            return true;
        default:
            *format = bdvd_audio_format_ac3;
            return false;
    }
}

}  // namespace

u32 peNumberOfChannels(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels, _tagPE_ISTREAMCTRL_AUDIO_TYPE audioType,
                       u8* out) {
    if (out == nullptr) return PE_NULL_POINTER;
    const u32 layout = static_cast<u32>(channels);
    if (layout == PE_ISTREAMCTRL_AUDIO_CHANNELS_MONO)
        *out = 1;
    else if (layout <= PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO)
        *out = 2;  // dual mono decodes as two channels
    else if (layout <= PE_ISTREAMCTRL_AUDIO_CHANNELS_8)
        *out = static_cast<u8>(layout);
    else if (layout == PE_ISTREAMCTRL_AUDIO_CHANNELS_8_B)
        *out = 8;
    else if (layout == PE_ISTREAMCTRL_AUDIO_CHANNELS_BY_CODING)
        *out = audioType == PE_ISTREAMCTRL_AUDIO_TYPE_TRUEHD ||
                       audioType == PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD ||
                       audioType == PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD_MA
                   ? 8
                   : 2;
    else
        *out = 2;
    return PE_SUCCESS;
}

bool bIsStreamDivx() {
    const bdvd_video_codec_e codec = std::atomic_ref(g_video_params.codec).load(std::memory_order_relaxed);
    return codec == bdvd_video_codec_divx_a || codec == bdvd_video_codec_divx_b ||
           codec == bdvd_video_codec_divx_c;
}

u32 cPEConsumerConversions::pe2bdvd_video_params(bdvd_decode_video_params* p, _tagPE_ISTREAMCTRL_INPUT input,
                                                 _tagPE_VIDEO_FRAME_RATE frameRate, u16 pid, u8 streamId,
                                                 i32 subStreamId, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                                 _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                                                 const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attr,
                                                 u32 /*spare*/, i32 dependentPid,
                                                 _tagPE_ISTREAMCTRL_INPUT dependentInput) {
    if (p == nullptr) {
        AppLog("cPEConsumer::pe2bdvd_video_params: NULL record\n");
        return PE_NULL_POINTER;
    }
    p->pid = pid;
    p->stream_id = streamId;
    p->zero_byte = 0;
    p->sub_stream_id = subStreamId == -1 ? 0 : static_cast<u8>(subStreamId);

    const VideoCodecChoice choice = ChooseVideoCodec(type);
    p->codec = choice.codec;
    if (choice.divxSubCode != 0) p->divx_sub_code = choice.divxSubCode;

    p->playback_index = PlaybackIndexOf(input);
    p->sync = sync == PE_ISTREAMCTRL_SYNC_MODE_2 ? 3 : 2;
    p->stc_offset = stcOffset;

    // A negative rate is as unusable as one past the table.
    if (static_cast<u32>(frameRate) < PE_VIDEO_FRAME_RATE_COUNT) {
        p->frame_rate = static_cast<u32>(frameRate);
    } else {
        AppLog("  Unsupported frameRate:    0x%x\n", static_cast<u32>(frameRate));
        p->frame_rate = 0;
    }

    if (type == PE_ISTREAMCTRL_VIDEO_TYPE_STEREO) {
        p->dependent_pid = static_cast<u16>(dependentPid);
        p->dependent_playback_index = PlaybackIndexOf(dependentInput);
    }

    p->timestamp_mode = bdvd_timestamp_mode_decode;
    if (attr != nullptr) {
        if (attr->timestampMode == PE_ISTREAMCTRL_TIMESTAMP_MODE_DISPLAY) {
            p->timestamp_mode = bdvd_timestamp_mode_display;
        } else if (attr->timestampMode != PE_ISTREAMCTRL_TIMESTAMP_MODE_DECODE) {
            AppLog("  Unsupported timestamp mode: %d -- Defaulting to decode order\n",
                   static_cast<i32>(attr->timestampMode));
        }
    }

    std::atomic_ref(g_video_params.codec).store(choice.codec, std::memory_order_relaxed);
    AppLog("cPEConsumer::pe2bdvd_video_params: video codec 0x%x\n", static_cast<u32>(choice.codec));
    return PE_SUCCESS;
}

u32 cPEConsumerConversions::pe2bdvd_audio_params(bdvd_decode_audio_params* p, _tagPE_ISTREAMCTRL_INPUT input,
                                                 u16 pid, u8 streamId, u8 subStreamId,
                                                 _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                                 const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attr,
                                                 _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset) {
    if (p == nullptr) {
        AppLog("cPEConsumer::pe2bdvd_audio_params: NULL record\n");
        return PE_NULL_POINTER;
    }
    *p = bdvd_decode_audio_params{};
    p->pid = pid;
    p->stream_id = streamId;
    p->sub_stream_id = subStreamId == 255 ? 0 : subStreamId;
    p->zero_byte = 0;

    u8 channels = 2;
    if (attr != nullptr) {
        if (peNumberOfChannels(static_cast<_tagPE_ISTREAMCTRL_AUDIO_CHANNELS>(attr->channels), type,
                               &channels) != PE_SUCCESS) {
            AppLog("cPEConsumer::pe2bdvd_audio_params: peNumberOfChannels failed");
            return PE_FAILURE;
        }
        p->sampling_frequency = pe2bdvd_audio_sampling_frequency(
            static_cast<_tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY>(attr->samplingFrequency));
        p->rate_a = attr->rateA;
        p->rate_b = attr->rateB;
        p->stream_flag = 0;
        p->flag_a = attr->flagA > 0 ? 1 : 0;
        p->value = attr->value;
        p->flag_b = attr->flagB > 0 ? 1 : 0;
    } else {
        p->sampling_frequency = 48000;
    }
    p->channels = channels;

    if (!ChooseAudioFormat(type, channels, &p->format))
        AppLog("%s, %d -- UNSUPPORTED AUDIO TYPE %d\n\n", kParamsSource, __LINE__, static_cast<i32>(type));

    p->playback_index = PlaybackIndexOf(input);
    p->sync = sync == PE_ISTREAMCTRL_SYNC_MODE_0 ? 1 : sync == PE_ISTREAMCTRL_SYNC_MODE_2 ? 3 : 2;
    p->stc_offset = stcOffset;
    p->zero_word = 0;
    return PE_SUCCESS;
}
