// The consumer's data path: the data task, the hand-over of payloads to the
// platform with its four-slot flow control, the return of buffers, begin and
// end of stream, error discontinuities and the flush of the whole path.
//
// A buffer-stream slot is taken before a buffer goes to the platform and given
// back only when the platform returns it (or a flush takes it back), so no
// more than the stream's four buffers are ever in the platform at once.
#include <cstring>

#include "decoder/bdvd_graphics.h"
#include "decoder/bdvd_vbi.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "util/log.h"
#include "util/stated_wait.h"

namespace {

constexpr u32 kBufferSlots = 4;

u32 Ticks(u32 fraction) { return OS_GetTickRate() / fraction; }

void ReleaseLocked(cPayload* handle) {
    if (!handle) return;
    OS_TaskLock();
    if (globalPayloadManager) globalPayloadManager->ReleasePayload(handle);
    OS_TaskUnlock();
}

cPayload* SlotHandle(const u8* slot) {
    cPayload* handle = nullptr;
    std::memcpy(&handle, slot, sizeof handle);
    return handle;
}

// Releases the handle a taken slot holds and gives the slot back.
void ReturnSlot(cStream* stream, u8* slot) {
    ReleaseLocked(SlotHandle(slot));
    std::memset(slot, 0, stream->msgSize_);
    stream->ReleaseMsg(slot);
}

bool NoResult(u32 result) { return static_cast<i32>(result) < 0; }

}  // namespace

// ---- the data task ----------------------------------------------------------------

u32 cPEConsumer::dataProc() {
    for (;;) {
        if (m_bExitTasks.load()) {
            m_ConsumerState = 2;
            m_bFlushing = 0;
            m_bHoldInput = 0;
            return 0;
        }
        if (m_bFlushing.load() == 1) {
            m_ConsumerState = 2;
            m_bHoldInput = 0;
            m_bFlushing = 0;
        }
        const bool graphicsInput = m_Input == PE_ISTREAMCTRL_INPUT_IG || m_Input == PE_ISTREAMCTRL_INPUT_TS;
        // Inputs 0 and 1 complete a prefill by filling their queue, not by consuming it.
        if (m_bPrefilling.load() && !graphicsInput && m_pInputStream->NumFull() >= 1) {
            m_bPrefilling = 0;
            tagPE_CONSUMER_EVENT_STREAM prefill{m_pPrefillContext.load(), static_cast<u32>(m_Input)};
            SendEvent(PE_EVENT_ASYNC_PREFILL, &prefill);
        }
        const bool take =
            (m_ConsumerState.load() == 4 && !m_bHoldInput.load()) || (m_bPrefilling.load() && graphicsInput);
        if (!take) {
            OS_TaskDelay(Ticks(20));
            continue;
        }
        u8* raw = m_pInputStream->ReceiveMsg(static_cast<i32>(Ticks(10)));
        if (!raw) {
            processWaiting();
            OS_TaskDelay(Ticks(50));
            continue;
        }
        auto* message = reinterpret_cast<cPEStreamMessage*>(raw);
        if (!m_bFlushing.load()) {
            if (message->beginOfStream == 1) {
                ProcessBegOfStream(message->context);
                if (m_bHoldAfterBOS.load() == 1) {
                    tagPE_CONSUMER_EVENT_STREAM hold{message->context, static_cast<u32>(m_Input)};
                    SendEvent(PE_EVENT_BOS_HOLD, &hold);
                }
            }
            while (m_bHoldAfterBOS.load() == 1 && !m_bFlushing.load()) OS_TaskDelay(Ticks(20));
            if (message->errorFlag) ProcessErrorDiscontinuity(message);
            if (message->flushFlag) SendEvent(PE_EVENT_STREAM_HOOK, nullptr);
            if (message->infoFlag == 0)
                processData(message);
            else
                processInfo(message);
            if (message->endOfStream == 1) ProcessEndOfStream(message->context);
        }
        if (message->payload) {
            ReleaseLocked(message->payload);
            message->payload = nullptr;
        }
        m_pInputStream->ReleaseMsg(raw);
    }
}

