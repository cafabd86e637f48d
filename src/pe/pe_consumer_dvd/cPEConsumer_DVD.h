// The DVD-Video consumer (stream type 5, input 0). The base data task hands
// every stream message to a program-stream demultiplexer of the consumer's
// own: its bypass output carries the whole stream, markers and clip records
// included, to "PEPbcTsk", which gives it to the platform playback; its NAV
// pack output feeds "PENavPck", which hands each pack to the navigator when
// the decoders present its VOBU; its sub-picture output feeds the software
// sub-picture decoder, which asks the consumer for the presentation time.
//
// What the DVD and DVD-VR consumers have in common is written once
// (pe_dvd_family_life.h, pe_dvd_family_path.h, pe_pack_task.h,
// pe_pack_wait.h, pe_subpic_sync.h) over
// the fields both classes name alike; the few members whose names differ
// are reached through the small accessors at the end of the class.
#pragma once

#include <atomic>

#include "demux/demux.h"
#include "pe/pe_consumer/cPEConsumer.h"

class cPEConsumer_DVD : public cPEConsumer {
public:
    cPEConsumer_DVD() = default;
    // Releases nothing: Reset must have run.
    ~cPEConsumer_DVD() override = default;

    // ---- added virtual operations, in slot order ----------------------------------
    virtual u32 NavPackTask(void* self);
    virtual u32 CreateStreams();
    virtual u32 DeleteStreams();
    virtual u32 CreatePSDemux();
    virtual u32 DeletePSDemux();

    // ---- overridden base operations ----------------------------------------------
    [[nodiscard]] u32 Configure(_tagPE_CONSUMER_CONFIG_INFO* config) override;
    u32 Stop() override;
    u32 Reset() override;
    u32 SetRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) override;
    u32 Run() override;
    u32 Flush_SubTasks() override;
    u32 Flush_Graphics(int resume) override;
    u32 DemuxAddSubpicPS(int streamId, int subStreamId, void* decoder) override;
    u32 DemuxRemoveSubpicPS() override;
    u32 DemuxGetSubpicPS(int* streamId, int* subStreamId, int* active) override;
    u32 processData(cPEStreamMessage* message) override;
    u32 processInfo(cPEStreamMessage* message) override;
    u32 SetVideoDecodeRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) override;
    // Empty: the NAV-pack task reports the end once every pack before it is out.
    u32 ProcessEndOfStream(void* context) override;
    u32 ProcessErrorDiscontinuity(cPEStreamMessage* message) override;

    // ---- non-virtual operations --------------------------------------------------
    // A copy of the message, with a second handle on the payload's buffer, into
    // the demultiplexer; a clip record waits until the playback task handled it.
    u32 SendStreamMsgToDemux(cPayload* payload, cPEStreamMessage* message);
    u32 PlaybackTask(void* unused);
    // Returns when the decoders present the pack's time (or at once for the first pack).
    void NavPackAVSync(long long syncPts, unsigned int startTicks, int useVideoClock);
    // The sub-picture decoder's clock: blocks until the target is presented.
    u32 SubpicSyncCallback(long long target, long long* outTime);

    // ---- fields (after the base's) ----------------------------------------------
    // Written by one task and polled by others without a lock: atomics.
    cDemux* m_pDemux = nullptr;
    std::atomic<u32> m_bStepHold{0};
    std::atomic<u32> m_bNavPackFlushPending{0};
    std::atomic<u32> m_bPlaybackFlushPending{0};
    void* m_hSubpicDecoder = nullptr;  // bound by the first DemuxAddSubpicPS; not owned
    i32 m_SubpicStreamId = -1;
    i32 m_SubpicSubStreamId = -1;
    cStream* m_pDemuxStream = nullptr;
    void* m_pDemuxStreamMemory = nullptr;
    cStream* m_pNavPackStream = nullptr;
    void* m_pNavPackStreamMemory = nullptr;
    cStream* m_pSubpicStream = nullptr;
    void* m_pSubpicStreamMemory = nullptr;
    cStream* m_pBypassStream = nullptr;
    void* m_pBypassStreamMemory = nullptr;
    // The pack sync state: written by the pack task, read by the sub-picture
    // task under m_semNavPackState (a flush marker clears it without).
    std::atomic<i64> m_LastPackSyncPts{0};
    std::atomic<u32> m_LastNavPackSequence{0};  // read by the playback task
    std::atomic<i32> m_PackSyncState{0};
    std::atomic<u32> m_LastPackTicks{0};
    std::atomic<i64> m_LastPackVideoPts{0};
    std::atomic<u32> m_bSpuUseDecoderClock{0};
    std::atomic<u32> m_SpuUseDecoderClockPts{0};
    std::atomic<u32> m_EstdEndPtm{0};  // nonzero: an ESTD is pending
    std::atomic<u32> m_EstdStartPtm{0};
    u32 m_semDmxMsg = 0;        // "semDmxMsg"
    u32 m_semNavPackState = 0;  // "semNVpckState"
    u32 m_hNavPackTask = 0;     // "PENavPck"
    u32 m_hPlaybackTask = 0;    // "PEPbcTsk"
    // Set by each task on its way out: Reset posts no terminate message to a task that has ended.
    std::atomic<u32> packTaskEnded_{0};
    std::atomic<u32> playbackTaskEnded_{0};
    std::atomic<u32> m_bNewSegment{1};

    // One for the class (the stream-control layer builds one DVD consumer).
    static std::atomic<i64> s_PrevDecoderPts;  // the decoder clock at the last look of a pack wait
    static std::atomic<u32> s_bPrevWasInfo;    // the playback task's previous message was a record

    // ---- the members the shared DVD-family code names by role --------------------
    cStream*& PackStream() { return m_pNavPackStream; }
    void*& PackStreamMemory() { return m_pNavPackStreamMemory; }
    std::atomic<u32>& PackFlushPending() { return m_bNavPackFlushPending; }
    u32& PackStateSem() { return m_semNavPackState; }
    u32& PackTask() { return m_hNavPackTask; }
};

// Task entries: a null argument ends the task at once.
u32 cPEConsumer_NavPackTaskEntry(void* consumer);  // "PENavPck": the virtual NavPackTask
u32 peConsumerPlaybackTaskCaller(void* consumer);  // "PEPbcTsk"
// The sync callback registered with the sub-picture decoder: 0, or 0xFFFFFFFF
// when the consumer's callback failed.
unsigned int cPEConsumer_DVD_SubpicSyncCb(void* consumer, long long target, long long* outTime);

// The factory's maker for stream type 5.
cPEConsumer* peMakeConsumerDVD(_tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input);
