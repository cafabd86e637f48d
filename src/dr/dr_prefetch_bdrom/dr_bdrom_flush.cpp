// Flushing the BD-ROM prefetcher's streams, plainly or by request (queued
// messages taken off the newest end, telling from their context-ring entries
// where the dropped data began), and the seamless angle change built on it:
// reading stops at the main clip's next angle change point and the dropped
// data is read again up to that point.
#include <cstring>

#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"
#include "util/log.h"

u32 DRPrefetch_BDROM::Flush(u32 level, void* request) {
    if (!request) {
        if (dependentStream_) (void)FlushStream(level, dependentStream_);
        return DRPrefetch::Flush(level, nullptr);
    }
    auto* ask = static_cast<tagDR_BDROM_FLUSH_REQUEST*>(request);
    cStream* stream = ask->stream;
    if (!stream || stream->msgSize_ < kStreamMessageSize || (ask->match && !ask->contextOut)) {
        AppLog("DRPrefetch_BDROM::Flush: invalid flush request");
        return 0;
    }
    u32 result = 0;
    bool written = false;
    u32 spnWritten = 0;
    for (;;) {
        u8* slot = nullptr;
        if (OS_MsgQRemove(stream->fullList_, &slot, sizeof slot) != 0 || !slot) break;
        cPEStreamMessage message;
        std::memcpy(&message, slot, sizeof message);
        const auto* entry = static_cast<const tagDR_BDROM_RING_ENTRY*>(message.ringEntry);
        if (ask->match && (!entry || entry->clipNumber != ask->clipNumber)) {
            // Not ours to drop: back at the newest end, where it was.
            if (stream->SendMsg(slot, 0) != 0)
                AppLog("DRPrefetch_BDROM::Flush: message could not be queued again");
            break;
        }
        if (entry) {
            result = 1;
            spnWritten = entry->spn;
            written = true;
            if (ask->spnOut) *ask->spnOut = entry->spn;
            if (ask->contextOut) *ask->contextOut = entry->context;
        }
        ReleasePayloadLocked(message.payload);
        stream->ReleaseMsg(slot);
        if (stream->NumFull() <= level) break;
        if (ask->stopSpn && written && spnWritten < *ask->stopSpn) break;
    }
    return result;
}

i32 DRPrefetch_BDROM::StopAtChangePoint(int mode, u32* point, void** context) {
    // The interleaved file is read only as a whole command and the dependent
    // view has no SPN play of its own: in stereoscopic play the running
    // command reads on to the clip's end, as it would after a search that
    // found no change point.
    if (dependentBound_) {
        AppLog(
            "StopAtChangePoint: no seamless angle change in stereoscopic playback, reading to the clip's "
            "end");
        if (point) *point = 0;
        if (context) *context = GetContext();
        return -1;
    }
    const u32 wasEnabled = Abort();

    u32 spn = 0;
    void* resumeContext = nullptr;
    tagDR_BDROM_FLUSH_REQUEST request{1, MainClipNumber(), &spn, output_, nullptr, &resumeContext};
    if (Flush(GetBufferingLevel(), &request) == 0) {
        const tagDR_BDROM_RING_ENTRY* current = CurrentRingEntry();
        spn = current ? current->spn : 0;
        resumeContext = current ? current->context : nullptr;
    }

    const u32 direction = direction_.load();
    const int angleMode = direction != 0 || speed_.load() != 0 ? 0 : mode;
    u32 changeSpn = 0;
    u32 changePts = 0;
    u32 coarse = 0;
    u32 fine = 0;
    i32 result = 0;
    u32 playFlag = 1;
    if (!mainBound_ || mainClip_.ClpInfoSearch_ChangePoint(angleMode, static_cast<int>(direction), spn,
                                                           &changeSpn, &changePts, &coarse, &fine) != 0) {
        changeSpn = mainBound_ ? mainClip_.ClpInfoGet_spnLast() : spn;
        changePts = 0;
        result = -1;
        playFlag = 2;
    }

    if (changeSpn != spn) {
        (void)QueueControl(DR_QUEUE_ENABLE);
        tagPlayCmd replay{};
        replay.context = resumeContext;
        replay.bdrom.clipNumber = MainClipNumber();
        replay.bdrom.inTime = spn;
        replay.bdrom.outTime = changeSpn;
        replay.bdrom.playFlag = playFlag;
        replay.bdrom.connection = 6;
        replay.bdrom.dependentClipNumber = -1;
        replay.bdrom.dependentSelector = -1;
        Play(replay, 1);
        (void)QueueControl(wasEnabled ? DR_QUEUE_ENABLE : DR_QUEUE_DISABLE);
    }
    if (point) *point = changePts;
    if (context) *context = resumeContext;
    return result;
}
