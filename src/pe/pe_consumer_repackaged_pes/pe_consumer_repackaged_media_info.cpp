// The media stream-info record <-> the platform repackager's header.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer/pe_convert.h"
#include "pe/pe_consumer_repackaged_pes/cPEConsumer_REPACKAGED_MEDIA.h"
#include "util/log.h"

// The header travels inside stream data: its byte positions are the contract
// with the repackager.
static_assert(sizeof(bdvd_repackage_header) == BDVD_REPACKAGE_HEADER_BYTES);
static_assert(offsetof(bdvd_repackage_header, word_a) == 32);
static_assert(offsetof(bdvd_repackage_header, stream_count) == 40);
static_assert(offsetof(bdvd_repackage_header, streams) == 56);
static_assert(offsetof(bdvd_repackage_header, segment_count) == 3656);
static_assert(offsetof(bdvd_repackage_header, segments) == 3664);
static_assert(offsetof(bdvd_repackage_header, header_data_count) == 4240);
static_assert(offsetof(bdvd_repackage_header, header_data) == 4244);
static_assert(sizeof(bdvd_repackage_sub_stream_info) == 200);
static_assert(offsetof(bdvd_repackage_sub_stream_info, language) == 36);
static_assert(offsetof(bdvd_repackage_sub_stream_info, audio_flag_a) == 40);
static_assert(offsetof(bdvd_repackage_sub_stream_info, u.audio.channels) == 52);
static_assert(offsetof(bdvd_repackage_sub_stream_info, u.audio.bits_per_sample) == 53);
static_assert(offsetof(bdvd_repackage_sub_stream_info, u.audio.sampling_frequency) == 56);
static_assert(offsetof(bdvd_repackage_sub_stream_info, u.audio.flag_b) == 60);
static_assert(offsetof(bdvd_repackage_sub_stream_info, u.audio.endianness) == 72);
static_assert(offsetof(bdvd_repackage_sub_stream_info, u.video.frame_rate) == 56);
static_assert(offsetof(bdvd_repackage_sub_stream_info, u.video.timestamp_mode) == 60);
static_assert(offsetof(bdvd_repackage_sub_stream_info, u.subtitle.setup) == 56);
static_assert(PE_MEDIA_SUBTITLE_SETUP_BYTES == BDVD_REPACKAGE_SUBTITLE_SETUP_BYTES);

namespace {

using Conv = cPEConsumerConversions;

constexpr const char* kSource = "src/pe/pe_consumer_repackaged_pes/pe_consumer_repackaged_media_info.cpp";

void LogUnknownType(unsigned line, u32 value) {
    AppLog("%s[%u] ERROR: Unknown type %u!\n", kSource, line, value);
}

// A count read from a record, bounded by the arrays it indexes.
u32 Clamped(const char* function, int line, const char* what, u32 count, u32 limit) {
    if (count <= limit) return count;
    AppLog("%s:%d %s count %u above %u: only %u used\n", function, line, what, count, limit, limit);
    return limit;
}

// The languages the platform knows, by the host's number.
constexpr std::array<bool, 138> kLanguages = [] {
    std::array<bool, 138> known{};
    for (u32 n = 1; n <= 15; ++n) known[n] = true;
    for (u32 n = 50; n <= 54; ++n) known[n] = true;
    for (u32 n = 83; n <= 86; ++n) known[n] = true;
    for (u32 n = 91; n <= 93; ++n) known[n] = true;
    for (u32 n : {20, 24,  27,  30,  35,  38,  40,  42,  46,  62,  67,  68,  75,  76, 80,
                  99, 100, 103, 107, 108, 113, 116, 118, 119, 126, 130, 131, 133, 137})
        known[n] = true;
    return known;
}();

// Engine media format -> platform media type; the engine's MPEG kinds sit
// one step apart from the platform's, MP3 among them.
constexpr std::array<bdvd_repackage_media_type, ZEBU_REPACKAGED_MEDIA_COUNT> kMediaType{
    bdvd_repackage_media_none,    bdvd_repackage_media_avi,    bdvd_repackage_media_asf,
    bdvd_repackage_media_3,       bdvd_repackage_media_mp4,    bdvd_repackage_media_mkv,
    bdvd_repackage_media_mpeg_6,  bdvd_repackage_media_mp3,    bdvd_repackage_media_mpeg_7,
    bdvd_repackage_media_mpeg_8,  bdvd_repackage_media_mpeg_9, bdvd_repackage_media_11,
    bdvd_repackage_media_pcm_wav,
};

// The value itself when it is at most `last`, else 0 with a log line.
u32 SameUpTo(u32 value, u32 last, unsigned line) {
    if (value <= last) return value;
    LogUnknownType(line, value);
    return 0;
}

u8 Flag(u32 value) { return value != 0 ? 1 : 0; }

// An enumeration word of a platform header as the number it holds: the header
// comes from a file, and a value outside the enumeration must not be loaded
// as one.
template <typename E>
u32 Raw(const E& field) {
    static_assert(sizeof(E) == sizeof(u32));
    u32 value;
    std::memcpy(&value, &field, sizeof value);
    return value;
}

}  // namespace

