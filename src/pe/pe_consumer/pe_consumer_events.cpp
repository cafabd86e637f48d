// Clip bookkeeping with the decoders: pre-clip and post-clip records, and the
// event sorter that merges the reports of up to four decoders into one view
// per clip (one presentation start per clip and decoder, one decode done when
// every open decoder is done) while keeping at most one clip queued ahead of
// the one presenting.
//
// The sorter runs on the decoder-event relay's task and, for resets, on the
// command task while a flush holds the data task; its words are atomic
// rather than locked.
#include <cstdlib>

#include "pe/pe_consumer/cPEConsumer.h"
#include "util/env.h"
#include "util/log.h"
#include "util/timing_profiling.h"

namespace {

constexpr u32 kUnbounded = 0xFFFFFFFF;
// "MISAUTHORED" workarounds that concern clip times.
constexpr long kMisauthoredIgnoreTimes = 11;
constexpr long kMisauthoredIgnoreStop = 26;

void SendClipRecord(bdvd_decode* decoder, const bdvd_clip_info& record) {
    if (decoder) bdvd_decode_clip_info(decoder, &record);
}

void PrintSeconds(const char* format, long ms) { AppLog(format, ms / 1000, ms % 1000); }

}  // namespace

const char* peConsumerStrClipState(i32 state) {
    switch (state) {
        case CLIP_STATE_DONE:
            return "CLIP_STATE_DONE";
        case CLIP_STATE_STARTED:
            return "CLIP_STATE_STARTED";
        case CLIP_STATE_TRANSITIONING:
            return "CLIP_STATE_TRANSITIONING";
        case CLIP_STATE_QUEUED:
            return "CLIP_STATE_QUEUED";
        default:
            return "unknown CLIP_STATE";
    }
}

// ---- clip records ---------------------------------------------------------------------

u32 cPEConsumer::SendPreClipInfo(u32 start, u32 stop, void* context) {
    const u32 clipId = m_ClipId.fetch_add(1) + 1;
    if (PlayRate().trickFlag == 1) {
        start = 0;
        stop = kUnbounded;
    } else {
        const auto misauthored = EnvGet("MISAUTHORED");
        const long workaround = misauthored ? std::strtol(misauthored->c_str(), nullptr, 10) : -1;
        if (workaround == kMisauthoredIgnoreTimes) {
            AppLog(
                "=== %s(line %d): DISC HAS MISAUTHORED PTS'S - IGNORING CLIP START / STOP TIMES (ulStartTime "
                "= "
                "0x%08x, ulStopTime = 0x%08x)\n",
                __FILE__, __LINE__, start, stop);
            start = 0;
            stop = kUnbounded;
        } else if (workaround == kMisauthoredIgnoreStop) {
            AppLog(
                "=== %s(line %d): DISC HAS MISAUTHORED PTS'S - IGNORING CLIP STOP TIMES (ulStartTime = "
                "0x%08x, "
                "ulStopTime = 0x%08x)\n",
                __FILE__, __LINE__, start, stop);
            stop = kUnbounded;
        } else if (!(start < stop)) {
            start = 0;
            stop = kUnbounded;
        }
    }

    EventSort_PreClipWait();
    while (PlayRate().rate == 0 && !m_bFlushing.load() && !m_bAbortSend.load()) OS_TaskDelayMsec(50);

    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const tagCLIP_STATE state = m_ClipState.load();
    if (state == CLIP_STATE_DONE)
        m_ClipState = CLIP_STATE_TRANSITIONING;
    else if (state == CLIP_STATE_STARTED)
        m_ClipState = CLIP_STATE_QUEUED;
    else
        AppLog("cPEConsumer::%s(%u) -- unexpected clip state %s\n", "SendPreClipInfo", m_Input,
               peConsumerStrClipState(state));

    bdvd_clip_info record{};
    record.clip_id = clipId;
    record.start = start;
    record.stop = stop;
    record.context = context;
    record.kind = bdvd_clip_info_video_pre;
    SendClipRecord(m_hVideoDecoder.load(), record);
    SendClipRecord(m_hSecondaryVideoDecoder.load(), record);
    record.kind = bdvd_clip_info_audio_pre;
    SendClipRecord(m_hAudioDecoder.load(), record);
    SendClipRecord(m_hSecondaryAudioDecoder.load(), record);

    m_PreviousClip = m_CurrentClip;
    m_CurrentClip = {clipId, start, stop, context};
    OS_SemGive(m_bdvdMutex);
    return PE_SUCCESS;
}

