// CEC messages: the host's transmit queue "PeCecXmit", handed to the
// platform one message at a time by the CEC task (17 ms after the last
// acknowledged transmission, 1100 ms for the completion, two resends 300 ms
// after a refusal), and every CEC event of the platform: the completion of
// the transmission in progress, then one received message, passed to the
// host or answered with <Feature Abort>.
//
// Decisions recorded here:
// - A received frame is checked against the buffer it was fetched into
//   before anything of it is printed or copied: a length above 15 drops the
//   frame with a log line (any device on the cable writes it).
// - A message that the transmit queue drops (full) or cannot take reports
//   PE_FAILURE instead of 0. A message that is queued gives 0 even when the
//   task could not be woken (its queue full): the task starts it once it has
//   handled the message in hand (see pe_iconfig_cec.h).
// - The queue's overflow message prints the transmit status the task read
//   last, not a fresh read of the platform's: a read clears a completion
//   that the task has not fetched yet, which would leave an acknowledged
//   message to time out and be sent again.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cStream.h"
#include "decoder/bdvd_cec.h"
#include "decoder/bdvd_hdmi.h"
#include "os/os.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_cec.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "util/log.h"

namespace {

constexpr const char* kEventHandler = "peiConfigHandleCECMessage";
constexpr u32 kFrameBytes = BDVD_CEC_MAX_FRAME;  // opcode and 14 operands

std::atomic_ref<u32> XmitState(tagICONFIGUREHANDLE* h) { return PeCecXmitState(h); }

// "Opcode=0x%02x Len=%d", or "Polling Message" for a frame without opcode.
struct FrameText {
    char text[40];
    FrameText(u8 opcode, u32 length) {
        if (length == 0)
            std::snprintf(text, sizeof text, "Polling Message");
        else
            std::snprintf(text, sizeof text, "Opcode=0x%02x Len=%d", opcode, static_cast<int>(length));
    }
};

void TraceDropped(const char* caller, const _tagCEC_MESSAGE& m) {
    PE_CEC_TRACE("%s: Dropping xmit msg (da=%d,len=%d,op=0x%02x), exceeded max (%d) retries!\n", caller,
                 m.destination, m.length, m.opcode, static_cast<int>(kCecMaxXmitRetries));
}

// The completion of a message (not a poll); `lock` holds the CEC mutex.
void MessageCompleted(tagICONFIGUREHANDLE* h, u32 xmitStatus, PeConfigLock& lock) {
    const _tagCEC_MESSAGE& m = h->cecXmitMsg;
    switch (xmitStatus) {
        case bdvd_cec_xmit_acked:
            h->cecLastAckTime = peGetTimeMsec();
            PE_CEC_TRACE("%s: CEC Message (da=%d,len=%d,op=0x%02x) was acknowledged\n", kEventHandler,
                         m.destination, m.length, m.opcode);
            break;
        case bdvd_cec_xmit_nacked:
            PE_CEC_TRACE("%s: Last transmitted CEC Message was NACK'ed\n", kEventHandler);
            if (h->cecRetryCount < kCecMaxXmitRetries) {
                XmitState(h).store(CEC_XMIT_RETRY_WAIT);
                lock.Release();
                peiConfigCECScheduleXmitRetry(h);
                return;
            }
            TraceDropped(kEventHandler, m);
            break;
        default:
            AppLog("%s: CEC Message failed to be transmitted, xmit_status is %d\n", kEventHandler,
                   static_cast<int>(xmitStatus));
            break;
    }
    PeCecTransmissionDone(h, kEventHandler);
}

void TraceReceived(const _tagCEC_MESSAGE& m) {
    if (!PeTraceCec()) return;
    char line[160];
    int at = std::snprintf(line, sizeof line, "CEC Msg Received: SRC=%d DST=%d", m.initiator, m.destination);
    if (m.length == 0) {
        std::snprintf(line + at, sizeof line - at, " Polling Message");
    } else {
        at += std::snprintf(line + at, sizeof line - at, " LEN=%d [ 0x%02x", m.length, m.opcode);
        for (u32 i = 0; i + 1 < m.length; ++i)
            at += std::snprintf(line + at, sizeof line - at, " 0x%02x", m.operands[i]);
        std::snprintf(line + at, sizeof line - at, " ]");
    }
    AppLog("%s\n", line);
}

// One received message, fetched and passed on or answered. Nothing is held.
void Receive(tagICONFIGUREHANDLE* h) {
    u8 buffer[kFrameBytes] = {};
    u32 length = kFrameBytes;
    u8 destination = 0;
    u8 initiator = 0;
    bdvd_result result = bdvd_ok;
    {
        PeConfigLock lock(h->cecMutex);
        result = bdvd_output_hdmi_recv_cec_message(h->hdmiOutput, &destination, &initiator, buffer, &length);
    }
    if (result != bdvd_ok) {
        AppLog("%s: CEC Message Receive failed, bdvd_output_hdmi_recv_cec_message returned %d\n",
               kEventHandler, static_cast<int>(result));
        return;
    }

    _tagCEC_MESSAGE m{};
    if (!PeCecReceivedMessage(destination, initiator, buffer, length, m)) {
        AppLog("%s: CEC Message Receive gave %u bytes for a %u-byte buffer, message dropped\n", kEventHandler,
               length, kFrameBytes);
    } else {
        TraceReceived(m);
        PE_CEC_EVENT_CALLBACK callback = nullptr;
        void* context = nullptr;
        {
            PeConfigLock lock(h->cecMutex);
            callback = h->cecEventCallback;
            context = h->cecEventContext;
        }
        switch (PeCecAnswerFor(m, callback != nullptr)) {
            case PeCecAnswer::None:
                break;
            case PeCecAnswer::Host: {
                _tagCEC_MESSAGE copy = m;  // valid only during the call
                callback(context, CEC_EVENT_MESSAGE_RECEIVED, &copy);
                break;
            }
            case PeCecAnswer::FeatureAbort: {
                _tagCEC_MESSAGE reply = PeCecFeatureAbortFor(m);
                PE_CEC_TRACE("%s: Send FeatureAbort response\n", kEventHandler);
                if (PEiConfigureTransmitCECMessage(h->pe, &reply) != PE_SUCCESS)
                    AppLog("%s: PEiConfigureTransmitCECMessage() failed!\n", kEventHandler);
                break;
            }
        }
    }
    // The next event fetches the next waiting message, if any.
    if (peSendCecTaskMsg(CECTASK_MSGTYPE_CEC_MESSAGE, h, 0) != PE_SUCCESS)
        AppLog("%s: peSendCecTaskMsg failed\n", kEventHandler);
}

}  // namespace

