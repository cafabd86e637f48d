// A playback-control handle over a whole output configuration, for the
// interactive-audio tests: the configuration brought up as the engine does,
// a value-initialised handle holding its presentation engine made the
// process-wide one, and on the way down every effect slot closed, the handle
// forgotten and a check that nothing of the OS layer is left behind.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "core/bdrom/playctrl/audiomix/playctrl_audio_mixing.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "rigs/pe_config_env.h"

// The sound file of the generated hdmv/ disc: a mono sound 0 of 0.1 s and a
// stereo sound 1 of 0.25 s, made by sox. Empty when it cannot be read.
inline std::vector<u8> ReadHdmvSoundFile() {
    std::ifstream in(std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmv/BDMV/AUXDATA/sound.bdmv",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 48 kHz, 16-bit: 96 bytes a millisecond for each channel.
inline constexpr u32 kBytesPerMsPerChannel = 96;

class AudioMixingTest : public ::testing::Test {
protected:
    void SetUp() override {
        PeConfigEnv::Options o;
        // No CEC: its address acquisition makes timers whenever the bus gets
        // to it, which the leak check would count.
        o.env = {{"pe_disable_cec", "y"}};
        ASSERT_TRUE(env_.Up(o));
        handle_ = std::make_unique<tagPBC_HANDLE>();
        handle_->peHandle = env_.pe();
        handle_->buttonSoundHandle = -1;
        PbcSetHandle(handle_.get());
    }
    void TearDown() override {
        for (u32 id = kPeSoundFirst; id <= kPeSoundLast; ++id) (void)PEiConfigureAMCloseSound(pe(), id);
        PbcSetHandle(nullptr);
        handle_.reset();
        env_.Down();
        env_.ExpectNothingLeft();
    }

    void* pe() const { return env_.pe(); }
    tagICONFIGUREHANDLE& config() const { return *env_.config(); }

    PeConfigEnv env_;
    std::unique_ptr<tagPBC_HANDLE> handle_;
};
