// A playback-control handle made the way its creator makes it (value
// initialised, its semaphores available, a real disc reader), the register
// file initialised, and the doubles reset; the test creates the engine on
// it. At the end nothing of the OS layer may be left.
#pragma once

#include <gtest/gtest.h>

#include <new>

#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "dr/dr_base/dr.h"
#include "engine_doubles.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

class EngineRig : public ::testing::Test {
protected:
    void SetUp() override {
        engine_doubles::Reset();
        ASSERT_EQ(DRCreate(&dr_), 0);
        handle_ = new (OS_MemAlloc(sizeof(tagPBC_HANDLE))) tagPBC_HANDLE{};
        handle_->drHandle = dr_;
        handle_->peHandle = &pe_;
        handle_->registerLock = OS_SemBCreate(0, 1);
        handle_->abortSafe = OS_SemBCreate(0, 1);
        handle_->currentPlayItem = kPbcNoPlayItem;
        handle_->buttonSoundHandle = -1;
        handle_->playRate = 1000;
        PbcSetHandle(handle_);
        PbcRegInitialize();
    }
    void TearDown() override {
        if (created_) {
            EXPECT_EQ(PbcEngineDelete(handle_), 0);
        }
        PbcSetHandle(nullptr);
        (void)OS_SemDelete(handle_->abortSafe);
        (void)OS_SemDelete(handle_->registerLock);
        handle_->~tagPBC_HANDLE();
        OS_MemFree(handle_);
        EXPECT_EQ(DRDelete(dr_), 0);
        engine_doubles::Reset();
        leaks_.expectNothingLeft();
    }

    void Create() {
        ASSERT_EQ(PbcEngineCreate(handle_), 0);
        created_ = true;
    }
    bool ReaderHandlerAttached() { return engine_doubles::ReaderHandlerAttached(dr_); }

    OsLeakCheck leaks_;
    LogCapture log_;
    void* dr_ = nullptr;
    int pe_ = 0;  // stands for the presentation engine: only its address is used
    tagPBC_HANDLE* handle_ = nullptr;
    bool created_ = false;
};