// ---- hand-over to the platform ----------------------------------------------------

bool cPEConsumer::SendAbandoned_() const {
    return m_bFlushing.load() || m_bAbortSend.load() || m_bExitTasks.load();
}

u32 cPEConsumer::SendPayloadToPlayback(cPayload* payload, int toSound) {
    // Read once, under the lock that Reset clears it under: a task of a
    // subclass may still be here while Reset runs.
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    cStream* const buffers = m_pBufferStream;
    OS_SemGive(m_bdvdMutex);
    if (!buffers) {
        AppLog("cPEConsumer::SendPayloadToPlayback: Playback not open for this consumer!");
        return PE_FAILURE;
    }
    if (!payload) {
        AppLog("cPEConsumer::SendPayloadToPlayback: NULL payload");
        return PE_NULL_POINTER;
    }
    if (toSound == 1 && !peConsumerOwnsSound(m_SoundId.load())) {
        // The platform would refuse every try, and the retries never end.
        AppLog("cPEConsumer::SendPayloadToPlayback: no sound open for this consumer (sound %d)",
               m_SoundId.load());
        return PE_INVALID_STATE;
    }
    // Nothing for the platform; the caller's reference goes back as usual.
    if (payload->wr_ptr() == payload->rd_ptr()) return PE_SUCCESS;

    // The waits are bounded so that they also end with the tasks: a stopped
    // consumer (a prefill of inputs 2 and 3 consumes while stopped) gets no
    // flush to wake it.
    u8* slot = nullptr;
    while (!(slot = buffers->GetMsg(static_cast<i32>(Ticks(10))))) {
        if (SendAbandoned_()) return PE_FAILURE;
        processWaiting();
    }
    std::memset(slot, 0, buffers->msgSize_);

    // The platform's own reference, released when it gives the buffer back.
    cPayload* second = nullptr;
    for (;;) {
        OS_TaskLock();
        second = REF_PAYLOAD(payload);
        OS_TaskUnlock();
        if (second) break;
        if (SendAbandoned_()) {
            buffers->ReleaseMsg(slot);
            return PE_FAILURE;
        }
        OS_TaskDelay(Ticks(50));
    }

    bool refusalLogged = false;
    for (;;) {
        // A flush gives the slots back while the platform still holds its
        // buffers: a payload that got its slot that way is not handed over,
        // or the platform would hold more than the four.
        if (SendAbandoned_()) {
            ReleaseLocked(second);
            buffers->ReleaseMsg(slot);
            return PE_FAILURE;
        }
        OS_SemTakeTrack(m_semProcessPayloadComplete, OS_NO_WAIT, __FILE__, __LINE__);
        OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        // Reset sets the exit flag before it stops the playback under this
        // lock: seen clear here, the playback is still open.
        if (SendAbandoned_()) {
            OS_SemGive(m_bdvdMutex);
            ReleaseLocked(second);
            buffers->ReleaseMsg(slot);
            return PE_FAILURE;
        }
        const u8* data = second->rd_ptr();
        const u32 size = static_cast<u32>(second->wr_ptr() - second->rd_ptr());
        const bdvd_result result =
            toSound == 1 ? bdvd_audio_output_add_sound_buffer(static_cast<u32>(m_SoundId.load()), data, size)
                         : bdvd_playback_add_buffer(m_hPlaybackStarted, data, size);
        if (result == bdvd_ok) {
            std::memcpy(slot, &second, sizeof second);
            if (buffers->SendMsg(slot, OS_WAIT_FOREVER) != 0)
                AppLog("cPEConsumer::SendPayloadToPlayback: buffer slot not queued");
            OS_SemGive(m_bdvdMutex);
            OS_TaskYield();
            return PE_SUCCESS;
        }
        OS_SemGive(m_bdvdMutex);
        if (result == bdvd_err_no_room || result == bdvd_err_full) {
            OS_SemTakeTrack(m_semProcessPayloadComplete, static_cast<i32>(Ticks(5)), __FILE__, __LINE__);
            processWaiting();
        } else {
            // Tried again without limit, but not in a busy loop.
            if (!refusalLogged) {
                AppLog("cPEConsumer::SendPayloadToPlayback: buffer refused (%d), trying again every 20 ms",
                       static_cast<int>(result));
                refusalLogged = true;
            }
            OS_TaskDelay(Ticks(50));
        }
        if (SendAbandoned_()) {
            ReleaseLocked(second);
            buffers->ReleaseMsg(slot);
            return PE_FAILURE;
        }
    }
}

