// A playback-control handle made as the engine's creation makes one, with
// its two semaphores, the registers initialised and the handle published,
// for tests of the functions that act on the handle without the engine task.
// Gone again, registers left as they are, when the object goes.
#pragma once

#include <gtest/gtest.h>

#include <new>

#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "os/os.h"

class PlayCtrlHandle {
public:
    PlayCtrlHandle() {
        void* block = OS_MemAlloc(sizeof(tagPBC_HANDLE));
        EXPECT_NE(block, nullptr);
        h_ = new (block) tagPBC_HANDLE{};
        h_->syncSemaphore = OS_SemBCreate(0, 1);
        h_->registerLock = OS_SemBCreate(0, 1);
        EXPECT_NE(h_->syncSemaphore, 0u);
        EXPECT_NE(h_->registerLock, 0u);
        PbcRegInitialize();
        PbcSetHandle(h_);
    }
    ~PlayCtrlHandle() {
        PbcSetHandle(nullptr);
        (void)OS_SemDelete(h_->registerLock);
        (void)OS_SemDelete(h_->syncSemaphore);
        h_->~tagPBC_HANDLE();
        OS_MemFree(h_);
    }
    PlayCtrlHandle(const PlayCtrlHandle&) = delete;
    PlayCtrlHandle& operator=(const PlayCtrlHandle&) = delete;

    tagPBC_HANDLE& operator*() const { return *h_; }
    tagPBC_HANDLE* operator->() const { return h_; }

private:
    tagPBC_HANDLE* h_ = nullptr;
};

inline u32 Psr(u32 n) {
    u32 value = 0xDEADBEEF;
    EXPECT_EQ(PbcRegGetPSR(n, &value), 0) << "PSR " << n;
    return value;
}
