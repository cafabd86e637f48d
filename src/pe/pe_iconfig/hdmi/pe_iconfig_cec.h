// CEC on the HDMI cable: the task "PEiConfigCecTask" with its queue
// "PeCecTask", the CEC state of the configuration handle, the platform's
// cable and CEC callbacks, the host's event callback and the idle query.
// Every other thread only posts to the task; the task alone moves the CEC
// state forward.
//
// The task's partners: the address acquisition (pe_iconfig_cec_addr.cpp)
// and the transmission and reception of messages (pe_iconfig_cec_xmit.cpp).
//
// Decisions recorded here:
// - The task entry and the three timer procedures take void*, the shape the
//   OS layer spawns and fires them with; the argument is the configuration
//   handle.
// - cecState and cecXmitState are plain u32 fields of the handle that some
//   readers look at without the CEC mutex; every access goes through
//   PeCecState/PeCecXmitState (atomic_ref), so those unlocked reads are
//   well-defined; the task stores cecState with release and its unlocked
//   readers load it with acquire. The host's address query takes the mutex
//   (its callback runs without it, so the host never holds it there).
// - A CEC timer is made or armed only while the task runs (PeCecTimersAllowed,
//   under the CEC mutex): the end of the task clears the timer fields and
//   deletes the timers, and a timer procedure that was waiting for the mutex
//   then must not make a new one.
// - CECTASK_READY_TO_TRANSMIT is only a wake-up: after every message it
//   handles, the task starts the next transmission itself when CEC is active,
//   nothing is with the platform and a message waits (or is due to be sent
//   again), so a wake-up lost to a full task queue strands nothing.
#pragma once

#include <atomic>
#include <span>

#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "util/log.h"
#include "util/types.h"

// CEC states (cecState).
enum : u32 {
    CEC_STATE_UNINITIALIZED = 0,
    CEC_STATE_INACTIVE = 1,
    CEC_STATE_ACQUIRE_ADDR = 2,
    CEC_STATE_ACTIVE = 3
};

// Transmit states (cecXmitState).
enum : u32 { CEC_XMIT_IDLE = 0, CEC_XMIT_IN_PROGRESS = 1, CEC_XMIT_RETRY = 2, CEC_XMIT_RETRY_WAIT = 3 };

// Types of the task's messages.
enum : u32 {
    CECTASK_MSGTYPE_EXIT = 0,
    CECTASK_MSGTYPE_CABLE_OUT = 1,
    CECTASK_MSGTYPE_CABLE_IN = 2,
    CECTASK_MSGTYPE_CEC_MESSAGE = 3,
    CECTASK_READY_TO_TRANSMIT = 4,
    CECTASK_MSGTYPE_ACQUIRE_NEXT_ADDR = 5,
    CECTASK_MSGTYPE_ACQUIRE_RETRY = 6,
    CECTASK_MSGTYPE_LOGADDR_ACQUIRED = 7,
    CECTASK_MSGTYPE_CALLBACK_INSTALLED = 8
};

// One message of "PeCecTask".
struct tagCEC_TASK_MSG {
    u32 type;
    u32 parameter;  // every sender sets 0; the task does not read it
};
static_assert(sizeof(tagCEC_TASK_MSG) == 8);

// Shape of the two CEC queues and of the task, as the creation makes them.
inline constexpr const char* kCecTaskName = "PEiConfigCecTask";
inline constexpr const char* kCecTaskQueueName = "PeCecTask";
inline constexpr const char* kCecXmitQueueName = "PeCecXmit";
enum : u32 {
    kCecTaskPriority = 125,
    kCecTaskStack = 32768,
    kCecTaskQueueDepth = 24,
    kCecXmitQueueDepth = 10,
    kCecTransmitTimeoutMs = 1100,
    kCecSpacingMs = 17,           // after the last acknowledged transmission
    kCecRoundStartMs = 100,       // the acquisition retry timer when a round starts
    kCecAcqRetryMs = 200,         // before a candidate is polled again
    kCecXmitRetryMs = 300,        // before a message that was not acknowledged goes again
    kCecMaxXmitRetries = 2,       // so a message is sent at most three times
    kCecPollRetriesToTake = 2,    // a candidate unanswered at this retry count is taken
    kCecFailedStartsToReset = 6,  // refused polls before the CEC logic is reset
    kCecFeatureAbortOpcode = 0x00,
    kCecAbortOpcode = 0xFF,
    kCecAbortReasonWrongMode = 1  // "not in correct mode to respond"
};

