// The consumer of repackaged media files (stream types 10 to 13): for now its
// static conversions between the engine's media stream-info record and the
// platform repackager's header, which the output configuration and the disc
// reader's packetizer call without a consumer. The consumer's data path joins
// them here, so callers already name them cPEConsumer_REPACKAGED_MEDIA::... .
//
// Decisions recorded here:
// - Every count taken from a record (sub-streams, segments, header data) is
//   clamped to the capacity of the record it indexes and of the record it
//   fills, with a log line: a header from a damaged file must not index past
//   its arrays.
// - From the platform, header data beyond the engine's ten entries are
//   dropped with one log line; valid entries after invalid ones still count.
// - A converted audio flag is 1 for any nonzero flag, in both directions.
#pragma once

#include "decoder/bdvd_repackage.h"
#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

class cPEConsumer_REPACKAGED_MEDIA {
public:
    // 0, or PE_FAILURE for a record with no media format (or, from the
    // platform, no stream type the engine knows). A failing stream never
    // fails the record: towards the platform it is dropped, from the
    // platform it goes to the unsupported list.
    static u32 pe2bdvd_media_info(const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO* in, bdvd_repackage_header* out);
    static u32 bdvd2pe_media_info(bdvd_repackage_header* in, _tagPE_ICONFIGURE_MEDIA_STREAM_INFO* out);

    // 0 or PE_FAILURE; the output is filled as far as the conversion went.
    static u32 pe2bdvd_media_stream_info(const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO* in,
                                         bdvd_repackage_sub_stream_info* out);
    // `header` is not read.
    static u32 bdvd2pe_media_stream_info(const bdvd_repackage_header* header,
                                         const bdvd_repackage_sub_stream_info* in,
                                         _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO* out);

    // Value conversions: an unmapped value gives the fallback and a log line
    // (languages: no log line).
    static bdvd_repackage_media_type pe2bdvd_media_type(_tagZEBU_REPACKAGED_MEDIA_FORMAT format);
    static _tagZEBU_REPACKAGED_MEDIA_FORMAT bdvd2pe_media_type(u32 type);
    static bdvd_repackage_seek_support pe2bdvd_seek_support(_tagPE_ICONFIGURE_MEDIA_RANDOM_ACCESS_SUPPORT value);
    static _tagPE_ICONFIGURE_MEDIA_RANDOM_ACCESS_SUPPORT bdvd2pe_seek_support(u32 value);
    static bdvd_repackage_trick_support pe2bdvd_trick_support(_tagPE_ICONFIGURE_MEDIA_TRICK_MODE_SUPPORT value);
    static _tagPE_ICONFIGURE_MEDIA_TRICK_MODE_SUPPORT bdvd2pe_trick_support(u32 value);
    static bdvd_repackage_content_affiliation pe2bdvd_content_affiliation(
        _tagPE_ICONFIGURE_MEDIA_CONTENT_AFFILIATION value);
    static _tagPE_ICONFIGURE_MEDIA_CONTENT_AFFILIATION bdvd2pe_content_affiliation(u32 value);
    static bdvd_repackage_header_index pe2bdvd_index_type(_tagPE_ICONFIGURE_MEDIA_INDEX_TYPE value);
    static _tagPE_ICONFIGURE_MEDIA_INDEX_TYPE bdvd2pe_index_type(u32 value);
    static bdvd_repackage_header_segment_type pe2bdvd_segment_type(_tagPE_ICONFIGURE_MEDIA_SEGMENT_TYPE value);
    static _tagPE_ICONFIGURE_MEDIA_SEGMENT_TYPE bdvd2pe_segment_type(u32 value);
    static bdvd_repackage_header_data_type pe2bdvd_header_data_type(_tagPE_ICONFIGURE_MEDIA_DATA_TYPE value);
    static _tagPE_ICONFIGURE_MEDIA_DATA_TYPE bdvd2pe_header_data_type(u32 value);
    static bdvd_repackage_subtitle_format pe2bdvd_subtitle_type(_tagPE_ISTEAMCTRL_SUBTITLE_TYPE value);
    static _tagPE_ISTEAMCTRL_SUBTITLE_TYPE bdvd2pe_subtitle_type(u32 value);
    static bdvd_repackage_language_type_e pe2bdvd_language_type(ZEBU_MULTI_LANGUAGE language);
    static ZEBU_MULTI_LANGUAGE bdvd2pe_language_type(u32 language);
};