// ---- value conversions ----

bdvd_repackage_media_type cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_media_type(
    _tagZEBU_REPACKAGED_MEDIA_FORMAT format) {
    if (format != ZEBU_REPACKAGED_MEDIA_NONE && format < kMediaType.size()) return kMediaType[format];
    LogUnknownType(__LINE__, format);
    return bdvd_repackage_media_none;
}

_tagZEBU_REPACKAGED_MEDIA_FORMAT cPEConsumer_REPACKAGED_MEDIA::bdvd2pe_media_type(u32 type) {
    if (type != bdvd_repackage_media_none)
        for (u32 f = 1; f < kMediaType.size(); ++f)
            if (static_cast<u32>(kMediaType[f]) == type) return f;
    LogUnknownType(__LINE__, type);
    return ZEBU_REPACKAGED_MEDIA_NONE;
}

bdvd_repackage_seek_support cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_seek_support(
    _tagPE_ICONFIGURE_MEDIA_RANDOM_ACCESS_SUPPORT value) {
    return static_cast<bdvd_repackage_seek_support>(SameUpTo(value, bdvd_repackage_seek_2, __LINE__));
}
_tagPE_ICONFIGURE_MEDIA_RANDOM_ACCESS_SUPPORT cPEConsumer_REPACKAGED_MEDIA::bdvd2pe_seek_support(u32 value) {
    return SameUpTo(value, 2, __LINE__);
}

bdvd_repackage_trick_support cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_trick_support(
    _tagPE_ICONFIGURE_MEDIA_TRICK_MODE_SUPPORT value) {
    return static_cast<bdvd_repackage_trick_support>(SameUpTo(value, bdvd_repackage_trick_3, __LINE__));
}
_tagPE_ICONFIGURE_MEDIA_TRICK_MODE_SUPPORT cPEConsumer_REPACKAGED_MEDIA::bdvd2pe_trick_support(u32 value) {
    return SameUpTo(value, 3, __LINE__);
}

bdvd_repackage_content_affiliation cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_content_affiliation(
    _tagPE_ICONFIGURE_MEDIA_CONTENT_AFFILIATION value) {
    return static_cast<bdvd_repackage_content_affiliation>(
        SameUpTo(value, bdvd_repackage_affiliation_3, __LINE__));
}
_tagPE_ICONFIGURE_MEDIA_CONTENT_AFFILIATION cPEConsumer_REPACKAGED_MEDIA::bdvd2pe_content_affiliation(
    u32 value) {
    return SameUpTo(value, 3, __LINE__);
}

bdvd_repackage_header_index cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_index_type(
    _tagPE_ICONFIGURE_MEDIA_INDEX_TYPE value) {
    return static_cast<bdvd_repackage_header_index>(SameUpTo(value, bdvd_repackage_index_4, __LINE__));
}
_tagPE_ICONFIGURE_MEDIA_INDEX_TYPE cPEConsumer_REPACKAGED_MEDIA::bdvd2pe_index_type(u32 value) {
    return SameUpTo(value, 4, __LINE__);
}

bdvd_repackage_header_segment_type cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_segment_type(
    _tagPE_ICONFIGURE_MEDIA_SEGMENT_TYPE value) {
    if (value >= 1 && value <= 3) return static_cast<bdvd_repackage_header_segment_type>(value);
    LogUnknownType(__LINE__, value);
    return bdvd_repackage_segment_invalid;
}
_tagPE_ICONFIGURE_MEDIA_SEGMENT_TYPE cPEConsumer_REPACKAGED_MEDIA::bdvd2pe_segment_type(u32 value) {
    if (value >= 1 && value <= 3) return value;
    LogUnknownType(__LINE__, value);
    return PE_ICONFIGURE_MEDIA_SEGMENT_INVALID;
}

