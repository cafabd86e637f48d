// What the output configuration's own modules share: reaching the handle
// from the PE handle, the standard handle checks, and the locks.
#pragma once

#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"

// The source path every lock of the configuration is tracked under.
inline constexpr const char* kPeIconfigSource = "src/pe/pe_iconfig.cpp";

// Word 0 of the PE handle, or null (also for a null PE handle).
inline tagICONFIGUREHANDLE* PeConfigOf(void* pe) {
    return pe ? static_cast<tagPEHANDLE*>(pe)->hIConfigure : nullptr;
}

// PE_INVALID_HANDLE for a null PE handle, PE_INVALID_STATE while the
// configuration does not exist, else 0 with the handle in *out.
inline u32 PeConfigCheck(void* pe, tagICONFIGUREHANDLE** out) {
    *out = nullptr;
    if (!pe) return PE_INVALID_HANDLE;
    *out = PeConfigOf(pe);
    return *out ? PE_SUCCESS : PE_INVALID_STATE;
}

// The platform mutex of the PE handle (word 16); 0 for a null handle.
inline u32 PeBdvdMutexOf(void* pe) { return pe ? static_cast<tagPEHANDLE*>(pe)->semBdvdMutex : 0; }

// Holds a binary semaphore of the configuration (the platform mutex, the CEC
// mutex, the plane and clear-rectangle semaphores) for a scope, taken through
// the OS layer's tracking call. A zero semaphore is not taken.
class PeConfigLock {
public:
    explicit PeConfigLock(u32 sem, int line = __builtin_LINE()) : sem_{sem} {
        if (sem_) OS_SemTakeTrack(sem_, OS_WAIT_FOREVER, kPeIconfigSource, line);
    }
    ~PeConfigLock() { Release(); }
    void Release() {
        if (sem_) OS_SemGive(sem_);
        sem_ = 0;
    }
    PeConfigLock(const PeConfigLock&) = delete;
    PeConfigLock& operator=(const PeConfigLock&) = delete;

private:
    u32 sem_;
};
