// A BD-J module open (so that refusals are told) over the recording doubles,
// with the engine's log captured.
#pragma once

#include <gtest/gtest.h>

#include "core/bdrom/modmgr/uoctrl/uoctrl.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"
#include "uoctrl_doubles.h"

class UOCtrlTest : public ::testing::Test {
protected:
    UOCtrlTest() {
        uodoubles::Reset();
        bdj_handle = uodoubles::kBDJHandle;
        bdjModuleOpen = 1;
    }
    ~UOCtrlTest() override { uodoubles::Reset(); }

    static std::string Notice(int k) { return "sem:SystemEvent 13 " + std::to_string(k) + " 0"; }

    ModMgrHandle handle_;  // puts the BD-J globals back afterwards
    LogCapture log_;
};
