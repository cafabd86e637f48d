// The repackaged-media consumer: header and stream-notice messages, the data
// path's end-of-stream and plunge rules, the decoder selections of the main
// input, and the container subtitles' packet channel.
#include <cstddef>
#include <cstring>

#include "decoder/bdvd_decode.h"
#include "mst/mst.h"
#include "os/os.h"
#include "pe/pe_consumer_repackaged_pes/cPEConsumer_REPACKAGED_MEDIA.h"
#include "util/log.h"

namespace {

constexpr u32 kPacketBufferBytes = 512000;
constexpr u32 kSubtitleAccumulatorBytes = 512000;
constexpr u32 kPidChannelMode = 2;
// Configure maps inputs 0 to 199 to playback indexes 1 to 200; a negative or higher input gets
// index 0.
constexpr _tagPE_ISTREAMCTRL_INPUT kHighestIndexedInput = 199;

// Info codes and the bytes each needs: its 12-byte record, and for the
// header the platform's whole header after it.
constexpr u32 kInfoClipStart = 2;
constexpr u32 kInfoRecordBytes = 12;
// The clip start reads words 2 and 3, and word 3 ends at byte 16.
constexpr u32 kClipStartBytes = 16;
constexpr u32 kStreamNoticeCode = 2;

bool Running(i32 state) { return state == 3 || state == 4; }

// The index counts 32-bit words, so 3 reads bytes 12 to 15. The bytes are copied because the
// payload may not be aligned, and the caller must have checked the size first.
u32 Word(const u8* data, u32 index) {
    u32 value;
    std::memcpy(&value, data + index * 4, sizeof value);
    return value;
}

// Holds the decoder mutex for a scope, so early returns give it back too. Copying is deleted
// because a second object would give the same mutex twice.
class BdvdLock {
public:
    explicit BdvdLock(u32 mutex) : mutex_(mutex) {
        (void)OS_SemTakeTrack(mutex_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    }
    ~BdvdLock() { OS_SemGive(mutex_); }
    BdvdLock(const BdvdLock&) = delete;
    BdvdLock& operator=(const BdvdLock&) = delete;

private:
    u32 mutex_;
};

}  // namespace

cPEConsumer_REPACKAGED_MEDIA::cPEConsumer_REPACKAGED_MEDIA() = default;

u32 cPEConsumer_REPACKAGED_MEDIA::Configure(_tagPE_CONSUMER_CONFIG_INFO* config) {
    const u32 result = cPEConsumer::Configure(config);
    const bdvd_playback_index index =
        m_Input >= 0 && m_Input <= kHighestIndexedInput ? static_cast<bdvd_playback_index>(m_Input + 1) : 0;
    // The channel gets the address of m_PacketContext, not its contents. StartSubtitles_ can
    // therefore fill it in later, and the member has to stay in place while the channel is open.
    const bdvd_packet_settings settings{kPacketBufferBytes, &cPEConsumer_PacketReadyCb,
                                        &cPEConsumer_PacketOverflowCb, &m_PacketContext};
    bdvd_packet* packet = bdvd_packet_open_divx(index, &settings);
    m_hPacketDemux = packet;
    if (!packet) {
        AppLog("%s(%d): bdvd_packet_open_divx failed!\n", __func__, __LINE__);
        return PE_FAILURE;
    }
    return result;
}

u32 cPEConsumer_REPACKAGED_MEDIA::Reset() {
    u32 result = cPEConsumer::Reset();
    // The manager stops before the channel closes because the data items it was given point into
    // the channel's own buffer.
    if (void* manager = m_hSubtitleManager.load()) (void)MSTStop(manager);
    if (bdvd_packet* packet = m_hPacketDemux.load()) {
        if (bdvd_packet_stop(packet) != bdvd_ok) {
            AppLog("%s(%d): bdvd_packet_stop failed\n", __func__, __LINE__);
            result = PE_FAILURE;
        }
        // Lets the next media header start the subtitles again, on the channel that the next
        // Configure opens.
        m_bSubtitlesStarted = 0;
        if (bdvd_packet_close(packet) != bdvd_ok) {
            AppLog("%s(%d): bdvd_packet_close failed\n", __func__, __LINE__);
            result = PE_FAILURE;
        }
        // Cleared even when stop or close failed, so a second Reset does not touch the handle
        // again; the failure survives only in the result.
        m_hPacketDemux = nullptr;
    }
    return result;
}

u32 cPEConsumer_REPACKAGED_MEDIA::Run() {
    // The decoders' timing mode is chosen only on the way into the running state. The lock's scope
    // ends before the manager flush and the base Run, so neither is called with this mutex held by
    // us.
    if (!Running(m_ConsumerState.load())) {
        BdvdLock lock(m_bdvdMutex);
        const bool trick = PlayRate().trickFlag != 0;
        // The main video decoder decides for both streams: timing is switched off only if video
        // and audio both have sync 1, so video 1 with audio 0 still enables it. The audio decoder
        // is set directly only when there is no main video.
        if (bdvd_decode* video = m_hVideoDecoder.load()) {
            if (trick)
                AppLog("cPEConsumer_REPACKAGED_MEDIA::Run() - bdvd_vbi_cc_mute unsupported ");
            else if (m_VideoParams.sync == 1 && m_AudioParams.sync == 1)
                (void)bdvd_decode_set_tsm_mode(video, false, false, 2, 1);
            else
                (void)bdvd_decode_set_tsm_mode(video, true, true, 2, 1);
        } else if (bdvd_decode* audio = m_hAudioDecoder.load()) {
            if (m_AudioParams.sync == 1) {
                AppLog("%s: DISABLE TSM for audio only stream!!!\n", __func__);
                (void)bdvd_decode_set_tsm_mode(audio, false, false, 2, 1);
            } else {
                AppLog("%s: Enable TSM for audio only stream!!!\n", __func__);
                (void)bdvd_decode_set_tsm_mode(audio, true, true, 2, 1);
            }
        }
        // Handled apart from the main decoders: outside trick play its timing is enabled whatever
        // the sync parameters say.
        if (bdvd_decode* secondary = m_hSecondaryVideoDecoder.load()) {
            if (trick)
                AppLog("cPEConsumer_REPACKAGED_MEDIA::Run() - bdvd_vbi_cc_mute unsupported ");
            else
                (void)bdvd_decode_set_tsm_mode(secondary, true, true, 2, 1);
        }
    }
    if (void* manager = m_hSubtitleManager.load()) (void)MSTFlush(manager);
    return cPEConsumer::Run();
}

u32 cPEConsumer_REPACKAGED_MEDIA::DemuxAddVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                                  bdvd_decode* decoder, _tagPE_ISTREAMCTRL_SYNC_MODE sync,
                                                  u32 stcOffset,
                                                  _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    if (m_Input != PE_ISTREAMCTRL_INPUT_MAIN) return PE_FAILURE;
    if (!decoder) return PE_NULL_POINTER;
    // The lambda captures this call's arguments by reference, so it must not be kept beyond the
    // call.
    return SelectMainVideo(decoder, [&](bdvd_decode_video_params& params) {
        pe2bdvd_video_params(&params, m_Input, m_VideoFrameRate, static_cast<u16>(pid), 0, 0, type, sync,
                             stcOffset, attributes, 0, -1, PE_ISTREAMCTRL_INPUT_COUNT);
    });
}

