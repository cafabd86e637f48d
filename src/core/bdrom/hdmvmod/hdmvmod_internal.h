// What the HDMV module's interface and its task share: the task entry, the
// evaluation of a command-processor status, and the pool's block size.
#pragma once

#include "core/bdrom/hdmvmod/hdmvmod.h"

// The pool hands out blocks of one whole button program, so its 6,120 bytes
// hold two of them: one running, one queued behind it.
inline constexpr u32 kHdmvModPoolBlockBytes = kHdmvModMaxButtonCommands * sizeof(tagMVOBJ_NAV_COMMAND);

u32 HdmvModTask(void* argument);
void HdmvModEvaluateStatus(tagHDMVMOD_HANDLE* handle, i32 status, u32 parameter);

// `busy` is written on "HdmvModTask" and read by any caller of HdmvModGetState.
inline void hdmvmodSetBusy(tagHDMVMOD_HANDLE* handle, u32 busy) {
    __atomic_store_n(&handle->busy, busy, __ATOMIC_RELEASE);
}
inline u32 hdmvmodBusy(const tagHDMVMOD_HANDLE* handle) {
    return __atomic_load_n(&handle->busy, __ATOMIC_ACQUIRE);
}
