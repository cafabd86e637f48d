// The display task and the one way into it, peSendDisplayMsg.
#include "pe/pe_iconfig/display/pe_iconfig_display.h"

#include <atomic>
#include <cstring>

#include "cStream.h"
#include "decoder/bdvd_hdmi.h"
#include "os/os.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hdmi_audio.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hotplug.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/display/pe_iconfig_reconfig.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "util/log.h"

namespace {

// Queues display work and carries it out on one task, a message at a time. A sender takes a free
// message from the stream in the handle, fills in a code and two parameters and posts it without
// waiting. The task dispatches on the code, writes the result, wakes a sender that waits and gives
// the message back. The connection state in the handle decides whether a hot-plug or disconnect is
// acted on or dropped. At teardown the queue is withdrawn from the handle before the leftover
// messages are drained, since those may still own memory or hold up stream control.
constexpr const char* kTask = "peiConfigDisplayTask";
constexpr const char* kSender = "peSendDisplayMsg";
constexpr u32 kHdmiIndex = 1;

// The stream pointer is read by senders on any thread while the creation and
// the teardown write it.
std::atomic_ref<cStream*> DisplayQueue(tagICONFIGUREHANDLE* h) {
    // The field is a plain pointer, so an access that may run beside another has to go through
    // here; a direct read would race with the store. Only the pointer is protected, not the
    // lifetime of the queue behind it.
    return std::atomic_ref<cStream*>(h->displayQueue);
}

tagICONFIG_DISPLAY_MSG* AsMessage(u8* raw) { return reinterpret_cast<tagICONFIG_DISPLAY_MSG*>(raw); }

// Message 11 lends this task a stream-control handle and one of its
// "PE_CALLBACK" messages: the message goes on to the decoder-event task (or
// back to its free list), and stream control is told last that it is done
// with, since the handle may be freed at once after that.
void ForwardPresentationStart(tagISTREAMCTRLHANDLE* control, u8* event) {
    // The stream is reached only through the handle, so without one the event cannot be sent or
    // released and stays untouched.
    if (!control) return;
    if (event) {
        cStream* callback = control->pCallbackStream.get();
        if (!callback) {
            // The stream is gone with its messages; there is nothing to give back to.
            AppLog("peDecodeNotify_cb: failed to write pres_start message in PEDecEvent MsgQ");
        } else if (callback->SendMsg(event, OS_NO_WAIT) != 0) {
            // A failed send leaves the message with this side, so it has to go back to the free
            // list of the stream it came from.
            AppLog("peDecodeNotify_cb: failed to write pres_start message in PEDecEvent MsgQ");
            callback->ReleaseMsg(event);
        }
    }
    // Reached for a null event and after a failed send too, because stream control waits for this
    // call. Nothing below it may touch the handle.
    peiStrmPresentationStartReturned(control);
}

// Lives on the stack of the task's body for as long as the task runs. Start comes once and first,
// then Run, which returns only when the task is to end. The handlers take the platform mutex
// themselves, so Run calls them without holding it.
class DisplayTask {
public:
    explicit DisplayTask(tagICONFIGUREHANDLE* h) : h_{h}, mutex_{PeBdvdMutexOf(h->pe)} {}

    void Start() {
        // Set before the callbacks go in: the first hot-plug that Run takes from the queue must
        // find the state disconnected, or Hotplug would drop it.
        SetState(PE_ICONFIG_HDMI_STATE_DISCONNECTED);
        PeConfigLock platform(mutex_);
        {
            // The CEC mutex is taken inside the platform mutex, the same order as in
            // peiConfigAdjustVideoOutputProc. Taking them the other way round in one place could
            // deadlock the two.
            PeConfigLock cec(h_->cecMutex);
            // The CEC side opens it the same way when it comes first.
            if (!h_->hdmiOutput) h_->hdmiOutput = bdvd_output_hdmi_open(kHdmiIndex);
        }
        PeInstallHdmiCallbacksUnlessStandby(h_, kTask);
        (void)peiConfigSetSPDInfo(h_);
    }

