// libFuzzer target: the repackager's header and the engine's media
// stream-info record, converted into each other (cPEConsumer_REPACKAGED_MEDIA's
// conversions). Both records come from outside: the header from a container
// the repackager parsed, the record back from a navigator that adjusted it.
//
// Input: [0] bit 0 clear: the rest is a platform header, bit 0 set: an
// engine record; missing bytes are 0, extra bytes are ignored.
//
// Besides running clean under the sanitizers (no count indexes past its
// array): every stream a header hands over comes back as a supported one;
// the stream counts of a header agree with its streams; and header -> record
// -> header settles after one pass (the second header equals the first).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer_repackaged_pes/cPEConsumer_REPACKAGED_MEDIA.h"
#include "quiet_log.h"

namespace {

using M = cPEConsumer_REPACKAGED_MEDIA;
using Info = _tagPE_ICONFIGURE_MEDIA_STREAM_INFO;

void Require(bool holds) {
    if (!holds) std::abort();
}

void CheckCounts(const bdvd_repackage_header& h) {
    Require(h.stream_count <= BDVD_REPACKAGE_MAX_STREAMS);
    Require(h.segment_count <= BDVD_REPACKAGE_MAX_SEGMENTS);
    Require(h.header_data_count <= PE_MEDIA_MAX_HEADER_DATA);
    u32 audio = 0, video = 0, subtitle = 0;
    for (u32 i = 0; i < h.stream_count; ++i) {
        audio += h.streams[i].kind == bdvd_repackage_stream_audio;
        video += h.streams[i].kind == bdvd_repackage_stream_video;
        subtitle += h.streams[i].kind == bdvd_repackage_stream_subtitle;
    }
    Require(audio == h.audio_count && video == h.video_count && subtitle == h.subtitle_count);
}

// A header the engine made: back to a record, every stream is supported,
// and the record's header is the same header again.
void Settles(bdvd_repackage_header& h) {
    CheckCounts(h);
    static Info record;
    Require(M::bdvd2pe_media_info(&h, &record) == PE_SUCCESS);
    Require(record.unsupportedSubStreamCount == 0);
    Require(record.subStreamCount == h.stream_count);
    Require(record.segmentCount == h.segment_count);
    Require(record.headerDataCount == h.header_data_count);
    static bdvd_repackage_header again;
    Require(M::pe2bdvd_media_info(&record, &again) == PE_SUCCESS);
    Require(std::memcmp(&again, &h, sizeof h) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 1) return 0;
    const bool engineSide = data[0] & 1;
    ++data;
    --size;
    static bdvd_repackage_header header;
    static Info record;
    if (engineSide) {
        std::memset(&record, 0, sizeof record);
        std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
        if (M::pe2bdvd_media_info(&record, &header) != PE_SUCCESS) return 0;
        Settles(header);
    } else {
        std::memset(&header, 0, sizeof header);
        std::memcpy(&header, data, size < sizeof header ? size : sizeof header);
        if (M::bdvd2pe_media_info(&header, &record) != PE_SUCCESS) return 0;
        Require(record.subStreamCount + record.unsupportedSubStreamCount ==
                (header.stream_count < BDVD_REPACKAGE_MAX_STREAMS ? header.stream_count
                                                                  : BDVD_REPACKAGE_MAX_STREAMS));
        static bdvd_repackage_header converted;
        Require(M::pe2bdvd_media_info(&record, &converted) == PE_SUCCESS);
        Require(converted.stream_count == record.subStreamCount);
        Settles(converted);
    }
    return 0;
}
