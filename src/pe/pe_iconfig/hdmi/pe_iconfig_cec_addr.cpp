// CEC addressing: the physical address from the sink at each cable-in, the
// acquisition of a logical address among the playback-device candidates 4, 8
// and 11 by polling, step by step on the CEC task, and the host's query for
// both addresses.
//
// Decisions recorded here:
// - The first round of acquisition (begun while no candidate is held) ends
//   like every later round, once each candidate has been polled: it stops
//   after the last candidate instead of at an index the round never reaches,
//   so a cable with three other playback devices does not keep it polling.
// - A round that ends with every candidate in use leaves CEC inactive with
//   the unregistered address 15: nothing more is polled until the next
//   cable-in, the host gets no address, and the idle query does not report
//   an acquisition that will never end as busy.
// - A poll that fails with a status other than acknowledged or not
//   acknowledged is treated like a poll that timed out: the same candidate
//   is polled again 200 ms later, one retry higher, so the round goes on
//   instead of waiting for the next cable-in with CEC never active.
// - The host's address query reads the state and both addresses under the
//   CEC mutex, so that it never mixes the fields of two cable-ins.
#include <cstdio>
#include <cstring>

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

// The poll outcomes are printed as the CEC event handling's own lines.
constexpr const char* kEventHandler = "peiConfigHandleCECMessage";
constexpr const char* kTimeoutProc = "peiConfigCECTransmitTimeoutProc";

constexpr i8 kCandidateCount = static_cast<i8>(sizeof kCecCandidateAddresses);
constexpr i8 kLastCandidate = kCandidateCount - 1;

std::atomic_ref<u32> XmitState(tagICONFIGUREHANDLE* h) { return PeCecXmitState(h); }

// The candidate before `index`: a round that starts there ends there.
i8 StopIndexFor(i8 index) { return static_cast<i8>((index + kCandidateCount - 1) % kCandidateCount); }

}  // namespace

void PeCecWaitSpacing(tagICONFIGUREHANDLE* h, const char* traceCaller) {
    const u32 last = h->cecLastAckTime;
    if (last == 0) return;
    const u32 now = peGetTimeMsec();
    u32 passed = 0;
    u32 wait = kCecSpacingMs;
    if (now >= last) {
        passed = now - last;
        if (passed >= kCecSpacingMs) return;
        wait = kCecSpacingMs - passed;
    }
    if (traceCaller)
        PE_CEC_TRACE("%s: cec polling msg xmit requested too soon (%dms), delaying %d msecs\n", traceCaller,
                     static_cast<int>(passed), static_cast<int>(wait));
    (void)OS_TaskDelayMsec(wait);
}

void PeCecResetLogic(tagICONFIGUREHANDLE* h) {
    (void)bdvd_output_hdmi_disable_cec(h->hdmiOutput);
    PeCecStopTimers(h);
    PeCecClearPlatformStatus(h);
    XmitState(h).store(CEC_XMIT_IDLE);
    h->cecRetryCount = 0;
    (void)bdvd_output_hdmi_enable_cec(h->hdmiOutput, peiConfigCECMessage_cb, h);
}

void PeCecPollCompleted(tagICONFIGUREHANDLE* h, u32 xmitStatus, PeConfigLock& lock) {
    switch (xmitStatus) {
        case bdvd_cec_xmit_acked:  // the candidate is in use
            h->cecLastAckTime = peGetTimeMsec();
            PE_CEC_TRACE("%s: CEC Polling Message was acknowledged, try next address\n", kEventHandler);
            XmitState(h).store(CEC_XMIT_IDLE);
            h->cecRetryCount = 0;
            if (peSendCecTaskMsg(CECTASK_MSGTYPE_ACQUIRE_NEXT_ADDR, h, 0) != PE_SUCCESS)
                AppLog("%s: peSendCecTaskMsg(CECTASK_MSGTYPE_ACQUIRE_NEXT_ADDR) failed\n", kEventHandler);
            return;
        case bdvd_cec_xmit_nacked:
            PE_CEC_TRACE("%s: Last transmitted CEC Message was NACK'ed\n", kEventHandler);
            if (h->cecRetryCount < kCecPollRetriesToTake) {
                XmitState(h).store(CEC_XMIT_RETRY);
                lock.Release();
                peiConfigCECScheduleAcqAddrRetry(h, 0);
                return;
            }
            PE_CEC_TRACE("%s: send CECTASK_MSGTYPE_LOGADDR_ACQUIRED\n", kEventHandler);
            XmitState(h).store(CEC_XMIT_IDLE);
            h->cecRetryCount = 0;
            if (peSendCecTaskMsg(CECTASK_MSGTYPE_LOGADDR_ACQUIRED, h, 0) != PE_SUCCESS)
                AppLog("%s: peSendCecTaskMsg(CECTASK_MSGTYPE_LOGADDR_ACQUIRED) failed\n", kEventHandler);
            return;
        default:  // the poll failed: polled again, as after a time-out
            AppLog("%s: CEC Message failed to be transmitted, xmit_status is %d\n", kEventHandler,
                   static_cast<int>(xmitStatus));
            XmitState(h).store(CEC_XMIT_RETRY);
            lock.Release();
            peiConfigCECScheduleAcqAddrRetry(h, 0);
            return;
    }
}

