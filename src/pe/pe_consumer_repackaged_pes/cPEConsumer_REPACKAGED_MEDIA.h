// The consumer of repackaged media files (stream types 10 to 13, main input):
// the repackager's PES goes to the playback through the base data path; the
// header message becomes the media info, announced with PE_EVENT_MEDIA_HEADER;
// the container's subtitle tracks reach the container-subtitle manager
// through a platform packet channel. Its static conversions between the media
// stream-info record and the repackager's header are also called without a
// consumer (the output configuration, the disc reader's packetizer).
//
// Decisions recorded here:
// - The end of stream of a message is reported once, by the base data task:
//   processData no longer reports it as well (two end-of-stream events and
//   post-clip answers per clip).
// - A header message is taken only when its payload holds the 12-byte info
//   record and the whole 8472-byte header; a shorter one gives the invalid
//   media info (stream type 18). An info record too short for its code's
//   words is logged and dropped.
// - Every count taken from a record (sub-streams, segments, header data) is
//   clamped to the capacity of the record it indexes and of the record it
//   fills, with a log line: a header from a damaged file must not index past
//   its arrays.
// - From the platform, header data beyond the engine's ten entries are
//   dropped with one log line; valid entries after invalid ones still count.
// - A converted audio flag is 1 for any nonzero flag, in both directions.
#pragma once

#include <atomic>

#include "decoder/bdvd_playback.h"
#include "decoder/bdvd_repackage.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_consumer/pe_types.h"
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "util/types.h"

class cPEConsumer_REPACKAGED_MEDIA : public cPEConsumer {
public:
    cPEConsumer_REPACKAGED_MEDIA();
    ~cPEConsumer_REPACKAGED_MEDIA() override = default;

    [[nodiscard]] u32 Configure(_tagPE_CONSUMER_CONFIG_INFO* config) override;
    u32 Reset() override;
    u32 Run() override;
    u32 DemuxAddVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                        _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) override;
    u32 DemuxAddAudioTS(int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode* decoder,
                        _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset) override;
    u32 DemuxAddSubTextTS(int pid, void* decoder,
                          _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes) override;
    u32 DemuxRemoveSubTextTS() override;
    u32 DemuxGetSubTextTS(int* pid, int* active) override;
    u32 SetGraphicsDecoder(void* decoder, _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode) override;
    u32 processData(cPEStreamMessage* message) override;
    u32 processInfo(cPEStreamMessage* message) override;
    u32 SetVideoDecodeRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) override;
    u32 bdvdPacketReady(void* context) override;
    u32 bdvdPacketOverflow(void* context) override;

    // The release of a subtitle data item: gives the bytes back to the channel.
    static void BufferFree(const u8* data, u32 length, void* consumer, void* packet);

    // Written on the data task (and cleared by Reset); the tests read it.
    _tagPE_ICONFIGURE_MEDIA_STREAM_INFO m_MediaInfo{};
    std::atomic<u32> m_bSubtitlesStarted{0};
    std::atomic<void*> m_hSubtitleManager{nullptr};
    std::atomic<bdvd_packet*> m_hPacketDemux{nullptr};
    tagPE_CONSUMER_BDVD_PACKET_CONTEXT m_PacketContext{};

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
    static bdvd_repackage_seek_support pe2bdvd_seek_support(
        _tagPE_ICONFIGURE_MEDIA_RANDOM_ACCESS_SUPPORT value);
    static _tagPE_ICONFIGURE_MEDIA_RANDOM_ACCESS_SUPPORT bdvd2pe_seek_support(u32 value);
    static bdvd_repackage_trick_support pe2bdvd_trick_support(
        _tagPE_ICONFIGURE_MEDIA_TRICK_MODE_SUPPORT value);
    static _tagPE_ICONFIGURE_MEDIA_TRICK_MODE_SUPPORT bdvd2pe_trick_support(u32 value);
    static bdvd_repackage_content_affiliation pe2bdvd_content_affiliation(
        _tagPE_ICONFIGURE_MEDIA_CONTENT_AFFILIATION value);
    static _tagPE_ICONFIGURE_MEDIA_CONTENT_AFFILIATION bdvd2pe_content_affiliation(u32 value);
    static bdvd_repackage_header_index pe2bdvd_index_type(_tagPE_ICONFIGURE_MEDIA_INDEX_TYPE value);
    static _tagPE_ICONFIGURE_MEDIA_INDEX_TYPE bdvd2pe_index_type(u32 value);
    static bdvd_repackage_header_segment_type pe2bdvd_segment_type(
        _tagPE_ICONFIGURE_MEDIA_SEGMENT_TYPE value);
    static _tagPE_ICONFIGURE_MEDIA_SEGMENT_TYPE bdvd2pe_segment_type(u32 value);
    static bdvd_repackage_header_data_type pe2bdvd_header_data_type(_tagPE_ICONFIGURE_MEDIA_DATA_TYPE value);
    static _tagPE_ICONFIGURE_MEDIA_DATA_TYPE bdvd2pe_header_data_type(u32 value);
    static bdvd_repackage_subtitle_format pe2bdvd_subtitle_type(_tagPE_ISTEAMCTRL_SUBTITLE_TYPE value);
    static _tagPE_ISTEAMCTRL_SUBTITLE_TYPE bdvd2pe_subtitle_type(u32 value);
    static bdvd_repackage_language_type_e pe2bdvd_language_type(ZEBU_MULTI_LANGUAGE language);
    static ZEBU_MULTI_LANGUAGE bdvd2pe_language_type(u32 language);

private:
    void TakeMediaHeader_(const cPEStreamMessage& message, const u8* data, u32 size);
    void StartSubtitles_();
};

// The factory's maker for stream types 10 to 13.
cPEConsumer* peMakeConsumerRepackagedMedia(_tagPE_ISTREAMCTRL_STREAM_TYPE type,
                                           _tagPE_ISTREAMCTRL_INPUT input);
