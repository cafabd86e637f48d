// The CEC task, its messages and the CEC state it alone moves forward; the
// cable and CEC callbacks of the platform; the host's event callback and the
// idle query.
#include "pe/pe_iconfig/hdmi/pe_iconfig_cec.h"

#include <cstring>

#include "cStream.h"
#include "decoder/bdvd_cec.h"
#include "decoder/bdvd_hdmi.h"
#include "os/os.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "util/log.h"

namespace {

// Release and acquire: a reader without the mutex that sees a state also
// sees what the task wrote before it set that state.
void SetState(tagICONFIGUREHANDLE* h, u32 state) { PeCecState(h).store(state, std::memory_order_release); }
u32 State(tagICONFIGUREHANDLE* h) { return PeCecState(h).load(std::memory_order_acquire); }

void SetNoPhysAddr(tagICONFIGUREHANDLE* h) {
    PeCecPhysAddr(h, 0).store(0xFF, std::memory_order_relaxed);
    PeCecPhysAddr(h, 1).store(0xFF, std::memory_order_relaxed);
}

// The host's callback pair, read under the CEC mutex by the caller.
struct HostCallback {
    PE_CEC_EVENT_CALLBACK fn;
    void* context;
    void call(_tagCEC_EVENT_TYPE event) const {
        if (fn) fn(context, event, nullptr);
    }
};
HostCallback ReadCallback(const tagICONFIGUREHANDLE* h) { return {h->cecEventCallback, h->cecEventContext}; }

// ---- the task's message handlers ---------------------------------------------

void CableIn(tagICONFIGUREHANDLE* h) {
    if (h->cecHotPlug.load() == 1) {
        PE_CEC_TRACE("%s: received redundant cable-in event\n", "peiConfigCECTask");
        return;
    }
    h->cecHotPlug.store(1);
    AppLogBare("[ CEC inactive (HPD asserted) ]\n");

    PeConfigLock lock(h->cecMutex);
    (void)bdvd_output_hdmi_disable_cec(h->hdmiOutput);
    PeCecStopTimers(h);
    if (PeCecXmitState(h).load() != CEC_XMIT_IDLE) PeCecClearPlatformStatus(h);
    SetState(h, CEC_STATE_INACTIVE);
    SetNoPhysAddr(h);
    PeCecXmitState(h).store(CEC_XMIT_IDLE);
    h->cecRetryCount = 0;
    // cecAddrIndex and cecAddrStopIndex stay: the next acquisition starts at
    // the address held before the cable was pulled.
    const HostCallback host = ReadCallback(h);
    lock.Release();
    host.call(CEC_EVENT_INACTIVE);

    if (peiConfigCECSetPhysAddr(h) != PE_SUCCESS) return;  // inactive until the next cable-in

    PeConfigLock again(h->cecMutex);
    (void)bdvd_output_hdmi_enable_cec(h->hdmiOutput, peiConfigCECMessage_cb, h);
    SetState(h, CEC_STATE_ACQUIRE_ADDR);
    again.Release();
    peiConfigCECScheduleAcqAddrRetry(h, 1);
}

void CableOut(tagICONFIGUREHANDLE* h) {
    if (h->cecHotPlug.load() == 1) {
        // An active CEC stays active: the TV may only have dropped HPD.
        h->cecHotPlug.store(0);
        AppLogBare("[ CEC active but HPD is deasserted ]\n");
    } else {
        PE_CEC_TRACE("%s: received redundant cable-out event\n", "peiConfigCECTask");
    }
}

void LogAddrAcquired(tagICONFIGUREHANDLE* h) {
    PE_CEC_TRACE("%s: CECTASK_MSGTYPE_LOGADDR_ACQUIRED\n", "peiConfigCECTask");
    if (State(h) != CEC_STATE_ACQUIRE_ADDR) {
        AppLog("%s: CECTASK_MSGTYPE_LOGADDR_ACQUIRED rcvd when not in CEC_STATE_ACQUIRE_ADDR\n",
               "peiConfigCECTask");
        return;
    }
    PeConfigLock lock(h->cecMutex);
    const u8 logical = PeCecLogicalAddress(h);
    (void)bdvd_output_hdmi_set_cec_addr(h->hdmiOutput, logical);
    PeCecFlushXmitQueue(h, "peiConfigCECTask");
    const u8 ab = PeCecPhysAddr(h, 0).load(), cd = PeCecPhysAddr(h, 1).load();
    AppLogBare("[ CEC Active: LogAddr: %d, PhysAddr: %d.%d.%d.%d ]\n", logical, ab >> 4, ab & 0xF, cd >> 4,
               cd & 0xF);
    SetState(h, CEC_STATE_ACTIVE);
    const HostCallback host = ReadCallback(h);
    lock.Release();
    host.call(CEC_EVENT_ACTIVE);
}

void CallbackInstalled(tagICONFIGUREHANDLE* h) {
    PE_CEC_TRACE("%s: CECTASK_MSGTYPE_CALLBACK_INSTALLED\n", "peiConfigCECTask");
    PeConfigLock lock(h->cecMutex);
    if (!h->cecEventCallback) {
        AppLogBare("[ CEC Inactive - Disabled by User Interface ]\n");
        peiConfigRegisterConnectCallbacks(h, 0);
        (void)bdvd_output_hdmi_disable_cec(h->hdmiOutput);
        SetState(h, CEC_STATE_INACTIVE);
    } else {
        peiConfigRegisterConnectCallbacks(h, 1);
    }
}

void Dispatch(tagICONFIGUREHANDLE* h, u32 type) {
    switch (type) {
        case CECTASK_MSGTYPE_EXIT:
            h->exitFlag.store(1);
            break;
        case CECTASK_MSGTYPE_CABLE_OUT:
            CableOut(h);
            break;
        case CECTASK_MSGTYPE_CABLE_IN:
            CableIn(h);
            break;
        case CECTASK_MSGTYPE_CEC_MESSAGE:
            peiConfigHandleCECMessage(h);
            break;
        case CECTASK_READY_TO_TRANSMIT:
            if (State(h) == CEC_STATE_ACTIVE) peiConfigCECTransmitReady(h);
            break;
        case CECTASK_MSGTYPE_ACQUIRE_NEXT_ADDR:
            if (State(h) == CEC_STATE_ACQUIRE_ADDR)
                peiConfigCECAcquireLogAddr(h);
            else
                AppLog("%s: CECTASK_MSGTYPE_ACQUIRE_NEXT_ADDR rcvd when not in CEC_STATE_ACQUIRE_ADDR\n",
                       "peiConfigCECTask");
            break;
        case CECTASK_MSGTYPE_ACQUIRE_RETRY:
            peiConfigCECAcquireLogAddr(h);  // it checks the state itself
            break;
        case CECTASK_MSGTYPE_LOGADDR_ACQUIRED:
            LogAddrAcquired(h);
            break;
        case CECTASK_MSGTYPE_CALLBACK_INSTALLED:
            CallbackInstalled(h);
            break;
        default:
            AppLog("%s(): ERROR -- INVALID COMMAND (0x%x)\n", "peiConfigCECTask", type);
            break;
    }
}

// The platform's CEC callback carries the handle as its context, and the
// output is never closed: once the task ends CEC is stopped on it, so that
// nothing calls back into a handle that is freed right after the join. (The
// teardown withdraws the cable callbacks itself.)
void DetachFromPlatform(tagICONFIGUREHANDLE* h) {
    PeConfigLock lock(h->cecMutex);
    if (h->hdmiOutput) (void)bdvd_output_hdmi_disable_cec(h->hdmiOutput);
}

void DeleteTimers(tagICONFIGUREHANDLE* h) {
    // The fields are cleared under the mutex, the timers deleted without it:
    // a deletion waits for a running procedure, and the procedures take the
    // mutex. The state goes back with them, so that a procedure that gets the
    // mutex afterwards makes and arms no timer (PeCecTimersAllowed).
    PeConfigLock lock(h->cecMutex);
    SetState(h, CEC_STATE_UNINITIALIZED);
    const u32 timers[] = {h->cecXmitRetryTimer, h->cecAcqAddrTimer, h->cecXmitTimeoutTimer};
    h->cecXmitRetryTimer = 0;
    h->cecAcqAddrTimer = 0;
    h->cecXmitTimeoutTimer = 0;
    lock.Release();
    for (u32 timer : timers) {
        if (!timer) continue;
        (void)OS_TimerStop(timer);
        (void)OS_TimerDelete(timer);
    }
}

void PostFailed(const char* caller) { AppLog("%s: peSendCecTaskMsg failed\n", caller); }

// CECTASK_READY_TO_TRANSMIT is posted without waiting, by the host and by the
// timer procedures; when the task queue is full it is lost, and a message
// waiting in "PeCecXmit" (or one due to be sent again) would stay there for
// good. So after every message it handles, the task itself starts what is
// due while CEC is active and nothing is with the platform.
void StartDueTransmission(tagICONFIGUREHANDLE* h) {
    if (h->exitFlag.load() || State(h) != CEC_STATE_ACTIVE) return;
    const u32 xmit = PeCecXmitState(h).load();
    const bool due = xmit == CEC_XMIT_RETRY ||
                     (xmit == CEC_XMIT_IDLE && h->cecXmitQueue && h->cecXmitQueue->NumFull() != 0);
    if (due) peiConfigCECTransmitReady(h);
}

}  // namespace

