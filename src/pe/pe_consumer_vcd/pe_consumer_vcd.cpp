// The Video CD consumer: run, the LPCM audio selection, positions, clip
// starts and the end of stream; its maker for the factory.
#include <cstring>
#include <span>

#include "pe/pe_consumer_cdda/cPEConsumer_CDDA.h"
#include "pe/pe_consumer_vcd/cPEConsumer_VCD.h"
#include "util/log.h"

namespace {

// The user-data bytes of one Video CD (Mode 2 Form 2) sector.
constexpr u32 kVcdSectorBytes = VcdPresentedSectors::kSectorBytes;
// Stands for "no presentation time". PresentedSector_ rejects it before comparing with stalePts_,
// so a stalePts_ left at this value never holds a picture back.
constexpr u32 kNoPts = 0xFFFFFFFF;
// Pictures are fed in decoding order and shown in another: the sector of the
// picture shown may step back this far without the position going back.
constexpr u32 kReorderSectors = 16;
constexpr u32 kWaitingReportsPerSecond = 5;

}  // namespace

// The sound and the time-stamp mode are set up only on the way into running; in states 3 and 4 the
// call goes straight to the base and leaves both as they are.
u32 cPEConsumer_VCD::Run() {
    const i32 state = m_ConsumerState.load();
    if (state != 3 && state != 4) {
        _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG sound = peCdSoundConfig();
        (void)OpenSound(&sound);
        (void)StartSound();
        // Both outcomes are written to the decoder below, so a run at normal rate undoes the mode
        // that an earlier run with the flag set left behind.
        const bool tsmOff = PlayRate().trickFlag != 0;
        OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        if (bdvd_decode* video = m_hVideoDecoder.load()) {
            if (tsmOff)
                bdvd_decode_set_tsm_mode(video, false, false, 2, 1);
            else
                bdvd_decode_set_tsm_mode(video, true, true, 2, 1);
        }
        if (m_hSecondaryVideoDecoder.load())
            AppLog("cPEConsumer_VCD::Run() - Secondary decode not supported in VCD");
        OS_SemGive(m_bdvdMutex);
    }
    return cPEConsumer::Run();
}

// LPCM payloads never reach a decoder, so with LPCM selected no post-clip record is sent and
// success comes back at once.
u32 cPEConsumer_VCD::RequestDecodeDoneEvent() {
    if (m_bPcmAudio.load()) return PE_SUCCESS;
    return SendPostClipInfo(bdvd_decode_connection_break);
}

u32 cPEConsumer_VCD::DemuxAddAudioPS(int streamId, int subStreamId, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                     _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode* decoder,
                                     _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset) {
    if (type == PE_ISTREAMCTRL_AUDIO_TYPE_LPCM_DVD) {
        // The flag is the whole LPCM selection: the base is not called, and the stream ids,
        // decoder and sync mode go unused.
        m_bPcmAudio = 1;
        return PE_SUCCESS;
    }
    // Cleared before the base is asked, so LPCM stays off even when the base refuses the new
    // stream.
    m_bPcmAudio = 0;
    return cPEConsumer::DemuxAddAudioPS(streamId, subStreamId, type, attributes, decoder, sync, stcOffset);
}

u32 cPEConsumer_VCD::DemuxRemoveAudioPS() {
    if (m_bPcmAudio.load() == 1) {
        m_bPcmAudio = 0;
        return PE_SUCCESS;
    }
    return cPEConsumer::DemuxRemoveAudioPS();
}

u32 cPEConsumer_VCD::processInfo(cPEStreamMessage* message) {
    cPayload* payload = message ? message->payload : nullptr;
    // A missing payload, or one shorter than the four bytes of the kind, is ignored and still
    // counts as success.
    if (!payload || payload->wr_ptr() - payload->rd_ptr() < static_cast<std::ptrdiff_t>(sizeof(u32)))
        return PE_SUCCESS;
    u32 kind = 0;
    // Copied rather than read through a cast, since the read pointer need not be aligned for a
    // u32.
    std::memcpy(&kind, payload->rd_ptr(), sizeof kind);
    if (kind == kInfoTimingInformation) SendPreClipInfo(0, 0xFFFFFFFF, message->context);
    return PE_SUCCESS;
}

// Moves a position back by the whole sectors the video decoder still buffers. With 232,400 bytes
// buffered (100 sectors of 2,324), position 1000 becomes 900 and position 50 becomes 0. Without a
// decoder or a status the position comes back unchanged.
u32 cPEConsumer_VCD::PresentedPosition_(u32 position) {
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    if (bdvd_decode* video = m_hVideoDecoder.load()) {
        bdvd_decode_status status{};
        if (bdvd_decode_get_status(video, &status) == bdvd_ok) {
            const u32 buffered = status.video_fifo_depth / kVcdSectorBytes;
            position = buffered < position ? position - buffered : 0;
        }
    }
    OS_SemGive(m_bdvdMutex);
    return position;
}

