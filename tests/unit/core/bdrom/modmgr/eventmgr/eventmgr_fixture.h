// A module manager published without its task, the event manager's callees
// stood in for (eventmgr_doubles.h) and the BD-J module's handle set, for
// the tests that hand events to the event manager.
#pragma once

#include <gtest/gtest.h>

#include "core/bdrom/modmgr/eventmgr/eventmgr.h"
#include "eventmgr_doubles.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"
#include "util/env.h"

inline constexpr BDJ_HANDLE kTestBDJHandle = 7;

class EventMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        evdoubles::Reset();
        bdj_handle = kTestBDJHandle;
        ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
    }
    void TearDown() override {
        EXPECT_EQ(evdoubles::SemaphoreDepth(), 0) << "the playback-control semaphore was not given back";
        ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
    }

    // Hands one user event to the event manager in a title of `titleType`.
    i32 Process(u32 titleType, u32 code, uintptr_t parameter = 0, u32 state = MODMGR_STATE_TITLE_ACTIVE) {
        handle_->titleType = titleType;
        handle_->state = state;
        return EventMgrProcessCmd(&*handle_, code, parameter);
    }

    ModMgrHandle handle_{MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE};
    LogCapture log_;
};

using Calls = std::vector<std::string>;
using Events = std::vector<evdoubles::StatusEvent>;
