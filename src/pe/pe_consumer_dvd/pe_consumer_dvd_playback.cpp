// "PEPbcTsk": the DVD-Video consumer's bypass output to the platform playback.
// Clip records become the decoders' clip information here, between the data
// before and after them; in trick play the data wait for the NAV-pack task,
// so that the playback runs at most one message ahead of the packs.
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_dvd/pe_dvd_family_path.h"
#include "pe/pe_consumer_dvd/pe_dvd_workarounds.h"

std::atomic<u32> cPEConsumer_DVD::s_bPrevWasInfo{0};

namespace {

// Trick play: the data of message n go out once the NAV-pack task has taken
// the pack of message n-1. False when a flush or the end of the tasks came
// first (the payload is then given back unplayed). Sequence 0 has no
// predecessor to wait for.
bool AwaitNavPackTurn(const cPEConsumer_DVD& consumer, u32 sequence) {
    if (sequence == 0) return true;
    while (consumer.PlayRate().trickFlag == 1 && consumer.m_LastNavPackSequence.load() < sequence - 1) {
        OS_TaskDelay(OS_GetTickRate() / 50);
        if (consumer.m_bPlaybackFlushPending.load() || consumer.m_bFlushing.load() ||
            consumer.m_bExitTasks.load())
            return false;
    }
    return true;
}

}  // namespace

u32 cPEConsumer_DVD::PlaybackTask(void*) {
    tDemuxOutputMessage* message = nullptr;
    for (;;) {
        message = DvdFamilyPlaybackNext(*this, message);
        cPEStreamMessage& stream = message->stream;
        if (stream.infoFlag == 1 && stream.payload) {
            DvdInfoRecord record{};
            if (DvdReadInfoRecord(stream.payload, record) && record.kind == kInfoTimingInformation) {
                if (m_bNewSegment.load() == 0 && record.clip.secondCode == 5) {
                    const bool seamless = PlayRate().trickFlag == 0 && s_bPrevWasInfo.load() == 0 &&
                                          m_bDiscontinuity.load() == 0;
                    SendPostClipInfo(seamless ? bdvd_decode_connection_seamless
                                              : bdvd_decode_connection_break);
                }
                m_bNewSegment = 0;
                DvdFamilyPreClip(*this, record, stream);
                PeDvdApplyDiscWorkarounds(m_bdvdMutex, record.clip.firstCode, "PlaybackTask");
            }
            s_bPrevWasInfo = 1;
            continue;
        }
        s_bPrevWasInfo = 0;
        if (message->terminate == 1) {
            DvdFamilyPlaybackTerminate(*this, message);
            return PE_SUCCESS;
        }
        if (stream.errorFlag == 1) m_bDiscontinuity = 1;
        if (!stream.payload) {
            if (DvdFamilyPlaybackMarker(*this, *message)) m_bNewSegment = 1;
            continue;
        }
        if (!DvdFamilyMayPlay(*this)) continue;
        if (!AwaitNavPackTurn(*this, stream.vobuNumber)) continue;
        (void)SendPayloadToPlayback(stream.payload, 0);
    }
}

u32 peConsumerPlaybackTaskCaller(void* consumer) {
    if (consumer) {
        auto* self = static_cast<cPEConsumer_DVD*>(consumer);
        self->PlaybackTask(nullptr);
        self->playbackTaskEnded_ = 1;
    }
    OS_TaskExit();
    return 0;
}
