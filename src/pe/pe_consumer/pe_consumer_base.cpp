// The consumer object: construction, set-up and take-down, the two tasks and
// the platform-event loop, the event hook, and the operations the base leaves
// to the consumer classes.
#include <cstdio>
#include <cstring>

#include "message/task_loop.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "util/log.h"

const char* const stream_name[PE_ISTREAMCTRL_INPUT_COUNT] = {"main", "pg", "ig", "ts"};

namespace {

constexpr u32 kTaskNameBytes = 32;
constexpr u32 kDataTaskPriority = 200;
constexpr u32 kEventTaskPriority = 208;
constexpr u32 kTaskStack = 32768;

bool SpawnFailed(u32 task) { return task == 0 || task == OS_INVALID_HANDLE; }

bool ValidInput(_tagPE_ISTREAMCTRL_INPUT input) { return input >= 0 && input < PE_ISTREAMCTRL_INPUT_COUNT; }

}  // namespace

cPEConsumer::cPEConsumer() {
    m_PlayRate.rate = 1000;
    m_PlayRate.frameParam = 1;
}

cPEConsumer::~cPEConsumer() = default;

_tagPE_ISTREAMCTRL_PLAYRATE cPEConsumer::PlayRate() const {
    std::lock_guard lock(playRateLock_);
    return m_PlayRate;
}

void cPEConsumer::SetPlayRate(const _tagPE_ISTREAMCTRL_PLAYRATE& rate) {
    std::lock_guard lock(playRateLock_);
    m_PlayRate = rate;
}

// ---- set-up and take-down -----------------------------------------------------

u32 cPEConsumer::Configure(_tagPE_CONSUMER_CONFIG_INFO* config) {
    if (m_ConsumerState.load() != 0) {
        AppLog("cPEConsumer::Configure() - STATE ERROR");
        return PE_INVALID_STATE;
    }
    u32 result = PE_SUCCESS;
    if (!config) {
        AppLog("cPEConsumer::Configure() - pConfigInfo NULL");
        result = PE_NULL_POINTER;
    } else if (!config->bdvdMutex) {
        AppLog("cPEConsumer::Configure() - bdvdMutex NULL");
        result = PE_NULL_POINTER;
    } else if (!ValidInput(config->input)) {
        // The input indexes the task-name table.
        AppLog("cPEConsumer::Configure() - invalid input %d", config->input);
        result = PE_INVALID_PARAM;
    }
    if (result != PE_SUCCESS) {
        UnwindConfigure_();
        return result;
    }

    m_bExitTasks = 0;
    m_bHoldInput = 0;
    m_bdvdMutex = config->bdvdMutex;
    m_Input = config->input;
    m_semProcessPayloadComplete = config->semPayloadComplete;
    m_hPlayback = config->playback;
    m_hPlaybackStarted = config->playback;
    m_pBufferStream = config->bufferStream;
    m_pBufferStreamMemory = config->bufferStreamMemory;
    m_hCallbackQueue = config->eventQueue;
    m_hBdvdEventQueue = config->eventQueue;
    m_semClipInfo = OS_SemBCreateNamed(0, 1, "semClipInfo");
    if (!m_semClipInfo) {
        AppLog("cPEConsumer::Configure() - semClipInfo create failure");
        UnwindConfigure_();
        return PE_FAILURE;
    }

    char name[kTaskNameBytes];
    std::snprintf(name, sizeof name, "%s_%s", "BdvdEvent", stream_name[m_Input]);
    m_hBdvdEventTask = OS_TaskSpawnParam(name, kEventTaskPriority, kTaskStack, peConsumerBdvdEventTask, this);
    if (SpawnFailed(m_hBdvdEventTask)) {
        AppLog("cPEConsumer::Configure() - bdvdevnt spawn failure");
        m_hBdvdEventTask = 0;
        UnwindConfigure_();
        return PE_FAILURE;
    }

    if (m_hPlaybackStarted && m_Input != PE_ISTREAMCTRL_INPUT_TS) {
        OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        m_PlaybackCallback.buffer_done = PlaybackBufferDone_;
        m_PlaybackCallback.context = static_cast<tagPE_CONSUMER_CALLBACK_BLOCK*>(this);
        const bdvd_result started = bdvd_playback_start(m_hPlaybackStarted, &m_PlaybackCallback);
        OS_SemGive(m_bdvdMutex);
        if (started != bdvd_ok) {
            AppLog("cPEConsumer::Configure() - bdvd_playback_start FAILED");
            UnwindConfigure_();
            return PE_FAILURE;
        }
    }
    m_ConsumerState = 1;
    return PE_SUCCESS;
}