u8 PeCecLogicalAddress(tagICONFIGUREHANDLE* h) {
    const i8 index = PeCecAddrIndex(h).load(std::memory_order_relaxed);
    if (index < 0 || index >= static_cast<i8>(sizeof kCecCandidateAddresses)) return kCecUnregisteredAddress;
    return kCecCandidateAddresses[index];
}

bool PeCecTimersAllowed(tagICONFIGUREHANDLE* h) {
    return h->exitFlag.load() == 0 && State(h) != CEC_STATE_UNINITIALIZED;
}

void PeCecClearPlatformStatus(tagICONFIGUREHANDLE* h) {
    bdvd_cec_status status{};
    (void)bdvd_output_hdmi_get_cec_status(h->hdmiOutput, &status);
}

void PeCecStopTimers(tagICONFIGUREHANDLE* h) {
    for (u32 timer : {h->cecXmitRetryTimer, h->cecAcqAddrTimer, h->cecXmitTimeoutTimer})
        if (timer) (void)OS_TimerStop(timer);
}

void PeCecFlushXmitQueue(tagICONFIGUREHANDLE* h, const char* caller) {
    cStream* queue = h->cecXmitQueue;
    if (!queue) return;
    while (u8* raw = queue->ReceiveMsg(OS_NO_WAIT)) {
        _tagCEC_MESSAGE msg{};
        std::memcpy(&msg, raw, sizeof msg);
        AppLog("%s: flushing unsent CEC message [DA=%d,LEN=%d,OP=0x%02x]\n", caller, msg.destination,
               msg.length, msg.opcode);
        queue->ReleaseMsg(raw);
    }
}

