// Creation and teardown of the configuration handle. The creation either
// returns a complete handle (the optional CEC part and the audio outputs
// aside) or unwinds through the teardown, which skips what does not exist.
//
// Beyond the bare sequence:
// - A queue whose set-up fails counts as a failed creation, like one whose
//   memory is missing: the task that serves it could not work.
// - The teardown posts an exit message only into the queue of a task that
//   exists, and gives up waiting for a free message after a while (a task
//   whose queue is full is not waiting on it and ends on exitFlag).
// - The teardown removes the HDMI callbacks that carry this handle as their
//   context, so a TV plugged in afterwards does not reach a freed handle:
//   once before the tasks end, so that no hot-plug reaches the display task
//   on its way out, and again once they are joined, since a CEC task message
//   taken before the first withdrawal may install the CEC pair again.
// - What is still queued in "PE_Display" behind the task's end is drained
//   before the queue goes: external hot-plug records are freed, presentation
//   starts go on to stream control, which waits for them.
#include <atomic>
#include <cstring>
#include <new>

#include "cStream.h"
#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_hdmi.h"
#include "os/os.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_tasks.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_cec.h"
#include "pe/pe_iconfig/display/pe_iconfig_display.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hotplug.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"
#include "pe/pe_iconfig/power/pe_iconfig_power.h"
#include "pe/pe_iconfig/display/pe_iconfig_reconfig.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "util/log.h"