void PeCecTransmissionDone(tagICONFIGUREHANDLE* h, const char* caller) {
    XmitState(h).store(CEC_XMIT_IDLE);
    h->cecRetryCount = 0;
    h->cecXmitMsg = _tagCEC_MESSAGE{};
    if (peSendCecTaskMsg(CECTASK_READY_TO_TRANSMIT, h, 0) != PE_SUCCESS)
        AppLog("%s: peSendCecTaskMsg(CECTASK_READY_TO_TRANSMIT) failed\n", caller);
}

bool PeCecReceivedMessage(u8 destination, u8 initiator, std::span<const u8> buffer, u32 length,
                          _tagCEC_MESSAGE& out) {
    _tagCEC_MESSAGE m{};
    if (length > buffer.size() || length > 1 + sizeof m.operands) return false;
    m.destination = destination;
    m.initiator = initiator;
    m.length = static_cast<u8>(length);
    if (length > 0) {
        m.opcode = buffer[0];
        std::copy_n(buffer.begin() + 1, length - 1, m.operands);
    }
    out = m;
    return true;
}

PeCecAnswer PeCecAnswerFor(const _tagCEC_MESSAGE& m, bool hostCallback) {
    if (m.length == 0) return PeCecAnswer::None;  // a polling message
    if (m.opcode != kCecAbortOpcode && hostCallback) return PeCecAnswer::Host;
    if (m.initiator == kCecUnregisteredAddress || m.destination == kCecUnregisteredAddress)
        return PeCecAnswer::None;
    return PeCecAnswer::FeatureAbort;
}

_tagCEC_MESSAGE PeCecFeatureAbortFor(const _tagCEC_MESSAGE& received) {
    _tagCEC_MESSAGE reply{};
    reply.destination = received.initiator;
    reply.initiator = 0xFF;
    reply.length = 3;
    reply.opcode = kCecFeatureAbortOpcode;
    reply.operands[0] = received.opcode;
    reply.operands[1] = kCecAbortReasonWrongMode;
    return reply;
}