u32 cPEConsumer::bdvdPlaybackBufferReady(void* context, int sound) {
    auto* block = static_cast<tagPE_CONSUMER_CALLBACK_BLOCK*>(context);
    if (!block) return PE_SUCCESS;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    bdvd_buffer_done_info info{};
    const bdvd_result checked =
        sound == 1 ? bdvd_audio_output_check_sound_buffers(static_cast<u32>(m_SoundId.load()), &info)
                   : bdvd_playback_check_buffers(block->m_hPlayback, &info);
    if (checked == bdvd_ok && block->m_pBufferStream) {
        for (u32 i = 0; i < info.done_count; ++i) {
            u8* slot = block->m_pBufferStream->ReceiveMsg(OS_NO_WAIT);
            if (!slot || !SlotHandle(slot)) {
                if (slot) block->m_pBufferStream->ReleaseMsg(slot);
                OS_TaskDelay(Ticks(50));
                continue;
            }
            ReturnSlot(block->m_pBufferStream, slot);
        }
    }
    OS_SemGive(m_bdvdMutex);
    OS_SemGive(m_semProcessPayloadComplete);
    return PE_SUCCESS;
}

// Gives back up to `count` queued slots at once but keeps their payload
// references in `held`: the platform still has those buffers until its
// flush (a sound until it is closed), so the payloads must not return to the
// pool before it.
u32 cPEConsumer::TakeSlots_(cPayload** held, u32 count) {
    u32 taken = 0;
    if (!m_pBufferStream) return 0;
    while (taken < count) {
        u8* slot = m_pBufferStream->ReceiveMsg(OS_NO_WAIT);
        if (!slot) break;
        held[taken++] = SlotHandle(slot);
        std::memset(slot, 0, m_pBufferStream->msgSize_);
        m_pBufferStream->ReleaseMsg(slot);
    }
    return taken;
}

// ---- stream boundaries ----------------------------------------------------------------

void cPEConsumer::AwaitBuffersInFlight() {
    for (int i = 0; i < 10 && m_pBufferStream && m_pBufferStream->NumFull() > 0; ++i) OS_TaskDelay(Ticks(50));
}

u32 cPEConsumer::ProcessBegOfStream(void* context) {
    tagPE_CONSUMER_EVENT_BOS begin{context, static_cast<u32>(m_Input), PlayRate()};
    const u32 result = SendEvent(PE_EVENT_BEG_OF_STREAM, &begin);
    if (NoResult(result)) return result;
    if (result & PE_BOS_HOLD_INPUT) m_bHoldAfterBOS = 1;
    if (result & PE_STREAM_SEND_POSTCLIP)
        SendPostClipInfo(m_bHoldAfterBOS.load() || m_bDiscontinuity.load() ? bdvd_decode_connection_break
                                                                           : bdvd_decode_connection_seamless);
    return result;
}