u32 cPEConsumer::SendPostClipInfo(u32 connection) {
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    PostClipLocked_(connection);
    OS_SemGive(m_bdvdMutex);
    return PE_SUCCESS;
}

void cPEConsumer::PostClipLocked_(u32 connection) {
    bdvd_clip_info record{};
    record.clip_id = m_ClipId.load();
    record.connection = static_cast<bdvd_decode_connection_e>(connection);
    record.kind = bdvd_clip_info_video_post;
    SendClipRecord(m_hVideoDecoder.load(), record);
    SendClipRecord(m_hSecondaryVideoDecoder.load(), record);
    record.kind = bdvd_clip_info_audio_post;
    SendClipRecord(m_hAudioDecoder.load(), record);
    SendClipRecord(m_hSecondaryAudioDecoder.load(), record);
}

u32 cPEConsumer::ReSendVideoPreClipInfo(int secondary) {
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const tagCLIP_STATE state = m_ClipState.load();
    u32 result = PE_SUCCESS;
    if (state == CLIP_STATE_STARTED || state == CLIP_STATE_QUEUED) {
        // The clip that is presenting: with one queued ahead it is the previous record.
        const tagPE_CONSUMER_CLIP& clip = state == CLIP_STATE_STARTED ? m_CurrentClip : m_PreviousClip;
        bdvd_decode* decoder = secondary ? m_hSecondaryVideoDecoder.load() : m_hVideoDecoder.load();
        if (!decoder) {
            result = PE_FAILURE;
        } else {
            bdvd_clip_info record{};
            record.kind = bdvd_clip_info_video_pre;
            record.clip_id = clip.clipId;
            record.start = clip.start;
            record.stop = clip.stop;
            record.context = clip.context;
            if (bdvd_decode_clip_info(decoder, &record) != bdvd_ok) result = PE_FAILURE;
        }
    }
    OS_SemGive(m_bdvdMutex);
    return result;
}

// A presentation start is the last clip announced: the gate lets no pre-clip
// record follow it before it starts. A decode done is the clip presenting,
// which is the one before the last while another is queued behind it.
void* cPEConsumer::EventClipContext_(bool decodeDone) {
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const bool queued = decodeDone && m_ClipState.load() == CLIP_STATE_QUEUED;
    void* context = queued ? m_PreviousClip.context : m_CurrentClip.context;
    OS_SemGive(m_bdvdMutex);
    return context;
}

u32 cPEConsumer::RequestDecodeDoneEvent() { return SendPostClipInfo(bdvd_decode_connection_break); }

// ---- the sorter ------------------------------------------------------------------------

u32 cPEConsumer::EventSort_PreClipWait() {
    const bool anyDecoder = m_hVideoDecoder.load() || m_hSecondaryVideoDecoder.load() ||
                            m_hAudioDecoder.load() || m_hSecondaryAudioDecoder.load();
    if ((m_Input == PE_ISTREAMCTRL_INPUT_MAIN || m_Input == PE_ISTREAMCTRL_INPUT_PG) && anyDecoder)
        OS_SemTakeTrack(m_semClipInfo, OS_WAIT_FOREVER, __FILE__, __LINE__);
    return PE_SUCCESS;
}

u32 cPEConsumer::EventSort_Reset() {
    m_EventSortFlags = 0;
    eventSort_Sorter(EVENTSORTER_RESET);
    OS_SemGive(m_semClipInfo);
    return PE_SUCCESS;
}

