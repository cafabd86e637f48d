// The Video CD and SVCD consumer (stream types 0 and 1, main input). The
// program stream goes through the base data path to the playback; each
// payload's CD position is reported, moved back by what the video decoder
// still buffers, so that it names the picture being presented. Audio that
// the navigator declares as LPCM (audio type 2) is not given to a decoder:
// those payloads play through the consumer's sound, with raw positions.
//
// Decisions recorded here:
// - The decoder's buffered byte count that corrects the position is
//   bdvd_decode_status::video_fifo_depth.
// - Run selects time-stamp management off (0, 0, 2, 1) only when the play
//   rate's flag word is set: the Video CD navigator selects its streams with
//   sync modes 1 and 2, so a condition on sync mode 0 would never hold.
// - A correction larger than the position reports sector 0 rather than
//   wrapping around.
#pragma once

#include <atomic>

#include "pe/pe_consumer/cPEConsumer.h"

class cPEConsumer_VCD : public cPEConsumer {
public:
    cPEConsumer_VCD() = default;
    ~cPEConsumer_VCD() override = default;

    u32 Run() override;
    u32 RequestDecodeDoneEvent() override;
    u32 DemuxAddAudioPS(int streamId, int subStreamId, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode* decoder,
                        _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset) override;
    u32 DemuxRemoveAudioPS() override;
    u32 processData(cPEStreamMessage* message) override;
    u32 processInfo(cPEStreamMessage* message) override;
    u32 ProcessEndOfStream(void* context) override;

    // ---- fields (after the base's) ------------------------------------------------
    // 1 while the selected audio is LPCM, played through the sound; written by
    // the stream-control task, read by the data task.
    std::atomic<u32> m_bPcmAudio{0};

private:
    u32 PresentedPosition_(u32 position);
};

cPEConsumer* peMakeConsumerVCD(_tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input);