void cPEConsumer::UnwindConfigure_() {
    if (m_semClipInfo) {
        OS_SemDelete(m_semClipInfo);
        m_semClipInfo = 0;
    }
    StopEventTask_();
    m_pBufferStreamMemory = nullptr;
    m_hBdvdEventQueue = 0;
    m_pBufferStream = nullptr;
}

void cPEConsumer::StopEventTask_() {
    if (!m_hBdvdEventTask) return;
    m_bExitTasks = 1;
    const tagPE_CONSUMER_BDVD_EVENT wake{};
    OS_MsgQSend(m_hBdvdEventQueue, &wake, sizeof wake, OS_WAIT_FOREVER, OS_MSG_PRI_NORMAL);
    OS_TaskJoin(m_hBdvdEventTask);
    OS_TaskDelete(m_hBdvdEventTask);
    m_hBdvdEventTask = 0;
}

u32 cPEConsumer::AttachInputStream(cStream* input, _tagPE_ISTREAMCTRL_INPUT) {
    if (m_ConsumerState.load() != 1) {
        AppLog("cPEConsumer::AttachInputStream - STATE ERROR, state=%d\n", m_ConsumerState.load());
        return PE_INVALID_STATE;
    }
    if (!input) {
        // The data task reads this stream from its first turn on.
        AppLog("cPEConsumer::AttachInputStream - NULL input stream");
        return PE_NULL_POINTER;
    }
    m_pInputStream = input;
    char name[kTaskNameBytes];
    std::snprintf(name, sizeof name, "%s_%s", "dataProc", stream_name[m_Input]);
    m_hDataProcTask = OS_TaskSpawnParam(name, kDataTaskPriority, kTaskStack, peConsumerDataProcCaller, this);
    if (SpawnFailed(m_hDataProcTask)) {
        AppLog("cPEConsumer::AttachInputStream - dataProc spawn failure");
        // No task was started, so none is told to end: the exit flag stays
        // clear for the next attach's data task and the subclasses' tasks.
        m_hDataProcTask = 0;
        m_pInputStream = nullptr;
        return PE_FAILURE;
    }
    m_ConsumerState = 2;
    return PE_SUCCESS;
}

u32 cPEConsumer::Run() {
    const i32 state = m_ConsumerState.load();
    if (state == 3 || state == 4) return PE_SUCCESS;
    m_ConsumerState = 4;
    m_bPrefilling = 0;
    m_bHoldAfterBOS = 0;
    m_bHoldInput = 0;
    return PE_SUCCESS;
}

u32 cPEConsumer::Stop() {
    m_bHoldAfterBOS = 0;
    const i32 state = m_ConsumerState.load();
    if ((state == 3 || state == 4) && !m_bFlushing.load()) {
        Flush(0);
        return PE_SUCCESS;
    }
    if (m_bPrefilling.load()) Flush_Graphics(1);
    return PE_SUCCESS;
}

