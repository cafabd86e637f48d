// What configure and reset ask of the platform besides the consumers: the
// mixer, the decode windows, BD-ROM's picture-in-picture window and
// placeholder audio, the misauthored-disc workarounds.
#include "config_fixture.h"

namespace ctrl2_test {
namespace {

using standin::decode::Decoder;
using standin::display::Window;

using ConfigPlatform = StrmFixture;

// The expected switches are the same in each mixer group: type 4 (BD-ROM) turns on slots 0 and 2,
// types 5 and 17 the complementary slots 1 and 3.
TEST_F(ConfigPlatform, MixerSwitchesDependOnBdrom) {
    struct Row {
        i32 type;
        u8 group[4];
    };
    for (const Row row : {Row{4, {1, 0, 1, 0}}, Row{5, {0, 1, 0, 1}}, Row{17, {0, 1, 0, 1}}}) {
        SCOPED_TRACE(row.type);
        ASSERT_EQ(Configure(row.type), PE_SUCCESS);
        const bdvd_audio_output_config config = standin::audio::Config();
        EXPECT_EQ(config.internal_mixer_mode, 2u);
        EXPECT_EQ(config.internal_mixer_flag, 1u);
        for (const auto& group : config.mixer_stream)
            for (u32 i = 0; i < 4; ++i) EXPECT_EQ(group[i], row.group[i]);
        // Unlike the groups above, these switches are the same for all three types.
        const u8 other[4] = {1, 0, 0, 0};
        for (u32 i = 0; i < 4; ++i) EXPECT_EQ(config.mixer_other_stream[i], other[i]);
        ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    }
}

// The audio output is closed first so that the mixer setup has nothing to work on; configure must
// log that and still succeed.
TEST_F(ConfigPlatform, MixerFailureIsLoggedAndConfigureGoesOn) {
    bdvd_audio_output_close();
    LogCapture log;
    EXPECT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    EXPECT_TRUE(log.contains("peiStrmConfigInternalAudioMixer failed!"));
    // Opened again with the default configuration, so the test does not leave the output closed
    // behind it.
    bdvd_audio_output_open_settings audio{};
    (void)bdvd_audio_output_get_default_config(&audio.config);
    ASSERT_EQ(bdvd_audio_output_open(&audio), bdvd_ok);
}

TEST_F(ConfigPlatform, MainWindowDefaultsAndScaleToleranceWorkaround) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    auto w = Window(1).settings;
    EXPECT_EQ(w.deinterlacer_enable, 1u);
    EXPECT_EQ(w.reverse32[0], 0u);
    EXPECT_EQ(w.reverse32[1], 0u);
    EXPECT_EQ(w.scale_factor_tolerance, 0u);
    EXPECT_FALSE(Decoder(1).still_both_fields);
    EXPECT_FALSE(Decoder(1).still_single_field);
    EXPECT_FALSE(Decoder(1).aspect_override);
    // The reset separates the two configures, so the second one applies the workaround to an
    // engine that starts unconfigured.
    ASSERT_EQ(Send(2, 0), PE_SUCCESS);

    // Set before configure, which is where the workaround takes effect: the tolerance goes from 0
    // above to 3.
    ASSERT_EQ(EnvSet("MISAUTHORED", "34"), 0);
    LogCapture log;
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    EXPECT_EQ(Window(1).settings.scale_factor_tolerance, 3u);
    EXPECT_TRUE(log.contains("Playing VM5000, setting scaleFactorTolerance to 3%"));
}

TEST_F(ConfigPlatform, BdromOpensAHiddenPipWindowAndThePlaceholderAudio) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    ASSERT_NE(WexaDecodeWindowScnd.load(), nullptr);
    const auto pip = Window(2);
    EXPECT_TRUE(pip.open);
    // Open but invisible: it is the relay's handling of a primary presentation start that later
    // makes it follow the main window's visibility.
    EXPECT_EQ(pip.settings.visible, 0u);
    // The BD-J background arrangement (on by default).
    EXPECT_EQ(pip.settings.layer, 0u);
    EXPECT_EQ(Window(1).settings.layer, 1u);
    EXPECT_TRUE(pip.still_mode);
    // The placeholder is already selected on the primary decoder when configure returns, before
    // any stream has been chosen. ResetDeselectsOnlyWhenEnabled builds on this.
    const auto audio = Decoder(1).audio;
    EXPECT_TRUE(Decoder(1).audio_selected);
    EXPECT_EQ(audio.pid, 0x181F);
    EXPECT_EQ(static_cast<u32>(audio.format), 132u);
    EXPECT_EQ(audio.playback_index, 1u);
    EXPECT_EQ(audio.sync, 1u);
    EXPECT_EQ(audio.sampling_frequency, 48000u);
    EXPECT_EQ(audio.channels, 2u);
}

