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
// data bytes and the ends of stream, each of which it also gives `ended` for.
struct Drain {
    cStream* stream = nullptr;
    std::atomic<u32> quit{0};
    std::atomic<u64> bytes{0};
    std::atomic<u32> ends{0};
    u32 ended = 0;  // a counting semaphore, made with the task

    // Waits on `ended` until the count of ends has passed `before`: a bench
    // that looked at the count in a loop took the cores it measures. False
    // after a minute without one.
    bool AwaitEndAfter(u32 before) {
        while (ends == before)
            if (OS_SemTakeTrack(ended, static_cast<i32>(OS_GetTickRate() * 60), __FILE__, __LINE__) != 0)
                return ends != before;
        return true;
    }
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
            if (message.endOfStream) {
                ++d->ends;
                OS_SemGive(d->ended);
            }
        }
        return 0;
    }
};

}  // namespace benchdrive
