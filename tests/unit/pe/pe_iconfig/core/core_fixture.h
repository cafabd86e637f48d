// What every test of this directory starts from: the doubles disarmed and the
// platform reset (PeConfigEnv), nothing created yet; at the end the
// configuration and engine are taken down and nothing may be left behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cStream.h"
#include "core_doubles.h"
#include "recorders/log_capture.h"
#include "rigs/pe_config_env.h"

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { core_doubles::Reset(); }
    void TearDown() override {
        core_doubles::Release();  // a held handler must not outlive the test
        env_.Down();
        core_doubles::Reset();
        env_.ExpectNothingLeft();
    }

    void* pe() const { return env_.pe(); }
    tagICONFIGUREHANDLE* config() const { return env_.config(); }

    // The display task has started (its state leaves UNREALIZED).
    bool DisplayTaskRunning() const {
        return WaitUntil(
            [&] { return config() && config()->hdmiState.load() != PE_ICONFIG_HDMI_STATE_UNREALIZED; });
    }

    PeConfigEnv env_;
};

// The queue's shape as its creator set it up.
inline void ExpectQueue(const cStream* q, const char* name, u32 messageSize, i32 depth) {
    ASSERT_NE(q, nullptr) << name;
    EXPECT_STREQ(q->name_, name);
    EXPECT_EQ(q->msgSize_, messageSize) << name;
    EXPECT_EQ(q->depth_, depth) << name;
}
