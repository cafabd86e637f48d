// The send path of every prefetcher, with flow control against the consumer,
// the timing information, flushing, pool buffers and drive reads.
#include <cstring>

#include "dr/dr_base/dr_prefetch.h"
#include "drive/loader.h"
#include "util/log.h"

// Asks the pool under the scheduler lock but drops the lock before waiting, since
// ReleasePayloadLocked needs that same lock to give a buffer back.
cPayload* DRPrefetch::TakePayload() {
    while (!abort_) {
        cPayload* payload = nullptr;
        if (OS_TaskLock() == 0) {
            if (globalPayloadManager) payload = globalPayloadManager->GetPayload();
            OS_TaskUnlock();
        }
        if (payload) return payload;
        if (abort_) break;
        AppLog("SYSTEM OUT OF PAYLOADS!!");
        OS_TaskDelayMsec(100);
    }
    return nullptr;
}

void DRPrefetch::ReleasePayloadLocked(cPayload* payload) {
    // Messages without a payload come through here too, from flushing and from failed sends.
    if (!payload) return;
    // A failed lock leaves the pool untouched; try again shortly.
    while (OS_TaskLock() != 0) OS_TaskDelay(OS_GetTickRate() / 50);
    // The buffer names its owning pool, so the handle goes back to the right one whichever pool it
    // came from.
    payload->buffer()->owner->ReleasePayload(payload);
    OS_TaskUnlock();
}

// Fills a free slot, adds a payload reference for the receiver, waits for the queue to drain to
// the buffering level and then sends. The caller must release its own handle whatever the result.
i32 DRPrefetch::drSendStream(cPEStreamMessage message, cPayload* payload, cStream* stream) {
    if (!stream) stream = output_;
    // Smaller slots are refused because the copy of the message below would run past their end.
    if (!stream || stream->msgSize_ < kStreamMessageSize) {
        AppLog("%s, %d, drSendStream FAILED\n", __FILE__, __LINE__);
        return -1;
    }
    u8* slot = nullptr;
    while (!slot) {
        if (abort_) return -1;
        // Waits in steps of a quarter of a second, so an abort is noticed even if the consumer
        // frees no slot.
        slot = stream->GetMsg(static_cast<i32>(OS_GetTickRate() / 4));
    }
    // A slot may be larger than the message; this clears the bytes behind it.
    std::memset(slot, 0, stream->msgSize_);
    message.reserved = 0;
    message.payload = nullptr;
    if (payload) {
        for (;;) {
            if (OS_TaskLock() == 0) {
                message.payload = REF_PAYLOAD(payload);
                OS_TaskUnlock();
                if (message.payload) break;
            }
            OS_TaskDelay(OS_GetTickRate() / 50);
        }
    }
    std::memcpy(slot, &message, sizeof message);

    // Proceeds once the stream holds at most the buffering level of unreceived
    // messages; an abort gives NotifyFull so that this never outlasts it.
    stream->SetLevelCallback(&notifyFull_cb, reinterpret_cast<void*>(static_cast<uintptr_t>(NotifyFull_)),
                             GetBufferingLevel());
    OS_SemTakeTrack(NotifyFull_, OS_WAIT_FOREVER, __FILE__, __LINE__);

    if (stream->SendMsg(slot, OS_WAIT_FOREVER) == 0) return 0;
    AppLog("%s, %d, drSendStream FAILED\n", __FILE__, __LINE__);
    // After a successful send the reference and the slot belong to the receiving side; after a
    // failure both must be given back here.
    ReleasePayloadLocked(message.payload);
    stream->ReleaseMsg(slot);
    return -1;
}

i32 DRPrefetch::drSendTimingInfo(u8 firstCode, u8 secondCode, u32 start, u32 end, void* context,
                                 cStream* stream) {
    if (!stream) stream = output_;
    cPayload* payload = TakePayload();
    if (!payload) return -1;
    tagDR_TIMING_INFO block{};
    block.type = kInfoTimingInformation;
    block.firstCode = firstCode;
    block.secondCode = secondCode;
    block.start = start;
    block.end = end;
    if (payload->buffer()->size >= sizeof block) {
        std::memcpy(payload->wr_ptr(), &block, sizeof block);
        (void)payload->advance_wr_ptr(sizeof block);
    }
    cPEStreamMessage message{};
    message.infoFlag = 1;
    message.context = context;
    (void)drSendStream(message, payload, stream);
    // Drops only this method's handle, as the queued message holds its own reference. A failed
    // send is not reported: -1 stands only for a missing buffer.
    ReleasePayloadLocked(payload);
    return 0;
}

u32 DRPrefetch::FlushStream(u32 keep, cStream* stream) {
    if (!stream) return 0;
    // With five messages queued and a keep of 2, three are removed. The consumer may empty the
    // queue between the count and the removal, and the loop then ends early.
    while (stream->NumFull() > keep) {
        u8* slot = nullptr;
        if (OS_MsgQRemove(stream->fullList_, &slot, sizeof slot) != 0 || !slot) break;
        if (stream->msgSize_ >= kStreamMessageSize) {
            cPEStreamMessage message;
            std::memcpy(&message, slot, sizeof message);
            // The payload is released before the slot, because a returned slot can be filled again
            // by a sender.
            ReleasePayloadLocked(message.payload);
        }
        stream->ReleaseMsg(slot);
    }
    return 1;
}

i32 DRPrefetch::drReadSectorsAV(u32 sector, void* buffer, u32 count) {
    // Tested here as well as in the quiet read, so that a stop already pending raises no error
    // event.
    if (abort_) return -1;
    const i32 result = drReadSectorsQuiet(sector, buffer, count);
    if (result != LOADER_SUCCESS) drNotify(DR_EVENT_ERROR, 0);
    return result;
}

i32 DRPrefetch::drReadSectorsQuiet(u32 sector, void* buffer, u32 count) {
    if (abort_) return -1;
    // Held until the read has returned, so reads by different prefetchers do not overlap on the
    // drive.
    DeviceLock device;
    return LoaderSectorReadAV(static_cast<LOADER_HANDLE>(loader_), sector, buffer, count);
}

u32 DRPrefetch::drReadCdHalving(u32 sector, u32 count, u32 kind, u32 flags, void* buffer, u32 size,
                                const char* errorLine, u32& lastCount) {
    // Set before the loop so that it has a value even if no read is tried.
    lastCount = count;
    // Each try starts at the same sector. A count of 16 that keeps failing is tried as 16, 8, 4, 2
    // and 1, then 0 ends the loop; if the try with 4 succeeds, the caller gets 4 and the rest is
    // still unread.
    for (u32 n = count; n > 0 && !abort_; n /= 2) {
        lastCount = n;
        i32 result;
        {
            // The inner scope gives the device semaphore back before the handler is called, so the
            // handler does not run while the drive is held.
            DeviceLock device;
            result = LoaderCDRead(static_cast<LOADER_HANDLE>(loader_), sector, n, kind, flags, buffer, size);
        }
        if (result == LOADER_SUCCESS) return n;
        AppLog(errorLine, static_cast<unsigned long>(sector));
        drNotify(DR_EVENT_ERROR, 0);
    }
    return 0;
}

u32 DRPrefetch::drNotify(_tagDR_EVENT_CODE code, intptr_t data) {
    if (!callback_) return static_cast<u32>(-1);
    return callback_(context_, code, reinterpret_cast<void*>(data));
}
