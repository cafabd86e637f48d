// What the audio outputs can carry: a base set every player has, plus what
// the platform's output capability bits add.
#include <gtest/gtest.h>

#include "decoder/standin_audio.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/audio/pe_iconfig_capability.h"
#include "rigs/pe_config_env.h"

namespace {

class AudioCapability : public PeConfigTest {};

// Platform bit 0x40 adds 0x100 to the base 0x7F, while 0x20 and 0x04 both add 0x200, so 0x24 still
// gives 0x27F and 0x44 gives 0x37F. 0xFFFFFF9B sets every bit except those three and stays at
// 0x7F.
TEST_F(AudioCapability, PlatformBitsAddTheirFormatsToTheBaseSet) {
    struct {
        u32 platform;
        u32 answer;
    } const cases[] = {{0, 0x7F},     {0x40, 0x17F}, {0x20, 0x27F},      {0x04, 0x27F},
                       {0x24, 0x27F}, {0x44, 0x37F}, {0xFFFFFF9B, 0x7F}, {0xFFFFFFFF, 0x37F}};
    for (auto* query : {PEiConfigureGetAudioCapability, PEiConfigureGetSurroundCapability}) {
        for (const auto& c : cases) {
            standin::audio::SetCapabilities(c.platform);
            u32 capability = 0xDEAD;
            ASSERT_EQ(query(pe(), &capability), PE_SUCCESS);
            EXPECT_EQ(capability, c.answer) << std::hex << c.platform;
        }
    }
}

TEST_F(AudioCapability, AMissingHandleOrRecordIsRefusedAndNothingWritten) {
    for (auto* query : {PEiConfigureGetAudioCapability, PEiConfigureGetSurroundCapability}) {
        u32 capability = 0xDEAD;
        EXPECT_EQ(query(nullptr, &capability), PE_INVALID_HANDLE);
        EXPECT_EQ(capability, 0xDEADu);
        EXPECT_EQ(query(pe(), nullptr), PE_NULL_POINTER);
    }
}

}  // namespace
