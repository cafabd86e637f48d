// What the reader benchmarks share: a task body that drains one stream.
#pragma once

#include <atomic>
#include <cstring>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "os/os.h"

namespace benchdrive {

// Takes every message off the stream and gives its payload back; counts the
// data bytes and the ends of stream.
struct Drain {
    cStream* stream = nullptr;
    std::atomic<u32> quit{0};
    std::atomic<u64> bytes{0};
    std::atomic<u32> ends{0};
    static u32 Run(void* self) {
        auto* d = static_cast<Drain*>(self);
        while (!d->quit) {
            u8* slot = d->stream->ReceiveMsg(static_cast<i32>(OS_GetTickRate() / 20));
            if (!slot) continue;
            cPEStreamMessage message;
            std::memcpy(&message, slot, sizeof message);
            if (message.payload) {
                if (!message.infoFlag) d->bytes += message.payload->wr_ptr() - message.payload->rd_ptr();
                OS_TaskLock();
                message.payload->buffer()->owner->ReleasePayload(message.payload);
                OS_TaskUnlock();
            }
            d->stream->ReleaseMsg(slot);
            if (message.endOfStream) ++d->ends;
        }
        return 0;
    }
};

}  // namespace benchdrive