std::optional<u32> cPEConsumer_VCD::PresentedSector_() {
    if (stamps_.Empty()) return std::nullopt;
    u32 pts45 = kNoPts;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    if (bdvd_decode* video = m_hVideoDecoder.load()) {
        bdvd_decode_status status{};
        if (bdvd_decode_get_status(video, &status) == bdvd_ok) pts45 = status.video_pts;
    }
    OS_SemGive(m_bdvdMutex);
    if (pts45 == 0 || pts45 == kNoPts) return std::nullopt;
    // Until the decoder shows this stream, its time is the last stream's.
    if (!presenting_ && pts45 == stalePts_) return std::nullopt;
    // Stays set until the next begin of stream, even if no stamp matches below; processData picks
    // its fallback position by it.
    presenting_ = true;
    // The doubling turns the decoder's 45 kHz time into the 90 kHz of the stamps. Widening first
    // keeps the top bit: 0x80000000 becomes 0x100000000, not 0.
    return stamps_.SectorAt(u64{pts45} * 2);
}

void cPEConsumer_VCD::ReportPosition_(u32 sector) {
    lastReportTick_ = OS_GetTicks();
    // With 500 reported last, sector 484 (16 back) is reported as 500 again, while 483 counts as a
    // real step back and goes out as it is.
    if (lastReported_ && sector < *lastReported_ && *lastReported_ - sector <= kReorderSectors)
        sector = *lastReported_;
    lastReported_ = sector;
    SendEvent(PE_EVENT_POSITION, &sector);
}

// Drops all that was noted of the last stream, then records the decoder's present time, which
// still belongs to that stream, so that PresentedSector_ can tell when the new one shows.
u32 cPEConsumer_VCD::ProcessBegOfStream(void* context) {
    stamps_.Clear();
    lastReported_.reset();
    firstSector_.reset();
    presenting_ = false;
    stalePts_ = kNoPts;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    if (bdvd_decode* video = m_hVideoDecoder.load()) {
        bdvd_decode_status status{};
        if (bdvd_decode_get_status(video, &status) == bdvd_ok) stalePts_ = status.video_pts;
    }
    OS_SemGive(m_bdvdMutex);
    return cPEConsumer::ProcessBegOfStream(context);
}

void cPEConsumer_VCD::processWaiting() {
    if (m_bPcmAudio.load() == 1 || stamps_.Empty()) return;
    const u32 now = OS_GetTicks();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ticks. At 1000 ticks a second, reports lie at least 200 ticks apart.
    if (now - lastReportTick_ < OS_GetTickRate() / kWaitingReportsPerSecond) return;
    const std::optional<u32> sector = PresentedSector_();
    if (sector && sector != lastReported_) ReportPosition_(*sector);
}

u32 cPEConsumer_VCD::processData(cPEStreamMessage* message) {
    cPayload* payload = message ? message->payload : nullptr;
    if (!payload) return PE_SUCCESS;
    // Read once, so that the position report and the playback path agree for this payload even if
    // the stream-control task changes the selection meanwhile.
    const bool pcm = m_bPcmAudio.load() == 1;
    u32 position = payload->buffer()->tag;
    if (pcm) {
        SendEvent(PE_EVENT_POSITION, &position);
    } else {
        // The payload's stamps are noted before the presented sector is looked up, so the lookup
        // can already match them.
        const auto bytes = payload->wr_ptr() - payload->rd_ptr();
        if (bytes > 0)
            stamps_.Note(std::span<const u8>(payload->rd_ptr(), static_cast<size_t>(bytes)), position);
        if (!firstSector_) firstSector_ = position;
        // Before the stream's first picture shows, the screen is at its
        // start, and while the picture shown is older than every stamp kept
        // (the first pictures came in payloads without one) it has not
        // passed the last position reported; what no time stamp names is
        // corrected by what is buffered.
        const std::optional<u32> presented = PresentedSector_();
        if (presented)
            ReportPosition_(*presented);
        else if (!stamps_.Empty())
            ReportPosition_(presenting_ ? lastReported_.value_or(*firstSector_) : *firstSector_);
        else
            ReportPosition_(PresentedPosition_(position));
    }
    // Sent before the payload is handed on, so the rate reset is raised ahead of the data that
    // came with it.
    if (message->word6 != 0) SendEvent(PE_EVENT_RATE_RESET, nullptr);
    return SendPayloadToPlayback(payload, pcm ? 1 : 0);
}

u32 cPEConsumer_VCD::ProcessEndOfStream(void* context) {
    // The wait comes first, so the end is not announced while this call is still waiting for
    // buffers in flight.
    AwaitBuffersInFlight();
    tagPE_CONSUMER_EVENT_STREAM end{context, static_cast<u32>(m_Input)};
    return SendEvent(PE_EVENT_END_OF_STREAM, &end);
}

cPEConsumer* peMakeConsumerVCD(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return new cPEConsumer_VCD;
}
