// What the repackager calls back into (its I/O and its events), the output
// and information messages, and the time-stamp hand-shake with other tasks.
#include <algorithm>
#include <cstring>

#include "dr/dr_prefetch_repackaged_pes/dr_prefetch_repackaged_pes.h"
#include "util/log.h"

namespace {

constexpr u32 kFirstUnhandledEvent = 11;

}  // namespace

u32 DRPrefetch_REPACKAGED_MEDIA::drAsyncRead(void* buffer, u32 size) {
    if (!buffer || !callbackFile_) return 0;
    auto* bytes = static_cast<u8*>(buffer);
    u32 total = 0;
    while (total < size) {
        const u32 want = std::min(blockSize_, size - total);
        u32 got = 0;
        const i32 read = DRDIFileRead(callbackFile_, want, bytes + total, &got);
        total += std::min(got, want);
        if (read == DRDI_SUCCESS) {
            // Success without bytes is the end of what can be read; asking
            // again would get the same answer for ever.
            if (got == 0) return total;
            continue;
        }
        if (read == DRDI_END_OF_FILE) return total;
        if (read == DRDI_READ_ERROR) {
            // What the damaged piece delivered does not count.
            total -= std::min(got, want);
            AppLog("%s: DRDI file read error - likely due to damaged content.\n\n", "drAsyncRead");
        } else {
            total -= std::min(got, want);
            AppLog("%s: DRDIFileRead Error, byte offset = %llu\n", "drAsyncRead",
                   static_cast<unsigned long long>(requestOffset_));
        }
        return total;
    }
    return total;
}

i64 DRPrefetch_REPACKAGED_MEDIA::drAsyncSeek(i64 offset, int origin) {
    u64 position = 0;
    if (DRDIFileSeek(callbackFile_, origin, offset) != DRDI_SUCCESS) return -1;
    if (DRDIFileTell(callbackFile_, &position) != DRDI_SUCCESS) return -1;
    return static_cast<i64>(position);
}

int DRPrefetch_REPACKAGED_MEDIA::drAsyncBounds(i64* first, i64* last) {
    if (!first || !last) return -1;
    *first = 0;
    *last = 0;
    u64 here = 0;
    u64 end = 0;
    if (DRDIFileTell(callbackFile_, &here) != DRDI_SUCCESS) return -1;
    if (DRDIFileSeek(callbackFile_, DRDI_SEEK_END, 0) != DRDI_SUCCESS) return -1;
    if (DRDIFileTell(callbackFile_, &end) != DRDI_SUCCESS) return -1;
    if (DRDIFileSeek(callbackFile_, DRDI_SEEK_SET, static_cast<i64>(here)) != DRDI_SUCCESS) return -1;
    if (static_cast<i64>(end) < 0) return -1;
    *last = static_cast<i64>(end);
    return 0;
}

void DRPrefetch_REPACKAGED_MEDIA::drEvent(bdvd_repackage_callback_params* params) {
    if (!params) return;
    const bool informationOnly = current_.repackaged.informationOnly != 0;
    if (params->type == BDVD_REPACKAGE_FINISHED) {
        drAllDataReceived(0);
        return;
    }
    if (HandleCommonEvent(params, informationOnly)) return;
    switch (params->type) {
        case BDVD_REPACKAGE_SUBTITLE_DATA:
            params->u.subtitle.consumed = static_cast<i32>(params->u.subtitle.length);
            break;
        case BDVD_REPACKAGE_INPUT_ERROR:
            drInputDataError();
            break;
        default:
            if (params->type >= kFirstUnhandledEvent)
                AppLog("%s: Unhandled repackager callback %d\n", "RepackagerEventCallback",
                       static_cast<int>(params->type));
            break;
    }
}

