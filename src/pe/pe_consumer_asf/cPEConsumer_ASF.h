// The ASF consumer (stream types 15 and 16, main input), for callers of the
// stream-control interface that play ASF files through the disc reader's
// ASF prefetcher: every payload, data or info, goes straight to the
// playback; a clip-start record first sets the decoders' time-stamp mode
// and the clip's times. Its playback task "PEPbcTsk" lives as long as the
// configuration and only waits for the termination message.
#pragma once

#include <atomic>

#include "pe/pe_consumer/cPEConsumer_PrivateStream.h"

class cPEConsumer_ASF : public cPEConsumer_PrivateStream {
public:
    cPEConsumer_ASF() : cPEConsumer_PrivateStream("BypassStream") {}
    ~cPEConsumer_ASF() override = default;

    [[nodiscard]] u32 Configure(_tagPE_CONSUMER_CONFIG_INFO* config) override;
    u32 Stop() override;
    u32 Reset() override;
    u32 SetRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) override { return cPEConsumer::SetRate(rate); }
    u32 Run() override;
    u32 Flush_SubTasks() override { return PE_SUCCESS; }
    u32 processData(cPEStreamMessage* message) override;
    u32 processInfo(cPEStreamMessage* message) override;
    u32 SetVideoDecodeRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) override;
    u32 ProcessEndOfStream(void* context) override { return cPEConsumer::ProcessEndOfStream(context); }
    u32 ProcessErrorDiscontinuity(cPEStreamMessage*) override { return PE_SUCCESS; }

    void PlaybackTask();
    u32 PlaybackTaskHandle() const { return m_PlaybackTask; }

private:
    u32 m_PlaybackTask = 0;
    std::atomic<u32> m_PlaybackEnded{1};
};

u32 peConsumerASFPlaybackTaskCaller(void* consumer);

cPEConsumer* peMakeConsumerASF(_tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input);