u32 cPEConsumer::Prefill(int wait, void* context) {
    m_pPrefillContext = context;
    m_bPrefillWaiting = wait ? 1 : 0;
    m_bPrefilling = 1;
    if (wait) {
        // The wait runs on the command task, so no stop can end it: a reader
        // with nothing to give (a still's audio input) would hold every later
        // command for good. The prefill stays pending and still completes
        // with its event when data come.
        const u32 step = OS_GetTickRate() / 50;
        u32 waited = 0;
        while (m_bPrefilling.load() && !m_bExitTasks.load() && waited < kPrefillWaitMs) {
            OS_TaskDelay(step);
            waited += 20;
        }
        if (m_bPrefilling.load())
            AppLog("cPEConsumer::Prefill(%d) - no data within %u ms, not waiting longer", static_cast<int>(m_Input), waited);
        m_bPrefillWaiting = 0;
    }
    return PE_SUCCESS;
}

void cPEConsumer::WakeDataTask_() {
    if (!m_pInputStream) return;
    u8* wake = m_pInputStream->GetMsg(OS_NO_WAIT);
    if (!wake) return;  // the queue holds messages: the task is not blocked on it
    std::memset(wake, 0, m_pInputStream->msgSize_);
    if (m_pInputStream->SendMsg(wake, OS_NO_WAIT) != 0) m_pInputStream->ReleaseMsg(wake);
}

u32 cPEConsumer::Reset() {
    const i32 state = m_ConsumerState.load();
    if (state == 0) {
        AppLog("cPEConsumer::Reset() - PE_INVALID_STATE (%d)\n", state);
        return PE_INVALID_STATE;
    }
    m_bExitTasks = 1;
    Stop();

    if (state >= 2 && m_hDataProcTask) {
        // Stop flushes only a running consumer; a stopped one may still be
        // inside a submission (a prefill of inputs 2 and 3 consumes while
        // stopped), which only an abandon ends.
        m_bAbortSend = 1;
        WakeDataTask_();
        OS_TaskJoin(m_hDataProcTask);
        OS_TaskDelete(m_hDataProcTask);
        m_hDataProcTask = 0;
        m_bAbortSend = 0;
    }
    StopEventTask_();
    if (m_semClipInfo) {
        OS_SemDelete(m_semClipInfo);
        m_semClipInfo = 0;
    }

    u32 result = PE_SUCCESS;
    // A subclass's task may still be handing a buffer over (it is joined
    // after this returns): the playback and its buffer stream are let go
    // under the lock it hands over with, and the exit flag it tests there is set.
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    if (m_hPlaybackStarted && m_Input != PE_ISTREAMCTRL_INPUT_TS &&
        bdvd_playback_stop(m_hPlaybackStarted) != bdvd_ok) {
        AppLog("cPEConsumer::Reset(%d) - bdvd_playback_stop FAILED!\n", m_ConsumerState.load());
        result = PE_FAILURE;
    }
    m_hPlaybackStarted = nullptr;
    m_pBufferStream = nullptr;
    OS_SemGive(m_bdvdMutex);

    m_hBdvdEventQueue = 0;
    m_ConsumerState = 0;
    m_pBufferStreamMemory = nullptr;
    m_semProcessPayloadComplete = 0;
    return result;
}

// ---- tasks ----------------------------------------------------------------------

u32 cPEConsumer::peConsumerDataProcCaller(void* consumer) {
    if (consumer) static_cast<cPEConsumer*>(consumer)->dataProc();
    OS_TaskExit();
    return 0;
}

u32 cPEConsumer::peConsumerBdvdEventTask(void* consumer) {
    auto* self = static_cast<cPEConsumer*>(consumer);
    if (!self) {
        OS_TaskExit();
        return 0;
    }
    TaskLoop<tagPE_CONSUMER_BDVD_EVENT> loop(
        self->m_hBdvdEventQueue,
        {.name = "cPEConsumer::bdvdEventTask()",
         .onFailure = ReceiveFailure::Retry,
         .logFailure = [](int) { AppLog("cPEConsumer::bdvdEventTask() - MSQ QUEUE ERROR!"); },
         .retryMsec = 100});
    (void)loop.Run(
        [self](const tagPE_CONSUMER_BDVD_EVENT& message) {
            if (self->m_bExitTasks.load() == 1) return LoopStep::End;
            switch (message.code) {
                case PE_CONSUMER_EVENT_BUFFER_READY:
                    self->bdvdPlaybackBufferReady(message.argument, 0);
                    break;
                case PE_CONSUMER_EVENT_SOUND_BUFFER_READY:
                    self->bdvdPlaybackBufferReady(message.argument, 1);
                    break;
                case PE_CONSUMER_EVENT_PACKET_READY:
                    self->bdvdPacketReady(message.argument);
                    break;
                case PE_CONSUMER_EVENT_PACKET_OVERFLOW:
                    self->bdvdPacketOverflow(message.argument);
                    break;
                default:
                    break;
            }
            return LoopStep::Next;
        },
        // A queue that keeps failing must not keep the task from ending.
        [self] { return ReceiveStep{.stop = self->m_bExitTasks.load() == 1}; });
    OS_TaskExit();
    return 0;
}