    void Run(cStream* queue) {
        // The flag is looked at only between messages. A task blocked in the wait below does not
        // notice a flag set by another thread until a message arrives.
        while (!h_->exitFlag) {
            u8* raw = queue->ReceiveMsg(OS_WAIT_FOREVER);
            if (!raw) {
                // Only a deleted queue fails a wait without limit: nothing
                // more can arrive.
                AppLog("%s @ %d: ERROR -- receive from PE_Display failed, ending\n", kTask, __LINE__);
                break;
            }
            tagICONFIG_DISPLAY_MSG* msg = AsMessage(raw);
            const u32 status = Handle(*msg);
            // The result is written before the semaphore is given, since the woken sender may drop
            // the variable behind the address at once. The message goes back last because both
            // fields are read from it.
            if (msg->status) *msg->status = status;
            if (msg->replySem) (void)OS_SemGive(msg->replySem);
            queue->ReleaseMsg(raw);
        }
        if (PeTraceHdmi()) AppLog("%s @ %d: EXIT\n", kTask, __LINE__);
        // After a shutdown message the state is already unrealized and this changes nothing; it
        // matters when the loop ended on a failed receive or on a flag set elsewhere.
        SetState(PE_ICONFIG_HDMI_STATE_UNREALIZED);
    }

private:
    u32 State() const { return h_->hdmiState.load(); }

    void SetState(u32 next) {
        // The exchange yields the old state in the same step, so the trace shows the true
        // transition and stays silent when nothing changed.
        const u32 previous = h_->hdmiState.exchange(next);
        if (previous != next && PeTraceHdmi())
            AppLog("%s @ %d: HDMI state %s -> %s\n", kTask, __LINE__, PeHdmiStateName(previous),
                   PeHdmiStateName(next));
    }

    u32 Handle(const tagICONFIG_DISPLAY_MSG& msg) {
        switch (msg.code) {
            case PE_DISPMSG_HDMI_SHUTDOWN:
                if (PeTraceHdmi()) AppLog("%s @ %d: PE_DISPMSG_HDMI_SHUTDOWN\n", kTask, __LINE__);
                // The loop still answers this message before it sees the flag. Messages queued
                // behind it are left for PeDrainDisplayQueue.
                h_->exitFlag = 1;
                SetState(PE_ICONFIG_HDMI_STATE_UNREALIZED);
                return PE_SUCCESS;
            case PE_DISPMSG_HDMI_DISCONNECT:
                if (PeTraceHdmi()) AppLog("%s @ %d: PE_DISPMSG_HDMI_DISCONNECT\n", kTask, __LINE__);
                return Disconnect();
            case PE_DISPMSG_HDMI_HOTPLUG:
                if (PeTraceHdmi()) AppLog("%s @ %d: PE_DISPMSG_HDMI_HOTPLUG\n", kTask, __LINE__);
                return Hotplug();
            case PE_DISPMSG_HDMI_EXTERNAL_HOTPLUG:
                if (PeTraceHdmi()) AppLog("%s @ %d: PE_DISPMSG_HDMI_EXTERNAL_HOTPLUG\n", kTask, __LINE__);
                return ExternalHotplug(reinterpret_cast<_tagPE_ICONFIGURE_HDMI_TX_INFO*>(msg.param1));
            case PE_DISPMSG_HDMI_AUDIO_CHANGE: {
                if (PeTraceHdmi()) AppLog("%s: PE_DISPMSG_HDMI_AUDIO_CHANGE\n", kTask);
                const u32 result = peiConfigHDMIAudioChange(h_, mutex_);
                if (result != PE_SUCCESS)
                    AppLog("%s @ %d: Error in peiConfigHDMIAudioChange\n", kTask, __LINE__);
                return result;
            }
            case PE_DISPMSG_ADJUST_VIDEO_OUTPUT: {
                // The first parameter is the caller's name for the log, read only when the message
                // is handled. The text must outlive the post, as a string literal does; null is
                // printed as an empty name.
                const u32 result = peiConfigAdjustVideoOutputProc(
                    h_->pe, reinterpret_cast<const char*>(msg.param1), nullptr);
                if (result != PE_SUCCESS)
                    AppLog("%s: Error returned from peiConfigAdjustVideoOutput()\n", kTask);
                return result;
            }
            case PE_DISPMSG_PRESENTATION_START:
                return PresentationStart(msg);
            default:
                AppLog("%s(): ERROR -- INVALID COMMAND (0x%x)\n", kTask, msg.code);
                return PE_NOT_SUPPORTED;
        }
    }

