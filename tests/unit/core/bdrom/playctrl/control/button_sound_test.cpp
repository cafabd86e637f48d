// Button sounds through the engine task: a sound of a generated disc's sound
// file played by the button-sound message, and the wait of engine command 51
// lasting as long as sox measures the same samples (up to the wait's 20 ms
// poll), not to its poll limit.
#include <gtest/gtest.h>

#include <vector>

#include "audio_mixing_fixture.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "decoder/standin_audio.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "sox_length.h"

namespace {

namespace audio = standin::audio;

class ButtonSoundTest : public AudioMixingTest {
protected:
    void SetUp() override {
        AudioMixingTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the steps below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        ASSERT_EQ(DRCreate(&handle_->drHandle), 0);
        ASSERT_EQ(PbcEngineCreate(handle_.get()), 0);
        // Set only once creation has succeeded. GoogleTest calls TearDown even after a failed
        // SetUp, and this flag keeps it from deleting an engine that was not made.
        engine_ = true;
        bytes_ = ReadHdmvSoundFile();
        ASSERT_FALSE(bytes_.empty()) << "hdmv/'s sound.bdmv";
        ASSERT_EQ(SOUNDDBCreate(), 0);
        ASSERT_EQ(SOUNDDBLoadFromBytes(std::span<const u8>(bytes_)), 0);
    }
    void TearDown() override {
        if (engine_) {
            EXPECT_EQ(PbcEngineDelete(handle_.get()), 0);
        }
        EXPECT_EQ(handle_->buttonSoundHandle.load(), -1) << "the engine closes its button sound as it ends";
        (void)SOUNDDBDelete();
        if (handle_->drHandle) {
            EXPECT_EQ(DRDelete(handle_->drHandle), 0);
        }
        AudioMixingTest::TearDown();
    }

    bool engine_ = false;
    std::vector<u8> bytes_;
};

TEST_F(ButtonSoundTest, TheWaitForAButtonSoundLastsAsLongAsItsSamples) {
    for (const u8 sound : {0, 1}) {
        SCOPED_TRACE(+sound);
        u8 info[3] = {};
        u8* data = nullptr;
        u32 size = 0;
        ASSERT_EQ(SOUNDDBGetSoundInfo(sound, info), 0);
        ASSERT_EQ(SOUNDDBGetSoundData(sound, &data, &size), 0);
        const u32 channels = info[0] == 1 ? 1 : 2;
        const double sox = SoxSeconds(data, size, channels);
        ASSERT_GT(sox, 0) << SoxMissing();

        const size_t before = audio::SoundsPlayed().size();
        ASSERT_EQ(pbcEngineSendMessage(PBCENGINE_MSGTYPE_BUTTON_SOUND, handle_.get(), sound, 0, 0, 0), 0);
        ASSERT_EQ(PbcEngineProcessCmd(handle_.get(), PBC_CMD_WAIT_FOR_SOUND, sound, 0, 0, true), 0);
        const u64 waited = OS_GetTicks64();

        const std::vector<audio::SoundStart> played = audio::SoundsPlayed();
        ASSERT_EQ(played.size(), before + 1) << "the button sound started once";
        const audio::SoundStart& start = played.back();
        EXPECT_EQ(static_cast<i32>(start.sound), handle_->buttonSoundHandle.load());
        const audio::SoundInfo opened = audio::Sound(start.sound);
        // Pointer equality, not equal contents: the sound is opened directly on the database's
        // buffer.
        EXPECT_EQ(opened.settings.data, data);
        EXPECT_EQ(opened.settings.size, size);
        EXPECT_EQ(opened.settings.channels, channels);

        const double seconds = static_cast<double>(waited - start.time_us) / 1e6;
        // For a sound of 0.500 s the wait must end between 0.499 s and 0.525 s, the upper margin
        // being one 20 ms poll plus 5 ms.
        EXPECT_GE(seconds, sox - 0.001);
        EXPECT_LE(seconds, sox + 0.025) << "the wait ends at the first poll after the sound";
    }
}

}  // namespace