// The candidate logical addresses in the order they are polled; index -1 is
// the unregistered address 15.
inline constexpr u8 kCecCandidateAddresses[3] = {4, 8, 11};
inline constexpr u8 kCecUnregisteredAddress = 15;

// The state words, for readers with or without the CEC mutex.
inline std::atomic_ref<u32> PeCecState(tagICONFIGUREHANDLE* h) { return std::atomic_ref<u32>(h->cecState); }
inline std::atomic_ref<u32> PeCecXmitState(tagICONFIGUREHANDLE* h) {
    return std::atomic_ref<u32>(h->cecXmitState);
}

inline std::atomic_ref<i8> PeCecAddrIndex(tagICONFIGUREHANDLE* h) {
    return std::atomic_ref<i8>(h->cecAddrIndex);
}
// Byte 0 (A<<4 | B) or 1 (C<<4 | D) of the physical address.
inline std::atomic_ref<u8> PeCecPhysAddr(tagICONFIGUREHANDLE* h, int byte) {
    return std::atomic_ref<u8>(h->cecPhysAddr[byte]);
}

// The CEC trace topic: printed only while pe_debug_cec is on.
#define PE_CEC_TRACE(...)                      \
    do {                                       \
        if (PeTraceCec()) AppLog(__VA_ARGS__); \
    } while (0)

// The logical address the handle holds: the candidate at cecAddrIndex, or
// 15 while the index is -1 (or out of the table).
u8 PeCecLogicalAddress(tagICONFIGUREHANDLE* h);

// False once the task is ending (or never ran): then no CEC timer may be
// made or armed. Called with the CEC mutex held.
bool PeCecTimersAllowed(tagICONFIGUREHANDLE* h);

// Reads and so clears a pending platform status; only the side effect is
// wanted. Called with the CEC mutex held.
void PeCecClearPlatformStatus(tagICONFIGUREHANDLE* h);

// Resets the CEC logic of the output after a transmission that went wrong:
// CEC disabled, the timers stopped, the status cleared, the transmit side
// idle, CEC enabled again. Called with the CEC mutex held.
void PeCecResetLogic(tagICONFIGUREHANDLE* h);

// On the CEC task, without the mutex: waits until 17 ms have passed since the
// last acknowledged transmission (17 ms when the clock reads earlier than
// it). `traceCaller` non-null traces the wait as a polling message's.
void PeCecWaitSpacing(tagICONFIGUREHANDLE* h, const char* traceCaller);

// Ends the transmission of the current message or poll: the transmit side
// idle, cecXmitMsg zero, and CECTASK_READY_TO_TRANSMIT posted for the next
// queued message. Called with the CEC mutex held.
void PeCecTransmissionDone(tagICONFIGUREHANDLE* h, const char* caller);

class PeConfigLock;
// The outcome of a polling message (transmit status other than 5) during an
// acquisition; `lock` holds the CEC mutex and may be released.
void PeCecPollCompleted(tagICONFIGUREHANDLE* h, u32 xmitStatus, PeConfigLock& lock);
// The transmit time-out of a polling message; `lock` as above.
void PeCecPollTimedOut(tagICONFIGUREHANDLE* h, PeConfigLock& lock);

// ---- received frames: any device on the cable writes them -------------------

// A frame as the platform handed it over, fetched into `buffer`; `length` is
// what the platform reported. False (nothing written) when that length does
// not fit the buffer: its operands are never copied. Otherwise `out` holds
// the addresses, the length, the opcode and length - 1 operands, zero beyond.
[[nodiscard]] bool PeCecReceivedMessage(u8 destination, u8 initiator, std::span<const u8> buffer, u32 length,
                                        _tagCEC_MESSAGE& out);

// What the engine does with a received message.
enum class PeCecAnswer : u8 {
    None,         // a polling message, or nobody to answer (initiator or destination 15)
    Host,         // passed to the host's callback, not answered
    FeatureAbort  // answered with <Feature Abort>
};
PeCecAnswer PeCecAnswerFor(const _tagCEC_MESSAGE& message, bool hostCallback);
// The <Feature Abort> reply to `received`: back to its initiator, the
// received opcode and reason 1.
_tagCEC_MESSAGE PeCecFeatureAbortFor(const _tagCEC_MESSAGE& received);

