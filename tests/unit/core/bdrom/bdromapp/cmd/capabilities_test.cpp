// The capability registers: the presentation engine's words mapped into
// PSRs 15, 23, 24, 29 to 31 and 48 to 61, the mandatory audio formats, the
// profile rule, and the same registers from the stand-in platform's own
// answers through a whole initialisation.
#include <gtest/gtest.h>

#include "app_doubles.h"
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "decoder/standin_decode.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"
#include "rigs/pe_config_env.h"
#include "rigs/playctrl_handle_fixture.h"
#include "util/env.h"

namespace {

int gEngine;
void* const kEngine = &gEngine;

class Capability : public ::testing::Test {
protected:
    void SetUp() override {
        appdoubles::Reset();
        ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
    }
    void TearDown() override { EXPECT_EQ(EnvUnset("MISAUTHORED"), 0); }
    PlayCtrlHandle pbc_;
    ModMgrHandle mm_;
};

struct AudioCase {
    u32 audio;
    u32 surround;
    u32 psr15;
};

TEST_F(Capability, AudioWordTakesTheSurroundBitOfEachFormatPresent) {
    const AudioCase cases[] = {
        {0x7F, 0x7F, 0xAAAA}, {0x7F, 0x00, 0x5555}, {0x0D, 0x00, 0x1111},  // the mandatory three only
        {0x0D, 0x72, 0x1111},                        // surround of absent formats adds nothing
        {0x0D, 0x04, 0x2121},                        // AC-3 fills its own field and the second TrueHD field
        {0x4D, 0x40, 0x9111}, {0xFF, 0xFF, 0xAAAA},  // an engine bit past the table fills nothing
    };
    for (const AudioCase& c : cases) {
        appdoubles::SetCapabilities({.audio = c.audio, .surround = c.surround});
        ASSERT_EQ(bdromappLoadPlayerCapabilities(kEngine, 0x30200), 0);
        EXPECT_EQ(Psr(15), c.psr15) << std::hex << "A " << c.audio << " S " << c.surround;
    }
}

TEST_F(Capability, MissingMandatoryAudioFormatRefusesThePlayer) {
    const struct {
        u32 audio;
        const char* line;
    } cases[] = {
        {0x7E, "player does not meet mandatory capability of LPCM 48/96Khz!"},
        {0x7B, "player does not meet mandatory capability of AC3!"},
        {0x77, "player does not meet mandatory capability of DTS!"},
        // Checked in that order: the first missing one is named.
        {0x70, "player does not meet mandatory capability of LPCM 48/96Khz!"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(PlayCtrlSetPSR(15, 0x1234), 0);
        appdoubles::Reset();
        appdoubles::SetCapabilities({.audio = c.audio, .surround = 0});
        LogCapture log;
        EXPECT_EQ(bdromappLoadPlayerCapabilities(kEngine, 0x30200), -1);
        EXPECT_TRUE(log.contains(std::string("bdromappLoadPlayerCapabilities: ") + c.line)) << log.text();
        EXPECT_EQ(log.count("mandatory capability"), 1u) << log.text();
        EXPECT_EQ(Psr(15), 0x1234u);
        EXPECT_TRUE(appdoubles::CallsOf({"ModMgrConfig"}).empty());
    }
}

TEST_F(Capability, VideoTextSubtitleAnd3DWords) {
    const struct {
        u32 video, textST, player3D;
        u32 psr29, psr30, psr24;
    } cases[] = {
        {0x0, 0x000, 0x00, 0x0, 0x00000, 0x00},
        {0xFF, 0x001, 0x01, 0x3, 0x10000, 0x1C},
        {0x2, 0x3FF, 0x1F, 0x2, 0x1F0F8, 0x7F},
        {0x1, 0x420, 0x04, 0x1, 0x00080, 0x20},  // T bit 10 has no register bit
    };
    for (const auto& c : cases) {
        appdoubles::SetCapabilities({.video = c.video, .textST = c.textST, .player3D = c.player3D});
        ASSERT_EQ(bdromappLoadPlayerCapabilities(kEngine, 0x30200), 0);
        EXPECT_EQ(Psr(29), c.psr29) << c.video;
        EXPECT_EQ(Psr(30), c.psr30) << std::hex << c.textST;
        EXPECT_EQ(Psr(24), c.psr24) << std::hex << c.player3D;
    }
}

TEST_F(Capability, RegistersFrom48To61StartClearedWithEnglishInPsr51) {
    for (u32 n = 48; n <= 61; ++n) ASSERT_EQ(PlayCtrlSetPSR(n, 0xFFFFFFFF), 0);
    ASSERT_EQ(bdromappLoadPlayerCapabilities(kEngine, 0x30200), 0);
    for (u32 n = 48; n <= 61; ++n) EXPECT_EQ(Psr(n), n == 51 ? 0x20000u : 0u) << "PSR " << n;
}

struct ProfileCase {
    u32 version;
    u32 player3D;
    const char* misauthored;  // null: unset
    u32 psr31;
};

TEST_F(Capability, ProfileFallsBackWithoutTheStereoDecoderUnlessTheDiscIsKnown) {
    const ProfileCase cases[] = {
        {0x130240, 0x1F, nullptr, 0x130240}, {0x130240, 0x1B, nullptr, 0x30200},
        {0x130240, 0x00, nullptr, 0x30200},  {0x130240, 0x00, "43", 0x130240},
        {0x130240, 0x00, "44", 0x30200},     {0x130240, 0x00, "0", 0x30200},
        {0x130241, 0x00, nullptr, 0x130241},  // only that version falls back
        {0x30200, 0x00, nullptr, 0x30200},
    };
    for (const ProfileCase& c : cases) {
        if (c.misauthored)
            ASSERT_EQ(EnvSet("MISAUTHORED", c.misauthored), 0);
        else
            ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
        appdoubles::SetCapabilities({.player3D = c.player3D});
        LogCapture log;
        ASSERT_EQ(bdromappLoadPlayerCapabilities(kEngine, c.version), 0);
        EXPECT_EQ(Psr(31), c.psr31) << std::hex << c.version << " P " << c.player3D << " "
                                    << (c.misauthored ? c.misauthored : "-");
        EXPECT_EQ(
            log.contains(
                "bdromappLoadPlayerCapabilities: force BD profile to 2 because of hardware limitation!"),
            c.psr31 != c.version)
            << log.text();
    }
}

TEST_F(Capability, DisplayRegisterFromStereoBitsAndWidth) {
    const struct {
        u32 display3D, widthCm, psr23;
    } cases[] = {
        {0x0, 0, 0x8},      {0x7, 120, 0x7807}, {0x1, 0, 0x4},
        {0xF, 255, 0xFF03}, {0x9, 50, 0x3200},  {0x6, 10, 0x0A08},  // no stereo bit: the others say nothing
    };
    for (const auto& c : cases) {
        appdoubles::SetCapabilities({.display3D = c.display3D, .widthCm = c.widthCm});
        LogCapture log;
        ASSERT_EQ(bdromappLoadDisplayCapabilities(kEngine), 0);
        EXPECT_EQ(Psr(23), c.psr23) << std::hex << c.display3D << " " << c.widthCm;
        char line[64];
        std::snprintf(line, sizeof line, "### PSR23 is going to be set to 0x%08x", c.psr23);
        EXPECT_TRUE(log.contains(line)) << log.text();
    }
}

// The registers as the stand-in platform's presentation engine reports the
// player: every audio format with surround, the text-subtitle and video
// words of the engine, and the 3D words from the decoder's stereo memory
// mode and the display's.
class PlatformCapability : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        appdoubles::Reset();
        appdoubles::UsePlatformCapabilities();
        ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
    }
    PeConfigEnv env_;
};

