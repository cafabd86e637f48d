// DVD-VR video capture: while a capture is open the chosen video stream goes
// to "PEVrVideoCaptureTask" instead of playback, RDI packs and sub-pictures,
// which gathers one picture between a begin and an end of stream, decodes it
// into the caller's buffer and answers with a thumbnail event.
//
// Every open request gets an answer: the close's stop message fails a picture
// still being gathered, and when the close cannot post it within a second it
// raises the failure itself, since the task would otherwise never hear of the
// close. The close returns only once the task has taken its stop: a stop of a
// capture that got no data names no request, and the navigator gives such an
// answer to its current request, which must still be the closed capture's.
#include <cstring>
#include <utility>

#include "demux/demux_output_message.h"
#include "pe/pe_consumer_dvd/pe_dvd_family_messages.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "pe/pe_consumer_vrm/pe_consumer_vrm_capture_gather.h"
#include "util/log.h"

namespace {

constexpr u32 kRetryFraction = 20;  // 50 ms after a failed receive

bool Running(i32 state) { return state == 3 || state == 4; }

// The request and its buffer held by one side at a time: the capture task
// while it decodes, the command task while it changes the request. Waits by
// the OS layer's delay, not on a mutex: under the virtual clock a thread may
// block only in the layer's own calls.
class CaptureImageHold {
public:
    explicit CaptureImageHold(std::atomic<u32>& busy) : busy_(busy) {
        for (u32 free = 0; !busy_.compare_exchange_weak(free, 1); free = 0) OS_TaskDelayMsec(1);
    }
    ~CaptureImageHold() { busy_.store(0); }
    CaptureImageHold(const CaptureImageHold&) = delete;
    CaptureImageHold& operator=(const CaptureImageHold&) = delete;

private:
    std::atomic<u32>& busy_;
};

bool DecodeInto(void* consumer, u8* data, u32 size) {
    auto* self = static_cast<cPEConsumer_VRM*>(consumer);
    const CaptureImageHold hold(self->m_CaptureImageBusy);
    return self->DecodeImage(data, size, &self->m_CaptureImage) == PE_SUCCESS;
}

VrCaptureMessage GatheringView(const cPEConsumer_VRM& self, const tDemuxOutputMessage& message) {
    VrCaptureMessage view;
    view.beginOfStream = message.stream.beginOfStream == 1;
    view.endOfStream = message.stream.endOfStream == 1;
    view.stop = message.stopMarker == 1;
    if (const cPayload* payload = message.stream.payload) {
        view.payload = payload->rd_ptr();
        view.length = static_cast<u32>(payload->wr_ptr() - payload->rd_ptr());
    }
    view.mayGather = Running(self.m_ConsumerState.load()) && self.m_bFlushing.load() == 0;
    view.context = message.stream.context;
    return view;
}

// The close's stop message, waiting at most a second for a free one; false
// when none could be posted.
bool PostStopMessage(cStream& stream) {
    u8* slot = stream.GetMsg(static_cast<i32>(OS_GetTickRate()));
    if (!slot) return false;
    tDemuxOutputMessage stop{};
    stop.stopMarker = 1;
    std::memset(slot, 0, stream.MessageSize());
    std::memcpy(slot, &stop, sizeof stop);
    if (stream.SendMsg(slot, OS_NO_WAIT) == 0) return true;
    stream.ReleaseMsg(slot);
    return false;
}

// The capture stream holds one message, so once a message is free again the
// task has taken the stop and raised its answer.
void AwaitStopTaken(cStream& stream) {
    if (u8* slot = stream.GetMsg(static_cast<i32>(OS_GetTickRate()))) {
        stream.ReleaseMsg(slot);
        return;
    }
    AppLog("cPEConsumer_VRM::CloseCaptureVideoPS - the capture task did not take the stop within a second");
}

}  // namespace