extern "C" {

u32 PEiConfigureTransmitCECMessage(void* pe, _tagCEC_MESSAGE* message) {
    if (!pe || !message) {
        AppLog("%s: Null pointer (handle=%p, pCecMsg=%p)\n", __func__, pe, static_cast<void*>(message));
        return PE_INVALID_PARAM;
    }
    tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h) {
        AppLog("%s: iConfigure handle is NULL!\n", __func__);
        return PE_INVALID_STATE;
    }
    cStream* queue = h->cecXmitQueue;
    if (!queue) return PE_INVALID_STATE;  // CEC switched off
    if (PeCecState(h).load() != CEC_STATE_ACTIVE) {
        PE_CEC_TRACE("%s: CEC is not in ACTIVE state (DA=%d, opcode=%d)\n", __func__, message->destination,
                     message->opcode);
        return PE_INVALID_STATE;
    }

    u32 result = PE_SUCCESS;
    if (u8* raw = queue->GetMsg(OS_NO_WAIT); !raw) {
        AppLog("%s: ERROR - CEC Xmit Msg queue OVERFLOW! Dropping message [OP=0x%02x, XMST=%d, bdvdSt=%d]!\n",
               __func__, message->opcode, static_cast<int>(XmitState(h).load()),
               static_cast<int>(h->cecLastXmitStatus.load()));
        result = PE_FAILURE;
    } else {
        std::memset(raw, 0, queue->msgSize_);
        std::memcpy(raw, message, sizeof *message);
        if (queue->SendMsg(raw, OS_NO_WAIT) != 0) {
            AppLog("%s: ERROR - failed to write CEC xmit message! (opcode=%d)\n", __func__, message->opcode);
            queue->ReleaseMsg(raw);
            result = PE_FAILURE;
        }
    }

    const u32 xmit = XmitState(h).load();
    if ((xmit == CEC_XMIT_IDLE || xmit == CEC_XMIT_RETRY) &&
        peSendCecTaskMsg(CECTASK_READY_TO_TRANSMIT, h, 0) != PE_SUCCESS)
        AppLog("%s: peSendCecTaskMsg(READY_TO_TRANSMIT) failed\n", __func__);
    return result;
}

void peiConfigCECTransmitReady(tagICONFIGUREHANDLE* h) {
    if (PeCecState(h).load() != CEC_STATE_ACTIVE) {
        AppLog("%s: CEC state is not active!\n", __func__);
        return;
    }

    _tagCEC_MESSAGE m{};
    {
        PeConfigLock lock(h->cecMutex);
        const u32 xmit = XmitState(h).load();
        if (xmit == CEC_XMIT_IN_PROGRESS || xmit == CEC_XMIT_RETRY_WAIT) {
            lock.Release();
            PE_CEC_TRACE("%s: a transmit is pending or waiting for retry\n", __func__);
            return;
        }
        if (xmit == CEC_XMIT_RETRY) {
            ++h->cecRetryCount;
        } else {
            u8* raw = h->cecXmitQueue ? h->cecXmitQueue->ReceiveMsg(OS_NO_WAIT) : nullptr;
            if (!raw) {
                lock.Release();
                PE_CEC_TRACE("%s: No CEC msgs waiting for transmit\n", __func__);
                return;
            }
            std::memcpy(&h->cecXmitMsg, raw, sizeof h->cecXmitMsg);
            h->cecXmitQueue->ReleaseMsg(raw);
        }
        m = h->cecXmitMsg;
    }

    u32 length = m.length;
    if (length > kFrameBytes) {
        AppLog("%s: CEC msg [opcode=0x%02x] is too long (%d), truncating...\n", __func__, m.opcode,
               static_cast<int>(length));
        length = kFrameBytes;
    }
    u8 buffer[kFrameBytes] = {};
    if (length > 0) {
        buffer[0] = m.opcode;
        std::memcpy(buffer + 1, m.operands, length - 1);
    }

    PeCecWaitSpacing(h, nullptr);

    PeConfigLock lock(h->cecMutex);
    const bdvd_result result =
        bdvd_output_hdmi_xmit_cec_message(h->hdmiOutput, m.destination, length ? buffer : nullptr, length);
    const FrameText what(m.opcode, length);
    if (result == bdvd_ok) {
        PE_CEC_TRACE("%s: cec msg xmit requested: Dst=%d %s\n", __func__, m.destination, what.text);
    } else {
        AppLog("%s: CEC XMIT Msg to addr %d failed, xmit_cec_message returned %d\n", __func__, m.destination,
               static_cast<int>(result));
        PE_CEC_TRACE("%s: cec msg xmit which was requested: Dst=%d %s\n", __func__, m.destination, what.text);
    }
    // A message the platform did not take is left to the time-out.
    XmitState(h).store(CEC_XMIT_IN_PROGRESS);
    if (h->cecXmitTimeoutTimer && PeCecTimersAllowed(h))
        (void)OS_TimerSetMsec(h->cecXmitTimeoutTimer, kCecTransmitTimeoutMs);
}

