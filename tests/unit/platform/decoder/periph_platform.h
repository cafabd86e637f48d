// What the tests of the stand-in's HDMI, CEC, audio, power and crypto areas
// share: the platform brought up for each test, and the check that taking it
// down leaves no OS task, queue, semaphore or timer behind.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "decoder/bdvd.h"
#include "decoder/standin_audio.h"
#include "decoder/standin_cec.h"
#include "decoder/standin_crypto.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_hdmi.h"
#include "decoder/standin_power.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"

namespace periph {

// The controls that outlive bdvd_uninit, back to their defaults.
inline void ResetControls() {
    standin::hdmi::ResetTv();
    standin::cec::ResetBus();
    standin::audio::ResetControls();
    standin::power::ResetControls();
    standin::crypto::UseSystemRandom();
    standin::decode::SetPacing(standin::decode::Pacing::Paced);  // streamed sounds follow it
}

inline void RunMs(u32 ms) { OS_TaskDelayMsec(ms); }
inline u64 NowUs() { return OS_GetTicks64(); }

inline std::string TaskName() {
    char name[32] = {};
    OS_TaskNameSelf(name, sizeof name);
    return name;
}

inline std::filesystem::path EdidDir() {
    return std::filesystem::path(METANAV_TEST_DATA_DIR) / "edid";
}

inline std::vector<u8> ReadEdid(const std::string& name) {
    std::ifstream in(EdidDir() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetControls();
        leaks_ = std::make_unique<OsLeakCheck>();
        ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
    }
    void TearDown() override {
        bdvd_uninit();
        leaks_->expectNothingLeft();
        ResetControls();
    }

private:
    std::unique_ptr<OsLeakCheck> leaks_;
};

}  // namespace periph