void cPEConsumer::PlaybackBufferDone_(void* block) {
    if (!block) return;
    const auto* context = static_cast<tagPE_CONSUMER_CALLBACK_BLOCK*>(block);
    const tagPE_CONSUMER_BDVD_EVENT message{PE_CONSUMER_EVENT_BUFFER_READY, block};
    OS_MsgQSend(context->m_hCallbackQueue, &message, sizeof message, OS_WAIT_FOREVER, OS_MSG_PRI_NORMAL);
}

// ---- event hook ------------------------------------------------------------------

u32 cPEConsumer::AttachEvent(PE_CONSUMER_EVENT_CALLBACK hook, void* context) {
    if (!hook) {
        AppLog("cPEConsumer::AttachEvent - tried to attach NULL callback");
        return PE_FAILURE;
    }
    m_pfnEventCallback = hook;
    m_pEventContext = context;
    return PE_SUCCESS;
}

u32 cPEConsumer::SendEvent(u64 event, void* data) {
    if (!m_pfnEventCallback) return PE_NULL_POINTER;
    return m_pfnEventCallback(m_pEventContext, event, data, m_Input);
}

// ---- small operations --------------------------------------------------------------

u32 cPEConsumer::ClipPlaybackComplete(u32 clipId, int secondary) {
    if (secondary ? m_hSecondaryAudioDecoder.load() : m_hAudioDecoder.load()) m_CompletedClipId = clipId;
    return PE_SUCCESS;
}

u32 cPEConsumer::SetVideoFrameRate(_tagPE_VIDEO_FRAME_RATE rate) {
    m_VideoFrameRate = rate;
    return PE_SUCCESS;
}

u32 cPEConsumer::Flush_SubTasks() { return PE_SUCCESS; }
u32 cPEConsumer::Flush_Graphics(int) { return PE_SUCCESS; }