void PeCecPollTimedOut(tagICONFIGUREHANDLE* h, PeConfigLock& lock) {
    XmitState(h).store(CEC_XMIT_RETRY);
    const u8 candidate = PeCecLogicalAddress(h);
    lock.Release();
    AppLog("%s: Polling Message to addr %d timed out, retrying...\n", kTimeoutProc, candidate);
    peiConfigCECScheduleAcqAddrRetry(h, 0);
}

extern "C" {

u32 peiConfigCECSetPhysAddr(tagICONFIGUREHANDLE* h) {
    if (!h) {
        AppLog("%s: iConfig context handle is NULL!\n", __func__);
        return PE_INVALID_STATE;
    }
    PeConfigLock lock(h->cecMutex);
    bdvd_hdmi_capabilities caps{};
    const bdvd_result result = bdvd_output_hdmi_get_capabilities(h->hdmiOutput, &caps);
    if (result == bdvd_err_no_edid) {
        AppLog("%s: NO EDID AVAILABLE, CEC will stay inactive\n", __func__);
        return PE_FAILURE;
    }
    if (result != bdvd_ok && result != bdvd_err_no_preferred_format) {
        AppLog("%s: bdvd_output_hdmi_get_capabilities failed %d, CEC will stay inactive\n", __func__,
               static_cast<int>(result));
        return PE_FAILURE;
    }
    // The record's text need not end in a zero.
    char text[sizeof caps.physical_address + 1] = {};
    std::memcpy(text, caps.physical_address, sizeof caps.physical_address);
    u8 a = 0, b = 0, c = 0, d = 0;
    const int fields = std::sscanf(text, "%hhx.%hhx.%hhx.%hhx", &a, &b, &c, &d);
    if (fields < 4 || (a == 0xF && b == 0xF && c == 0xF && d == 0xF)) {
        AppLog("%s: CEC Physical Address is invalid (%s), CEC will stay inactive\n", __func__, text);
        return PE_FAILURE;
    }
    PeCecPhysAddr(h, 0).store(static_cast<u8>(a << 4 | b));
    PeCecPhysAddr(h, 1).store(static_cast<u8>(c << 4 | d));
    if (PeTraceCec()) AppLogBare("[ CEC Cable-In:  EDID physAddr='%s' ]\n", text);
    return PE_SUCCESS;
}

void peiConfigCECScheduleAcqAddrRetry(tagICONFIGUREHANDLE* h, u32 newRound) {
    PeConfigLock lock(h->cecMutex);
    const i8 index = PeCecAddrIndex(h).load();
    if (newRound && index >= 0) {
        // The current candidate is polled again first.
        h->cecRetryCount = 0;
        XmitState(h).store(CEC_XMIT_RETRY);
        h->cecAddrStopIndex = StopIndexFor(index);
    }
    if (!PeCecTimersAllowed(h)) return;
    if (!h->cecAcqAddrTimer &&
        OS_TimerCreateParam(&h->cecAcqAddrTimer, peiConfigCECAcqAddrTimerProc, static_cast<void*>(h)) != 0) {
        h->cecAcqAddrTimer = 0;
        AppLog("%s: Error creating CEC Acquire Address Retry timer\n", __func__);
        return;
    }
    const u32 period = newRound ? kCecRoundStartMs : kCecAcqRetryMs;
    (void)OS_TimerSetMsec(h->cecAcqAddrTimer, period);
    PE_CEC_TRACE("%s: Acquire Address Retry timer set for %d msecs!\n", __func__, static_cast<int>(period));
}

void peiConfigCECAcqAddrTimerProc(void* handle) {
    PE_CEC_TRACE("%s: CEC Acquire Address Retry timer fired\n", __func__);
    if (!handle) {
        AppLog("%s: iConfig handle is NULL!\n", __func__);
        return;
    }
    if (peSendCecTaskMsg(CECTASK_MSGTYPE_ACQUIRE_RETRY, static_cast<tagICONFIGUREHANDLE*>(handle), 0) !=
        PE_SUCCESS)
        AppLog("%s: peSendCecTaskMsg failed\n", __func__);
}

void peiConfigCECAcquireLogAddr(tagICONFIGUREHANDLE* h) {
    const u32 state = PeCecState(h).load();
    if (state != CEC_STATE_ACQUIRE_ADDR) {
        PE_CEC_TRACE("%s: Not in CEC_STATE_ACQUIRE_ADDR, state=%d, ignoring!\n", __func__,
                     static_cast<int>(state));
        return;
    }

    i8 index = 0;
    {
        PeConfigLock lock(h->cecMutex);
        index = PeCecAddrIndex(h).load();
        if (index < 0) {
            h->cecAddrStopIndex = kLastCandidate;
            index = 0;
        } else if (XmitState(h).load() == CEC_XMIT_RETRY) {
            ++h->cecRetryCount;
        } else if (index == h->cecAddrStopIndex) {
            index = -1;
        } else {
            index = static_cast<i8>((index + 1) % kCandidateCount);
        }
        PeCecAddrIndex(h).store(index);
        if (index < 0) {
            PeCecState(h).store(CEC_STATE_INACTIVE);
            lock.Release();
            PE_CEC_TRACE("%s: Could not acquire a registered logical CEC address, using Unregistered (15)\n",
                         __func__);
            return;
        }
    }
    const u8 candidate = kCecCandidateAddresses[index];
    PE_CEC_TRACE("%s: Sending Polling Message to CEC Address %d\n", __func__, candidate);

    PeCecWaitSpacing(h, __func__);

    PeConfigLock lock(h->cecMutex);
    if (XmitState(h).load() == CEC_XMIT_IN_PROGRESS)
        AppLog("%s: Transmitting Polling Msg when xmit already in progress!\n", __func__);
    const bdvd_result result = bdvd_output_hdmi_test_cec_addr(h->hdmiOutput, candidate);
    if (result == bdvd_ok) {
        PE_CEC_TRACE("%s: test_cec_addr returned successfully\n", __func__);
        XmitState(h).store(CEC_XMIT_IN_PROGRESS);
        if (h->cecXmitTimeoutTimer && PeCecTimersAllowed(h))
            (void)OS_TimerSetMsec(h->cecXmitTimeoutTimer, kCecTransmitTimeoutMs);
        return;
    }

    if (XmitState(h).load() == CEC_XMIT_IDLE) h->cecRetryCount = 0;  // the candidate's first poll
    XmitState(h).store(CEC_XMIT_RETRY);
    const bool reset = h->cecRetryCount >= kCecFailedStartsToReset;
    if (reset) PeCecResetLogic(h);
    lock.Release();
    AppLog("%s: Polling Message to addr %d failed, bdvd_output_hdmi_test_cec_addr returned %d\n", __func__,
           candidate, static_cast<int>(result));
    if (!reset) {
        peiConfigCECScheduleAcqAddrRetry(h, 0);
        return;
    }
    AppLog("%s: Too many retries acquiring logical addr, reset CEC hardware\n", __func__);
    peiConfigCECScheduleAcqAddrRetry(h, 1);
}

u32 PEiConfigureGetCECAddresses(void* pe, u32* physicalAddress, u8* logicalAddress) {
    if (!pe || !physicalAddress || !logicalAddress) {
        AppLog("%s: Null pointer (handle=%p, pPhysicalAddr=%p, pLogicalAddr=%p)\n", __func__, pe,
               static_cast<void*>(physicalAddress), static_cast<void*>(logicalAddress));
        return PE_INVALID_PARAM;
    }
    tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h) {
        AppLog("%s: iConfigure handle is NULL!\n", __func__);
        return PE_INVALID_STATE;
    }
    // The host never holds the CEC mutex here: its callback runs without it.
    PeConfigLock lock(h->cecMutex);
    if (PeCecState(h).load(std::memory_order_acquire) != CEC_STATE_ACTIVE) {
        lock.Release();
        PE_CEC_TRACE("%s: CEC is not in ACTIVE state\n", __func__);
        return PE_INVALID_STATE;
    }
    // A.B.C.D as A<<12 | B<<8 | C<<4 | D: the two stored bytes in order.
    const u32 physical = static_cast<u32>(PeCecPhysAddr(h, 0).load()) << 8 | PeCecPhysAddr(h, 1).load();
    const u8 logical = PeCecLogicalAddress(h);
    lock.Release();
    *physicalAddress = physical;
    *logicalAddress = logical;
    return PE_SUCCESS;
}

}  // extern "C"