u32 cPEConsumer_VRM::OpenCaptureVideoPS(int streamId, int subStreamId, _tagPE_ISTREAMCTRL_VIDEO_TYPE,
                                        _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* request) {
    if (!request) return PE_NULL_POINTER;
    if (m_bVideoCaptureOpen.load() == 1) {
        (void)m_pDemux->DetachOutputStream(m_pVideoCaptureStream);
    } else {
        m_bVideoCaptureOpen = 1;
        const i32 state = m_ConsumerState.load();
        (void)Flush(0);
        (void)m_pDemux->DetachOutputStream(m_pBypassStream);
        (void)m_pDemux->DetachOutputStream(m_pRdiPackStream);
        if (m_SubpicStreamId != -1) (void)m_pDemux->DetachOutputStream(m_pSubpicStream);
        m_ConsumerState = state;
        m_HoldAfterBosAtCapture = m_bHoldAfterBOS.exchange(0);
    }
    {
        const CaptureImageHold hold(m_CaptureImageBusy);
        m_CaptureImage = *request;
    }
    if (m_pDemux->AttachOutputStream(static_cast<u8>(streamId & 0xFF), static_cast<u8>(subStreamId & 0xFF),
                                     DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_VIDEO_CAPTURE,
                                     m_pVideoCaptureStream) != 0) {
        AppLog("cPEConsumer_VRM::OpenCaptureVideoPS - Could not attach Video Demux");
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

u32 cPEConsumer_VRM::CloseCaptureVideoPS() {
    if (m_bVideoCaptureOpen.load() != 1) return PE_SUCCESS;
    const bool posted = PostStopMessage(*m_pVideoCaptureStream);
    if (!posted) {
        AppLog("cPEConsumer_VRM::CloseCaptureVideoPS - no stop message, the capture fails here");
        tagPE_CONSUMER_EVENT_THUMBNAIL failed{nullptr, static_cast<u32>(m_Input)};
        (void)SendEvent(PE_EVENT_THUMBNAIL_FAILED, &failed);
    }
    (void)m_pDemux->DetachOutputStream(m_pVideoCaptureStream);
    if (posted && captureTaskEnded_.load() == 0) AwaitStopTaken(*m_pVideoCaptureStream);
    m_bVideoCaptureOpen = 0;
    m_bHoldAfterBOS = m_HoldAfterBosAtCapture.exchange(0);
    {
        const CaptureImageHold hold(m_CaptureImageBusy);
        m_CaptureImage = {};
    }

    u32 result = PE_SUCCESS;
    if (m_pDemux->AttachOutputStream(0, 0, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_BYPASS, m_pBypassStream) !=
        0) {
        AppLog("cPEConsumer_VRM::CloseCaptureVideoPS - Could not attach bypass demux");
        result = PE_FAILURE;
    }
    if (m_pDemux->AttachOutputStream(0xBF, 0x50, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_RDI_PACK,
                                     m_pRdiPackStream) != 0) {
        AppLog("cPEConsumer_VRM::CloseCaptureVideoPS - Could not attach RDI pack demux");
        result = PE_FAILURE;
    }
    if (m_SubpicStreamId != -1 &&
        m_pDemux->AttachOutputStream(static_cast<u8>(m_SubpicStreamId & 0xFF),
                                     static_cast<u8>(m_SubpicSubStreamId & 0xFF), DEMUX_TIMESTAMP_DEFAULT,
                                     OUTPUT_STREAM_SUBPICTURE, m_pSubpicStream) != 0) {
        AppLog("cPEConsumer_VRM::CloseCaptureVideoPS - Could not add SUBPIC Demux");
        return PE_FAILURE;
    }
    return result;
}

u32 cPEConsumer_VRM::VideoCaptureTask() {
    cStream* stream = m_pVideoCaptureStream;
    VrCaptureGather gather{m_pVideoCaptureBuffer, kVrCaptureBufferBytes, m_VideoCaptureFill};
    for (;;) {
        u8* slot = stream->ReceiveMsg(OS_WAIT_FOREVER);
        if (!slot) {
            OS_TaskDelay(OS_GetTickRate() / kRetryFraction);
            continue;
        }
        tDemuxOutputMessage message;
        std::memcpy(&message, slot, sizeof message);
        if (message.terminate == 1) {
            DvdFamilyGiveBack(stream, slot);
            return PE_SUCCESS;
        }
        // The close's stop may arrive after the close marked the capture
        // closed (nothing else reaches a detached output): it still answers.
        if (m_bVideoCaptureOpen.load() != 1 && message.stopMarker != 1) {
            AppLog("cPEConsumer_VRM::VideoCaptureTask() - Unexpected data");
        } else {
            const VrCaptureAnswer answer =
                VrCaptureTake(gather, GatheringView(*this, message), DecodeInto, this);
            if (answer != VrCaptureAnswer::None) {
                void* context =
                    message.stopMarker == 1 ? std::exchange(gather.context, nullptr) : message.stream.context;
                tagPE_CONSUMER_EVENT_THUMBNAIL event{context, static_cast<u32>(m_Input)};
                (void)SendEvent(
                    answer == VrCaptureAnswer::Done ? PE_EVENT_THUMBNAIL_DONE : PE_EVENT_THUMBNAIL_FAILED,
                    &event);
            }
        }
        DvdFamilyGiveBack(stream, slot);
    }
}

u32 cPEConsumer_VRM_VideoCaptureTaskEntry(void* consumer) {
    u32 result = PE_SUCCESS;
    if (consumer) {
        auto* self = static_cast<cPEConsumer_VRM*>(consumer);
        result = self->VideoCaptureTask();
        self->captureTaskEnded_ = 1;
    }
    OS_TaskExit();
    return result;
}