void peiConfigHandleCECMessage(tagICONFIGUREHANDLE* h) {
    PeConfigLock lock(h->cecMutex);
    // A status that cannot be read reads as nothing finished, nothing received.
    bdvd_cec_status status{bdvd_cec_xmit_pending, 1};
    if (bdvd_output_hdmi_get_cec_status(h->hdmiOutput, &status) != bdvd_ok)
        status = {bdvd_cec_xmit_pending, 1};
    h->cecLastXmitStatus.store(status.xmit_status);
    PE_CEC_TRACE("%s:  Xmit Status: %d, Recv Status: %d\n", __func__, static_cast<int>(status.xmit_status),
                 static_cast<int>(status.recv_status));

    if (status.xmit_status != bdvd_cec_xmit_pending && XmitState(h).load() == CEC_XMIT_IN_PROGRESS) {
        if (h->cecXmitTimeoutTimer) (void)OS_TimerStop(h->cecXmitTimeoutTimer);
        if (PeCecState(h).load() == CEC_STATE_ACQUIRE_ADDR)
            PeCecPollCompleted(h, status.xmit_status, lock);
        else
            MessageCompleted(h, status.xmit_status, lock);
    }
    lock.Release();

    if (status.recv_status != 0) return;  // nothing received
    Receive(h);
}

void peiConfigCECScheduleXmitRetry(tagICONFIGUREHANDLE* h) {
    PeConfigLock lock(h->cecMutex);
    if (!PeCecTimersAllowed(h)) return;
    if (!h->cecXmitRetryTimer && OS_TimerCreateParam(&h->cecXmitRetryTimer, peiConfigCECXmitRetryTimerProc,
                                                     static_cast<void*>(h)) != 0) {
        h->cecXmitRetryTimer = 0;
        AppLog("%s: Error creating CEC Xmit Retry timer\n", __func__);
        return;
    }
    (void)OS_TimerSetMsec(h->cecXmitRetryTimer, kCecXmitRetryMs);
    PE_CEC_TRACE("%s: Xmit Retry timer set for %d msecs!\n", __func__, static_cast<int>(kCecXmitRetryMs));
}

void peiConfigCECXmitRetryTimerProc(void* handle) {
    PE_CEC_TRACE("%s: CEC Xmit Retry timer fired\n", __func__);
    if (!handle) {
        AppLog("%s: iConfig handle is NULL!\n", __func__);
        return;
    }
    auto* h = static_cast<tagICONFIGUREHANDLE*>(handle);
    {
        PeConfigLock lock(h->cecMutex);
        if (!PeCecTimersAllowed(h)) return;  // the task ends
        XmitState(h).store(CEC_XMIT_RETRY);
    }
    if (peSendCecTaskMsg(CECTASK_READY_TO_TRANSMIT, h, 0) != PE_SUCCESS)
        AppLog("%s: peSendCecTaskMsg failed\n", __func__);
}

void peiConfigCECTransmitTimeoutProc(void* handle) {
    if (!handle) return;
    auto* h = static_cast<tagICONFIGUREHANDLE*>(handle);
    PeConfigLock lock(h->cecMutex);
    if (!PeCecTimersAllowed(h)) return;  // the task ends
    if (XmitState(h).load() != CEC_XMIT_IN_PROGRESS) return;
    if (PeCecState(h).load() == CEC_STATE_ACQUIRE_ADDR) {
        PeCecPollTimedOut(h, lock);
        return;
    }

    const u8 retries = h->cecRetryCount;
    if (retries >= kCecMaxXmitRetries) {
        TraceDropped(__func__, h->cecXmitMsg);
        h->cecXmitMsg = _tagCEC_MESSAGE{};
    }
    AppLog("%s: CEC message transmit command timed out, resetting CEC logic\n", __func__);
    PeCecResetLogic(h);
    (void)bdvd_output_hdmi_set_cec_addr(h->hdmiOutput, PeCecLogicalAddress(h));
    if (retries < kCecMaxXmitRetries) {
        XmitState(h).store(CEC_XMIT_RETRY);
        h->cecRetryCount = retries;
    }
    if (peSendCecTaskMsg(CECTASK_READY_TO_TRANSMIT, h, 0) != PE_SUCCESS)
        AppLog("%s: peSendCecTaskMsg failed\n", __func__);
}

}  // extern "C"