u32 cPEConsumer::eventSort_Sorter(tagEVENTSORTER_EVENT event) {
    if (event == EVENTSORTER_RESET) {
        m_ClipState = CLIP_STATE_DONE;
        m_bPartialDecodeDone = 0;
        m_bRestartPending = 0;
        m_bStartOvertaken = 0;
        return PE_SUCCESS;
    }
    const tagCLIP_STATE state = m_ClipState.load();
    switch (state) {
        case CLIP_STATE_DONE:
        case CLIP_STATE_TRANSITIONING:
            if (event == EVENTSORTER_PARTIAL_DECODE_DONE) break;
            // A one-picture clip (a still) can be done before its start has
            // come round: that start is the finished clip's, and taken as
            // the next one's it would name the finished clip at the next
            // decode done.
            if (event == EVENTSORTER_PRESENTATION_START && m_bStartOvertaken.exchange(0)) {
                if (state == CLIP_STATE_DONE) OS_SemGive(m_semClipInfo);
                break;
            }
            if (event == EVENTSORTER_ALL_DECODE_DONE && state == CLIP_STATE_TRANSITIONING) m_bStartOvertaken = 1;
            m_bDiscontinuity = 0;
            if (state == CLIP_STATE_DONE)
                AppLog("cPEConsumer::%s(%u) - unexpected clip state %s\n", "eventSort_Sorter", m_Input,
                       "CLIP_STATE_DONE");
            m_ClipState = CLIP_STATE_STARTED;
            OS_SemGive(m_semClipInfo);
            if (event == EVENTSORTER_ALL_DECODE_DONE) {
                eventSort_Sorter(EVENTSORTER_ALL_DECODE_DONE);
                OS_SemGive(m_semClipInfo);
            }
            break;
        case CLIP_STATE_STARTED:
        case CLIP_STATE_QUEUED:
            if (event == EVENTSORTER_PRESENTATION_START) {
                if (m_bPartialDecodeDone.load()) m_bRestartPending = 1;
            } else if (event == EVENTSORTER_PARTIAL_DECODE_DONE) {
                m_bPartialDecodeDone = 1;
            } else {
                m_ClipState = state == CLIP_STATE_STARTED ? CLIP_STATE_DONE : CLIP_STATE_TRANSITIONING;
                m_EventSortFlags.fetch_and(~PE_SORT_DONE_BITS);
                // A presentation start that came after a partial decode done
                // belongs to the next clip: replay it now.
                if (m_bRestartPending.load()) {
                    m_bRestartPending = 0;
                    m_bPartialDecodeDone = 0;
                    eventSort_Sorter(EVENTSORTER_PRESENTATION_START);
                }
                m_bPartialDecodeDone = 0;
                m_bRestartPending = 0;
            }
            break;
        default:
            break;
    }
    return PE_SUCCESS;
}

u32 cPEConsumer::EventSort_PresentationStart(int kind, unsigned index, unsigned value) {
    if (index > 1) {
        AppLog("cPEConsumer::EventSort_PresentationStart(%u) - invalid decoder index %u\n", m_Input, index);
        return PE_SUCCESS;
    }
    const u32 bit = (kind ? PE_SORT_VIDEO_STARTED : PE_SORT_AUDIO_STARTED) << index;
    tagPE_CONSUMER_EVENT_PRES_START data{value, static_cast<u32>(m_Input), index != 0 ? 1u : 0u,
                                         EventClipContext_(false)};
    const u32 started =
        kind ? (PE_SORT_VIDEO_STARTED | PE_SORT_AUDIO_STARTED) << index : PE_SORT_AUDIO_STARTED << index;
    bdvd_decode* video = index ? m_hSecondaryVideoDecoder.load() : m_hVideoDecoder.load();
    bdvd_decode* audio = index ? m_hSecondaryAudioDecoder.load() : m_hAudioDecoder.load();

    const u32 before = m_EventSortFlags.fetch_or(started);
    if ((before & bit) || (kind && !video) || (!kind && !audio)) {
        SendEvent(PE_EVENT_PRES_START_REPEAT, &data);
        return PE_SUCCESS;
    }
    SendEvent(PE_EVENT_PRES_START, &data);
    eventSort_Sorter(EVENTSORTER_PRESENTATION_START);
    ReportFirstPresentation_();
    return PE_SUCCESS;
}

