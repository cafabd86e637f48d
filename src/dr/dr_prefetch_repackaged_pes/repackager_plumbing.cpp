#include "dr/dr_prefetch_repackaged_pes/repackager_plumbing.h"

#include <algorithm>
#include <cstring>

#include "util/log.h"

void DRPrefetchRepackager::ResetPlumbing() {
    repackager_ = nullptr;
    allDataReceived_ = 0;
    requestSize_ = 0;
    requestOffset_ = 0;
    swapWidth_ = 0;
    requestPending_ = false;
    outputBuffer_ = nullptr;
}

bool DRPrefetchRepackager::HandleCommonEvent(bdvd_repackage_callback_params* params, bool informationOnly) {
    switch (params->type) {
        case BDVD_REPACKAGE_INPUT_REQUEST:
            requestOffset_ = params->u.input_request.offset;
            requestSize_ = params->u.input_request.size;
            swapWidth_ = params->u.input_request.swap_width;
            requestPending_ = true;
            return true;
        case BDVD_REPACKAGE_OUTPUT_DATA:
            params->u.output.consumed =
                ReceiveOutput(params->u.output.data, params->u.output.length, informationOnly);
            return true;
        case BDVD_REPACKAGE_MEMORY_REQUEST:
            params->u.memory_request.memory = OS_MemAlloc(params->u.memory_request.size);
            return true;
        case BDVD_REPACKAGE_BUFFER_RELEASED:
            OS_MemFree(params->u.buffer_released.data);
            return true;
        case BDVD_REPACKAGE_FINISHED:
            FlushAllData(informationOnly);
            return true;
        case BDVD_REPACKAGE_IDLE:
            return true;
        default:
            return false;
    }
}

void DRPrefetchRepackager::SendOutputBuffer(bool endOfStream) {
    cPEStreamMessage message{};
    message.endOfStream = endOfStream ? 1 : 0;
    message.context = CommandContext();
    (void)drSendStream(message, outputBuffer_, nullptr);
    ReleasePayloadLocked(outputBuffer_);
    outputBuffer_ = nullptr;
}

u32 DRPrefetchRepackager::ReceiveOutput(const u8* data, u32 length, bool informationOnly) {
    const bool endOfStream = allDataReceived_ != 0;
    u32 consumed = 0;
    bool filledExactly = false;
    bool gaveUp = false;
    while (data && consumed < length) {
        if (!outputBuffer_) {
            outputBuffer_ = TakePayload();
            if (!outputBuffer_) {
                gaveUp = true;
                break;
            }
        }
        tPayloadBases* base = outputBuffer_->buffer();
        const size_t room = static_cast<size_t>(base->data + base->size - outputBuffer_->wr_ptr());
        const u32 n = static_cast<u32>(std::min<size_t>(room, length - consumed));
        std::memcpy(outputBuffer_->wr_ptr(), data + consumed, n);
        (void)outputBuffer_->advance_wr_ptr(n);
        consumed += n;
        filledExactly = n == room;
        if (filledExactly) SendOutputBuffer(endOfStream);
    }
    if ((allDataReceived_ || filledExactly || gaveUp) && !informationOnly) {
        if (outputBuffer_) {
            SendOutputBuffer(endOfStream);
        } else if (endOfStream && !gaveUp && !Aborted()) {
            // The end of the data came with no buffer left to carry it: the
            // consumer still gets its end of stream.
            cPEStreamMessage message{};
            message.endOfStream = 1;
            message.context = CommandContext();
            (void)drSendStream(message, nullptr, nullptr);
        }
    }
    return consumed;
}

void DRPrefetchRepackager::FlushAllData(bool informationOnly) {
    if (allDataReceived_) return;
    allDataReceived_ = 1;
    (void)ReceiveOutput(nullptr, 0, informationOnly);
}

void DRPrefetchRepackager::Pump(bool endOfInput) {
    while (!Aborted() && !allDataReceived_) {
        BeforeProcess();
        const int busy = repackager_->process(repackager_, endOfInput);
        if (busy == 0) return;
        if (busy == 1) OS_TaskDelay(TenMs());
    }
}

void DRPrefetchRepackager::FeedPiece(u8* buffer, u32 size, u32 tag, bool endOfInput) {
    // A refused piece is still ours (the repackager holds an earlier one):
    // offered again once it has had a turn, and freed if the command ends
    // first.
    while (repackager_->feed(repackager_, buffer, size, tag) != 0) {
        AppLog("%s: Error sending buffer\n", "dataRetrieve");
        if (Aborted() || allDataReceived_) {
            OS_MemFree(buffer);
            return;
        }
        Pump(endOfInput);
        OS_TaskDelay(TenMs());
    }
}

void DRPrefetchRepackager::CloseRepackager() {
    if (repackager_) {
        (void)repackager_->stop(repackager_);
        (void)repackager_->close(repackager_);
        repackager_ = nullptr;
    }
    ReleasePayloadLocked(outputBuffer_);
    outputBuffer_ = nullptr;
}
