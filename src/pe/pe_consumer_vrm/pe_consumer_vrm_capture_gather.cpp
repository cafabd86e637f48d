/*
 * Applies one capture-stream message to the picture being gathered and says what to report. The
 * steps run in a fixed order: a begin empties the buffer, an end checks and decodes what is
 * already there, and the message's own payload is appended last. An overflow stays set until the
 * next begin, so a cut picture fails at its end and is not decoded.
 */
#include "pe/pe_consumer_vrm/pe_consumer_vrm_capture_gather.h"

#include <cstring>

#include "pe/pe_consumer/pe_capture_check.h"
#include "util/log.h"

namespace {

VrCaptureAnswer Decode(const VrCaptureGather& gather, VrCaptureDecode decode, void* decoder) {
    if (!PeCapturedPictureAcceptable("cPEConsumer_VRM::VideoCaptureTask()", gather.buffer, gather.fill))
        return VrCaptureAnswer::Failed;
    if (decode(decoder, gather.buffer, gather.fill)) return VrCaptureAnswer::Done;
    AppLog("cPEConsumer_VRM::VideoCaptureTask() - Failed to decode Iframe");
    return VrCaptureAnswer::Failed;
}

}  // namespace

VrCaptureAnswer VrCaptureTake(VrCaptureGather& gather, const VrCaptureMessage& message,
                              VrCaptureDecode decode, void* decoder) {
    if (message.context && !message.stop) gather.context = message.context;
    if (message.beginOfStream) {
        gather.fill = 0;
        gather.overflow = false;
    }
    VrCaptureAnswer answer = VrCaptureAnswer::None;
    if (message.endOfStream) {
        // Tested before the stop, so an overflowed picture ended by a stop answers Failed, not
        // Stopped.
        if (gather.overflow) {
            answer = VrCaptureAnswer::Failed;
        } else if (message.stop) {
            AppLog("cPEConsumer_VRM::VideoCaptureTask() STOP CAPTURE MESSAGE ");
            return VrCaptureAnswer::Stopped;
        } else {
            answer = Decode(gather, decode, decoder);
        }
    } else if (message.stop) {
        return VrCaptureAnswer::Stopped;
    }
    if (!message.payload || !message.mayGather || gather.overflow) return answer;
    // With fill at most capacity the subtraction cannot wrap: at 0xFFF00 bytes held, 0x100 more
    // fit exactly and 0x101 overflow.
    if (message.length > gather.capacity - gather.fill) {
        AppLog("\n>>> cPEConsumer_VRM::VideoCaptureTask() - Buffer overflow <<<\n");
        gather.overflow = true;
        return answer;
    }
    std::memcpy(gather.buffer + gather.fill, message.payload, message.length);
    gather.fill += message.length;
    return answer;
}