u32 cPEConsumer_REPACKAGED_MEDIA::DemuxAddAudioTS(int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                                  _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                                  bdvd_decode* decoder, _tagPE_ISTREAMCTRL_SYNC_MODE sync,
                                                  u32 stcOffset) {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    if (m_Input >= PE_ISTREAMCTRL_INPUT_IG) return PE_INVALID_PARAM;
    if (!decoder) return PE_NULL_POINTER;
    BdvdLock lock(m_bdvdMutex);
    // Set before the selection is tried, and taken back when the output cannot be detached or when
    // a selection fails while not running.
    m_hAudioDecoder = decoder;
    bdvd_decode_audio_params params{};
    (void)pe2bdvd_audio_params(&params, m_Input, static_cast<u16>(pid), 0, 0, type, attributes, sync,
                               stcOffset);
    u32 result = PE_SUCCESS;
    if (Running(m_ConsumerState.load())) {
        // Switched while it plays: the output comes off and goes back on
        // around the selection, whether the selection takes or not.
        bdvd_audio_decode* output = bdvd_decode_detach_audio(decoder);
        // Without a detached output there is nothing to put back, so the selection is not
        // attempted.
        if (!output) {
            m_hAudioDecoder = nullptr;
            result = PE_FAILURE;
        } else {
            // A failure here must not return early: the output is already detached, and skipping
            // the attach below would leave the decoder without it.
            if (bdvd_decode_select_audio_stream(decoder, &params) != bdvd_ok) {
                AppLog("bdvd_decode_select_audio_stream failed -- line %i\n", __LINE__);
                result = PE_FAILURE;
            }
            if (bdvd_decode_attach_audio(decoder, output) != bdvd_ok) {
                AppLog("bdvd_decode_attach_audio failed -- line %i\n", __LINE__);
                result = PE_FAILURE;
            }
        }
    } else if (bdvd_decode_select_audio_stream(decoder, &params) != bdvd_ok) {
        m_hAudioDecoder = nullptr;
        result = PE_FAILURE;
    }
    // Stored after a failed selection as well; Run later reads the sync field to choose the timing
    // mode.
    m_AudioParams = params;
    return result;
}

