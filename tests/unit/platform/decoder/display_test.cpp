// The platform's life cycle (init modes, displays kept blank until resumed,
// tear-down of what is left open) and the displays, outputs and decode
// windows as records: settings as set, output routing, still pictures,
// scaling and capture buffers.
#include <gtest/gtest.h>

#include <cstring>

#include "decode_harness.h"
#include "decoder/standin_display.h"
#include "recorders/log_capture.h"
#include "fixtures/media_files.h"
#include "recorders/os_leak_check.h"

using namespace harness;
using standin::display::Display;
using standin::display::Window;

namespace {

TEST(PlatformLifeCycle, InitModesAndDisplaysKeptBlankUntilResumed) {
    ASSERT_TRUE(standin::decode::ResetForTests());
    LogCapture log;
    // Resuming needs a platform that is up, so this first call has to come before the engine mode
    // is used.
    EXPECT_NE(bdvd_init(bdvd_init_resume_display), bdvd_ok);
    EXPECT_TRUE(log.contains("bdvd_init: resume display (mode 3) before the platform was brought up"));
    EXPECT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
    EXPECT_TRUE(standin::decode::Platform().displays_suspended);
    EXPECT_EQ(bdvd_init(bdvd_init_playback_device), bdvd_ok);  // already up: nothing changes
    EXPECT_TRUE(standin::decode::Platform().displays_suspended);
    EXPECT_EQ(bdvd_init(bdvd_init_resume_display), bdvd_ok);
    EXPECT_FALSE(standin::decode::Platform().displays_suspended);
    EXPECT_NE(bdvd_init(static_cast<bdvd_init_mode_e>(7)), bdvd_ok);
    // The reset reports false while the platform is up, which is why tests call it before
    // bdvd_init and assert the result.
    EXPECT_FALSE(standin::decode::ResetForTests());  // not while up
    bdvd_uninit();
    EXPECT_FALSE(standin::decode::Platform().up);
    // The playback device brings the platform up without the blank step.
    EXPECT_EQ(bdvd_init(bdvd_init_playback_device), bdvd_ok);
    EXPECT_FALSE(standin::decode::Platform().displays_suspended);
    bdvd_uninit();
    bdvd_uninit();  // nothing left to take down
    const auto r = standin::decode::Platform();
    // Refused calls are recorded as well: the leading 3 is the resume that came too early and the
    // 7 is the unknown mode. The rest are engine (2), playback device (4), resume (3) and the
    // second bring-up (4).
    EXPECT_EQ(r.init_modes, (std::vector<int>{3, 2, 4, 3, 7, 4}));
    // One call ended the first platform and two came after the second, so a call that finds
    // nothing to take down still counts.
    EXPECT_EQ(r.uninit_calls, 3u);
}

// Opens objects of several kinds, gets data moving through them, then calls bdvd_uninit without
// closing any. The checks follow in a fixed order: what was counted as left open, that old handles
// are refused, that no callback arrives later, and last, outside the block, that no memory or OS
// object remains.
TEST(PlatformLifeCycle, UninitTearsDownEverythingLeftOpenAndNoTaskRemains) {
    const std::vector<u8> bytes = media::ReadFile(media::VobPath());
    void* block = nullptr;
    // Taken before the platform comes up, and checked only after the block has ended and the
    // playback memory is freed, so neither can show up as a leak.
    OsLeakCheck leaks;
    {
        ASSERT_TRUE(standin::decode::ResetForTests());
        ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
        bdvd_display* d1 = bdvd_display_open(1);
        bdvd_display* d2 = bdvd_display_open(2);
        bdvd_decode_window* w1 = bdvd_decode_window_open(1, d1);
        ASSERT_NE(bdvd_decode_window_open(3, d2), nullptr);
        ASSERT_NE(bdvd_output_component_open(1, 101), nullptr);
        // The decoders hold this object's address as their callback argument, so it has to live
        // past bdvd_uninit, which runs inside the same block.
        Events events;
        bdvd_decode* dec = bdvd_decode_open(1, &Events::Callback, &events);
        ASSERT_NE(bdvd_decode_open(2, &Events::Callback, &events), nullptr);
        ArmAll(dec);
        // The defaults fill the whole structure first; the stream and the playback to read from
        // are then set on top of them.
        bdvd_decode_video_params v;
        bdvd_decode_get_default_video_params(&v);
        v.stream_id = 0xE0;
        v.playback_index = 1;
        ASSERT_EQ(bdvd_decode_select_video_stream(dec, &v), bdvd_ok);
        ASSERT_EQ(bdvd_decode_start(dec, w1), bdvd_ok);
        // A playback mid-stream, with one buffer stuck and more behind it.
        standin::decode::HoldBuffer(1, 25);
        const bdvd_playback_open_settings s{{0, 0}, 32, bdvd_playback_stream_type_program};
        bdvd_playback* p = bdvd_playback_open(1, &s);
        const bdvd_playback_callback cb{[](void*) {}, nullptr};
        ASSERT_EQ(bdvd_playback_start(p, &cb), bdvd_ok);
        // The buffers point straight into the file's bytes: 30 blocks of 2048 make 61440 bytes, so
        // the file must be at least that long. The vector is declared outside the block and
        // therefore outlives the tear-down that interrupts these buffers.
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(bdvd_playback_add_buffer(p, bytes.data() + i * 2048, 2048), bdvd_ok);
        const bdvd_packet_settings ps{4096, [](void*) { return 0; }, [](void*) { return 0; }, nullptr};
        bdvd_packet* k = bdvd_packet_open(1, &ps);
        const bdvd_packet_pid_channel id{0, 0xBD, 0};
        ASSERT_EQ(bdvd_packet_add_pid_channel(k, &id, 2), bdvd_ok);
        ASSERT_EQ(bdvd_packet_start(k), bdvd_ok);
        bdvd_capture_buffer* capture = nullptr;
        // Waiting for a pts event makes sure decoding has got going before a capture is requested.
        ASSERT_TRUE(events.waitCount(bdvd_decode_event_pts, 1));
        ASSERT_EQ(bdvd_acquire_capture_buffer(w1, 1, 2, 3, &capture), bdvd_ok);
        // Deliberately not freed before bdvd_uninit: it is counted there as the one playback
        // buffer left, and released by its owner after the block.
        block = bdvd_playback_alloc_buffer(1024, 11);

        bdvd_uninit();
        // The counts match the opens above: two decoders, displays and windows, including those
        // whose handles were only checked for null, and one each of the other kinds.
        const auto left = standin::decode::LeftAtLastUninit();
        EXPECT_EQ(left.decoders, 2u);
        EXPECT_EQ(left.displays, 2u);
        EXPECT_EQ(left.windows, 2u);
        EXPECT_EQ(left.outputs, 1u);
        EXPECT_EQ(left.playbacks, 1u);
        EXPECT_EQ(left.packets, 1u);
        EXPECT_EQ(left.capture_buffers, 1u);
        EXPECT_EQ(left.playback_buffers, 1u);
        // Handles of the old platform are refused, not followed.
        EXPECT_NE(bdvd_decode_close(dec), bdvd_ok);
        EXPECT_NE(bdvd_playback_close(p), bdvd_ok);
        EXPECT_NE(bdvd_display_close(d1), bdvd_ok);
        // The number of events is noted after the tear-down and compared again 1000 ms later. A
        // platform task still running would have had that time to call back and raise it.
        const size_t seen = events.all().size();
        OS_TaskDelayMsec(1000);
        EXPECT_EQ(events.all().size(), seen);
    }
    // Playback memory outlives the platform until its owner frees it.
    bdvd_playback_free_buffer(block);
    // Holds only once the block has been freed, since playback memory is among the things counted.
    EXPECT_EQ(standin::decode::Live(), standin::decode::LiveCounts{});
    leaks.expectNothingLeft();
}

// Uses two displays and one set of outputs to check the routing rules. Later steps reuse the same
// settings structures, changing a field or two at a time, so the order of the steps decides what
// each refusal proves.
TEST(Displays, SettingsComeBackAsSetAndOutputRoutingIsChecked) {
    Platform platform;
    LogCapture log;
    bdvd_display* primary = platform.display;
    bdvd_display* secondary = bdvd_display_open(2);
    ASSERT_NE(secondary, nullptr);
    // A display index can be open once; a second open gives null instead of the existing handle.
    EXPECT_EQ(bdvd_display_open(2), nullptr);
    EXPECT_EQ(bdvd_display_open(3), nullptr);

    bdvd_output_component* component = bdvd_output_component_open(1, 101);
    // Outputs differ from displays here: opening the same component again returns the handle
    // already given out.
    EXPECT_EQ(bdvd_output_component_open(1, 101), component);
    bdvd_output_composite* composite = bdvd_output_composite_open(1);
    bdvd_output_svideo* svideo = bdvd_output_svideo_open(1);
    ASSERT_NE(composite, nullptr);
    ASSERT_NE(svideo, nullptr);
    EXPECT_EQ(bdvd_output_composite_open(2), nullptr);

    // Settings are read, changed and written back, so the fields a test does not touch keep the
    // values the display already had.
    bdvd_display_settings s{};
    ASSERT_EQ(bdvd_display_get(primary, &s), bdvd_ok);
    EXPECT_EQ(s.format, bdvd_video_format_1080i);
    s.component = component;
    s.composite = composite;
    s.svideo = svideo;
    s.stereo_view_inverse = 1;
    ASSERT_EQ(bdvd_display_set(primary, &s), bdvd_ok);
    bdvd_display_settings back{};
    ASSERT_EQ(bdvd_display_get(primary, &back), bdvd_ok);
    EXPECT_EQ(back.component, component);
    EXPECT_EQ(back.stereo_view_inverse, 1);

    // Moving the SD outputs to display 2 works only once display 1 gave them up.
    bdvd_display_settings sd{};
    ASSERT_EQ(bdvd_display_get(secondary, &sd), bdvd_ok);
    sd.composite = composite;
    sd.svideo = svideo;
    EXPECT_NE(bdvd_display_set(secondary, &sd), bdvd_ok);
    EXPECT_TRUE(log.contains("bdvd_display_set: display 2: an output is still on display 1"));
    s.composite = nullptr;
    s.svideo = nullptr;
    ASSERT_EQ(bdvd_display_set(primary, &s), bdvd_ok);
    ASSERT_EQ(bdvd_display_set(secondary, &sd), bdvd_ok);
    const auto sets = standin::display::DisplaySets();
    // Accepted calls alone are listed: display 1 taking the outputs, display 1 giving two of them
    // up, display 2 taking those. The refused attempt in between shows up in the refused count of
    // display 2 instead.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[1].display, 1u);
    EXPECT_EQ(sets[2].display, 2u);
    EXPECT_LT(sets[1].sequence, sets[2].sequence);
    // Checked before the refusals further down, which are aimed at the same display.
    EXPECT_EQ(Display(2).refused, 1u);

    // HDMI goes on the primary display only.
    auto* hdmi = reinterpret_cast<bdvd_output_hdmi*>(&sd);
    // The pointer is merely a non-null value. The log line checked below shows that the call is
    // turned down because of the display it names.
    sd.hdmi = hdmi;
    EXPECT_NE(bdvd_display_set(secondary, &sd), bdvd_ok);
    EXPECT_TRUE(log.contains("HDMI is only on the primary display"));
    // Cleared so that the next refusal comes from the format and not from HDMI again.
    sd.hdmi = nullptr;
    sd.format = static_cast<bdvd_video_format_e>(21);
    EXPECT_NE(bdvd_display_set(secondary, &sd), bdvd_ok);
    int local = 0;
    // A valid format goes back in first, which leaves the foreign component pointer as the reason
    // for the refusal.
    sd.format = bdvd_video_format_480i;
    sd.component = reinterpret_cast<bdvd_output_component*>(&local);
    EXPECT_NE(bdvd_display_set(secondary, &sd), bdvd_ok);

    EXPECT_EQ(bdvd_display_mute(primary, true), bdvd_ok);
    EXPECT_TRUE(Display(1).muted);
    EXPECT_EQ(bdvd_display_enable_pip_luma_key_mode(primary, true), bdvd_ok);
    EXPECT_TRUE(Display(1).pip_luma_key);
    // The address of a local variable was never handed out as a display, and it has to be refused.
    EXPECT_NE(bdvd_display_get(reinterpret_cast<bdvd_display*>(&local), &s), bdvd_ok);
    EXPECT_EQ(bdvd_display_close(secondary), bdvd_ok);
    EXPECT_FALSE(Display(2).open);
}

TEST(Displays, FormatTableGivesEveryFormatsSize) {
    struct Row {
        bdvd_video_format_e format;
        u32 width, height;
    };
    // Spot checks with exact sizes; the loop further down covers the remaining formats more
    // loosely.
    const Row rows[] = {{bdvd_video_format_480i, 720, 480},      {bdvd_video_format_576i, 720, 576},
                        {bdvd_video_format_pal_m, 720, 480},     {bdvd_video_format_576p, 720, 576},
                        {bdvd_video_format_1080i, 1920, 1080},   {bdvd_video_format_1080p24, 1920, 1080},
                        {bdvd_video_format_720p, 1280, 720},     {bdvd_video_format_720p50, 1280, 720},
                        {bdvd_video_format_1080p50, 1920, 1080}, {bdvd_video_format_720p50_3d, 1280, 720}};
    for (const Row& r : rows) {
        bdvd_video_format_settings s{};
        ASSERT_EQ(bdvd_video_get_format_settings(r.format, &s), bdvd_ok) << r.format;
        EXPECT_EQ(s.width, r.width) << r.format;
        EXPECT_EQ(s.height, r.height) << r.format;
    }
    // Goes through every value below the count, so a format added to the enumeration without a
    // size fails here. The product is above zero only if both width and height are set.
    for (int f = 0; f < BDVD_VIDEO_FORMAT_COUNT; ++f) {
        bdvd_video_format_settings s{};
        EXPECT_EQ(bdvd_video_get_format_settings(static_cast<bdvd_video_format_e>(f), &s), bdvd_ok);
        EXPECT_GT(s.width * s.height, 0u);
    }
    bdvd_video_format_settings s{};
    EXPECT_NE(bdvd_video_get_format_settings(bdvd_video_format_invalid, &s), bdvd_ok);
    EXPECT_NE(bdvd_video_get_format_settings(bdvd_video_format_480i, nullptr), bdvd_ok);
}

// A decoder that has shown a picture on the main window.
struct Shown {
    // Opens decoder 1 on the given window, feeds it from playback 1 and returns once a pts event
    // has come. The destructor does not close the decoder, so a test closes it itself while this
    // object, which holds the events the callback writes to, still exists.
    explicit Shown(bdvd_decode_window* window) : bytes(media::ReadFile(media::VobPath())) {
        decoder = bdvd_decode_open(1, &Events::Callback, &events);
        ArmAll(decoder);
        bdvd_decode_video_params v;
        bdvd_decode_get_default_video_params(&v);
        v.stream_id = 0xE0;
        v.playback_index = 1;
        // EXPECT is used throughout because ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_EQ(bdvd_decode_select_video_stream(decoder, &v), bdvd_ok);
        EXPECT_EQ(bdvd_decode_start(decoder, window), bdvd_ok);
        feeder = std::make_unique<Feeder>(1, bdvd_playback_stream_type_program);
        // Takes the first 100000 bytes, so the file has to be at least that long.
        EXPECT_TRUE(feeder->feed(std::span<const u8>(bytes).first(100000), 2048 * 8));
        EXPECT_TRUE(events.waitCount(bdvd_decode_event_pts, 1));
    }
    // Members are destroyed in reverse order: the feeder goes first, then the events, and these
    // bytes last.
    std::vector<u8> bytes;
    Events events;
    bdvd_decode* decoder = nullptr;
    std::unique_ptr<Feeder> feeder;
};

// Shows and closes a decoder three times on one window: with still mode off, with it on, and on
// again to have a picture to drop. The mode belongs to the window and stays set from one decoder
// to the next.
TEST(Windows, StillModeKeepsTheClosedDecodersPicture) {
    Platform platform(Pacing::Free);
    bdvd_decode_window* w = platform.window;
    {
        Shown shown(w);
        EXPECT_TRUE(Window(1).shows_picture);
        EXPECT_EQ(Window(1).decoder, 1u);
        EXPECT_EQ(bdvd_decode_close(shown.decoder), bdvd_ok);
    }
    // Without still mode the picture goes with the decoder.
    EXPECT_FALSE(bdvd_decode_is_still_display_on(w));
    EXPECT_FALSE(Window(1).shows_picture);

    ASSERT_EQ(bdvd_decode_set_still_display_mode(w, true), bdvd_ok);
    {
        Shown shown(w);
        EXPECT_EQ(bdvd_decode_close(shown.decoder), bdvd_ok);
    }
    EXPECT_TRUE(bdvd_decode_is_still_display_on(w));
    EXPECT_TRUE(Window(1).shows_picture);
    // A decoder started on the window takes over from the kept picture.
    bdvd_decode* d = bdvd_decode_open(1, nullptr, nullptr);
    // No stream has been selected and nothing is fed, so it is the start itself that ends the
    // still display, not a new picture.
    ASSERT_EQ(bdvd_decode_start(d, w), bdvd_ok);
    EXPECT_FALSE(bdvd_decode_is_still_display_on(w));
    EXPECT_EQ(bdvd_decode_close(d), bdvd_ok);
    // Turning the mode off drops a kept picture.
    {
        // Still mode is on from the earlier call, so this close leaves a kept picture for the next
        // step to remove.
        Shown shown(w);
        EXPECT_EQ(bdvd_decode_close(shown.decoder), bdvd_ok);
    }
    EXPECT_TRUE(bdvd_decode_is_still_display_on(w));
    ASSERT_EQ(bdvd_decode_set_still_display_mode(w, false), bdvd_ok);
    EXPECT_FALSE(bdvd_decode_is_still_display_on(w));
}

// Covers window settings first, then scaling, then capture buffers, which need a decoder with a
// picture and so come last.
TEST(Windows, SettingsScalingAndCaptureBuffers) {
    Platform platform(Pacing::Free);
    LogCapture log;
    bdvd_decode_window* main = platform.window;
    EXPECT_EQ(bdvd_decode_window_open(1, platform.display), nullptr);  // one per index
    EXPECT_EQ(bdvd_decode_window_open(4, platform.display), nullptr);
    EXPECT_EQ(bdvd_decode_window_open(2, nullptr), nullptr);
    bdvd_decode_window* pip = bdvd_decode_window_open(2, platform.display);
    ASSERT_NE(pip, nullptr);

    bdvd_decode_window_settings s{};
    ASSERT_EQ(bdvd_decode_window_get(pip, &s), bdvd_ok);
    EXPECT_EQ(s.mode, 2u);
    EXPECT_EQ(s.pg_offset_id, 0xFF);
    EXPECT_EQ(s.deinterlacer_enable, 1);
    // The changes are spread over plain fields, arrays and nested structures, so a copy that
    // misses one part is noticed.
    s.position = {100, 50, 640, 360};
    s.visible = 0;
    s.luma_key_enable = 1;
    s.luma_key[2] = 0x40;
    s.deinterlacer.param[10] = 77;
    s.filter.offsets[1] = -5;
    ASSERT_EQ(bdvd_decode_window_set(pip, &s), bdvd_ok);
    bdvd_decode_window_settings back{};
    ASSERT_EQ(bdvd_decode_window_get(pip, &back), bdvd_ok);
    // Compares the structures byte for byte, padding included, so the settings must come back as
    // one whole copy.
    EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
    EXPECT_EQ(Window(2).sets, 1u);
    EXPECT_NE(bdvd_decode_window_set(pip, nullptr), bdvd_ok);

    const bdvd_window_scaling start{{0, 1}, {0, 1}, {1, 1}, {1, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 1}};
    // Each pair is a value and its reference, so {1, 2} means one half; the target width is read
    // back below as value 1 over reference 2.
    const bdvd_window_scaling end{{0, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 2}, {1, 2}, {1, 2}, {1, 2}};
    ASSERT_EQ(bdvd_display_window_scaling(main, &start, &end, 30, 0, 0, 0), bdvd_ok);
    EXPECT_EQ(Window(1).scaling_end.target_width.value, 1u);
    EXPECT_EQ(Window(1).scaling_end.target_width.reference, 2u);
    EXPECT_EQ(Window(1).scaling_count, 30u);
    EXPECT_NE(bdvd_display_window_scaling(main, nullptr, &end, 1, 0, 0, 0), bdvd_ok);
    ASSERT_EQ(bdvd_decode_force_progressive_chromainterpolation(main, true), bdvd_ok);
    EXPECT_TRUE(Window(1).chroma_interpolation);

    // A capture buffer holds the picture on show; it belongs to its window.
    Shown shown(main);
    bdvd_capture_buffer* a = nullptr;
    bdvd_capture_buffer* b = nullptr;
    // Two captures are taken so that one can be released by hand and the other left for the window
    // to free.
    ASSERT_EQ(bdvd_acquire_capture_buffer(main, 0, 0, 0, &a), bdvd_ok);
    ASSERT_EQ(bdvd_acquire_capture_buffer(main, 0, 0, 0, &b), bdvd_ok);
    EXPECT_EQ(Window(1).captures_live, 2u);
    EXPECT_EQ(bdvd_convert_capture_buffer_to_cvf(a, 1), bdvd_ok);
    // The refusal must leave the buffer alive, since releasing it through its own window succeeds
    // right after.
    EXPECT_NE(bdvd_release_capture_buffer(pip, a), bdvd_ok);
    EXPECT_TRUE(log.contains("not a capture buffer of this window"));
    EXPECT_EQ(bdvd_release_capture_buffer(main, a), bdvd_ok);
    // Once released the handle is dead: a second release and a conversion both fail, and the live
    // count drops by one only.
    EXPECT_NE(bdvd_release_capture_buffer(main, a), bdvd_ok);
    EXPECT_NE(bdvd_convert_capture_buffer_to_cvf(a, 1), bdvd_ok);
    EXPECT_EQ(Window(1).captures_live, 1u);
    // The decoder is closed before the window it shows on, and while the events it reports to
    // still exist.
    EXPECT_EQ(bdvd_decode_close(shown.decoder), bdvd_ok);
    // Closing the window frees its capture buffers.
    EXPECT_EQ(bdvd_decode_window_close(main), bdvd_ok);
    EXPECT_EQ(standin::decode::Live().capture_buffers, 0u);
    // Both handles are stale by now: the window is closed and the buffer went with it.
    EXPECT_NE(bdvd_release_capture_buffer(main, b), bdvd_ok);
    EXPECT_EQ(bdvd_decode_window_close(pip), bdvd_ok);
}

}  // namespace
