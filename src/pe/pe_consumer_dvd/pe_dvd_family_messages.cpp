#include "pe/pe_consumer_dvd/pe_dvd_family_messages.h"

#include <algorithm>
#include <cstring>

#include "os/os.h"
#include "util/log.h"

void DvdFamilyReleasePayload(cPayload*& payload) {
    if (!payload) return;
    if (OS_TaskLock() != 0) {
        AppLog("DvdFamilyReleasePayload: OS_TaskLock FAILED, payload not released");
        return;
    }
    if (globalPayloadManager) globalPayloadManager->ReleasePayload(payload);
    OS_TaskUnlock();
    payload = nullptr;
}

void DvdFamilyFinishMessage(tDemuxOutputMessage& message) {
    DvdFamilyReleasePayload(message.stream.payload);
    if (message.stream.releaseSemaphore) OS_SemGive(message.stream.releaseSemaphore);
    message.stream.releaseSemaphore = 0;
}

void DvdFamilyGiveBack(cStream* stream, u8* slot, bool tellSender) {
    // The demultiplexer's input stream carries the shorter stream message,
    // which leads the output record.
    tDemuxOutputMessage message{};
    std::memcpy(&message, slot, std::min<std::size_t>(sizeof message, stream->msgSize_));
    if (!tellSender) message.stream.releaseSemaphore = 0;
    DvdFamilyFinishMessage(message);
    std::memset(slot, 0, stream->msgSize_);
    stream->ReleaseMsg(slot);
}
