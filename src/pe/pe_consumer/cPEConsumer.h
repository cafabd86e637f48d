// The stream consumer base: one object per presentation-engine input. It owns
// the input's two tasks (the data task that takes stream messages off the
// input cStream, and the platform-event task that takes buffer returns and
// packet notices off the input's event queue), the hand-over of payloads to
// the platform playback with its four-slot flow control, the event hook, the
// clip-transition bookkeeping with the decoders, the common decoder controls
// and the consumer's platform sound. Per-format consumers derive from it and
// override what their medium needs; every one overrides processData.
//
// Three tasks touch a consumer: the stream-control command task (set-up,
// selections, rate, flush, reset), the data task and the platform-event task
// (plus the decoder-event relay, which feeds the event sorter). The words they
// share without a lock are atomic; every platform call is made holding
// m_bdvdMutex, every payload release with the scheduler locked.
//
// Decisions recorded here:
// - The callback context block handed to the platform (m_hPlayback,
//   m_SoundId, m_pBufferStream, m_pBufferStreamMemory, m_hCallbackQueue, in
//   that order) is a base struct of the consumer, so its address is the
//   address of m_hPlayback and code that only has the block (the buffer-ready
//   callback, the output configuration's sound notices) reads it by name.
// - Event data records carry the stream context and the prefill context as
//   pointers (the raisers' word arrays on a 32-bit target): see the
//   tagPE_CONSUMER_EVENT_* records below.
// - ReconfigureAudio reads the output configuration's audio-change record
//   through tagPE_CONSUMER_AUDIO_CHANGE (word 3 is a pointer here).
// - RequestDecodeDoneEvent sends the post-clip records with connection 1
//   (break): the decoder raises its decode done only after a break.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_playback.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer/pe_convert.h"
#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

struct _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG;

// Suffixes of the consumer's task names, by input: "dataProc_main", "BdvdEvent_pg".
extern const char* const stream_name[PE_ISTREAMCTRL_INPUT_COUNT];

// Filled by stream control for Configure.
struct _tagPE_CONSUMER_CONFIG_INFO {
    _tagPE_ISTREAMCTRL_INPUT input;
    bdvd_playback* playback;   // the input's platform playback channel, may be null
    u32 bdvdMutex;             // the engine's platform mutex; required
    cStream* bufferStream;     // 4 slots of one pointer: the buffers in flight to the playback
    void* bufferStreamMemory;  // that stream's message memory
    u32 eventQueue;            // 50 messages of 8 bytes, read by the platform-event task
    u32 semPayloadComplete;    // given whenever the playback gives buffers back
};

// Clip-transition state of the event sorter.
enum tagCLIP_STATE : i32 {
    CLIP_STATE_DONE = 0,           // no clip playing
    CLIP_STATE_STARTED = 1,        // a clip is presenting
    CLIP_STATE_TRANSITIONING = 2,  // a new clip was announced while none was playing
    CLIP_STATE_QUEUED = 3          // a new clip was announced while one is playing
};
// The state's name; "unknown CLIP_STATE" for any other value.
const char* peConsumerStrClipState(i32 state);

// Inputs of the event sorter.
enum tagEVENTSORTER_EVENT : i32 {
    EVENTSORTER_PRESENTATION_START = 0,
    EVENTSORTER_PARTIAL_DECODE_DONE = 1,
    EVENTSORTER_ALL_DECODE_DONE = 2,
    EVENTSORTER_RESET = 3
};

// m_EventSortFlags bits for decoder index i (0 main, 1 secondary).
enum : u32 {
    PE_SORT_AUDIO_STARTED = 0x1,  // << i
    PE_SORT_VIDEO_STARTED = 0x4,  // << i
    PE_SORT_AUDIO_DONE = 0x10,    // << i
    PE_SORT_VIDEO_DONE = 0x40,    // << i
    PE_SORT_DONE_BITS = 0xF0
};

// The consumer's event hook; stream control attaches a relay to peSendEvent.
typedef u32 (*PE_CONSUMER_EVENT_CALLBACK)(void* context, u64 event, void* data,
                                          _tagPE_ISTREAMCTRL_INPUT input);

