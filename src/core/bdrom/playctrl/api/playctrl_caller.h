// What every exported PlayCtrl function does first: find the engine (logging
// when there is none) and, for register access, hold the handle's
// registerLock for the length of a scope.
#pragma once

#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "os/os.h"
#include "util/log.h"

// The engine, or null with "<fn>: playback control engine not created!".
inline tagPBC_HANDLE* PlayCtrlEngineFor(const char* fn) {
    tagPBC_HANDLE* handle = PbcGetHandle();
    if (!handle) AppLog("%s: playback control engine not created!\n", fn);
    return handle;
}

class PbcRegisterLock {
public:
    explicit PbcRegisterLock(const tagPBC_HANDLE& handle) : sem_{handle.registerLock} {
        (void)OS_SemTakeTrack(sem_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    }
    ~PbcRegisterLock() { (void)OS_SemGive(sem_); }
    PbcRegisterLock(const PbcRegisterLock&) = delete;
    PbcRegisterLock& operator=(const PbcRegisterLock&) = delete;

private:
    u32 sem_;
};
