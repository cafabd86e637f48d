#include "pe/pe_consumer_vrm/pe_consumer_vrm_capture_gather.h"

#include <cstring>

#include "util/log.h"

namespace {

constexpr u8 kSequenceHeader[4] = {0x00, 0x00, 0x01, 0xB3};
// Start code, 12 bits of width, 12 of height, then aspect and rate.
constexpr u32 kSequenceHeaderBytes = 8;

VrCaptureAnswer Decode(const VrCaptureGather& gather, VrCaptureDecode decode, void* decoder) {
    if (!VrCapturePictureAcceptable(gather.buffer, gather.fill)) return VrCaptureAnswer::Failed;
    if (decode(decoder, gather.buffer, gather.fill)) return VrCaptureAnswer::Done;
    AppLog("cPEConsumer_VRM::VideoCaptureTask() - Failed to decode Iframe");
    return VrCaptureAnswer::Failed;
}

}  // namespace

bool VrCapturePictureAcceptable(const u8* data, u32 size) {
    if (!data || size < kSequenceHeaderBytes ||
        std::memcmp(data, kSequenceHeader, sizeof kSequenceHeader) != 0) {
        AppLog("cPEConsumer_VRM::VideoCaptureTask() - captured data does not begin with a sequence header");
        return false;
    }
    const u32 width = u32{data[4]} << 4 | data[5] >> 4;
    const u32 height = (u32{data[5]} & 0x0F) << 8 | data[6];
    if (width == 0 || height == 0 || width > kVrCaptureMaxWidth || height > kVrCaptureMaxHeight) {
        AppLog("cPEConsumer_VRM::VideoCaptureTask() - captured picture of %u x %u refused", width, height);
        return false;
    }
    return true;
}

VrCaptureAnswer VrCaptureTake(VrCaptureGather& gather, const VrCaptureMessage& message,
                              VrCaptureDecode decode, void* decoder) {
    if (message.beginOfStream) {
        gather.fill = 0;
        gather.overflow = false;
    }
    VrCaptureAnswer answer = VrCaptureAnswer::None;
    if (message.endOfStream) {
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
    if (message.length > gather.capacity - gather.fill) {
        AppLog("\n>>> cPEConsumer_VRM::VideoCaptureTask() - Buffer overflow <<<\n");
        gather.overflow = true;
        return answer;
    }
    std::memcpy(gather.buffer + gather.fill, message.payload, message.length);
    gather.fill += message.length;
    return answer;
}