// Event data, built on the raiser's stack and valid only during the call.
struct tagPE_CONSUMER_EVENT_STREAM {  // end of stream, BOS hold, async prefill
    void* context;                    // stream-message context, or the prefill context
    u32 input;
};
struct tagPE_CONSUMER_EVENT_BOS {  // begin of stream
    void* context;
    u32 input;
    _tagPE_ISTREAMCTRL_PLAYRATE playRate;  // the consumer's current play rate
};
// The decoder's word cannot carry the clip's stream context on this host, so
// the decode-done and presentation-start records name it beside the word: the
// context of the pre-clip record of the clip concerned (null before any).
struct tagPE_CONSUMER_EVENT_DECODE_DONE {
    u32 value;  // the decoder's word, forwarded
    u32 input;
    void* context = nullptr;
};
struct tagPE_CONSUMER_EVENT_PRES_START {  // presentation start and its repeats
    u32 value;
    u32 input;
    u32 secondary;  // 1 for the secondary decoder
    void* context = nullptr;
};
struct tagPE_CONSUMER_EVENT_THUMBNAIL {
    void* context;
    u32 input;
};
// The packets point into the pack's payload buffer, which stays referenced
// only during the call: a listener copies what it keeps.
// Every packet is there whole, as long as its header declares it.
struct tagPE_CONSUMER_EVENT_NAV_PACK {
    u8* dsi;       // from the DSI packet's PES start code to the end of the pack
    u8* pci;       // from the PCI packet's PES start code, 986 bytes
    u32 reserved;  // 0
    u32 input;
};
struct tagPE_CONSUMER_EVENT_RDI_PACK {
    u8* rdi;  // from the RDI packet's PES start code to the end of the pack
    u32 input;
};

// The output configuration's audio-change record (its codec-error action
// message), as ReconfigureAudio reads it.
struct tagPE_CONSUMER_AUDIO_CHANGE {
    u32 action;
    u32 word1;
    u32 word2;
    void* pe;               // the PE handle
    u32 previousFormat;     // platform format (low 16 bits), channels (bits 16-23); 0xFFFFFFFF: disable
    u32 previousFrequency;  // Hz
    u32 newFormat;          // packed like previousFormat
    u32 newFrequency;
    u32 flags;  // low half: previous stream's flag, high half: new stream's
};

// A pre-clip record as last sent.
struct tagPE_CONSUMER_CLIP {
    u32 clipId;
    u32 start;
    u32 stop;
    void* context;
};

// Message of the platform-event queue (8 bytes on the 32-bit target).
struct tagPE_CONSUMER_BDVD_EVENT {
    u32 code;        // 0 buffer ready, 1 sound buffer ready, 2 packet ready, 3 packet overflow
    void* argument;  // the callback context block, or the packet channel's context
};
enum : u32 {
    PE_CONSUMER_EVENT_BUFFER_READY = 0,
    PE_CONSUMER_EVENT_SOUND_BUFFER_READY = 1,
    PE_CONSUMER_EVENT_PACKET_READY = 2,
    PE_CONSUMER_EVENT_PACKET_OVERFLOW = 3
};

// The callback context block the platform playback and sound hand back.
struct tagPE_CONSUMER_CALLBACK_BLOCK {
    bdvd_playback* m_hPlayback = nullptr;  // platform playback (from the configuration)
    std::atomic<i32> m_SoundId{0};         // platform sound owned, 2 to 9; 0 none
    cStream* m_pBufferStream = nullptr;    // buffers in flight (slots of one cPayload*)
    void* m_pBufferStreamMemory = nullptr;
    u32 m_hCallbackQueue = 0;  // the event queue, as the callbacks see it
};

// The platform sound numbers a consumer may own; 0 and 1 are never a consumer's.
constexpr i32 kPeConsumerFirstSound = 2;
constexpr i32 kPeConsumerLastSound = 9;
constexpr bool peConsumerOwnsSound(i32 sound) {
    return sound >= kPeConsumerFirstSound && sound <= kPeConsumerLastSound;
}

class cPEConsumer : public tagPE_CONSUMER_CALLBACK_BLOCK, public cPEConsumerConversions {
public:
    cPEConsumer();
    // Neither destructor stops tasks: Reset must have run.
    virtual ~cPEConsumer();

    cPEConsumer(const cPEConsumer&) = delete;
    cPEConsumer& operator=(const cPEConsumer&) = delete;

    // Consumers live in host memory; a failed allocation yields null.
    static void* operator new(std::size_t size) noexcept { return OS_MemAlloc(static_cast<u32>(size)); }
    static void operator delete(void* object) noexcept { OS_MemFree(object); }