// Only tells the manager which stream to show. The packet channel's pid entries are added earlier,
// by StartSubtitles_, and the attributes passed here are ignored.
u32 cPEConsumer_REPACKAGED_MEDIA::DemuxAddSubTextTS(int pid, void*, _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES*) {
    if (MSTStreamActivate(m_hSubtitleManager.load(), static_cast<unsigned>(pid)) != MST_STATUS_OK) {
        AppLog("%s(%d): MSTChannelActivate FAILED!\n", __func__, __LINE__);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

u32 cPEConsumer_REPACKAGED_MEDIA::DemuxRemoveSubTextTS() {
    if (MSTStreamDeactivate(m_hSubtitleManager.load()) != MST_STATUS_OK) {
        AppLog("%s(%d): MSTStreamDectivate FAILED!\n", __func__, __LINE__);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

// Neither output is written, so the caller's variables keep their earlier values.
u32 cPEConsumer_REPACKAGED_MEDIA::DemuxGetSubTextTS(int*, int*) { return PE_SUCCESS; }

// For this consumer the graphics decoder is the subtitle manager. It has to be set before the
// media header arrives, because StartSubtitles_ does nothing without it and runs only on a header
// message.
u32 cPEConsumer_REPACKAGED_MEDIA::SetGraphicsDecoder(void* decoder, _tagPE_ISTEAMCTRL_GRAPHICS_MODE) {
    m_hSubtitleManager = decoder;
    return PE_SUCCESS;
}

u32 cPEConsumer_REPACKAGED_MEDIA::SetVideoDecodeRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    if (!rate) {
        AppLog("%s(%d): No play rate provided!\n", __func__, __LINE__);
        return PE_FAILURE;
    }
    // A single step backwards while already stepping changes nothing.
    if (rate->rate == 1 && rate->direction == 1 && PlayRate().rate == 1) return PE_SUCCESS;
    return cPEConsumer::SetVideoDecodeRate(rate);
}

// ---- the data task ----

u32 cPEConsumer_REPACKAGED_MEDIA::processData(cPEStreamMessage* message) {
    if (!message) {
        AppLog("cPEConsumer_REPACKAGED_MEDIA::processData(%d) - ERROR - NULL message!\n", m_Input);
        return PE_FAILURE;
    }
    // Tested ahead of the payload, so an error on an empty message, or on one dropped below, still
    // marks the discontinuity.
    if (message->errorFlag) m_bDiscontinuity = 1;
    // An empty message plunges for a nonzero low byte of pictureKind (0x100 counts as zero).
    // Otherwise it does so only if it is not an end of stream and both the message and the current
    // play rate are in trick mode.
    if (!message->payload) {
        // The end of stream itself is the base data task's to report.
        if (message->pictureKind & 0xFF)
            (void)Plunge();
        else if (message->endOfStream == 0 && message->trickFlag != 0 && PlayRate().trickFlag != 0)
            (void)Plunge();
        return PE_SUCCESS;
    }
    // Data that arrives while stopped or flushing is dropped and reported as success.
    if (!Running(m_ConsumerState.load()) || m_bFlushing.load()) return PE_SUCCESS;
    (void)SendPayloadToPlayback(message->payload, 0);
    return PE_SUCCESS;
}

u32 cPEConsumer_REPACKAGED_MEDIA::processInfo(cPEStreamMessage* message) {
    if (!message || !message->payload) return PE_SUCCESS;
    const u8* data = message->payload->rd_ptr();
    const u32 size = static_cast<u32>(message->payload->wr_ptr() - data);
    // The code word takes the first four bytes; each case then checks for whatever more it reads.
    if (size < 4) {
        AppLog("%s: info record of %u bytes dropped\n", __func__, size);
        return PE_SUCCESS;
    }
    const u32 code = Word(data, 0);
    switch (code) {
        case kInfoMediaHeader:
            // The order matters: StartSubtitles_ takes its tracks from the m_MediaInfo that this
            // call fills.
            TakeMediaHeader_(*message, data, size);
            StartSubtitles_();
            break;
        case kInfoInputDataError: {
            tagPE_EVENT_STREAM_NOTICE notice{kStreamNoticeCode, message->context};
            (void)SendEvent(PE_EVENT_STREAM_NOTICE, &notice);
            break;
        }
        case kInfoClipStart:
            if (size < kClipStartBytes) {
                AppLog("%s: info record of %u bytes dropped\n", __func__, size);
                break;
            }
            {
                // The inner block releases the mutex before the pre-clip information is sent.
                BdvdLock lock(m_bdvdMutex);
                if (bdvd_decode* video = m_hVideoDecoder.load())
                    (void)bdvd_decode_set_tsm_mode(video, true, true, 1, 1);
            }
            (void)SendPreClipInfo(Word(data, 2), Word(data, 3), message->context);
            break;
        default:
            AppLog("%s: Unsupported command =%d\n", "processInfo", static_cast<int>(code));
            break;
    }
    return PE_SUCCESS;
}

void cPEConsumer_REPACKAGED_MEDIA::TakeMediaHeader_(const cPEStreamMessage& message, const u8* data,
                                                    u32 size) {
    bool taken = false;
    // Both the payload size and the length stated in word 1 must fit: 12 + 8472 = 8484 bytes at
    // least. A payload of 8483 bytes with the right length word is logged as short; a different
    // length word is refused without a log line.
    if (size >= kInfoRecordBytes + BDVD_REPACKAGE_HEADER_BYTES &&
        Word(data, 1) == BDVD_REPACKAGE_HEADER_BYTES) {
        // Copied out: the payload's bytes carry no alignment of their own.
        static_assert(sizeof(bdvd_repackage_header) == BDVD_REPACKAGE_HEADER_BYTES);
        bdvd_repackage_header header;
        std::memcpy(&header, data + kInfoRecordBytes, sizeof header);
        taken = bdvd2pe_media_info(&header, &m_MediaInfo) == PE_SUCCESS;
    } else if (size < kInfoRecordBytes + BDVD_REPACKAGE_HEADER_BYTES &&
               Word(data, 1) == BDVD_REPACKAGE_HEADER_BYTES) {
        AppLog("%s: media header of %u bytes is short\n", "processInfo", size);
    }
    // A conversion that failed midway may have left some fields filled, so the whole record is
    // wiped before it is marked as having no stream type.
    if (!taken) {
        std::memset(&m_MediaInfo, 0, sizeof m_MediaInfo);
        m_MediaInfo.streamType = PE_ISTREAMCTRL_STREAM_TYPE_NONE;
    }
    // m_MediaInfo is updated by every header message, but the event goes out only for one that
    // carries the end-of-stream mark. A receiver that writes to the event's record changes the
    // copy, not the member.
    if (message.endOfStream == 1) {
        _tagPE_ICONFIGURE_MEDIA_STREAM_INFO copy = m_MediaInfo;
        (void)SendEvent(PE_EVENT_MEDIA_HEADER, &copy);
    }
}

void cPEConsumer_REPACKAGED_MEDIA::StartSubtitles_() {
    void* manager = m_hSubtitleManager.load();
    bdvd_packet* packet = m_hPacketDemux.load();
    // The flag keeps a repeated header from adding the same tracks to a channel that is already
    // started; Reset clears it.
    if (!manager || !packet || m_bSubtitlesStarted.load()) return;
    for (u32 i = 0; i < m_MediaInfo.subStreamCount && i < PE_MEDIA_MAX_SUB_STREAMS; ++i) {
        const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO& track = m_MediaInfo.subStreams[i];
        if (track.kind != PE_MEDIA_SUB_STREAM_SUBTITLE) continue;
        // The manager takes the subtitle part as its channel's own record.
        static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO, subtitle) +
                          sizeof(_tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES) <=
                      sizeof(_tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO));
        if (MSTStreamInitialize(manager, track.pesId, &track.subtitle) != MST_STATUS_OK)
            AppLog("%s(%d): MSTChannelOpen FAILED!\n", __func__, __LINE__);
        // Must be filled before bdvd_packet_start below, since bdvdPacketReady takes the channel
        // and the manager from it. Each subtitle track writes the same values.
        m_PacketContext = {packet, manager, m_hBdvdEventQueue};
        // Only the low eight bits of the track's PES id select the channel.
        const bdvd_packet_pid_channel channel{0, static_cast<u8>(track.pesId), 0};
        if (bdvd_packet_add_pid_channel_divx(packet, &channel, kPidChannelMode) != bdvd_ok) {
            AppLog("%s(%d):  bdvd_packet_add_pid_channel failed!\n", __func__, __LINE__);
            // Later tracks are given up, but those already added are still started below.
            break;
        }
    }
    (void)MSTRun(manager, kSubtitleAccumulatorBytes);
    (void)bdvd_packet_start(packet);
    m_bSubtitlesStarted = 1;
}

// ---- the event task ----

u32 cPEConsumer_REPACKAGED_MEDIA::bdvdPacketReady(void* context) {
    // The context is the record filled by StartSubtitles_; its decoder field holds the subtitle
    // manager.
    if (!context) return PE_SUCCESS;
    const auto* c = static_cast<const tagPE_CONSUMER_BDVD_PACKET_CONTEXT*>(context);
    u8* data = nullptr;
    u32 length = 0;
    if (bdvd_packet_recv(c->packet, &data, &length) != bdvd_ok) {
        // Waits a twentieth of a second after a failed receive, 50 ticks at a rate of 1000, so
        // that repeated failures do not spin the event task.
        OS_TaskDelay(OS_GetTickRate() / 20);
        return PE_SUCCESS;
    }
    if (length == 0) return PE_SUCCESS;
    // Not copied: the channel's own bytes go to the manager and come back
    // through BufferFree.
    const MST_DATA_ITEM item{data, length, this, c->packet, &BufferFree};
    (void)MSTAddData(c->decoder, &item);
    return PE_SUCCESS;
}

u32 cPEConsumer_REPACKAGED_MEDIA::bdvdPacketOverflow(void*) {
    AppLog("cPEConsumer_REPACKAGED_MEDIA::bdvdPacketOverflow!!!");
    return PE_SUCCESS;
}

// The channel is told only how many bytes are finished, not which ones, so the length must be the
// one bdvd_packet_recv reported for the item.
void cPEConsumer_REPACKAGED_MEDIA::BufferFree(const u8*, u32 length, void*, void* packet) {
    (void)bdvd_packet_done(static_cast<bdvd_packet*>(packet), length);
}

// Both arguments are ignored and the caller owns the new object. It has no packet channel until
// Configure opens one.
cPEConsumer* peMakeConsumerRepackagedMedia(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return new cPEConsumer_REPACKAGED_MEDIA;
}