void cPEConsumer::ReportFirstPresentation_() {
    cTimingProfiling* profile = cTimingProfiling::Instance();
    if (!profile) return;
    if (profile->presentationCount_.load() == 0) {
        const int phase = profile->phase_.load();
        const bool noDisc = profile->HasNoDiscTime() != 0;
        if (phase == 2 && noDisc) {
            OS_GetTimeOfDay(&profile->firstPresentation_);
            AppLog("EventSort_PresentationStart: First Presentation Start");
            PrintSeconds("Total Time from Startup to First Playback: %ld.%03ld seconds\n",
                         profile->GetTimeFromStartupToFirstPlayback());
            PrintSeconds("Total Time for First Playback (from Disc Loading): %ld.%03ld seconds\n",
                         profile->GetTimeOfFirstPlayback());
            PrintSeconds("\tTime for First Disc Load to Disc Ready: %ld.%03ld seconds\n",
                         profile->GetTimeFromFirstDiscLoadToDiscReady());
            PrintSeconds("\tTime for First Disc Ready to First Play: %ld.%03ld seconds\n",
                         profile->GetTimeFromFirstDiscReadyToPlay());
            PrintSeconds("\tTime for First Play to First Presentation Start: %ld.%03ld seconds\n",
                         profile->GetTimeFromFirstPlayToPbStart());
        } else if (phase == 1 && !noDisc) {
            OS_GetTimeOfDay(&profile->firstPresentation_);
            AppLog("EventSort_PresentationStart: First Presentation Start");
            PrintSeconds("Total Time from Startup to First Playback: %ld.%03ld seconds\n",
                         profile->GetTimeFromStartupToFirstPlayback());
        }
    }
    profile->presentationCount_.fetch_add(1);
}

u32 cPEConsumer::EventSort_DecodeDone(int kind, unsigned index, unsigned value) {
    if (index > 1) {
        AppLog("cPEConsumer::EventSort_DecodeDone(%u) - invalid decoder index %u\n", m_Input, index);
        return PE_SUCCESS;
    }
    const u32 doneBit = (kind ? PE_SORT_VIDEO_DONE : PE_SORT_AUDIO_DONE) << index;
    bdvd_decode* video = m_hVideoDecoder.load();
    bdvd_decode* secondaryVideo = m_hSecondaryVideoDecoder.load();
    bdvd_decode* audio = m_hAudioDecoder.load();
    bdvd_decode* secondaryAudio = m_hSecondaryAudioDecoder.load();

    u32 set = PE_SORT_AUDIO_DONE << index;
    u32 clear = PE_SORT_AUDIO_STARTED << index;
    if (kind) {
        // A video decode done completes that decoder's audio as well.
        set |= PE_SORT_VIDEO_DONE << index;
        clear |= PE_SORT_VIDEO_STARTED << index;
        if (m_Input == PE_ISTREAMCTRL_INPUT_MAIN && index == 0 && !secondaryVideo && secondaryAudio) {
            set |= PE_SORT_AUDIO_DONE << 1;
            clear |= PE_SORT_AUDIO_STARTED << 1;
        }
    }
    u32 before = m_EventSortFlags.load();
    while (!m_EventSortFlags.compare_exchange_weak(before, (before | set) & ~clear)) {
    }
    const u32 flags = (before | set) & ~clear;

    bdvd_decode* own = kind ? (index ? secondaryVideo : video) : (index ? secondaryAudio : audio);
    if ((before & doneBit) || !own) return PE_SUCCESS;

    const bool incomplete = (video && !(flags & PE_SORT_VIDEO_DONE)) ||
                            (secondaryVideo && !(flags & (PE_SORT_VIDEO_DONE << 1))) ||
                            (audio && !(flags & PE_SORT_AUDIO_DONE)) ||
                            (secondaryAudio && !(flags & (PE_SORT_AUDIO_DONE << 1)));
    if (incomplete) {
        eventSort_Sorter(EVENTSORTER_PARTIAL_DECODE_DONE);
        return PE_SUCCESS;
    }
    // Named before the sorter moves a queued clip up.
    tagPE_CONSUMER_EVENT_DECODE_DONE data{value, static_cast<u32>(m_Input), EventClipContext_(true)};
    eventSort_Sorter(EVENTSORTER_ALL_DECODE_DONE);
    SendEvent(PE_EVENT_DECODE_DONE, &data);
    return PE_SUCCESS;
}
