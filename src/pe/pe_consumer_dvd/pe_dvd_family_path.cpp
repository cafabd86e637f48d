#include "pe/pe_consumer_dvd/pe_dvd_family_path.h"

#include <cstring>

#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_dvd/pe_dvd_family_messages.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "util/log.h"

namespace {

u32 Ticks(u32 fraction) { return OS_GetTickRate() / fraction; }

template <class Consumer>
bool Running(const Consumer& consumer) {
    const i32 state = consumer.m_ConsumerState.load();
    return state == 3 || state == 4;
}

// The sender may go on: running, not flushing, tasks not told to exit.
template <class Consumer>
bool MaySend(const Consumer& consumer) {
    return Running(consumer) && consumer.m_bFlushing.load() != 1 && !consumer.m_bExitTasks.load();
}

// A second handle on the caller's buffer, same data range; null when the
// sender had to give up waiting for the handle pool.
template <class Consumer>
cPayload* SecondHandle(const Consumer& consumer, cPayload* payload) {
    for (;;) {
        cPayload* second = nullptr;
        if (OS_TaskLock() == 0) {
            second = REF_PAYLOAD(payload);
            OS_TaskUnlock();
        }
        if (second) return second;
        if (!MaySend(consumer)) return nullptr;
        OS_TaskDelay(Ticks(50));
    }
}

}  // namespace

// ---- information records ---------------------------------------------------------

u32 DvdInfoRecordBytes(u32 kind) {
    switch (kind) {
        case kInfoTimingInformation:
            return sizeof(tagDR_TIMING_INFO);
        case kInfoVobuInformation:
            return sizeof(tagDR_VOBU_INFO);
        default:
            return sizeof(u32);
    }
}

std::size_t DvdInfoRecordWritten(const cPayload* payload) {
    if (!payload || !payload->buffer() || !payload->buffer()->data) return 0;
    const u8* start = payload->buffer()->data;
    const u8* end = payload->wr_ptr();
    return end < start ? 0 : static_cast<std::size_t>(end - start);
}

bool DvdReadInfoRecord(const cPayload* payload, DvdInfoRecord& out) {
    const std::size_t written = DvdInfoRecordWritten(payload);
    DvdInfoRecord record{};
    if (written < sizeof record.kind) return false;
    const u8* start = payload->buffer()->data;
    std::memcpy(&record.kind, start, sizeof record.kind);
    if (written < DvdInfoRecordBytes(record.kind)) return false;
    if (record.kind == kInfoTimingInformation) std::memcpy(&record.clip, start, sizeof record.clip);
    if (record.kind == kInfoVobuInformation) std::memcpy(&record.step, start, sizeof record.step);
    out = record;
    return true;
}

// ---- into the demultiplexer --------------------------------------------------------

template <class Consumer>
u32 DvdFamilySendStreamMsgToDemux(Consumer& consumer, cPayload* payload, const cPEStreamMessage& message,
                                  const DvdFamilyPathProfile& profile) {
    cStream* input = consumer.m_pDemuxStream;
    if (!input) return PE_FAILURE;
    u8* slot = nullptr;
    while (!slot) {
        if (!MaySend(consumer)) return PE_FAILURE;
        slot = input->GetMsg(static_cast<i32>(Ticks(4)));
    }
    std::memset(slot, 0, input->msgSize_);

    cPEStreamMessage copy{};
    copy.flushFlag = message.flushFlag;
    copy.trickFlag = message.trickFlag;
    copy.errorFlag = message.errorFlag;
    copy.beginOfStream = message.beginOfStream;
    copy.endOfStream = message.endOfStream;
    copy.pictureKind = message.pictureKind;
    copy.infoFlag = message.infoFlag;
    copy.context = message.context;
    copy.releaseSemaphore = message.releaseSemaphore;
    if (profile.copiesSequenceWords) {
        copy.vobuNumber = message.vobuNumber;
        copy.cellFlag = message.cellFlag;
    }
    if (payload) {
        copy.payload = SecondHandle(consumer, payload);
        if (!copy.payload) {
            input->ReleaseMsg(slot);
            return PE_FAILURE;
        }
    }
    std::memcpy(slot, &copy, sizeof copy);
    if (input->SendMsg(slot, OS_NO_WAIT) != 0) {
        DvdFamilyReleasePayload(copy.payload);
        input->ReleaseMsg(slot);
        return PE_FAILURE;
    }
    if (copy.releaseSemaphore) {
        while (OS_SemTakeTrack(copy.releaseSemaphore, static_cast<i32>(Ticks(4)), __FILE__, __LINE__) != 0)
            if (!MaySend(consumer)) break;
    }
    return PE_SUCCESS;
}

template <class Consumer>
u32 DvdFamilyProcessData(Consumer& consumer, cPEStreamMessage* message, const DvdFamilyPathProfile& profile,
                         bool handlersQueueMarkers) {
    if (!message) {
        AppLog("%s::processData(%d) - ERROR - NULL message!\n", profile.className,
               static_cast<int>(consumer.m_Input));
        return PE_FAILURE;
    }
    if (message->infoFlag == 1) {
        AppLog("%s::processData(%d) - ERROR - Not a data payload!\n", profile.className,
               static_cast<int>(consumer.m_Input));
        return PE_FAILURE;
    }
    cPEStreamMessage copy = *message;
    if (handlersQueueMarkers) {
        if (!copy.payload && (copy.beginOfStream == 1 || copy.endOfStream == 1)) return PE_SUCCESS;
        // The demultiplexer repeats a data buffer's end flag as a marker
        // behind it; the playback task would close the clip a second time,
        // also when the listener did not ask for it.
        copy.beginOfStream = 0;
        copy.endOfStream = 0;
    }
    // A message the demultiplexer could not take is dropped: the data task goes on.
    (void)DvdFamilySendStreamMsgToDemux(consumer, copy.payload, copy, profile);
    return PE_SUCCESS;
}

