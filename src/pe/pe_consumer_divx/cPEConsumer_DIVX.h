// The DivX consumer (stream type 14, main input), for callers of the
// stream-control interface that play DivX files through the disc reader's
// DivX prefetcher: data payloads go straight to the playback; the type-7
// info records carry XSUB packets, which go to the DivX subtitle decoder
// when they belong to the selected subtitle stream.
//
// Decisions recorded here:
// - A type-7 record whose count runs past its payload is dropped with a log
//   line: the decoder would read past the buffer.
// - The video time stamp counts as valid unless it is 0 or 0xFFFFFFFF, the
//   decoder's two words for none.
#pragma once

#include <atomic>

#include "pe/pe_consumer/cPEConsumer_PrivateStream.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

inline constexpr u32 kDivxSubtitleDescriptions = 8;

class cPEConsumer_DIVX : public cPEConsumer_PrivateStream {
public:
    cPEConsumer_DIVX() : cPEConsumer_PrivateStream("PlaybkStream") {}
    ~cPEConsumer_DIVX() override = default;

    [[nodiscard]] u32 Configure(_tagPE_CONSUMER_CONFIG_INFO* config) override;
    u32 Stop() override;
    u32 Reset() override;
    u32 SetRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) override { return cPEConsumer::SetRate(rate); }
    u32 Run() override;
    u32 Flush_SubTasks() override { return PE_SUCCESS; }
    u32 Flush_Graphics(int) override { return PE_SUCCESS; }
    u32 processData(cPEStreamMessage* message) override;
    u32 processInfo(cPEStreamMessage* message) override;
    u32 SetVideoDecodeRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) override;
    u32 ProcessEndOfStream(void*) override { return PE_SUCCESS; }
    u32 ProcessErrorDiscontinuity(cPEStreamMessage*) override { return PE_SUCCESS; }
    u32 CreateStreams() override;
    u32 DeleteStreams() override;

    // The stream-control task's subtitle commands.
    u32 SetDivxSubtitle(unsigned int id, divx_vids_bitmapinfo* info);
    u32 SetDivxSubtitleCntl(unsigned int stream, int show);
    u32 OpenSubtitleDecoder(void* dst, divx_subtitle_open_settings* settings);
    u32 CloseSubtitleDecoder();
    // The clock the subtitle decoder shows against: twice the video PTS.
    u32 SubtitleSyncCallback(unsigned int* stc);

    u32 SelectedSubtitleStream() const { return m_SelectedSubtitle.load(); }
    void* SubtitleDecoder() const { return m_hSubtitleDecoder.load(); }

    // The subtitle description table, shared by every DivX consumer.
    struct Description {
        u32 id;  // 0: free
        divx_vids_bitmapinfo info;
    };
    static Description DescriptionAt(u32 index);

private:
    std::atomic<void*> m_hSubtitleDecoder{nullptr};
    std::atomic<u32> m_SelectedSubtitle{0};
};

cPEConsumer* peMakeConsumerDIVX(_tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input);