    u32 Disconnect() {
        const u32 state = State();
        if (state == PE_ICONFIG_HDMI_STATE_CONNECTED) {
            const u32 result = peiConfigHDMIDisconnect(h_, mutex_);
            if (result != PE_SUCCESS) AppLog("%s @ %d: Error in peiConfigHDMIDisconnect\n", kTask, __LINE__);
            // Disconnected even after a failure, so that the next hot-plug is served.
            SetState(PE_ICONFIG_HDMI_STATE_DISCONNECTED);
            return result;
        }
        if (state == PE_ICONFIG_HDMI_STATE_DISCONNECTED) {
            if (PeTraceHdmi())
                AppLog("%s @ %d: Already disconnected, ignoring DISCONNECT\n", kTask, __LINE__);
        } else {
            AppLog("%s @ %d: ERROR -- Invalid State (%s), dropping DISCONNECT message!\n", kTask, __LINE__,
                   PeHdmiStateName(state));
        }
        // A dropped disconnect also reports success, so a waiting sender cannot tell it from one
        // that was carried out.
        return PE_SUCCESS;
    }

    u32 Hotplug() {
        const u32 state = State();
        if (state != PE_ICONFIG_HDMI_STATE_DISCONNECTED) {
            if (PeTraceHdmi())
                AppLog("%s @ %d: ERROR -- Invalid State (%s), dropping HOTPLUG message!\n", kTask, __LINE__,
                       PeHdmiStateName(state));
            return PE_SUCCESS;
        }
        // Connected is set before the handler runs and stays after a failure. A later disconnect
        // is then still acted on, and a second hot-plug is dropped until that disconnect has come.
        SetState(PE_ICONFIG_HDMI_STATE_CONNECTED);
        const u32 result = peiConfigHDMIHotplug(h_, mutex_);
        if (result != PE_SUCCESS) AppLog("%s @ %d: Error in peiConfigHDMIHotplug\n", kTask, __LINE__);
        return result;
    }

    // The record is the message's: freed here whatever happens to it.
    u32 ExternalHotplug(_tagPE_ICONFIGURE_HDMI_TX_INFO* record) {
        const u32 state = State();
        u32 result = PE_SUCCESS;
        if (state == PE_ICONFIG_HDMI_STATE_DISCONNECTED) {
            SetState(PE_ICONFIG_HDMI_STATE_CONNECTED);
            result = peiConfigHDMIExternalHotplug(h_, mutex_, record);
            if (result != PE_SUCCESS)
                AppLog("%s @ %d: Error in peiConfigHDMIExternalHotplug\n", kTask, __LINE__);
        } else {
            AppLog("%s @ %d: ERROR -- Invalid State (%s), dropping HOTPLUG message!\n", kTask, __LINE__,
                   PeHdmiStateName(state));
        }
        if (record) OS_MemFree(record);
        return result;
    }

    // The decoder-event task sees the presentation start only after the
    // output has been adjusted for the new source.
    u32 PresentationStart(const tagICONFIG_DISPLAY_MSG& msg) {
        const u32 result = peiconfigPresentationStartNotify(h_->pe);
        if (result != PE_SUCCESS)
            AppLog("%s: Error returned from peiconfigPresentationStartNotify()\n", kTask);
        ForwardPresentationStart(reinterpret_cast<tagISTREAMCTRLHANDLE*>(msg.param1),
                                 reinterpret_cast<u8*>(msg.param2));
        return result;
    }

    tagICONFIGUREHANDLE* h_;
    u32 mutex_;
};

}  // namespace