namespace {

constexpr const char* kCreate = "localPECreateiConfigure";
constexpr const char* kDelete = "localPEDeleteiConfigure";
// The path of this file as its log lines name it.
constexpr const char* kSourcePath = "src/pe/pe_iconfig/pe_iconfig_create.cpp";

constexpr u32 kCecTaskMsgSize = sizeof(tagCEC_TASK_MSG);
constexpr u32 kCecXmitMsgSize = sizeof(_tagCEC_MESSAGE);

constexpr u32 kAudioActionTaskPriority = 126;
constexpr u32 kAudioActionTaskStack = 32 * 1024;
constexpr u32 kAudioPollingTaskPriority = 128;
constexpr u32 kAudioPollingTaskStack = 16 * 1024;

// How long the teardown waits for a free message to post an exit message.
constexpr i32 kExitPostWaitTicks = 1000000;  // 1 s

bool Made(u32 id) { return id != 0 && id != OS_INVALID_HANDLE; }

u32 DisplayTaskEntry(void* handle) {
    peiConfigDisplayTask(static_cast<tagICONFIGUREHANDLE*>(handle));
    return 0;
}
u32 CecTaskEntry(void* handle) {
    peiConfigCECTask(handle);
    return 0;
}
u32 AudioActionTaskEntry(void* handle) {
    peiConfigAudioOutputActionProcessingTask(static_cast<tagICONFIGUREHANDLE*>(handle));
    return 0;
}
u32 AudioPollingTaskEntry(void* handle) {
    peiConfigAudioOutputAudioPollingTask(static_cast<tagICONFIGUREHANDLE*>(handle));
    return 0;
}
u32 UnmuteTimerEntry(void* handle) {
    peiConfigUnmuteDisplayTimerProc(handle);
    return 0;
}

// A queue and its message block, or neither.
bool MakeQueue(cStream*& stream, void*& block, u32 messageSize, u32 depth, const char* name) {
    stream = new cStream;
    block = stream ? OS_MemAlloc(messageSize * depth) : nullptr;
    if (stream && block &&
        stream->Initialize(static_cast<u8*>(block), messageSize, static_cast<i32>(depth), name) == 0)
        return true;
    StreamTearDown(stream, static_cast<u8*>(block));
    stream = nullptr;
    block = nullptr;
    return false;
}

void DropQueue(cStream*& stream, void*& block) {
    StreamTearDown(stream, static_cast<u8*>(block));
    stream = nullptr;
    block = nullptr;
}

void DeleteSem(u32& sem) {
    if (Made(sem)) (void)OS_SemDelete(sem);
    sem = 0;
}

// 0 for a failed spawn, whichever failure value the layer gave.
u32 Spawn(const char* name, u32 priority, u32 stack, OS_TASK_ENTRY entry, tagICONFIGUREHANDLE* h) {
    const u32 task = OS_TaskSpawnParam(name, priority, stack, entry, h, 0);
    return Made(task) ? task : 0;
}

void EndTask(u32& task) {
    if (!task) return;
    (void)OS_TaskJoin(task);
    (void)OS_TaskDelete(task);
    task = 0;
}

// Wakes the task that waits on `queue` with a zeroed message (first word 0).
void PostExit(cStream* queue, const char* name) {
    if (!queue) return;
    u8* raw = queue->GetMsg(kExitPostWaitTicks);
    if (!raw) {
        AppLog("%s: no free message in %s for the exit message; the task ends on the exit flag\n", kDelete,
               name);
        return;
    }
    std::memset(raw, 0, queue->msgSize_);
    if (queue->SendMsg(raw, OS_NO_WAIT) != 0) {
        AppLog("%s: could not queue the exit message in %s\n", kDelete, name);
        queue->ReleaseMsg(raw);
    }
}

void InitialValues(tagICONFIGUREHANDLE* h) {
    h->firstOutputConfigPending = 1;
    h->videoFormat = PE_ICONFIGURE_VIDEO_STANDBY;
    h->colorSpace = PE_ICONFIGURE_COLOR_SPACE_XVYCC;
    h->colorDepth = PE_ICONFIGURE_COLOR_DEPTH_36BIT;
    h->componentColorSpace = PE_ICONFIGURE_COLOR_SPACE_YCC;
    h->srcVideoFormat = PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976;
    h->lastDisplay0Format = static_cast<bdvd_video_format_e>(PE_ICONFIGURE_VIDEO_STANDBY);
    h->lastHdmiColorimetry = PE_ICONFIGURE_COLORIMETRY_UNRECOGNISED;
    h->lastDisplayStatus.hdmiFormat = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    h->lastDisplayStatus.componentFormat = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    h->lastDisplayStatus.compositeFormat = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;

    h->hdmiTxInfo.preferredFormat = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    h->primaryDisplay = 1;

    h->cecAddrIndex = -1;
    h->cecAddrStopIndex = -1;
    h->cecPhysAddr[0] = 0xFF;
    h->cecPhysAddr[1] = 0xFF;

    for (_tagPE_ICONFIGURE_RECT* r :
         {&h->mainWindowPosition, &h->mainWindowClip, &h->pipWindowPosition, &h->pipWindowClip})
        *r = {PE_ICONFIGURE_RECT_UNSET, PE_ICONFIGURE_RECT_UNSET, PE_ICONFIGURE_RECT_UNSET,
              PE_ICONFIGURE_RECT_UNSET};
    for (u32 plane = 0; plane < PE_PRESENTATION_PLANE_COUNT; ++plane) {
        h->ssConfig[plane].presentationType = 1;
        h->ssPlaneForce2D[plane] = 1;
        h->metadataOffsetId[plane] = 0xFF;
    }

    h->extDeviceState[0] = 12;
    h->extDeviceState[2] = 17;
    h->extDeviceState[3] = 6;
}

void OpenAudioOutputs(void* pe) {
    bdvd_audio_output_open_settings settings{};
    (void)bdvd_audio_output_get_default_config(&settings.config);
    settings.config.mixer_bypass = 0;
    settings.action = peiConfigAudioOutput_cb;
    settings.context = pe;
    if (bdvd_audio_output_open(&settings) != bdvd_ok) AppLog("bdvd_audio_output_open FAILED!");
}

// An external device's mutex and capabilities; false only when the device
// cannot be served at all.
bool SetUpExternalDevice(tagICONFIGUREHANDLE* h) {
    if (PEiConfigureExternalVideoDeviceInit(&h->extDevice, peiConfigureExtDeviceEventCallback, h) != 0) {
        AppLog("PECreateiConfigure -- Failed to initialize external video device");
        return false;
    }
    if (!h->extDevice) return true;
    h->extDeviceMutex = OS_SemBCreate(0, 1);
    if (!Made(h->extDeviceMutex)) {
        h->extDeviceMutex = 0;
        AppLog("PECreateiConfigure -- Failed to create external video device mutex");
        return false;
    }
    if (PEiConfigureExternalVideoDeviceGetCapabilities(h->extDevice, h->extDeviceCaps) != 0) {
        AppLog("PECreateiConfigure -- Failed to get external device capabilities");
        (void)PEiConfigureExternalVideoDeviceShutdown(h->extDevice);
        h->extDevice = nullptr;
    }
    return true;
}

// The HDMI output's callbacks that would reach this handle. The callbacks
// stay installed with the platform after the handle is gone otherwise.
void WithdrawHdmiCallbacks(tagICONFIGUREHANDLE* h) {
    if (!h->cecMutex) return;  // then no task ever opened the output
    PeConfigLock platform(PeBdvdMutexOf(h->pe));
    // The display task or the CEC side opens the output under this mutex.
    PeConfigLock cec(h->cecMutex);
    if (!h->hdmiOutput) return;
    bdvd_output_hdmi_settings s{};
    if (bdvd_output_hdmi_get(h->hdmiOutput, &s) != bdvd_ok) return;
    bool changed = false;
    auto drop = [&](bdvd_hdmi_callback_fn& fn, void*& context) {
        if (context != h) return;
        fn = nullptr;
        context = nullptr;
        changed = true;
    };
    drop(s.hotplug, s.hotplug_context);
    drop(s.disconnect, s.disconnect_context);
    drop(s.cec_connect, s.cec_connect_context);
    drop(s.cec_disconnect, s.cec_disconnect_context);
    if (changed && bdvd_output_hdmi_set(h->hdmiOutput, &s) != bdvd_ok)
        AppLog("%s: could not remove the HDMI callbacks\n", kDelete);
}

// Undoes what the creation made so far; a null message: the caller has
// logged the failure itself.
tagICONFIGUREHANDLE* Fail(tagICONFIGUREHANDLE* h, const char* message) {
    if (message) AppLog("%s", message);
    void* pe = h->pe;
    (void)localPEDeleteiConfigure(h);
    if (auto* owner = static_cast<tagPEHANDLE*>(pe); owner && owner->hIConfigure == h)
        owner->hIConfigure = nullptr;
    return nullptr;
}

}  // namespace

