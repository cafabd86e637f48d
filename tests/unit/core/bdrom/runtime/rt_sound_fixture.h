// A whole output configuration for the runtime sound services, whose
// presentation engine the module manager's double hands out, and a sound
// database loaded from an image of the test's choosing. Every slot is closed
// at the end.
#pragma once

#include <gtest/gtest.h>

#include <span>

#include "core/bdrom/sounddb/sounddb.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "rigs/pe_config_env.h"
#include "rt_fixture.h"

class RtSound : public ::testing::Test {
protected:
    // Long enough that none ends while a test looks at it.
    static std::vector<rtfix::Sound> LongSounds() {
        return {{.configuration = 3, .bytes = 960000, .seed = 1}, {.configuration = 1, .bytes = 336000, .seed = 2}};
    }

    void SetUp() override {
        PeConfigEnv::Options o;
        // No CEC: its timers would count in the leak check.
        o.env = {{"pe_disable_cec", "y"}};
        ASSERT_TRUE(env_.Up(o));
        g_rtPe = env_.pe();
    }
    void TearDown() override {
        for (u32 id = kPeSoundFirst; id <= kPeSoundLast; ++id) (void)PEiConfigureAMCloseSound(env_.pe(), id);
        if (soundDb_) {
            EXPECT_EQ(SOUNDDBDelete(), 0);
        }
        g_rtPe = nullptr;
        env_.Down();
        env_.ExpectNothingLeft();
    }

    void UseSounds(const std::vector<rtfix::Sound>& sounds) {
        image_ = rtfix::SoundImage(sounds);
        ASSERT_EQ(SOUNDDBCreate(), 0);
        soundDb_ = true;
        ASSERT_EQ(SOUNDDBLoadFromBytes(std::span<const u8>(image_)), 0);
    }

    u32 State(long slot) const {
        u32 state = 99;
        EXPECT_EQ(PEiConfigureAMGetSoundState(env_.pe(), static_cast<u32>(slot), &state), PE_SUCCESS);
        return state;
    }
    void* pe() const { return env_.pe(); }

    PeConfigEnv env_;
    rtfix::Bytes image_;
    bool soundDb_ = false;
};