template <class Consumer>
void DvdFamilySendClipRecord(Consumer& consumer, cPEStreamMessage* message,
                             const DvdFamilyPathProfile& profile) {
    // A give left over from a wait that a flush ended must not release this
    // record's wait early.
    OS_SemTakeTrack(consumer.m_semDmxMsg, OS_NO_WAIT, __FILE__, __LINE__);
    message->releaseSemaphore = consumer.m_semDmxMsg;
    (void)DvdFamilySendStreamMsgToDemux(consumer, message->payload, *message, profile);
}

template <class Consumer>
bool DvdFamilyInfoRecord(Consumer& consumer, cPEStreamMessage* message, const DvdFamilyPathProfile& profile,
                         DvdInfoRecord& record, u32& result) {
    if (!message || !message->payload) {
        AppLog("%s(): *** ERROR payload is NULL\n", "processInfo");
        result = PE_FAILURE;
        return false;
    }
    if (DvdReadInfoRecord(message->payload, record)) return true;
    AppLog("%s::processInfo(%d) - information record of %zu bytes too short for its kind, dropped\n",
           profile.className, static_cast<int>(consumer.m_Input), DvdInfoRecordWritten(message->payload));
    // Nothing else will answer a sender that waits on this message.
    if (message->releaseSemaphore) OS_SemGive(message->releaseSemaphore);
    result = PE_SUCCESS;
    return false;
}

// ---- the playback tasks ---------------------------------------------------------------

template <class Consumer>
void DvdFamilyPlaybackGiveBack(Consumer& consumer, tDemuxOutputMessage* message) {
    if (message) DvdFamilyGiveBack(consumer.m_pBypassStream, reinterpret_cast<u8*>(message));
}

template <class Consumer>
tDemuxOutputMessage* DvdFamilyPlaybackNext(Consumer& consumer, tDemuxOutputMessage* previous) {
    DvdFamilyPlaybackGiveBack(consumer, previous);
    for (;;) {
        if (u8* slot = consumer.m_pBypassStream->ReceiveMsg(OS_WAIT_FOREVER))
            return reinterpret_cast<tDemuxOutputMessage*>(slot);
        OS_TaskDelay(Ticks(20));
    }
}

template <class Consumer>
void DvdFamilyPlaybackTerminate(Consumer& consumer, tDemuxOutputMessage* message) {
    AppLog("\n>>>> PlaybackTask TERMINATION MESSAGE <<<<\n");
    DvdFamilyPlaybackGiveBack(consumer, message);
}

template <class Consumer>
bool DvdFamilyPlaybackMarker(Consumer& consumer, const tDemuxOutputMessage& message) {
    const bool flushMarker = message.stopMarker == 1;
    if (flushMarker) consumer.m_bPlaybackFlushPending = 0;
    if ((message.stream.pictureKind & 0xFF) != 0 ||
        (message.stream.trickFlag == 1 && consumer.PlayRate().trickFlag == 1))
        consumer.Plunge();
    return flushMarker;
}

template <class Consumer>
bool DvdFamilyMayPlay(const Consumer& consumer) {
    return Running(consumer) && !consumer.m_bFlushing.load() && !consumer.m_bPlaybackFlushPending.load();
}

template <class Consumer>
void DvdFamilyPreClip(Consumer& consumer, const DvdInfoRecord& record, const cPEStreamMessage& message) {
    consumer.SendPreClipInfo(record.clip.start, record.clip.end, message.context);
}

#define DVD_FAMILY_PATH_FOR(Consumer)                                                                   \
    template u32 DvdFamilySendStreamMsgToDemux(Consumer&, cPayload*, const cPEStreamMessage&,           \
                                               const DvdFamilyPathProfile&);                            \
    template u32 DvdFamilyProcessData(Consumer&, cPEStreamMessage*, const DvdFamilyPathProfile&, bool); \
    template void DvdFamilySendClipRecord(Consumer&, cPEStreamMessage*, const DvdFamilyPathProfile&);   \
    template bool DvdFamilyInfoRecord(Consumer&, cPEStreamMessage*, const DvdFamilyPathProfile&,        \
                                      DvdInfoRecord&, u32&);                                            \
    template tDemuxOutputMessage* DvdFamilyPlaybackNext(Consumer&, tDemuxOutputMessage*);               \
    template void DvdFamilyPlaybackGiveBack(Consumer&, tDemuxOutputMessage*);                           \
    template void DvdFamilyPlaybackTerminate(Consumer&, tDemuxOutputMessage*);                          \
    template bool DvdFamilyPlaybackMarker(Consumer&, const tDemuxOutputMessage&);                       \
    template bool DvdFamilyMayPlay(const Consumer&);                                                    \
    template void DvdFamilyPreClip(Consumer&, const DvdInfoRecord&, const cPEStreamMessage&);

DVD_FAMILY_PATH_FOR(cPEConsumer_DVD)
DVD_FAMILY_PATH_FOR(cPEConsumer_VRM)
