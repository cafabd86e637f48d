// "PEVrPbcTsk": the DVD-VR consumer's bypass output to the platform playback.
// The begin and end markers queued by the stream handlers close the previous
// clip here, behind its last data; a clip record also picks the timestamp
// mode of the main decoder by its disc marker.
#include "pe/pe_consumer_dvd/pe_dvd_family_path.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"

namespace {

// The clip record's disc marker: 1 and 2 pick the decoder's discontinuity handling.
void SetTimestampMode(cPEConsumer_VRM& consumer, u8 discMarker) {
    bdvd_decode* decoder = consumer.m_hVideoDecoder.load();
    if (consumer.m_Input != 0 || !decoder || consumer.PlayRate().trickFlag != 0) return;
    if (discMarker == 1) (void)bdvd_decode_set_tsm_mode(decoder, true, true, 1, 1);
    if (discMarker == 2) (void)bdvd_decode_set_tsm_mode(decoder, true, true, 2, 1);
}

}  // namespace

u32 cPEConsumer_VRM::PlaybackTask(void*) {
    tDemuxOutputMessage* message = nullptr;
    for (;;) {
        message = DvdFamilyPlaybackNext(*this, message);
        cPEStreamMessage& stream = message->stream;
        // A post-clip record closes the open clip. Once the end marker has
        // closed it (the second input closes every clip there), the next
        // begin marker finds nothing open: a second record would close an
        // empty clip under the same id, which the decoder reports complete at
        // once, long before that clip's audio has played.
        if (stream.beginOfStream == 1 || stream.endOfStream == 1) {
            if (clipOpen_)
                SendPostClipInfo(stream.beginOfStream == 1 && stream.trickFlag != 1 ? bdvd_decode_connection_seamless
                                                                                   : bdvd_decode_connection_break);
            clipOpen_ = false;
            continue;
        }
        if (stream.infoFlag == 1 && stream.payload) {
            DvdInfoRecord record{};
            if (DvdReadInfoRecord(stream.payload, record) && record.kind == kInfoTimingInformation) {
                SetTimestampMode(*this, record.clip.firstCode);
                DvdFamilyPreClip(*this, record, stream);
                clipOpen_ = true;
                OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
                if (bdvd_decode_window* window = WexaDecodeWindow.load())
                    (void)bdvd_decode_force_progressive_chromainterpolation(window, false);
                OS_SemGive(m_bdvdMutex);
            }
            continue;
        }
        if (message->terminate == 1) {
            DvdFamilyPlaybackTerminate(*this, message);
            return PE_SUCCESS;
        }
        if (stream.errorFlag == 1) m_bDiscontinuity = 1;
        if (!stream.payload) {
            (void)DvdFamilyPlaybackMarker(*this, *message);
            continue;
        }
        if (DvdFamilyMayPlay(*this)) {
            (void)SendPayloadToPlayback(stream.payload, 0);
            clipOpen_ = true;
        }
    }
}

u32 cPEConsumer_VRM_PlaybackTaskEntry(void* consumer) {
    if (consumer) {
        auto* self = static_cast<cPEConsumer_VRM*>(consumer);
        self->PlaybackTask(nullptr);
        self->playbackTaskEnded_ = 1;
    }
    OS_TaskExit();
    return 0;
}