bdvd_repackage_header_data_type cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_header_data_type(
    _tagPE_ICONFIGURE_MEDIA_DATA_TYPE value) {
    if (value == PE_ICONFIGURE_MEDIA_DATA_1) return bdvd_repackage_data_1;
    LogUnknownType(__LINE__, value);
    return bdvd_repackage_data_invalid;
}
_tagPE_ICONFIGURE_MEDIA_DATA_TYPE cPEConsumer_REPACKAGED_MEDIA::bdvd2pe_header_data_type(u32 value) {
    if (value == bdvd_repackage_data_1) return PE_ICONFIGURE_MEDIA_DATA_1;
    LogUnknownType(__LINE__, value);
    return PE_ICONFIGURE_MEDIA_DATA_INVALID;
}

bdvd_repackage_subtitle_format cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_subtitle_type(
    _tagPE_ISTEAMCTRL_SUBTITLE_TYPE value) {
    if (value < PE_ISTREAMCTRL_SUBTITLE_TYPE_NONE)
        return static_cast<bdvd_repackage_subtitle_format>(value + 1);
    LogUnknownType(__LINE__, value);
    return bdvd_repackage_subtitle_none;
}
_tagPE_ISTEAMCTRL_SUBTITLE_TYPE cPEConsumer_REPACKAGED_MEDIA::bdvd2pe_subtitle_type(u32 value) {
    if (value >= bdvd_repackage_subtitle_xsub_alpha && value <= bdvd_repackage_subtitle_ssa_2)
        return value - 1;
    LogUnknownType(__LINE__, value);
    return PE_ISTREAMCTRL_SUBTITLE_TYPE_NONE;
}

bdvd_repackage_language_type_e cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_language_type(
    ZEBU_MULTI_LANGUAGE language) {
    return language < kLanguages.size() && kLanguages[language] ? language : 0;
}
ZEBU_MULTI_LANGUAGE cPEConsumer_REPACKAGED_MEDIA::bdvd2pe_language_type(u32 language) {
    return language < kLanguages.size() && kLanguages[language] ? language : 0;
}

// ---- one stream ----

