// CEC on the HDMI cable: the task "PEiConfigCecTask" with its queue
// "PeCecTask", the CEC state of the configuration handle, the platform's
// cable and CEC callbacks, the host's event callback and the idle query.
// Every other thread only posts to the task; the task alone moves the CEC
// state forward.
//
// The address acquisition and the transmission of messages (the functions
// below "the task's partners") are declared as their own module gives them;
// until that module exists they log "<name>: not built yet" and fail
// (pe_iconfig_seams_cec.cpp).
//
// Decisions recorded here:
// - The task entry and the three timer procedures take void*, the shape the
//   OS layer spawns and fires them with; the argument is the configuration
//   handle.
// - cecState and cecXmitState are plain u32 fields of the handle that some
//   readers look at without the CEC mutex; every access goes through
//   PeCecState/PeCecXmitState (atomic_ref), so those unlocked reads are
//   well-defined.
#pragma once

#include <atomic>

#include "pe/pe_iconfig/pe_iconfig.h"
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
    kCecTransmitTimeoutMs = 1100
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

// The logical address the handle holds: the candidate at cecAddrIndex, or
// 15 while the index is -1 (or out of the table).
u8 PeCecLogicalAddress(const tagICONFIGUREHANDLE* h);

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
u32 PEiConfigureGetCECAddresses(void* pe, u32* physicalAddress, u8* logicalAddress);

// ---- the task's partners: transmission and received messages ----------------

// Copies the caller's record into "PeCecXmit"; PE status.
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