extern "C" {

void peiConfigCECTask(void* handle) {
    auto* h = static_cast<tagICONFIGUREHANDLE*>(handle);
    {
        PeConfigLock lock(h->cecMutex);
        PeCecAddrIndex(h).store(-1);
        h->cecLastXmitStatus.store(bdvd_cec_xmit_pending);
        if (OS_TimerCreateParam(&h->cecXmitTimeoutTimer, peiConfigCECTransmitTimeoutProc, handle) != 0) {
            h->cecXmitTimeoutTimer = 0;
            AppLog("%s: Error creating CEC Xmit Timeout timer\n",
                   __func__);  // no time-out, nothing else lost
        }
    }
    while (!h->exitFlag.load()) {
        if (State(h) == CEC_STATE_UNINITIALIZED) SetState(h, CEC_STATE_INACTIVE);
        u8* raw = h->cecTaskQueue ? h->cecTaskQueue->ReceiveMsg(OS_WAIT_FOREVER) : nullptr;
        if (!raw) {
            // Only a queue that is gone fails a wait without limit: the task
            // would otherwise spin.
            AppLog("%s: ERROR - failed to read CEC task message, ending the task\n", __func__);
            break;
        }
        h->cecTaskBusy.store(1);
        tagCEC_TASK_MSG msg{};
        std::memcpy(&msg, raw, sizeof msg);
        Dispatch(h, msg.type);
        h->cecTaskQueue->ReleaseMsg(raw);
        StartDueTransmission(h);
        h->cecTaskBusy.store(0);
    }
    DeleteTimers(h);  // and the state back to CEC_STATE_UNINITIALIZED
    DetachFromPlatform(h);
    PE_CEC_TRACE("%s: EXIT\n", __func__);
    OS_TaskExit();
}

u32 peSendCecTaskMsg(u32 type, tagICONFIGUREHANDLE* handle, u32 parameter) {
    if (!handle) {
        AppLog("%s: ERROR - No iConfig Handle!\n", __func__);
        return PE_FAILURE;
    }
    cStream* queue = handle->cecTaskQueue;
    if (!queue) {
        AppLog("%s: ERROR - No CEC Msg Queue!\n", __func__);
        return PE_FAILURE;
    }
    u8* raw = queue->GetMsg(OS_NO_WAIT);
    if (!raw) {
        AppLog("%s: CRITICAL ERROR - CEC Task Msg queue OVERFLOW! Dropping message type %d!\n", __func__,
               type);
        return PE_FAILURE;
    }
    const tagCEC_TASK_MSG msg{type, parameter};
    std::memset(raw, 0, queue->msgSize_);
    std::memcpy(raw, &msg, sizeof msg);
    if (queue->SendMsg(raw, OS_NO_WAIT) != 0) {
        AppLog("%s: ERROR - failed to write CEC task message! (type %d)\n", __func__, type);
        queue->ReleaseMsg(raw);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

void peiConfigRegisterConnectCallbacks(tagICONFIGUREHANDLE* h, u32 enable) {
    PeCecStopTimers(h);
    if (PeCecXmitState(h).load() != CEC_XMIT_IDLE) PeCecClearPlatformStatus(h);
    PeCecXmitState(h).store(CEC_XMIT_IDLE);
    h->cecRetryCount = 0;
    PeCecFlushXmitQueue(h, __func__);
    SetNoPhysAddr(h);
    h->cecHotPlug.store(0);
    if (!h->hdmiOutput) h->hdmiOutput = bdvd_output_hdmi_open(1);
    if (!h->hdmiOutput) {
        AppLog("%s: ERROR - could not open the HDMI output\n", __func__);
        return;
    }
    bdvd_output_hdmi_settings settings{};
    if (bdvd_output_hdmi_get(h->hdmiOutput, &settings) != bdvd_ok) {
        AppLog("%s: ERROR - bdvd_output_hdmi_get failed\n", __func__);
        return;
    }
    settings.cec_connect = enable ? peiConfigCECConnect_cb : nullptr;
    settings.cec_connect_context = enable ? h : nullptr;
    settings.cec_disconnect = enable ? peiConfigCECDisconnect_cb : nullptr;
    settings.cec_disconnect_context = enable ? h : nullptr;
    if (bdvd_output_hdmi_set(h->hdmiOutput, &settings) != bdvd_ok)
        AppLog("%s: ERROR - bdvd_output_hdmi_set failed\n", __func__);
}

void peiConfigCECConnect_cb(void* context) {
    PE_CEC_TRACE("%s: CEC Connect/Cable-In Event\n", __func__);
    if (!context) {
        AppLog("%s: iConfig context handle is NULL!\n", __func__);
        return;
    }
    if (peSendCecTaskMsg(CECTASK_MSGTYPE_CABLE_IN, static_cast<tagICONFIGUREHANDLE*>(context), 0) !=
        PE_SUCCESS)
        PostFailed(__func__);
}

void peiConfigCECDisconnect_cb(void* context) {
    PE_CEC_TRACE("%s: CEC Disconnect/Cable-Out Event\n", __func__);
    if (!context) {
        AppLog("%s: iConfig context handle is NULL!\n", __func__);
        return;
    }
    if (peSendCecTaskMsg(CECTASK_MSGTYPE_CABLE_OUT, static_cast<tagICONFIGUREHANDLE*>(context), 0) !=
        PE_SUCCESS)
        PostFailed(__func__);
}

void peiConfigCECMessage_cb(void* context) {
    if (peSendCecTaskMsg(CECTASK_MSGTYPE_CEC_MESSAGE, static_cast<tagICONFIGUREHANDLE*>(context), 0) !=
        PE_SUCCESS)
        PostFailed(__func__);
}

u32 PEiConfigureInstallCECEventCallback(void* pe, PE_CEC_EVENT_CALLBACK callback, void* context) {
    if (!pe) {
        AppLog("%s: Null pointer (handle=%p)\n", __func__, pe);
        return PE_INVALID_PARAM;
    }
    tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h) {
        AppLog("%s: iConfigure handle is NULL!\n", __func__);
        return PE_INVALID_STATE;
    }
    // The task ends only through the exit flag; a task that is spawned but
    // not yet in its loop still finds the message in its queue.
    if (!h->cecTask || h->cecTask == OS_INVALID_HANDLE || !h->cecTaskQueue || h->exitFlag.load()) {
        AppLog("%s: CEC Task is not initialized!\n", __func__);
        return PE_INVALID_STATE;
    }
    {
        PeConfigLock lock(h->cecMutex);
        h->cecEventCallback = callback;
        h->cecEventContext = callback ? context : nullptr;
    }
    if (peSendCecTaskMsg(CECTASK_MSGTYPE_CALLBACK_INSTALLED, h, 0) != PE_SUCCESS)
        AppLog("%s: peSendCecTaskMsg(CALLBACK_INSTALLED) failed\n", __func__);
    return PE_SUCCESS;
}

u32 PEiConfigureIsCECIdle(void* pe) {
    if (!pe) {
        AppLog("%s(): ERROR -- PE handle is NULL\n", __func__);
        return 1;
    }
    tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h) {
        AppLog("%s(): ERROR -- PEiConfigure is not created\n", __func__);
        return 0;
    }
    if (State(h) == CEC_STATE_UNINITIALIZED) return 1;
    u32 mask = 0;
    {
        PeConfigLock lock(h->cecMutex);
        const u32 state = State(h);
        if (state != CEC_STATE_INACTIVE && state != CEC_STATE_ACTIVE) mask |= 0x01;
        if (PeCecXmitState(h).load() != CEC_XMIT_IDLE) mask |= 0x02;
        if (h->cecXmitQueue && h->cecXmitQueue->NumFull() != 0) mask |= 0x04;
        if (h->cecTaskBusy.load()) mask |= 0x08;
        if (h->cecTaskQueue && h->cecTaskQueue->NumFull() != 0) mask |= 0x10;
        if (h->hdmiOutput && bdvd_output_hdmi_hotplug_handler_active(h->hdmiOutput)) mask |= 0x20;
    }
    if (mask == 0) return 1;
    PE_CEC_TRACE("CECIdle mask = 0x%03x\n", mask);
    return 0;
}

}  // extern "C"