u32 cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_media_stream_info(const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO* in,
                                                            bdvd_repackage_sub_stream_info* out) {
    out->language = pe2bdvd_language_type(in->language);
    out->stream_number = in->streamId;
    out->pes_id = in->pesId;
    out->pes_sub_stream_id = in->subStreamId;
    out->word_c = in->platformWordC;
    out->word_d = in->platformWordD;
    out->word_e = in->platformWordE;
    // Only a kind the platform knows is stored as one.
    if (in->kind >= PE_MEDIA_SUB_STREAM_AUDIO && in->kind <= PE_MEDIA_SUB_STREAM_OTHER)
        out->kind = static_cast<bdvd_repackage_stream_kind>(in->kind);
    switch (in->kind) {
        case PE_MEDIA_SUB_STREAM_AUDIO: {
            const auto& a = in->audio;
            auto& o = out->u.audio;
            o.format = Conv::pe2bdvd_audio_format(a.audioType);
            o.sampling_frequency = Conv::pe2bdvd_audio_sampling_frequency(a.samplingFrequency);
            o.channels = Conv::pe2bdvd_audio_number_of_channels(a.channels);
            o.bits_per_sample = static_cast<u8>(a.bitsPerSample);
            out->audio_word_a = a.audioWordA;
            o.word_b = a.audioWordB;
            o.word_c = a.audioWordC;
            out->audio_flag_a = Flag(a.audioFlagA);
            o.flag_b = Flag(a.audioFlagB);
            o.endianness = Conv::pe2bdvd_audio_endianness(a.endianness);
            if (o.format == bdvd_audio_format_none || a.samplingFrequency == PE_ISTREAMCTRL_AUDIO_FS_NONE ||
                a.channels == PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE) {
                AppLog("%s:%d Invalid audio track. Unsupported stream %p\n", __func__, __LINE__,
                       static_cast<const void*>(in));
                return PE_FAILURE;
            }
            return PE_SUCCESS;
        }
        case PE_MEDIA_SUB_STREAM_VIDEO: {
            const auto& v = in->video;
            auto& o = out->u.video;
            if (v.videoType == PE_ISTREAMCTRL_VIDEO_TYPE_NONE) {
                AppLog("%s:%d Invalid video track. Unsupported stream %p\n", __func__, __LINE__,
                       static_cast<const void*>(in));
                return PE_FAILURE;
            }
            o.codec = Conv::pe2bdvd_video_codec(v.videoType);
            o.timestamp_mode = Conv::pe2bdvd_timestamp_mode(v.timestampMode);
            o.value_a = static_cast<u16>(v.videoValueA);
            o.value_b = static_cast<u16>(v.videoValueB);
            o.frame_rate = Conv::pe2bdvd_video_frame_rate(v.frameRateCode);
            return PE_SUCCESS;
        }
        case PE_MEDIA_SUB_STREAM_SUBTITLE: {
            const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES& t = in->subtitle;
            auto& o = out->u.subtitle;
            o.format = pe2bdvd_subtitle_type(t.subtitleType);
            o.value_a = static_cast<u16>(t.subtitleValueA);
            o.value_b = static_cast<u16>(t.subtitleValueB);
            std::memcpy(o.setup, t.subtitleSetup, sizeof o.setup);
            if (o.format == bdvd_repackage_subtitle_none) {
                AppLog("%s:%d subtitle graphics mode not set. Unsupported stream %p\n", __func__, __LINE__,
                       static_cast<const void*>(in));
                return PE_FAILURE;
            }
            return PE_SUCCESS;
        }
        case PE_MEDIA_SUB_STREAM_OTHER:
            return PE_SUCCESS;
        default:
            AppLog("%s:%d Unknown stream type %d. Unsupported stream %p\n", __func__, __LINE__,
                   static_cast<int>(in->kind), static_cast<const void*>(in));
            out->kind = bdvd_repackage_stream_none;
            return PE_FAILURE;
    }
}

u32 cPEConsumer_REPACKAGED_MEDIA::bdvd2pe_media_stream_info(const bdvd_repackage_header*,
                                                            const bdvd_repackage_sub_stream_info* in,
                                                            _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO* out) {
    out->language = bdvd2pe_language_type(in->language);
    out->streamId = in->stream_number;
    out->pesId = in->pes_id;
    out->subStreamId = in->pes_sub_stream_id;
    out->platformWordC = in->word_c;
    out->platformWordD = in->word_d;
    out->platformWordE = in->word_e;
    out->kind = Raw(in->kind);
    switch (Raw(in->kind)) {
        case PE_MEDIA_SUB_STREAM_AUDIO: {
            const auto& a = in->u.audio;
            auto& o = out->audio;
            o.audioType = Conv::bdvd2pe_audio_format(Raw(a.format));
            o.samplingFrequency = Conv::bdvd2pe_audio_sampling_frequency(a.sampling_frequency);
            o.channels = Conv::bdvd2pe_audio_number_of_channels(a.channels);
            o.audioWordD = 4;
            o.bitsPerSample = a.bits_per_sample;
            o.audioWordA = in->audio_word_a;
            o.audioWordB = a.word_b;
            o.audioWordC = a.word_c;
            o.audioFlagA = Flag(in->audio_flag_a);
            o.audioFlagB = Flag(a.flag_b);
            o.endianness = Conv::bdvd2pe_audio_endianness(Raw(a.endianness));
            if (o.audioType == PE_ISTREAMCTRL_AUDIO_TYPE_NONE ||
                o.samplingFrequency == PE_ISTREAMCTRL_AUDIO_FS_NONE ||
                o.channels == PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE) {
                AppLog("%s:%d Invalid audio track. Unsupported stream %p\n", __func__, __LINE__,
                       static_cast<const void*>(in));
                return PE_FAILURE;
            }
            return PE_SUCCESS;
        }
        case PE_MEDIA_SUB_STREAM_VIDEO: {
            const auto& v = in->u.video;
            auto& o = out->video;
            o.videoType = Conv::bdvd2pe_video_codec(Raw(v.codec));
            o.timestampMode = Conv::bdvd2pe_timestamp_mode(Raw(v.timestamp_mode));
            o.videoValueA = v.value_a;
            o.videoValueB = v.value_b;
            o.frameRate = v.frame_rate / 1000;
            o.reserved = 0;
            o.frameRateCode = Conv::bdvd2pe_video_frame_rate(v.frame_rate);
            if (o.videoType == PE_ISTREAMCTRL_VIDEO_TYPE_NONE) {
                AppLog("%s:%d Invalid video track. Unsupported stream %p\n", __func__, __LINE__,
                       static_cast<const void*>(in));
                return PE_FAILURE;
            }
            return PE_SUCCESS;
        }
        case PE_MEDIA_SUB_STREAM_SUBTITLE: {
            const auto& s = in->u.subtitle;
            _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES& t = out->subtitle;
            t.subtitleType = bdvd2pe_subtitle_type(Raw(s.format));
            t.subtitleValueA = s.value_a;
            t.subtitleValueB = s.value_b;
            std::memcpy(t.subtitleSetup, s.setup, sizeof s.setup);
            // The manager reads the set-up block as a string that may fill it.
            t.subtitleSetupEnd = 0;
            if (t.subtitleType == PE_ISTREAMCTRL_SUBTITLE_TYPE_NONE) {
                AppLog("%s:%d subtitle graphics mode not set. Unsupported stream %p\n", __func__, __LINE__,
                       static_cast<const void*>(in));
                return PE_FAILURE;
            }
            return PE_SUCCESS;
        }
        case PE_MEDIA_SUB_STREAM_OTHER:
            return PE_SUCCESS;
        default:
            AppLog("%s:%d Unknown stream type %d. Unsupported stream %p\n", __func__, __LINE__,
                   static_cast<int>(Raw(in->kind)), static_cast<const void*>(in));
            out->kind = PE_MEDIA_SUB_STREAM_NONE;
            return PE_FAILURE;
    }
}

