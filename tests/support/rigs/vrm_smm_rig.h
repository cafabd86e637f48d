// The state machine started on its own, as the navigator's start-up does it
// before the playback manager: the register file, the task with its queue,
// semaphores and timers, and stand-in handles for the reader and the engine,
// whose calls navcalls records and answers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "doubles/nav_engine_calls.h"
#include "os/os.h"

struct SmmRig {
    SmmRig() {
        (void)VRM_SPM_Init();
        VRM_SPM_SetParam(35, 0);  // sub-pictures off unless a case turns them on
        gsVrmHandle.pvPe = &pe;
        gsVrmHandle.pvDr = &dr;
        navcalls::Record();
        EXPECT_EQ(VRM_SMM_Init(), 0u);
    }
    ~SmmRig() {
        EXPECT_EQ(VRM_SMM_Deinit(), 0u);
        navcalls::PassThrough();
        gsVrmHandle.pvPe = nullptr;
        gsVrmHandle.pvDr = nullptr;
        gsIfoHandle.sVmgi[IFO_VMGI_STILL_TIME] = 0;
    }
    SmmRig(const SmmRig&) = delete;
    SmmRig& operator=(const SmmRig&) = delete;

    static void SetMain(u32 state) { gsSmmHandle.aulState[VRM_SMM_VAR_MAIN].store(state); }
    static u32 Main() { return gsSmmHandle.aulState[VRM_SMM_VAR_MAIN].load(); }
    static tagVRM_PLAY_CONTEXT& Current() { return *VRM_SMM_GetCurContext(); }
    static void MakeStill(u32 audioType) {
        Current().ulCellKind = VRM_SMM_VOB_STILL;
        Current().sStill.ulAudioType = audioType;
    }

    int pe = 0;
    int dr = 0;
};