u32 cPEConsumer::ProcessEndOfStream(void* context) {
    AwaitBuffersInFlight();
    tagPE_CONSUMER_EVENT_STREAM end{context, static_cast<u32>(m_Input)};
    const u32 result = SendEvent(PE_EVENT_END_OF_STREAM, &end);
    if (NoResult(result)) return result;
    if (result & PE_EOS_HOLD_INPUT) m_bHoldInput = 1;
    if (result & PE_EOS_PLUNGE) Plunge();
    if (result & PE_STREAM_SEND_POSTCLIP) SendPostClipInfo(bdvd_decode_connection_break);
    return result;
}

u32 cPEConsumer::ProcessErrorDiscontinuity(cPEStreamMessage*) {
    AppLog("\nErrorDiscontinuity Received by PE.  Waiting for decoder to consume good data");
    const auto abandoned = [this] { return m_bFlushing.load() || m_bAbortSend.load(); };
    // The decoder has run dry once its PTS stops moving.
    u32 lastPts = 0;
    for (;;) {
        OS_TaskDelayMsec(100);
        if (abandoned()) return PE_SUCCESS;
        bdvd_decode* decoder = m_hVideoDecoder.load();
        if (!decoder) decoder = m_hSecondaryVideoDecoder.load();
        bdvd_decode_status status{};
        bool read = false;
        if (decoder) {
            OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
            read = bdvd_decode_get_status(decoder, &status) == bdvd_ok;
            OS_SemGive(m_bdvdMutex);
        }
        if (!read) {
            OS_TaskDelayMsec(100);
            break;
        }
        if (status.video_pts == lastPts) break;
        lastPts = status.video_pts;
    }
    if (abandoned()) return PE_SUCCESS;

    AppLog("cPEConsumer_BDROM::%s(%u) - Flush Graphics\n", "ProcessErrorDiscontinuity", m_Input);
    Flush_Graphics(0);
    const i32 state = m_ConsumerState.load();
    if (state == 3 || state == 4) {
        AppLog("cPEConsumer_BDROM::%s(%u) - Flush Decoders\n", "ProcessErrorDiscontinuity", m_Input);
        Flush_Decoders();
        OS_SemGive(m_semProcessPayloadComplete);
        const tagCLIP_STATE clipState = m_ClipState.load();
        EventSort_Reset();

        AppLog("cPEConsumer_BDROM::%s(%u) - Reattach Audio\n", "ProcessErrorDiscontinuity", m_Input);
        OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        ReselectAudioLocked_();
        OS_SemGive(m_bdvdMutex);

        if (clipState == CLIP_STATE_QUEUED) {
            AppLog("cPEConsumer_BDROM::%s(%u) - Resending Postclip\n", "ProcessErrorDiscontinuity", m_Input);
            m_ClipState = CLIP_STATE_TRANSITIONING;
            OS_SemTakeTrack(m_semClipInfo, OS_NO_WAIT, __FILE__, __LINE__);
            SendPostClipInfo(bdvd_decode_connection_break);
        }
    }
    AppLog("cPEConsumer_BDROM::%s(%u) - Send New Preclip\n", "ProcessErrorDiscontinuity", m_Input);
    SendPreClipInfo(m_CurrentClip.start, m_CurrentClip.stop, m_CurrentClip.context);
    m_bDiscontinuity = 1;
    return PE_SUCCESS;
}

// Re-selects m_AudioParams on the main audio decoder around a detach; the
// caller holds m_bdvdMutex.
void cPEConsumer::ReselectAudioLocked_() {
    bdvd_decode* audio = m_hAudioDecoder.load();
    if (!audio) return;
    bdvd_audio_decode* output = bdvd_decode_detach_audio(audio);
    if (!output) return;
    if (bdvd_decode_select_audio_stream(audio, &m_AudioParams) != bdvd_ok)
        AppLog("bdvd_decode_select_audio_stream failed -- line %i\n", __LINE__);
    if (bdvd_decode_attach_audio(audio, output) != bdvd_ok)
        AppLog("bdvd_decode_attach_audio failed -- line %i\n", __LINE__);
}

// ---- flush ------------------------------------------------------------------------------