// ---- the whole record ----

u32 cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_media_info(const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO* in,
                                                     bdvd_repackage_header* out) {
    std::memset(out, 0, sizeof *out);
    out->media_type = pe2bdvd_media_type(in->mediaFormat);
    out->stream_type = Conv::pe2bdvd_stream_type(in->streamType);
    out->seek_support = pe2bdvd_seek_support(in->randomAccess);
    out->trick_support = pe2bdvd_trick_support(in->trickModes);
    out->content_affiliation = pe2bdvd_content_affiliation(in->contentAffiliation);
    out->index_type = pe2bdvd_index_type(in->indexType);
    out->max_bitrate = in->maxBitrate;
    out->duration = in->duration;
    out->word_b = in->platformWordB;
    out->word_a = in->platformWordA;
    if (out->media_type == bdvd_repackage_media_none) {
        AppLog("%s:%d Invalid header format\n", __func__, __LINE__);
        return PE_FAILURE;
    }

    const u32 streams =
        Clamped(__func__, __LINE__, "sub-stream", in->subStreamCount, PE_MEDIA_MAX_SUB_STREAMS);
    for (u32 i = 0; i < streams; ++i) {
        bdvd_repackage_sub_stream_info converted{};
        if (pe2bdvd_media_stream_info(&in->subStreams[i], &converted) != PE_SUCCESS) continue;
        out->streams[out->stream_count++] = converted;
        if (converted.kind == bdvd_repackage_stream_audio) ++out->audio_count;
        if (converted.kind == bdvd_repackage_stream_video) ++out->video_count;
        if (converted.kind == bdvd_repackage_stream_subtitle) ++out->subtitle_count;
    }

    const u32 segments = Clamped(__func__, __LINE__, "segment", in->segmentCount, PE_MEDIA_MAX_SEGMENTS);
    for (u32 i = 0; i < segments; ++i) {
        const auto& from = in->segments[i];
        const auto type = pe2bdvd_segment_type(from.type);
        if (type == bdvd_repackage_segment_invalid) {
            AppLog("%s:%d Invalid segment type. Skipping segment %u\n", __func__, __LINE__, i);
            continue;
        }
        auto& to = out->segments[out->segment_count++];
        to.type = type;
        std::copy(std::begin(from.value), std::end(from.value), std::begin(to.value));
    }

    const u32 data =
        Clamped(__func__, __LINE__, "header data", in->headerDataCount, PE_MEDIA_MAX_HEADER_DATA);
    for (u32 i = 0; i < data; ++i) {
        const auto& from = in->headerData[i];
        const auto type = pe2bdvd_header_data_type(from.type);
        if (type == bdvd_repackage_data_invalid) {
            AppLog("%s:%d invalid header data. Skipping header data %u\n", __func__, __LINE__, i);
            continue;
        }
        auto& to = out->header_data[out->header_data_count++];
        to.type = type;
        std::copy(std::begin(from.value), std::end(from.value), std::begin(to.value));
    }
    return PE_SUCCESS;
}