const char* PeHdmiStateName(u32 state) {
    switch (state) {
        case PE_ICONFIG_HDMI_STATE_UNREALIZED:
            return "PE_ICONFIG_HDMI_STATE_UNREALIZED";
        case PE_ICONFIG_HDMI_STATE_DISCONNECTED:
            return "PE_ICONFIG_HDMI_STATE_DISCONNECTED";
        case PE_ICONFIG_HDMI_STATE_CONNECTED:
            return "PE_ICONFIG_HDMI_STATE_CONNECTED";
        default:
            return "PE_ICONFIG_HDMI_STATE_UNKNOWN";
    }
}

extern "C" {

// Success means queued, not handled. On failure nothing was queued, so whatever the two parameters
// point at still belongs to the caller, who has to free it or hand it back.
u32 peSendDisplayMsg(tagICONFIG_DISPLAY_MESSAGE code, tagICONFIGUREHANDLE* handle, uintptr_t p1,
                     uintptr_t p2) {
    if (!handle) {
        AppLog("%s: ERROR - No iConfig Handle!\n", kSender);
        return PE_FAILURE;
    }
    cStream* queue = DisplayQueue(handle).load();
    if (!queue) {
        AppLog("%s: ERROR - No HDMI Msg Queue!\n", kSender);
        return PE_FAILURE;
    }
    u8* raw = queue->GetMsg(OS_NO_WAIT);
    if (!raw) {
        AppLog("%s: CRITICAL ERROR - HDMI Msg queue OVERFLOW! Dropping message type %d!\n", kSender,
               static_cast<int>(code));
        return PE_FAILURE;
    }
    // A message is reused after its release. Without the clearing, a status address or semaphore
    // left from an earlier use would be written or given when this one is handled.
    std::memset(raw, 0, queue->msgSize_);
    tagICONFIG_DISPLAY_MSG* msg = AsMessage(raw);
    msg->code = code;
    msg->param1 = p1;
    msg->param2 = p2;
    if (queue->SendMsg(raw, OS_NO_WAIT) != 0) {
        AppLog("%s: ERROR - failed to write message! (type %d)\n", kSender, static_cast<int>(code));
        queue->ReleaseMsg(raw);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

void peiConfigDisplayTask(tagICONFIGUREHANDLE* handle) {
    if (!handle) return;
    // Read once, so the queue must be published before the task starts. Without a queue the task
    // still does its start work, then marks the state unrealized and ends.
    cStream* queue = DisplayQueue(handle).load();
    DisplayTask task{handle};
    task.Start();
    if (queue)
        task.Run(queue);
    else
        handle->hdmiState = PE_ICONFIG_HDMI_STATE_UNREALIZED;
}

}  // extern "C"

// For the creation and the teardown, which own the field.
void PePublishDisplayQueue(tagICONFIGUREHANDLE* handle, cStream* queue) { DisplayQueue(handle).store(queue); }

void PeDrainDisplayQueue(cStream* queue) {
    if (!queue) return;
    // The receive does not wait, so the loop ends at the first empty read.
    while (u8* raw = queue->ReceiveMsg(OS_NO_WAIT)) {
        tagICONFIG_DISPLAY_MSG* msg = AsMessage(raw);
        switch (msg->code) {
            case PE_DISPMSG_HDMI_EXTERNAL_HOTPLUG:
                if (msg->param1) OS_MemFree(reinterpret_cast<void*>(msg->param1));
                break;
            case PE_DISPMSG_PRESENTATION_START:
                // The decoder-event task must still learn of the start.
                ForwardPresentationStart(reinterpret_cast<tagISTREAMCTRLHANDLE*>(msg->param1),
                                         reinterpret_cast<u8*>(msg->param2));
                break;
            // The other codes own nothing: the adjust message, for one, only borrows its caller's
            // name.
            default:
                break;
        }
        // A sender waiting for its reply gets one: the message was not handled.
        if (msg->status) *msg->status = PE_FAILURE;
        if (msg->replySem) (void)OS_SemGive(msg->replySem);
        queue->ReleaseMsg(raw);
    }
}
