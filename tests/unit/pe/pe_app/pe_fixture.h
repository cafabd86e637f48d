// What every engine-object test starts and ends with: no fault armed, the
// stand-in platform down and reset, the engine's environment switches unset,
// and nothing of the OS layer left behind at the end.
#pragma once

#include <gtest/gtest.h>

#include "decoder/standin_decode.h"
#include "decoder/standin_graphics.h"
#include "faults.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_app/pe_app.h"
#include "util/env.h"

class PeTest : public ::testing::Test {
protected:
    void SetUp() override {
        pe_faults::Reset();
        ASSERT_TRUE(standin::decode::ResetForTests());
        ASSERT_EQ(EnvUnset("MemoryMode256MB"), 0);
        ASSERT_EQ(EnvUnset("bdvd_show_av_pts"), 0);
        graphicsLeaks_ = standin::graphics::LeaksFound();
    }
    void TearDown() override {
        pe_faults::Reset();
        (void)EnvUnset("MemoryMode256MB");
        (void)EnvUnset("bdvd_show_av_pts");
        leaks_.expectNothingLeft();
    }

    // What the platform's tear-down found the engine had left open, since SetUp.
    void ExpectPlatformFoundNothingOpen() const {
        EXPECT_EQ(standin::decode::LeftAtLastUninit(), standin::decode::LiveCounts{});
        const auto now = standin::graphics::LeaksFound();
        EXPECT_EQ(now.layers, graphicsLeaks_.layers) << "graphics layers left open";
        EXPECT_EQ(now.directfb, graphicsLeaks_.directfb) << "DirectFB left open";
        EXPECT_EQ(now.surfaces, graphicsLeaks_.surfaces);
        EXPECT_EQ(now.layerInterfaces, graphicsLeaks_.layerInterfaces);
    }

    OsLeakCheck leaks_;  // taken before SetUp
    standin::graphics::Leaks graphicsLeaks_{};
};

// A created engine for the tests of what hangs off it.
class PeEngineTest : public PeTest {
protected:
    void SetUp() override {
        PeTest::SetUp();
        ASSERT_EQ(PECreate(&handle_, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
        pe_ = static_cast<tagPEHANDLE*>(handle_);
    }
    void TearDown() override {
        if (handle_) {
            EXPECT_EQ(PEDelete(handle_), PE_SUCCESS);
        }
        PeTest::TearDown();
    }

    void* handle_ = nullptr;
    tagPEHANDLE* pe_ = nullptr;
};