i32 DRPrefetch_REPACKAGED_MEDIA::drSendHeaderInfo() {
    if (headerSent_) return 0;
    cPayload* payload = TakePayload();
    if (!payload) return -1;
    const tagDR_REPACKAGED_INFO block{kInfoMediaHeader, BDVD_REPACKAGE_HEADER_BYTES, 0};
    tPayloadBases* base = payload->buffer();
    if (!base->data || base->size < sizeof block + sizeof mediaHeader_) {
        ReleasePayloadLocked(payload);
        return -1;
    }
    // The end mark covers the block, so that a consumer can check that the
    // header it reads is all there.
    std::memcpy(payload->wr_ptr(), &block, sizeof block);
    std::memcpy(payload->wr_ptr() + sizeof block, &mediaHeader_, sizeof mediaHeader_);
    (void)payload->advance_wr_ptr(sizeof block + sizeof mediaHeader_);
    cPEStreamMessage message{};
    message.infoFlag = 1;
    message.endOfStream = current_.repackaged.informationOnly ? 1 : 0;
    message.context = CommandContext();
    (void)drSendStream(message, payload, nullptr);
    headerSent_ = 1;
    ReleasePayloadLocked(payload);
    return 0;
}

void DRPrefetch_REPACKAGED_MEDIA::drInputDataError() {
    cPayload* payload = TakePayload();
    if (!payload) return;
    const tagDR_REPACKAGED_INFO block{kInfoInputDataError, 0, 0};
    if (payload->buffer()->size >= sizeof block) {
        std::memcpy(payload->wr_ptr(), &block, sizeof block);
        (void)payload->advance_wr_ptr(sizeof block);
    }
    cPEStreamMessage message{};
    message.infoFlag = 1;
    message.context = CommandContext();
    (void)drSendStream(message, payload, nullptr);
    ReleasePayloadLocked(payload);
}

void DRPrefetch_REPACKAGED_MEDIA::drAllDataReceived(i32 code) {
    if (drSendHeaderInfo() != 0) AppLog("%s: drSendHeaderInfo failed!\n", "drAllDataReceived");
    if (code != 0) (void)drNotify(DR_EVENT_ERROR, code);
    FlushAllData(current_.repackaged.informationOnly != 0);
}

u32 DRPrefetch_REPACKAGED_MEDIA::getTimestamp(u32 time, int direction) {
    if (mediaFormat_.load() != kRepackagedTimestampFormat) {
        inputTimestamp_ = time;
        outputTimestamp_ = time;
        return time;
    }
    if (!notRunning_.load() && direction != 0 && timestampCallers_) {
        (void)OS_SemTakeTrack(timestampCallers_, OS_WAIT_FOREVER, __FILE__, __LINE__);
        (void)OS_SemFlush(timestampRequest_);
        (void)OS_SemFlush(timestampReply_);
        inputTimestamp_ = time;
        (void)OS_SemGive(timestampRequest_);
        bool answered = true;
        // Waited for in slices: a command that ends between the check above
        // and the request has answered its last request already.
        while (OS_SemTakeTrack(timestampReply_, static_cast<i32>(TenMs()), __FILE__, __LINE__) != 0) {
            if (notRunning_.load() &&
                OS_SemTakeTrack(timestampRequest_, OS_NO_WAIT, __FILE__, __LINE__) == 0) {
                answered = false;
                break;
            }
        }
        const u32 output = outputTimestamp_.load();
        (void)OS_SemGive(timestampCallers_);
        if (answered) return output;
    }
    inputTimestamp_ = time;
    u32 previous = previousInput_.load();
    if (time == previous) return outputTimestamp_.load();
    if ((time < previous && direction >= 0) || (time > previous && direction < 0)) previous = time;
    const u32 output = lastOutput_.load() + (time - previous);
    lastOutput_ = output;
    previousInput_ = time;
    outputTimestamp_ = output;
    return output;
}

void DRPrefetch_REPACKAGED_MEDIA::ProcessOutputTimestamp() {
    if (!timestampRequest_ || OS_SemTakeTrack(timestampRequest_, OS_NO_WAIT, __FILE__, __LINE__) != 0) return;
    if (mediaFormat_.load() == kRepackagedTimestampFormat) {
        const u32 input = inputTimestamp_.load();
        if (input != previousInput_.load() && repackager_) {
            u32 output = outputTimestamp_.load();
            if (repackager_->convert_timestamp(repackager_, input, &output) == 0) outputTimestamp_ = output;
            previousInput_ = input;
            lastOutput_ = outputTimestamp_.load();
        } else if (input == previousInput_.load()) {
            outputTimestamp_ = lastOutput_.load();
        }
    } else {
        outputTimestamp_ = inputTimestamp_.load();
    }
    (void)OS_SemGive(timestampReply_);
}
