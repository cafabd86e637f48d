// The DVD-VR capture task's gathering and its checks before decoding, over
// capture-stream messages of any length and content; the decoder is a
// recording double. Each message of the input is one flag byte (bit 0 begin
// of stream, bit 1 end of stream, bit 2 stop, bit 3 the consumer may gather),
// three bytes of payload length (big-endian; 0 no payload), the payload
// taken from the bytes that follow, repeated when the length is longer. The
// gathering must never hold more than its buffer, and the decoder must only
// ever see bytes that begin with a sequence header of at most 1920 x 1080.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pe/pe_consumer_vrm/pe_consumer_vrm_capture_gather.h"
#include "quiet_log.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

constexpr size_t kMostPayload = 2 * kVrCaptureBufferBytes;

struct Recorder {
    u32 decodes = 0;
    static bool Decode(void* self, u8* data, u32 size) {
        Check(size >= 8 && size <= kVrCaptureBufferBytes);
        Check(data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0xB3);
        const u32 width = u32{data[4]} << 4 | data[5] >> 4;
        const u32 height = (u32{data[5]} & 0xF) << 8 | data[6];
        Check(width >= 1 && width <= 1920 && height >= 1 && height <= 1080);
        auto* r = static_cast<Recorder*>(self);
        ++r->decodes;
        return (size & 1) == 0;  // both outcomes of a decode
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static std::vector<u8> buffer(kVrCaptureBufferBytes);
    u32 fill = 0;
    VrCaptureGather gather{buffer.data(), kVrCaptureBufferBytes, fill};
    Recorder recorder;
    std::vector<u8> payload;
    size_t at = 0;
    while (at + 4 <= size) {
        const u8 flags = data[at];
        const size_t length = size_t{data[at + 1]} << 16 | size_t{data[at + 2]} << 8 | data[at + 3];
        at += 4;
        VrCaptureMessage m;
        m.beginOfStream = flags & 1;
        m.endOfStream = flags & 2;
        m.stop = flags & 4;
        m.mayGather = flags & 8;
        if (length > 0) {
            const size_t available = size - at;
            const size_t take = std::min(length, available);
            payload.assign(data + at, data + at + take);
            at += take;
            // A longer length repeats the bytes given, doubling what is there.
            const size_t target = take > 0 ? std::min(length, kMostPayload) : 0;
            payload.resize(target);
            for (size_t filled = take; filled > 0 && filled < target; filled *= 2)
                std::memcpy(payload.data() + filled, payload.data(), std::min(filled, target - filled));
            m.payload = payload.data();
            m.length = static_cast<u32>(payload.size());
        }
        const u32 before = recorder.decodes;
        const bool wasOverflow = gather.overflow;
        const VrCaptureAnswer answer = VrCaptureTake(gather, m, &Recorder::Decode, &recorder);
        Check(fill <= kVrCaptureBufferBytes);
        Check(recorder.decodes - before <= 1);
        if (recorder.decodes != before) Check(m.endOfStream && !m.stop);
        if (answer == VrCaptureAnswer::Done) Check(recorder.decodes == before + 1);
        if (answer == VrCaptureAnswer::Stopped) Check(m.stop);
        if (!m.endOfStream && !m.stop) Check(answer == VrCaptureAnswer::None);
        if (m.endOfStream && wasOverflow && !m.beginOfStream) Check(answer == VrCaptureAnswer::Failed);
    }
    return 0;
}
