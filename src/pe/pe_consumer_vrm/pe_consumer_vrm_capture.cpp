// DVD-VR video capture: the capture task's message loop. Opening and closing
// a capture, and the gathering and decoding of the captured pictures, come
// with the DVD-VR navigator; until then nothing opens a capture and the
// capture output is never attached, so the loop only ends on its terminate
// message.
#include <cstring>

#include "demux/demux_output_message.h"
#include "pe/pe_consumer_dvd/pe_dvd_family_messages.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "util/log.h"

namespace {

constexpr u32 kRetryFraction = 20;  // 50 ms after a failed receive

}  // namespace

u32 cPEConsumer_VRM::OpenCaptureVideoPS(int, int, _tagPE_ISTREAMCTRL_VIDEO_TYPE,
                                        _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE*) {
    AppLog("%s: not built yet", "OpenCaptureVideoPS");
    return PE_FAILURE;
}

u32 cPEConsumer_VRM::CloseCaptureVideoPS() {
    AppLog("%s: not built yet", "CloseCaptureVideoPS");
    return PE_FAILURE;
}

u32 cPEConsumer_VRM::VideoCaptureTask() {
    cStream* stream = m_pVideoCaptureStream;
    for (;;) {
        u8* slot = stream->ReceiveMsg(OS_WAIT_FOREVER);
        if (!slot) {
            OS_TaskDelay(OS_GetTickRate() / kRetryFraction);
            continue;
        }
        tDemuxOutputMessage message;
        std::memcpy(&message, slot, sizeof message);
        const bool terminate = message.terminate == 1;
        if (!terminate) {
            if (!m_bVideoCaptureOpen.load())
                AppLog("cPEConsumer_VRM::VideoCaptureTask() - Unexpected data");
            else
                AppLog("%s: not built yet", "VideoCaptureTask (capture)");
        }
        DvdFamilyGiveBack(stream, slot);
        if (terminate) return PE_SUCCESS;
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
