// The DVD-VR consumer (stream type 6; one object on input 0 and one on input
// 1). Built like the DVD-Video consumer around a demultiplexer of its own:
// the bypass output feeds "PEVrPbcTsk", the RDI packs (private stream 2,
// sub-stream 0x50) feed "PERdiPck", the selected sub-picture stream the
// sub-picture decoder, and the capture output "PEVrVideoCaptureTask". Begin
// and end of stream travel through the demultiplexer as markers, so the
// post-clip record follows the clip's last data.
#pragma once

#include <atomic>

#include "demux/demux.h"
#include "pe/pe_consumer/cPEConsumer.h"

class cPEConsumer_VRM : public cPEConsumer {
public:
    cPEConsumer_VRM() = default;
    // Both consumers feed one decoder, whose clip-complete report names only
    // the clip id: input 1 numbers its clips from here, so that a report of
    // input 0's clip (a still's picture) is never taken for input 1's audio.
    static constexpr u32 kSecondInputClipIds = 0x80000000;
    // Releases nothing: Reset must have run.
    ~cPEConsumer_VRM() override = default;

    // ---- added virtual operations, in slot order ----------------------------------
    virtual u32 CreateStreams();
    virtual u32 DeleteStreams();
    virtual u32 CreatePSDemux();
    virtual u32 DeletePSDemux();

    // ---- overridden base operations ----------------------------------------------
    [[nodiscard]] u32 Configure(_tagPE_CONSUMER_CONFIG_INFO* config) override;
    u32 Stop() override;
    u32 Reset() override;
    u32 Run() override;
    u32 Flush_SubTasks() override;
    u32 Flush_Graphics(int resume) override;
    u32 DemuxAddAudioPS(int streamId, int subStreamId, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode* decoder,
                        _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset) override;
    u32 DemuxAddSubpicPS(int streamId, int subStreamId, void* decoder) override;
    u32 DemuxRemoveSubpicPS() override;
    u32 DemuxGetSubpicPS(int* streamId, int* subStreamId, int* active) override;
    u32 OpenCaptureVideoPS(int streamId, int subStreamId, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                           _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* request) override;
    u32 CloseCaptureVideoPS() override;
    u32 EventSort_DecodeDone(int kind, unsigned index, unsigned value) override;
    u32 EventSort_PresentationStart(int kind, unsigned index, unsigned value) override;
    u32 processData(cPEStreamMessage* message) override;
    u32 processInfo(cPEStreamMessage* message) override;
    u32 ProcessBegOfStream(void* context) override;
    u32 ProcessEndOfStream(void* context) override;
    u32 ProcessErrorDiscontinuity(cPEStreamMessage* message) override;

    // ---- non-virtual operations --------------------------------------------------
    u32 SendStreamMsgToDemux(cPayload* payload, cPEStreamMessage* message);
    u32 PlaybackTask(void* unused);
    u32 RdiPackTask(void* self);
    u32 VideoCaptureTask();
    void RdiPackAVSync(long long syncPts, unsigned int startTicks, int useVideoClock);
    // Whether a clip id is one this input numbered (the implicit clip before
    // any clip record aside).
    bool OwnsClip(u32 clipId) const;
    u32 SubpicSyncCallback(long long target, long long* outTime);

    // ---- fields (after the base's) ----------------------------------------------
    cDemux* m_pDemux = nullptr;
    std::atomic<u32> m_bRdiPackFlushPending{0};
    std::atomic<u32> m_bPlaybackFlushPending{0};
    // The last clip id given out before the latest flush (0 before any).
    std::atomic<u32> m_FlushedClipId{0};
    void* m_hSubpicDecoder = nullptr;
    i32 m_SubpicStreamId = -1;
    i32 m_SubpicSubStreamId = -1;
    cStream* m_pDemuxStream = nullptr;
    void* m_pDemuxStreamMemory = nullptr;
    cStream* m_pRdiPackStream = nullptr;
    void* m_pRdiPackStreamMemory = nullptr;
    cStream* m_pSubpicStream = nullptr;
    void* m_pSubpicStreamMemory = nullptr;
    cStream* m_pBypassStream = nullptr;
    void* m_pBypassStreamMemory = nullptr;
    cStream* m_pVideoCaptureStream = nullptr;
    void* m_pVideoCaptureStreamMemory = nullptr;
    std::atomic<i64> m_LastPackSyncPts{0};
    std::atomic<i32> m_PackSyncState{0};
    std::atomic<u32> m_LastPackTicks{0};
    std::atomic<i64> m_LastPackVideoPts{0};
    std::atomic<u32> m_bSpuUseDecoderClock{0};
    std::atomic<u32> m_SpuUseDecoderClockPts{0};
    std::atomic<u32> m_EstdEndPtm{0};
    std::atomic<u32> m_EstdStartPtm{0};
    std::atomic<u32> m_bVideoCaptureOpen{0};
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE m_CaptureImage{};  // the caller's request, as given
    // 1 while a picture decodes into the request's buffer or the request
    // changes: once a close returns, nothing writes into the caller's buffer.
    std::atomic<u32> m_CaptureImageBusy{0};
    // The play's hold after begin of stream, lifted while a capture is open
    // (the capture's picture would wait behind it) and put back at the close.
    std::atomic<u32> m_HoldAfterBosAtCapture{0};
    u8* m_pVideoCaptureBuffer = nullptr;                  // 1 MiB, from Configure to Reset
    u32 m_VideoCaptureFill = 0;
    u32 m_semDmxMsg = 0;          // "semDmxMsgVr"
    u32 m_semRdiPackState = 0;    // "semRdipckStateVr"
    u32 m_hRdiPackTask = 0;       // "PERdiPck"
    u32 m_hPlaybackTask = 0;      // "PEVrPbcTsk"
    u32 m_hVideoCaptureTask = 0;  // "PEVrVideoCaptureTask"
    // A clip the playback has data or a pre-clip record of and no post-clip
    // record yet; "PEVrPbcTsk" alone reads and writes it.
    bool clipOpen_ = true;
    // Set by each task on its way out: Reset posts no terminate message to a task that has ended.
    std::atomic<u32> packTaskEnded_{0};
    std::atomic<u32> playbackTaskEnded_{0};
    std::atomic<u32> captureTaskEnded_{0};

    // One for the class: the two DVD-VR consumers' pack tasks share it.
    static std::atomic<i64> s_PrevDecoderPts;

    // ---- the members the shared DVD-family code names by role --------------------
    cStream*& PackStream() { return m_pRdiPackStream; }
    void*& PackStreamMemory() { return m_pRdiPackStreamMemory; }
    std::atomic<u32>& PackFlushPending() { return m_bRdiPackFlushPending; }
    u32& PackStateSem() { return m_semRdiPackState; }
    u32& PackTask() { return m_hRdiPackTask; }
};

// Task entries: a null argument ends the task at once.
u32 cPEConsumer_VRM_RdiPackTaskEntry(void* consumer);       // "PERdiPck"
u32 cPEConsumer_VRM_PlaybackTaskEntry(void* consumer);      // "PEVrPbcTsk"
u32 cPEConsumer_VRM_VideoCaptureTaskEntry(void* consumer);  // "PEVrVideoCaptureTask"
unsigned int cPEConsumer_VRM_SubpicSyncCb(void* consumer, long long target, long long* outTime);

// The factory's maker for stream type 6.
cPEConsumer* peMakeConsumerVRM(_tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input);