extern "C" {

tagICONFIGUREHANDLE* localPECreateiConfigure(void* pe) {
    void* memory = OS_MemAlloc(sizeof(tagICONFIGUREHANDLE));
    if (!memory) {
        AppLog("%s: Could not allocate memory for iConfig handle!\n", kCreate);
        return nullptr;
    }
    auto* h = new (memory) tagICONFIGUREHANDLE{};
    h->pe = pe;
    // Callbacks and tasks started below reach the handle through word 0.
    if (pe) static_cast<tagPEHANDLE*>(pe)->hIConfigure = h;

    localPESetFlags(h);
    InitialValues(h);

    // No 3D offset on the interactive-graphics and presentation-graphics planes.
    (void)PEiConfigureSetMetadataOffsetId(pe, 2, 0xFF);
    (void)PEiConfigureSetMetadataOffsetId(pe, 1, 0xFF);

    h->clearRectSem = OS_SemBCreate(0, 1);
    if (!Made(h->clearRectSem)) {
        h->clearRectSem = 0;
        return Fail(h, "Could not create semaphore for clear rect!");
    }
    h->planeConfigMutex = OS_SemBCreate(0, 1);
    if (!Made(h->planeConfigMutex)) {
        h->planeConfigMutex = 0;
        return Fail(h, "Could not create semaphore for dfb config!");
    }

    OpenAudioOutputs(pe);

    if (OS_TimerCreateParam(&h->unmuteTimer, UnmuteTimerEntry, h) != 0) {
        h->unmuteTimer = 0;
        AppLog("%s: Error creating Un-mute display timer\n", kCreate);
        return Fail(h, nullptr);
    }

    cStream* display = nullptr;
    if (!MakeQueue(display, h->displayQueueBlock, kPeDisplayMsgSize, kPeDisplayQueueDepth, "PE_Display"))
        return Fail(h, "Error creating PE Display MessageQ");
    PePublishDisplayQueue(h, display);

    h->cecMutex = OS_SemBCreate(0, 1);
    if (!Made(h->cecMutex)) {
        h->cecMutex = 0;
        return Fail(h, "PECreateiConfigure -- Failed to create CEC mutex");
    }

    if (PeSwitchIsOn("pe_disable_cec")) {
        AppLog("CEC Processing is disabled because pe_disable_cec=y");
    } else {
        if (!MakeQueue(h->cecTaskQueue, h->cecTaskQueueBlock, kCecTaskMsgSize, kCecTaskQueueDepth,
                       kCecTaskQueueName))
            return Fail(h, "Error creating PE CEC Task MessageQ");
        if (!MakeQueue(h->cecXmitQueue, h->cecXmitQueueBlock, kCecXmitMsgSize, kCecXmitQueueDepth,
                       kCecXmitQueueName))
            return Fail(h, "Error creating PE CEC Xmit MessageQ");
        h->cecTask = Spawn(kCecTaskName, kCecTaskPriority, kCecTaskStack, CecTaskEntry, h);
        if (!h->cecTask) return Fail(h, "Error spawning PE CEC event task");
    }

    if (!SetUpExternalDevice(h)) return Fail(h, nullptr);

    h->displayTask =
        Spawn("PEiConfigDisplayTask", kPeDisplayTaskPriority, kPeDisplayTaskStack, DisplayTaskEntry, h);
    if (!h->displayTask) return Fail(h, "Error spawning PE Display event task");

    if (!MakeQueue(h->audioActionQueue, h->audioActionQueueBlock, kPeAudioActionMsgSize,
                   kPeAudioActionQueueDepth, kPeAudioActionQueueName)) {
        AppLog("%s(line %d): Error creating audio output action processing message queue\n", kSourcePath,
               __LINE__);
        return Fail(h, nullptr);
    }
    h->audioActionTask = Spawn("PEiConfigAudioOutputActionProcessingTask", kAudioActionTaskPriority,
                               kAudioActionTaskStack, AudioActionTaskEntry, h);
    if (!h->audioActionTask) {
        AppLog("%s(%d): Error spawning PE audio output action processing task\n", kSourcePath, __LINE__);
        return Fail(h, nullptr);
    }
    h->audioPollingWake = OS_SemBCreateNamed(0, 0, "PEiConfigAudioPollingWake");
    h->audioPollingTask = Spawn("PEiConfigAudioOutputAudioPollingTask", kAudioPollingTaskPriority,
                                kAudioPollingTaskStack, AudioPollingTaskEntry, h);
    if (!h->audioPollingTask) {
        AppLog("%s(%d): Error spawning PE audio polling task\n", kSourcePath, __LINE__);
        return Fail(h, nullptr);
    }

    peiConfigStartWatchdogService();
    return h;
}

u32 localPEDeleteiConfigure(tagICONFIGUREHANDLE* h) {
    if (!h) return PE_INVALID_HANDLE;

    if (h->extDevice) {
        PeConfigLock lock(h->extDeviceMutex);
        (void)PEiConfigureExternalVideoDeviceShutdown(h->extDevice);
        h->extDevice = nullptr;
    }
    DeleteSem(h->extDeviceMutex);

    bdvd_audio_output_close();
    WithdrawHdmiCallbacks(h);

    if (h->displayTask || h->cecTask || h->audioActionTask) {
        h->exitFlag = 1;
        if (h->displayTask) PostExit(h->displayQueue, "PE_Display");
        if (h->cecTask) PostExit(h->cecTaskQueue, kCecTaskQueueName);
        if (h->audioActionTask) PostExit(h->audioActionQueue, "PE_ICONFIG_AUDI");
        EndTask(h->displayTask);
        EndTask(h->cecTask);
        EndTask(h->audioActionTask);
    }

    // The polling task has no queue: the flag ends its loop, the semaphore its pause.
    if (h->audioPollingTask) {
        h->exitFlag = 1;
        if (Made(h->audioPollingWake)) (void)OS_SemGive(h->audioPollingWake);
        EndTask(h->audioPollingTask);
    }
    DeleteSem(h->audioPollingWake);

    // No task can install a callback any more.
    WithdrawHdmiCallbacks(h);

    // Closing the audio outputs closed the sounds without a report, so the
    // semaphores of sounds still open are released here.
    peiConfigSoundsRelease(h);

    // Only now: the timer's procedure is not run by any task, but the tasks
    // may have armed it up to their end.
    if (h->unmuteTimer) {
        (void)OS_TimerStop(h->unmuteTimer);
        (void)OS_TimerDelete(h->unmuteTimer);
        h->unmuteTimer = 0;
    }

    cStream* display = h->displayQueue;
    PePublishDisplayQueue(h, nullptr);
    PeDrainDisplayQueue(display);
    DropQueue(display, h->displayQueueBlock);
    DeleteSem(h->cecMutex);
    DropQueue(h->cecTaskQueue, h->cecTaskQueueBlock);
    DropQueue(h->cecXmitQueue, h->cecXmitQueueBlock);
    DropQueue(h->audioActionQueue, h->audioActionQueueBlock);
    DeleteSem(h->clearRectSem);
    DeleteSem(h->planeConfigMutex);

    h->~tagICONFIGUREHANDLE();
    OS_MemFree(h);
    return PE_SUCCESS;
}

}  // extern "C"