// Operations a consumer class provides when its medium has them.
u32 cPEConsumer::DemuxAddSecondaryVideoPS(int, int, _tagPE_ISTREAMCTRL_VIDEO_TYPE, bdvd_decode*,
                                          _tagPE_ISTREAMCTRL_SYNC_MODE, u32,
                                          _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) {
    return PE_NOT_IMPLEMENTED;
}
u32 cPEConsumer::DemuxAddSecondaryAudioPS(int, int, _tagPE_ISTREAMCTRL_AUDIO_TYPE,
                                          _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES*, bdvd_decode*,
                                          _tagPE_ISTREAMCTRL_SYNC_MODE, u32) {
    return PE_NOT_IMPLEMENTED;
}
u32 cPEConsumer::DemuxAddSubpicPS(int, int, void*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxRemoveSecondaryVideoPS() { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxRemoveSecondaryAudioPS() { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxRemoveSubpicPS() { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxAddSSVideoTS(int, _tagPE_ISTREAMCTRL_VIDEO_TYPE, bdvd_decode*,
                                   _tagPE_ISTREAMCTRL_SYNC_MODE, u32, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*,
                                   int, _tagPE_ISTREAMCTRL_INPUT) {
    return PE_NOT_IMPLEMENTED;
}
u32 cPEConsumer::AttachSSVideoDependent(void*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxAddVideoTS(int, _tagPE_ISTREAMCTRL_VIDEO_TYPE, bdvd_decode*,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE, u32, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) {
    return PE_NOT_IMPLEMENTED;
}
u32 cPEConsumer::DemuxAddSecondaryVideoTS(int, _tagPE_ISTREAMCTRL_VIDEO_TYPE, bdvd_decode*,
                                          _tagPE_ISTREAMCTRL_SYNC_MODE, u32,
                                          _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) {
    return PE_NOT_IMPLEMENTED;
}
u32 cPEConsumer::DemuxAddAudioTS(int, _tagPE_ISTREAMCTRL_AUDIO_TYPE, _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES*,
                                 bdvd_decode*, _tagPE_ISTREAMCTRL_SYNC_MODE, u32) {
    return PE_NOT_IMPLEMENTED;
}
u32 cPEConsumer::DemuxAddSecondaryAudioTS(int, _tagPE_ISTREAMCTRL_AUDIO_TYPE,
                                          _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES*, bdvd_decode*,
                                          _tagPE_ISTREAMCTRL_SYNC_MODE, u32) {
    return PE_NOT_IMPLEMENTED;
}
u32 cPEConsumer::DemuxAddPGTS(int, void*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxAddSSBasePGTS(long, void*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxAddSSDependentPGTS(long, void*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxAddIGTS(int, void*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxAddSSBaseIGTS(long, void*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxAddSSDependentIGTS(long, void*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxAddSubTextTS(int, void*, _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES*) {
    return PE_NOT_IMPLEMENTED;
}
u32 cPEConsumer::DemuxRemoveVideoTS() { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DetachSSVideoDependent() { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxRemoveSecondaryVideoTS() { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxRemoveAudioTS() { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxRemoveSecondaryAudioTS() { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxRemovePGTS() { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxRemoveDependentPGTS(bool) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxRemoveIGTS() { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxRemoveDependentIGTS(bool) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxRemoveSubTextTS() { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxGetVideoPS(int*, int*, int*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxGetAudioPS(int*, int*, int*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxGetSubpicPS(int*, int*, int*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxGetVideoTS(int*, int*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxGetSecondaryVideoTS(int*, int*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxGetAudioTS(int*, int*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxGetSecondaryAudioTS(int*, int*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxGetPGTS(int*, int*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxGetIGTS(int*, int*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::DemuxGetSubTextTS(int*, int*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::OpenCaptureVideoPS(int, int, _tagPE_ISTREAMCTRL_VIDEO_TYPE,
                                    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE*) {
    return PE_NOT_IMPLEMENTED;
}
u32 cPEConsumer::CloseCaptureVideoPS() { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::OpenCaptureVideoTS(int, _tagPE_ISTREAMCTRL_VIDEO_TYPE, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE*) {
    return PE_NOT_IMPLEMENTED;
}
u32 cPEConsumer::CloseCaptureVideoTS() { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::SetGraphicsDecoder(void*, _tagPE_ISTEAMCTRL_GRAPHICS_MODE) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::processData(cPEStreamMessage*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::processInfo(cPEStreamMessage*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::bdvdPacketReady(void*) { return PE_NOT_IMPLEMENTED; }
u32 cPEConsumer::bdvdPacketOverflow(void*) { return PE_NOT_IMPLEMENTED; }

u32 cPEConsumer::DecodeThumbnailImage(void* data, unsigned size, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image,
                                      void* context) {
    tagPE_CONSUMER_EVENT_THUMBNAIL event{context, static_cast<u32>(m_Input)};
    if (DecodeImage(data, size, image) == PE_SUCCESS) {
        SendEvent(PE_EVENT_THUMBNAIL_DONE, &event);
    } else {
        AppLog("cPEConsumer::VideoCaptureTask() - Failed to decode image");
        SendEvent(PE_EVENT_THUMBNAIL_FAILED, &event);
    }
    return PE_SUCCESS;
}
