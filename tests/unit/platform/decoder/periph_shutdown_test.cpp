// Taking the platform down while every one of its HDMI, CEC and audio tasks
// has work queued leaves no task, queue or semaphore behind, and calls no
// callback afterwards.
#include <gtest/gtest.h>

#include <atomic>

#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_cec.h"
#include "decoder/bdvd_hdmi.h"
#include "periph_platform.h"

namespace {

// Atomic because the platform's tasks may add to it while the test reads it. It isn't reset
// between rounds; only the difference across the final wait counts.
std::atomic<int> g_calls{0};
void Count(void*) { ++g_calls; }
void CountAction(bdvd_audio_output_action_e, void*, void*) { ++g_calls; }

TEST(PeriphShutdown, NothingIsLeftWhenThePlatformGoesDownBusy) {
    periph::ResetControls();
    // Taken before the first bdvd_init, so its closing check covers all three rounds. The plain
    // TEST does its own init and uninit instead of using the fixture.
    OsLeakCheck leaks;
    // At 48 kHz, stereo, 16 bit, 19200 bytes last 100 ms. Four buffers make 400 ms, so the stop
    // after about 150 ms comes with sound still to play.
    std::vector<u8> samples(19200);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
        bdvd_output_hdmi* hdmi = bdvd_output_hdmi_open(1);
        ASSERT_NE(hdmi, nullptr);
        bdvd_output_hdmi_settings s{};
        ASSERT_EQ(bdvd_output_hdmi_get(hdmi, &s), bdvd_ok);
        s.hotplug = s.disconnect = s.cec_connect = s.cec_disconnect = Count;
        ASSERT_EQ(bdvd_output_hdmi_set(hdmi, &s), bdvd_ok);
        standin::hdmi::SetTvEdid(periph::ReadEdid("tv_1080p.edid"));

        ASSERT_EQ(bdvd_output_hdmi_enable_cec(hdmi, Count, nullptr), bdvd_ok);
        standin::cec::SetAnswer(3, standin::cec::Answer::NoAnswer);
        const u8 opcode = 0x8F;
        ASSERT_EQ(bdvd_output_hdmi_xmit_cec_message(hdmi, 3, &opcode, 1), bdvd_ok);
        // Count never fetches a frame, so the test leaves all five unread.
        for (int i = 0; i < 5; ++i) standin::cec::InjectFrame({0, 15, {0x36}});

        bdvd_audio_output_open_settings open{CountAction, nullptr, {}};
        ASSERT_EQ(bdvd_audio_output_open(&open), bdvd_ok);
        const bdvd_audio_sound_settings sound{nullptr, 0, 16, 48000, 2, false, nullptr};
        ASSERT_EQ(bdvd_audio_output_open_sound(&sound, 2), bdvd_ok);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(bdvd_audio_output_add_sound_buffer(2, samples.data(), 19200), bdvd_ok);
        ASSERT_EQ(bdvd_audio_output_start_sound(2, 1, 0), bdvd_ok);

        periph::RunMs(150);  // some of it has happened, more is queued
        for (int i = 0; i < 10; ++i) {
            standin::hdmi::Unplug();
            standin::hdmi::Plug();
        }
        ASSERT_EQ(bdvd_audio_output_set_hdmi_capabilities(nullptr), bdvd_ok);
        // Nothing is closed first: the sound, the audio outputs and CEC are all still open, and
        // bdvd_uninit has to end them itself.
        bdvd_uninit();
        // Read only after bdvd_uninit returns, so callbacks during the shutdown are allowed and
        // later ones are not.
        const int calls = g_calls.load();
        periph::RunMs(1000);
        EXPECT_EQ(g_calls.load(), calls) << "a callback after bdvd_uninit";
        EXPECT_FALSE(standin::cec::Enabled());
        EXPECT_FALSE(standin::audio::OutputsOpen());
    }
    leaks.expectNothingLeft();
    periph::ResetControls();
}

}  // namespace