TEST_P(PlatformCapability, InitialisationWritesThePlatformsWords) {
    const bool stereoDecoder = GetParam();
    ASSERT_TRUE(env_.Up());
    standin::decode::SetVideoMemModeSupport(5, stereoDecoder, 0);
    env_.config()->hdmiTxInfo.maxHorizontalSizeCm = 120;
    int reader = 0;
    LogCapture log;
    ASSERT_EQ(BDROMAppInitialize(nullptr, &reader, env_.pe(), 0, 0x130240), 0) << log.text();
    EXPECT_EQ(Psr(15), 0xAAAAu);
    EXPECT_EQ(Psr(29), 0x2u);
    EXPECT_EQ(Psr(30), 0x18000u);
    EXPECT_EQ(Psr(24), stereoDecoder ? 0x7Fu : 0u);
    EXPECT_EQ(Psr(31), stereoDecoder ? 0x130240u : 0x30200u);
    // The engine's mask for a stereo decoder on a display that lists no 3D
    // format is 0x9.
    EXPECT_EQ(Psr(23), stereoDecoder ? 0x7800u : 0x7808u);
    EXPECT_EQ(Psr(51), 0x20000u);
    EXPECT_EQ(BDROMAppUnInitialize(), 0);
    env_.Down();
}

INSTANTIATE_TEST_SUITE_P(StereoDecoder, PlatformCapability, ::testing::Bool());

}  // namespace