u32 cPEConsumer::Flush(int resume) {
    const i32 state = m_ConsumerState.load();
    if ((state != 3 && state != 4) || m_bFlushing.load()) {
        EventSort_Reset();
        return PE_SUCCESS;
    }
    cPayload* held[kBufferSlots] = {};
    u32 heldCount = 0;
    if (!m_bHoldAfterBOS.load() && m_pInputStream) {
        m_bAbortSend = 1;
        m_bPrefilling = 0;
        m_bFlushing = 1;
        WakeDataTask_();
        heldCount = TakeSlots_(held, kBufferSlots);
        // The data task may wait for a buffer return or at the clip gate.
        {
            StatedWaitScope tally(StatedWait::kConsumerFlushAck);
            while (m_bFlushing.load()) {
                OS_SemGive(m_semProcessPayloadComplete);
                OS_SemGive(m_semClipInfo);
                OS_TaskDelay(Ticks(25));
            }
        }
        Flush_SubTasks();
        if (m_hVideoDecoder.load()) {
            OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
            bdvd_vbi_cc_mute(true);
            bdvd_enable_cc(false);
            OS_SemGive(m_bdvdMutex);
        }
    }
    Flush_Graphics(resume == 0 ? 1 : 0);
    Flush_Decoders();
    m_bAbortSend = 0;
    if (resume == 1) m_ConsumerState = 4;
    CloseSound();
    // Only now: the playback has dropped its buffers in Flush_Decoders, but
    // a sound keeps its own until it is closed.
    for (u32 i = 0; i < heldCount; ++i) ReleaseLocked(held[i]);
    EventSort_Reset();
    return PE_SUCCESS;
}

u32 cPEConsumer::Flush_Decoders() {
    fStreamFlushed = 1;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    if (m_hPlaybackStarted && bdvd_playback_flush(m_hPlaybackStarted) == bdvd_ok) {
        // The flush reports every dropped buffer as finished. Settle that
        // count here: taken later by the platform-event task, it would give
        // back the slots, and the payloads, of buffers submitted after the
        // flush that the platform still reads.
        bdvd_buffer_done_info info{};
        if (bdvd_playback_check_buffers(m_hPlaybackStarted, &info) == bdvd_ok && m_pBufferStream) {
            for (u32 i = 0; i < info.done_count; ++i) {
                u8* slot = m_pBufferStream->ReceiveMsg(OS_NO_WAIT);
                if (!slot) break;  // slots a flush already took
                ReturnSlot(m_pBufferStream, slot);
            }
        }
    }
    if (bdvd_decode* video = m_hVideoDecoder.load()) {
        bdvd_decode_flush(video, bdvd_decode_flush_video, bdvd_decode_flush_discard);
        if (bdvd_dfb_ext_set_video_status(0) != bdvd_ok)
            AppLog("Flush_Decoders -- failed to set video status!");
        if (bdvd_dfb_ext_set_current_pts(0) != bdvd_ok)
            AppLog("%s: Failed call to bdvd_dfb_ext_set_current_pts\n", "Flush_Decoders");
    }
    if (bdvd_decode* audio = m_hAudioDecoder.load())
        bdvd_decode_flush(audio, bdvd_decode_flush_audio, bdvd_decode_flush_discard);
    if (bdvd_decode* video = m_hSecondaryVideoDecoder.load())
        bdvd_decode_flush(video, bdvd_decode_flush_video, bdvd_decode_flush_discard);
    if (bdvd_decode* audio = m_hSecondaryAudioDecoder.load())
        bdvd_decode_flush(audio, bdvd_decode_flush_audio, bdvd_decode_flush_discard);
    OS_SemGive(m_bdvdMutex);

    AwaitBuffersInFlight();
    if (m_pBufferStream) {
        while (u8* slot = m_pBufferStream->ReceiveMsg(OS_NO_WAIT)) ReturnSlot(m_pBufferStream, slot);
    }
    return PE_SUCCESS;
}
