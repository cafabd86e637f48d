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
// - The position follows the decoder's clock: the sector reported is the one
//   that carried the picture presented (its PES time stamp), and it is
//   reported again whenever that changes while the data task waits (for
//   data, or for room in the playback), at most five times a second, also
//   after the stream's last payload went out, to the stream's last picture. The buffered-bytes
//   correction stays for what no time stamp names yet.
#pragma once

#include <atomic>
#include <optional>

#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_consumer_vcd/vcd_presented_sectors.h"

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
    u32 ProcessBegOfStream(void* context) override;
    void processWaiting() override;

    // ---- fields (after the base's) ------------------------------------------------
    // 1 while the selected audio is LPCM, played through the sound; written by
    // the stream-control task, read by the data task.
    std::atomic<u32> m_bPcmAudio{0};

private:
    u32 PresentedPosition_(u32 position);
    // The sector of the picture presented now, when a time stamp names it.
    std::optional<u32> PresentedSector_();
    void ReportPosition_(u32 sector);

    // Data task only.
    VcdPresentedSectors stamps_;
    u32 stalePts_ = 0;           // the decoder's presentation time when the stream began
    bool presenting_ = false;    // the decoder has presented a picture of this stream
    std::optional<u32> lastReported_;
    std::optional<u32> firstSector_;  // of the stream's first payload
    u32 lastReportTick_ = 0;
};

cPEConsumer* peMakeConsumerVCD(_tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input);