// Stops the three CEC timers that exist (none is deleted). The caller holds
// the CEC mutex or is the only thread using the handle.
void PeCecStopTimers(tagICONFIGUREHANDLE* h);

// Takes every message waiting in "PeCecXmit" without waiting, logging each
// as flushed by `caller`, and gives it back to the free list.
void PeCecFlushXmitQueue(tagICONFIGUREHANDLE* h, const char* caller);

extern "C" {

// ---- the task and its messages ----------------------------------------------

// Body of "PEiConfigCecTask"; the argument is the configuration handle.
// Returns (through OS_TaskExit) once the exit message came.
void peiConfigCECTask(void* handle);

// Posts a task message without waiting: 0, or PE_FAILURE (logged) when it
// was not posted.
u32 peSendCecTaskMsg(u32 type, tagICONFIGUREHANDLE* handle, u32 parameter);

// Installs (enable non-zero) or removes the CEC connect and disconnect
// callbacks of the HDMI output, resetting the transmit side. Called with the
// CEC mutex held.
void peiConfigRegisterConnectCallbacks(tagICONFIGUREHANDLE* handle, u32 enable);

// The platform's callbacks; the context is the configuration handle.
void peiConfigCECConnect_cb(void* context);
void peiConfigCECDisconnect_cb(void* context);
void peiConfigCECMessage_cb(void* context);

// ---- host interface ---------------------------------------------------------

// PE_INVALID_PARAM for a null PE handle, PE_INVALID_STATE without a
// configuration or a running CEC task, else 0. A null callback switches CEC
// off.
u32 PEiConfigureInstallCECEventCallback(void* pe, PE_CEC_EVENT_CALLBACK callback, void* context);
// 1 idle, 0 busy (also 0 without a configuration; 1 for a null PE handle).
u32 PEiConfigureIsCECIdle(void* pe);

// ---- the task's partners: address acquisition -------------------------------

// 0 when a valid physical address was stored, PE_FAILURE when there is none,
// PE_INVALID_STATE for a null handle.
u32 peiConfigCECSetPhysAddr(tagICONFIGUREHANDLE* handle);
// Prepares a new round when newRound is non-zero and arms the acquisition
// retry timer (made on first use). Takes the CEC mutex itself.
void peiConfigCECScheduleAcqAddrRetry(tagICONFIGUREHANDLE* handle, u32 newRound);
void peiConfigCECAcqAddrTimerProc(void* handle);
// One step of the acquisition, on the CEC task.
void peiConfigCECAcquireLogAddr(tagICONFIGUREHANDLE* handle);
// In the active state: the physical address as A<<12 | B<<8 | C<<4 | D and
// the logical address; PE_INVALID_PARAM for a null argument, else
// PE_INVALID_STATE.
u32 PEiConfigureGetCECAddresses(void* pe, u32* physicalAddress, u8* logicalAddress);

// ---- the task's partners: transmission and received messages ----------------

// Copies the caller's record into "PeCecXmit": 0 when it is queued,
// PE_FAILURE when the queue dropped it (full) or could not take it,
// PE_INVALID_PARAM for a null handle or record, PE_INVALID_STATE without a
// configuration, without CEC or outside the active state.
u32 PEiConfigureTransmitCECMessage(void* pe, _tagCEC_MESSAGE* message);
// On the CEC task, for CECTASK_READY_TO_TRANSMIT in CEC_STATE_ACTIVE.
void peiConfigCECTransmitReady(tagICONFIGUREHANDLE* handle);
// On the CEC task, for CECTASK_MSGTYPE_CEC_MESSAGE in every state.
void peiConfigHandleCECMessage(tagICONFIGUREHANDLE* handle);
// Arms the transmit retry timer (made on first use). Takes the CEC mutex.
void peiConfigCECScheduleXmitRetry(tagICONFIGUREHANDLE* handle);
void peiConfigCECXmitRetryTimerProc(void* handle);
void peiConfigCECTransmitTimeoutProc(void* handle);

}  // extern "C"