TEST_F(ConfigPlatform, WithoutTheBackgroundArrangementTheWindowsKeepTheirLayer) {
    // Cleared before configure, which arranges the windows. The main window then stays on layer 0
    // instead of 1, and the second window is not put in still mode.
    fEnableBDJBackground = 0;
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    EXPECT_EQ(Window(1).settings.layer, 0u);
    EXPECT_FALSE(Window(2).still_mode);
}

// The reset command's argument is the unbound flag: 0 closes the window and clears its handle, 1
// keeps both. The secondary decoder is closed either way.
TEST_F(ConfigPlatform, ResetClosesThePipWindowUnlessUnbound) {
    struct Row {
        uintptr_t unbound;
        bool windowOpen;
    };
    // The unbound row comes last because it ends with the window still open; the other row leaves
    // none for the next configure.
    for (const Row row : {Row{0, false}, Row{1, true}}) {
        SCOPED_TRACE(row.unbound);
        ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
        // The secondary decoder is opened by a direct call, not through the command task, so the
        // test holds the stream-control mutex itself.
        OS_SemTakeTrack(mutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        ASSERT_EQ(peiStrmConfigSecondaryDecoder(h, PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
        OS_SemGive(mutex);
        ASSERT_EQ(Send(2, row.unbound), PE_SUCCESS);
        // The secondary decoder goes with every reset.
        EXPECT_EQ(WexaDecodeScnd.load(), nullptr);
        EXPECT_FALSE(Decoder(2).open);
        EXPECT_EQ(WexaDecodeWindowScnd.load() != nullptr, row.windowOpen);
        EXPECT_EQ(Window(2).open, row.windowOpen);
        // The primary decoder stays, stopped with time-stamp management on.
        EXPECT_TRUE(Decoder(1).open);
        EXPECT_FALSE(Decoder(1).started);
        // Checked before back(), which must not be called on an empty list. The last entry is the
        // state the reset left behind.
        ASSERT_FALSE(Decoder(1).tsm_calls.empty());
        const auto tsm = Decoder(1).tsm_calls.back();
        EXPECT_TRUE(tsm.enable && tsm.flag);
        EXPECT_EQ(tsm.discontinuity_mode, 1u);
        EXPECT_EQ(tsm.value, 1u);
    }
}

TEST_F(ConfigPlatform, ResetDeselectsOnlyWhenEnabled) {
    for (u32 deselect : {0u, 1u}) {
        SCOPED_TRACE(deselect);
        // With 0 the placeholder is still selected after the reset, with 1 it is gone.
        fEnableStreamDeselect = deselect;
        ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
        // Without this the deselect case could pass with no audio ever selected.
        ASSERT_TRUE(Decoder(1).audio_selected);  // the placeholder
        ASSERT_EQ(Send(2, 0), PE_SUCCESS);
        EXPECT_EQ(Decoder(1).audio_selected, deselect == 0);
    }
}

// Memory mode 2 is a global decoder setting, so it must return to 0 on both ways out: the ordinary
// reset and the one refused because the engine is not configured.
TEST_F(ConfigPlatform, MisauthoredBdromRunsInMemoryModeTwoUntilReset) {
    ASSERT_EQ(EnvSet("MISAUTHORED", "31"), 0);
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    EXPECT_EQ(standin::decode::Global().mem_mode, 2u);
    EXPECT_NE(WexaDecode.load(), nullptr);  // reopened after the change
    ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    EXPECT_EQ(standin::decode::Global().mem_mode, 0u);

    // Also after a refused reset: the mode must not outlive the disc.
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    // Leaves the engine unconfigured, so that the reset further down is refused.
    ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    // Mode 2 is set by hand, as no configure may run before the refused reset. The mutex is given
    // back before peiStrmReset, which is handed it.
    OS_SemTakeTrack(mutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    ASSERT_EQ(peiStrmConfigPrimaryDecoderMem(h, 2), PE_SUCCESS);
    OS_SemGive(mutex);
    // The reset above ended the configuration, so the BD-ROM type is put back by hand to look like
    // a disc whose mode is still in force.
    h->StreamType = PE_ISTREAMCTRL_STREAM_TYPE_BDROM;
    LogCapture log;
    // Called directly, the refusal shows in the log and not in the result, which is success here.
    EXPECT_EQ(peiStrmReset(h, mutex, false), PE_SUCCESS);
    EXPECT_TRUE(log.contains("peiStrmReset -- PE_INVALID_STATE"));
    EXPECT_EQ(standin::decode::Global().mem_mode, 0u);
    // Undoes the hand-set type, which belongs to no configuration.
    h->StreamType = PE_ISTREAMCTRL_STREAM_TYPE_NONE;
}

// Sent as a command with no stream type set, the refusal also comes back as the result.
TEST_F(ConfigPlatform, ResetOfAnUnconfiguredEngineIsRefused) {
    LogCapture log;
    EXPECT_EQ(Send(2, 0), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("peiStrmReset -- PE_INVALID_STATE"));
}

}  // namespace
}  // namespace ctrl2_test