u32 cPEConsumer_REPACKAGED_MEDIA::bdvd2pe_media_info(bdvd_repackage_header* in,
                                                     _tagPE_ICONFIGURE_MEDIA_STREAM_INFO* out) {
    std::memset(out, 0, sizeof *out);
    out->mediaFormat = bdvd2pe_media_type(Raw(in->media_type));
    out->streamType = Conv::bdvd2pe_stream_type(Raw(in->stream_type));
    out->randomAccess = bdvd2pe_seek_support(Raw(in->seek_support));
    out->trickModes = bdvd2pe_trick_support(Raw(in->trick_support));
    out->contentAffiliation = bdvd2pe_content_affiliation(Raw(in->content_affiliation));
    out->indexType = bdvd2pe_index_type(Raw(in->index_type));
    out->maxBitrate = in->max_bitrate;
    out->duration = in->duration;
    out->platformWordB = in->word_b;
    out->platformWordA = in->word_a;
    out->thresholdFlag = static_cast<i32>(in->word_a) > 524288 ? 1 : 0;
    if (out->mediaFormat == ZEBU_REPACKAGED_MEDIA_NONE ||
        out->streamType == PE_ISTREAMCTRL_STREAM_TYPE_NONE) {
        AppLog("%s:%d Invalid header format\n", __func__, __LINE__);
        return PE_FAILURE;
    }

    // Each list can take every stream, so bounding the total bounds both.
    const u32 streams = Clamped(__func__, __LINE__, "stream", in->stream_count, BDVD_REPACKAGE_MAX_STREAMS);
    static_assert(BDVD_REPACKAGE_MAX_STREAMS <= PE_MEDIA_MAX_SUB_STREAMS);
    for (u32 i = 0; i < streams; ++i) {
        _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO converted{};
        if (bdvd2pe_media_stream_info(in, &in->streams[i], &converted) == PE_SUCCESS)
            out->subStreams[out->subStreamCount++] = converted;
        else
            out->unsupportedSubStreams[out->unsupportedSubStreamCount++] = converted;
    }

    const u32 segments =
        Clamped(__func__, __LINE__, "segment", in->segment_count, BDVD_REPACKAGE_MAX_SEGMENTS);
    static_assert(BDVD_REPACKAGE_MAX_SEGMENTS <= PE_MEDIA_MAX_SEGMENTS);
    for (u32 i = 0; i < segments; ++i) {
        const auto& from = in->segments[i];
        const auto type = bdvd2pe_segment_type(Raw(from.type));
        if (type == PE_ICONFIGURE_MEDIA_SEGMENT_INVALID) {
            AppLog("%s:%d Invalid segment type. Skipping segment %u\n", __func__, __LINE__, i);
            continue;
        }
        auto& to = out->segments[out->segmentCount++];
        to.type = type;
        std::copy(std::begin(from.value), std::end(from.value), std::begin(to.value));
    }

    const u32 data =
        Clamped(__func__, __LINE__, "header data", in->header_data_count, BDVD_REPACKAGE_MAX_HEADER_DATA);
    for (u32 i = 0; i < data; ++i) {
        const auto& from = in->header_data[i];
        const auto type = bdvd2pe_header_data_type(Raw(from.type));
        if (type == PE_ICONFIGURE_MEDIA_DATA_INVALID) {
            AppLog("%s:%d invalid header data. Skipping header data %u\n", __func__, __LINE__, i);
            continue;
        }
        if (out->headerDataCount == PE_MEDIA_MAX_HEADER_DATA) {
            AppLog("%s:%d header data %u and later dropped: the record holds %u\n", __func__, __LINE__, i,
                   u32{PE_MEDIA_MAX_HEADER_DATA});
            break;
        }
        auto& to = out->headerData[out->headerDataCount++];
        to.type = type;
        std::copy(std::begin(from.value), std::end(from.value), std::begin(to.value));
    }
    return PE_SUCCESS;
}