    // ---- virtual operations, in slot order ------------------------------------
    [[nodiscard]] virtual u32 Configure(_tagPE_CONSUMER_CONFIG_INFO* config);
    virtual u32 Stop();
    virtual u32 Reset();
    virtual u32 SetRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate);
    virtual u32 PauseAtPTS(unsigned long pts);
    virtual u32 Run();
    // A waiting prefill gives up after this long without data.
    static constexpr u32 kPrefillWaitMs = 2000;
    virtual u32 Prefill(int wait, void* context);
    virtual u32 Flush_SubTasks();
    virtual u32 Flush_Graphics(int resume);
    virtual u32 RequestDecodeDoneEvent();
    virtual u32 Plunge();
    virtual u32 StillOnOff(int on);
    virtual u32 DemuxAddVideoPS(int streamId, int subStreamId, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                bdvd_decode* decoder, _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                                _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes);
    virtual u32 DemuxAddSecondaryVideoPS(int streamId, int subStreamId, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                         bdvd_decode* decoder, _tagPE_ISTREAMCTRL_SYNC_MODE sync,
                                         u32 stcOffset, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes);
    virtual u32 DemuxAddAudioPS(int streamId, int subStreamId, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode* decoder,
                                _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset);
    virtual u32 DemuxAddSecondaryAudioPS(int streamId, int subStreamId, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                         _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                         bdvd_decode* decoder, _tagPE_ISTREAMCTRL_SYNC_MODE sync,
                                         u32 stcOffset);
    virtual u32 DemuxAddSubpicPS(int streamId, int subStreamId, void* decoder);
    virtual u32 DemuxRemoveVideoPS();
    virtual u32 DemuxRemoveAudioPS();
    virtual u32 DemuxRemoveSecondaryVideoPS();
    virtual u32 DemuxRemoveSecondaryAudioPS();
    virtual u32 DemuxRemoveSubpicPS();
    virtual u32 DemuxAddSSVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                                  _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                                  _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes, int dependentPid,
                                  _tagPE_ISTREAMCTRL_INPUT dependentInput);
    virtual u32 AttachSSVideoDependent(void* dependentVideo);
    virtual u32 DemuxAddVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                                _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                                _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes);
    virtual u32 DemuxAddSecondaryVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                                         _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                                         _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes);
    virtual u32 DemuxAddAudioTS(int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode* decoder,
                                _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset);
    virtual u32 DemuxAddSecondaryAudioTS(int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                         _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                         bdvd_decode* decoder, _tagPE_ISTREAMCTRL_SYNC_MODE sync,
                                         u32 stcOffset);
    virtual u32 DemuxAddPGTS(int pid, void* decoder);
    virtual u32 DemuxAddSSBasePGTS(long pid, void* decoder);
    virtual u32 DemuxAddSSDependentPGTS(long pid, void* decoder);
    virtual u32 DemuxAddIGTS(int pid, void* decoder);
    virtual u32 DemuxAddSSBaseIGTS(long pid, void* decoder);
    virtual u32 DemuxAddSSDependentIGTS(long pid, void* decoder);
    virtual u32 DemuxAddSubTextTS(int pid, void* decoder, _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes);
    virtual u32 DemuxRemoveVideoTS();
    virtual u32 DetachSSVideoDependent();
    virtual u32 DemuxRemoveSecondaryVideoTS();
    virtual u32 DemuxRemoveAudioTS();
    virtual u32 DemuxRemoveSecondaryAudioTS();
    virtual u32 DemuxRemovePGTS();
    virtual u32 DemuxRemoveDependentPGTS(bool close);
    virtual u32 DemuxRemoveIGTS();
    virtual u32 DemuxRemoveDependentIGTS(bool close);
    virtual u32 DemuxRemoveSubTextTS();
    virtual u32 DemuxGetVideoPS(int* streamId, int* subStreamId, int* active);
    virtual u32 DemuxGetAudioPS(int* streamId, int* subStreamId, int* active);
    virtual u32 DemuxGetSubpicPS(int* streamId, int* subStreamId, int* active);
    virtual u32 DemuxGetVideoTS(int* pid, int* active);
    virtual u32 DemuxGetSecondaryVideoTS(int* pid, int* active);
    virtual u32 DemuxGetAudioTS(int* pid, int* active);
    virtual u32 DemuxGetSecondaryAudioTS(int* pid, int* active);
    virtual u32 DemuxGetPGTS(int* pid, int* active);
    virtual u32 DemuxGetIGTS(int* pid, int* active);
    virtual u32 DemuxGetSubTextTS(int* pid, int* active);
    virtual u32 OpenCaptureVideoPS(int streamId, int subStreamId, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                   _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* request);
    virtual u32 CloseCaptureVideoPS();
    virtual u32 OpenCaptureVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                   _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* request);
    virtual u32 CloseCaptureVideoTS();
    virtual u32 DecodeThumbnailImage(void* data, unsigned size, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image,
                                     void* context);
    virtual u32 SetVideoFrameRate(_tagPE_VIDEO_FRAME_RATE rate);
    virtual u32 GetVideoDecodeStatus(_tagPE_VIDEO_DECODE_STATUS* status);
    virtual u32 EventSort_DecodeDone(int kind, unsigned index, unsigned value);
    virtual u32 EventSort_PresentationStart(int kind, unsigned index, unsigned value);
    virtual u32 SetGraphicsDecoder(void* decoder, _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode);
    virtual u32 dataProc();
    virtual u32 processData(cPEStreamMessage* message);
    virtual u32 processInfo(cPEStreamMessage* message);
    virtual u32 SetVideoDecodeRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate);
    virtual u32 ProcessBegOfStream(void* context);
    virtual u32 ProcessEndOfStream(void* context);
    virtual u32 ProcessErrorDiscontinuity(cPEStreamMessage* message);
    virtual u32 bdvdPlaybackBufferReady(void* context, int sound);
    virtual u32 bdvdPacketReady(void* context);
    virtual u32 bdvdPacketOverflow(void* context);
    // The data task waits: for a message, or for room in the playback or a
    // buffer slot (it looks again shortly). Called every few milliseconds.
    virtual void processWaiting() {}

    // ---- non-virtual members ---------------------------------------------------
    [[nodiscard]] u32 AttachInputStream(cStream* input, _tagPE_ISTREAMCTRL_INPUT inputNumber);
    u32 AttachEvent(PE_CONSUMER_EVENT_CALLBACK hook, void* context);
    u32 SendEvent(u64 event, void* data);
    tagCLIP_STATE GetClipState() const { return m_ClipState.load(); }
    u32 ClipPlaybackComplete(u32 clipId, int secondary);
    u32 Flush(int resume);
    u32 Flush_Decoders();
    // Gives the playback up to 200 ms to take back the buffers in flight.
    void AwaitBuffersInFlight();
    [[nodiscard]] u32 SendPayloadToPlayback(cPayload* payload, int toSound);
    u32 SendPreClipInfo(u32 start, u32 stop, void* context);
    u32 SendPostClipInfo(u32 connection);
    [[nodiscard]] u32 ReSendVideoPreClipInfo(int secondary);
    u32 EventSort_PreClipWait();
    u32 EventSort_Reset();
    u32 eventSort_Sorter(tagEVENTSORTER_EVENT event);
    u32 ReconfigureAudio(void* record);
    [[nodiscard]] u32 GetVidPTS(u32* pts, u32* stc);
    [[nodiscard]] u32 DecodeImage(void* data, unsigned size, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image);
    [[nodiscard]] u32 OpenSound(_tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG* config);
    [[nodiscard]] u32 StartSound();
    u32 CloseSound();
    u32 CloseAllSounds();
    // The attributes a decoder is re-pointed with before its audio is
    // removed: the defaults without frequency and channel layout.
    static _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES NoAudioAttributes();
    // The attributes a decoder is re-pointed with before its video is removed.
    static _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES DefaultVideoAttributes();
    // Points the main decoder at the stream whose parameters `fill` writes
    // over the defaults, under m_bdvdMutex; the field keeps the decoder
    // unless the selection fails, the parameters are kept either way.
    u32 SelectMainVideo(bdvd_decode* decoder, const std::function<void(bdvd_decode_video_params&)>& fill);
    // Clears a decoder field under m_bdvdMutex, once its decoder was re-pointed.
    void ForgetDecoder(std::atomic<bdvd_decode*>& field);

    static u32 peConsumerDataProcCaller(void* consumer);
    static u32 peConsumerBdvdEventTask(void* consumer);

    // ---- fields ------------------------------------------------------------------
    // (m_hPlayback, m_SoundId, m_pBufferStream, m_pBufferStreamMemory and
    // m_hCallbackQueue come from the callback context block.)
    PE_CONSUMER_EVENT_CALLBACK m_pfnEventCallback = nullptr;
    void* m_pEventContext = nullptr;
    std::atomic<tagCLIP_STATE> m_ClipState{CLIP_STATE_DONE};
    std::atomic<u32> m_EventSortFlags{0};
    std::atomic<u32> m_bPartialDecodeDone{0};
    std::atomic<u32> m_bRestartPending{0};
    // The last clip's decode done came before its presentation start, which
    // reaches the sorter by way of the display task: that start is late.
    std::atomic<u32> m_bStartOvertaken{0};
    cStream* m_pInputStream = nullptr;
    std::atomic<i32> m_ConsumerState{0};  // 0 unconfigured, 1 configured, 2 input attached, 4 running
    _tagPE_ISTREAMCTRL_INPUT m_Input = 0;
    std::atomic<void*> m_pPrefillContext{nullptr};
    std::atomic<u32> m_bExitTasks{0};
    std::atomic<u32> m_bFlushing{0};
    std::atomic<u32> m_bAbortSend{0};
    std::atomic<u32> m_bPrefilling{0};
    std::atomic<u32> m_bPrefillWaiting{0};
    std::atomic<u32> m_bHoldAfterBOS{0};
    std::atomic<u32> m_bHoldInput{0};
    std::atomic<u32> m_bDiscontinuity{0};
    u32 m_hDataProcTask = 0;
    u32 m_hBdvdEventTask = 0;
    u32 m_hBdvdEventQueue = 0;
    u32 m_bdvdMutex = 0;
    // Zeroed by Reset while a DVD-family playback task may still read it.
    std::atomic<u32> m_semProcessPayloadComplete{0};
    std::atomic<u32> m_semClipInfo{0};  // zeroed by Reset while the decoder-event relay may read it
    std::atomic<bdvd_decode*> m_hVideoDecoder{nullptr};
    std::atomic<bdvd_decode*> m_hSecondaryVideoDecoder{nullptr};
    std::atomic<bdvd_decode*> m_hAudioDecoder{nullptr};
    std::atomic<bdvd_decode*> m_hSecondaryAudioDecoder{nullptr};
    std::atomic<void*> m_hDependentVideo{nullptr};
    bdvd_playback* m_hPlaybackStarted = nullptr;
    bdvd_playback_callback m_PlaybackCallback{};
    // Written by the command task, read by the data task: read and write it
    // through PlayRate()/SetPlayRate() from other tasks.
    _tagPE_ISTREAMCTRL_PLAYRATE m_PlayRate{};
    tagPE_CONSUMER_CLIP m_CurrentClip{};       // under m_bdvdMutex
    tagPE_CONSUMER_CLIP m_PreviousClip{};      // under m_bdvdMutex
    bdvd_decode_video_params m_VideoParams{};  // under m_bdvdMutex
    bdvd_decode_audio_params m_AudioParams{};  // under m_bdvdMutex
    std::atomic<u32> m_ClipId{0};
    std::atomic<u32> m_CompletedClipId{0xFFFFFFFF};
    _tagPE_VIDEO_FRAME_RATE m_VideoFrameRate = 0;
    u32 m_StreamCtrlWord = 3;  // the stream-control command task's own

    // A consistent copy of m_PlayRate for readers on other tasks.
    _tagPE_ISTREAMCTRL_PLAYRATE PlayRate() const;
    void SetPlayRate(const _tagPE_ISTREAMCTRL_PLAYRATE& rate);

    // The context of the clip presenting now, for the engine's per-picture
    // record (null before any clip): while the next clip is queued behind
    // it, the one before the last announced, as decode done names it.
    void* PresentingClipContext() { return EventClipContext_(true); }

private:
    // Registered with the platform playback: posts {0, block} to the block's queue.
    static void PlaybackBufferDone_(void* block);
    void UnwindConfigure_();
    void StopEventTask_();
    void WakeDataTask_();
    u32 TakeSlots_(cPayload** held, u32 count);
    // A flush or the end of the tasks abandons a submission in progress.
    bool SendAbandoned_() const;
    void PostClipLocked_(u32 connection);
    // The stream context of the clip a sorter event is about (see the records).
    void* EventClipContext_(bool decodeDone);
    void ReselectAudioLocked_();
    void ReportFirstPresentation_();

    // Held only around copies of m_PlayRate, never across an OS call.
    mutable std::mutex playRateLock_;
};
