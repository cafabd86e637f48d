// The HDMI, CEC and audio stand-ins used from several engine tasks at once
// while their own tasks call back: every buffer and frame is accounted for
// exactly once, and a closed output calls back no more. Meaningful on the
// real clock (and under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_cec.h"
#include "decoder/bdvd_hdmi.h"
#include "decoder/standin_decode.h"
#include "periph_platform.h"

namespace {

constexpr u32 kBuffers = 20;
constexpr u32 kBufferBytes = 1920;  // 10 ms at 48 kHz stereo 16 bit

// One feeder per sound, as the engine's push of a streamed sound does it:
// add, and on "no room" wait for the sound's buffer-done signal.
struct Feeder {
    u32 sound = 0;
    u32 signal = 0;  // given by the action callback for this sound's buffer-done
    std::atomic<u32> done{0};
    std::atomic<bool> restart{false};  // it ran dry: the next add starts it again
    std::vector<u8> samples = std::vector<u8>(kBufferBytes);
    u32 refused = 0;
    bool failed = false;
};

Feeder g_feeders[2];

void OnAction(bdvd_audio_output_action_e action, void* data, void*) {
    const auto* event = static_cast<bdvd_audio_output_sound_event*>(data);
    if (action == bdvd_audio_output_action_sound_finished) {
        for (Feeder& f : g_feeders)
            if (f.sound == event->sound) f.restart = true;
        return;
    }
    if (action != bdvd_audio_output_action_buffer_done) return;
    auto* feeder = static_cast<Feeder*>(event->context);
    ++feeder->done;
    OS_SemGive(feeder->signal);
}

u32 Feed(void* argument) {
    auto* f = static_cast<Feeder*>(argument);
    for (u32 i = 0; i < kBuffers; ++i) {
        for (int tries = 0;; ++tries) {
            const bdvd_result r =
                bdvd_audio_output_add_sound_buffer(f->sound, f->samples.data(), kBufferBytes);
            if (r == bdvd_ok) break;
            if (r != bdvd_err_no_room || tries > 100) {
                f->failed = true;
                return 1;
            }
            ++f->refused;
            OS_SemTakeTrack(f->signal, OS_GetTickRate() / 10, __FILE__, __LINE__);
        }
        if ((i == 0 || f->restart.exchange(false)) &&
            bdvd_audio_output_start_sound(f->sound, 1, 0) != bdvd_ok)
            f->failed = true;
    }
    return 0;
}

class PeriphThreads : public periph::PlatformTest {};

TEST_F(PeriphThreads, TwoFeedersGetEveryBufferBackOnce) {
    bdvd_audio_output_open_settings open{OnAction, nullptr, {}};
    ASSERT_EQ(bdvd_audio_output_get_default_config(&open.config), bdvd_ok);
    ASSERT_EQ(bdvd_audio_output_open(&open), bdvd_ok);
    u32 tasks[2] = {};
    for (u32 i = 0; i < 2; ++i) {
        Feeder& f = g_feeders[i];
        f.sound = 2 + i;
        f.done = 0;
        f.refused = 0;
        f.restart = false;
        f.failed = false;
        f.signal = OS_SemBCreate(0, 0);
        const bdvd_audio_sound_settings s{nullptr, 0, 16, 48000, 2, false, &f};
        ASSERT_EQ(bdvd_audio_output_open_sound(&s, f.sound), bdvd_ok);
        tasks[i] = OS_TaskSpawnParam("feeder", 100, 0, Feed, &f);
        ASSERT_NE(tasks[i], OS_INVALID_HANDLE);
    }
    for (u32 t : tasks) {
        OS_TaskJoin(t);
        OS_TaskDelete(t);
    }
    periph::RunMs(300);
    for (Feeder& f : g_feeders) {
        SCOPED_TRACE(f.sound);
        EXPECT_FALSE(f.failed);
        EXPECT_GT(f.refused, 0u) << "the feeder ran ahead of the samples and had to wait";
        EXPECT_EQ(f.done.load(), kBuffers);
        EXPECT_EQ(standin::audio::Sound(f.sound).done_total, kBuffers);
        EXPECT_EQ(standin::audio::Sound(f.sound).play, standin::audio::SoundPlay::Stopped);
        bdvd_buffer_done_info info{};
        ASSERT_EQ(bdvd_audio_output_check_sound_buffers(f.sound, &info), bdvd_ok);
        EXPECT_EQ(info.done_count, kBuffers);
        OS_SemDelete(f.signal);
    }
}

// The engine frees the action callback's context right after closing the
// outputs, while the platform's task may be delivering to it: the close
// waits for that delivery, and none comes after it.
struct Reports {
    std::atomic<u32> halves{0};  // two per delivery: on entry and on return
};

void OnReport(bdvd_audio_output_action_e, void*, void* context) {
    auto* r = static_cast<Reports*>(context);
    ++r->halves;
    (void)OS_TaskDelayMsec(1);
    ++r->halves;
}

TEST_F(PeriphThreads, ClosingTheOutputsWhileTheyReportThenFreeingTheContext) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto* reports = new Reports;
        bdvd_audio_output_open_settings open{OnReport, reports, {}};
        ASSERT_EQ(bdvd_audio_output_get_default_config(&open.config), bdvd_ok);
        ASSERT_EQ(bdvd_audio_output_open(&open), bdvd_ok);
        for (u32 n = 0; n < 5; ++n)
            standin::audio::InjectSoundEvent(bdvd_audio_output_action_sound_finished, 2 + n, 0);
        for (int i = 0; i < 1000 && reports->halves.load() == 0; ++i) periph::RunMs(1);
        bdvd_audio_output_close();
        const u32 halves = reports->halves.load();
        EXPECT_GT(halves, 0u);
        EXPECT_EQ(halves % 2, 0u) << "the close returned in the middle of a delivery";
        delete reports;  // ASan and TSan see any later use
        standin::audio::InjectSoundEvent(bdvd_audio_output_action_sound_finished, 2, 0);
        periph::RunMs(2);
    }
}

// The host's sound tap while two engine tasks feed their sounds under the
// decoder's free pacing: every buffer reaches the tap once, in its sound's
// order, as the played record has it; removing the tap waits for a call
// under way, and none comes after it.
struct TapLog {
    std::mutex m;
    std::vector<u8> bytes[2];
    std::atomic<u32> halves{0};  // two per call: on entry and on return
};

void OnTap(void* context, u32 sound, const bdvd_audio_sound_settings&, const u8* data, u32 size) {
    auto* log = static_cast<TapLog*>(context);
    ++log->halves;
    {
        std::lock_guard lk(log->m);
        if (sound == 2 || sound == 3)
            log->bytes[sound - 2].insert(log->bytes[sound - 2].end(), data, data + size);
    }
    (void)OS_TaskDelayMsec(1);
    ++log->halves;
}

struct TapFeeder {
    u32 sound = 0;
    std::vector<std::vector<u8>> buffers;
    bool failed = false;
};

u32 FeedDistinct(void* argument) {
    auto* f = static_cast<TapFeeder*>(argument);
    for (size_t i = 0; i < f->buffers.size(); ++i) {
        for (int tries = 0;; ++tries) {
            const bdvd_result r = bdvd_audio_output_add_sound_buffer(f->sound, f->buffers[i].data(),
                                                                     static_cast<u32>(f->buffers[i].size()));
            if (r == bdvd_ok) break;
            if (r != bdvd_err_no_room || tries > 1000) {
                f->failed = true;
                return 1;
            }
            (void)OS_TaskDelayMsec(1);
        }
        if (i == 0 && bdvd_audio_output_start_sound(f->sound, 1, 0) != bdvd_ok) f->failed = true;
    }
    return 0;
}

TEST_F(PeriphThreads, TheTapSeesEveryPlayedBufferOnceAndItsRemovalWaitsForACall) {
    standin::decode::SetPacing(standin::decode::Pacing::Free);
    bdvd_audio_output_open_settings open{[](bdvd_audio_output_action_e, void*, void*) {}, nullptr, {}};
    ASSERT_EQ(bdvd_audio_output_get_default_config(&open.config), bdvd_ok);
    ASSERT_EQ(bdvd_audio_output_open(&open), bdvd_ok);
    auto* log = new TapLog;
    standin::audio::SetSoundTap(OnTap, log);
    TapFeeder feeders[2];
    u32 tasks[2] = {};
    for (u32 i = 0; i < 2; ++i) {
        feeders[i].sound = 2 + i;
        for (u32 b = 0; b < kBuffers; ++b)
            feeders[i].buffers.emplace_back(kBufferBytes, static_cast<u8>(16 * i + b));
        const bdvd_audio_sound_settings s{nullptr, 0, 16, 48000, 2, false, nullptr};
        ASSERT_EQ(bdvd_audio_output_open_sound(&s, feeders[i].sound), bdvd_ok);
        tasks[i] = OS_TaskSpawnParam("feeder", 100, 0, FeedDistinct, &feeders[i]);
        ASSERT_NE(tasks[i], OS_INVALID_HANDLE);
    }
    for (u32 t : tasks) {
        OS_TaskJoin(t);
        OS_TaskDelete(t);
    }
    for (int i = 0;
         i < 2000 && standin::audio::Sound(2).done_total + standin::audio::Sound(3).done_total < 2 * kBuffers;
         ++i)
        periph::RunMs(1);
    for (u32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(feeders[i].sound);
        EXPECT_FALSE(feeders[i].failed);
        std::vector<u8> want;
        for (const auto& b : feeders[i].buffers) want.insert(want.end(), b.begin(), b.end());
        EXPECT_EQ(standin::audio::PlayedPcm(feeders[i].sound), want);
        for (int k = 0; k < 1000 && log->halves.load() < 4 * kBuffers; ++k) periph::RunMs(1);
        std::lock_guard lk(log->m);
        EXPECT_EQ(log->bytes[i], want);
    }

    // A removal in the middle of a call returns only once the call has.
    const u32 before = log->halves.load();
    ASSERT_EQ(bdvd_audio_output_add_sound_buffer(2, feeders[0].buffers[0].data(), kBufferBytes), bdvd_ok);
    for (int i = 0; i < 1000 && log->halves.load() == before; ++i) periph::RunMs(1);
    standin::audio::SetSoundTap(nullptr, nullptr);
    EXPECT_EQ(log->halves.load() % 2, 0u) << "the removal returned in the middle of a call";
    delete log;  // ASan and TSan see any later use
    ASSERT_EQ(bdvd_audio_output_add_sound_buffer(3, feeders[1].buffers[0].data(), kBufferBytes), bdvd_ok);
    periph::RunMs(10);
}

// CEC: one task sends frames one after the other, waiting for each one's
// completion; the TV sends frames to the player at the same time.
struct CecSide {
    bdvd_output_hdmi* hdmi = nullptr;
    u32 signal = 0;
    std::mutex m;
    std::vector<u32> completions;
    std::vector<u8> received;  // first operand of each frame received
    u32 sent = 0;
};
CecSide g_cec;

void OnCec(void*) {
    bdvd_cec_status st{};
    bdvd_output_hdmi_get_cec_status(g_cec.hdmi, &st);
    std::vector<u8> got;
    for (;;) {
        u8 dst = 0, init = 0, buf[BDVD_CEC_MAX_FRAME] = {};
        u32 len = sizeof buf;
        if (bdvd_output_hdmi_recv_cec_message(g_cec.hdmi, &dst, &init, buf, &len) != bdvd_ok) break;
        got.push_back(len > 1 ? buf[1] : 0xFF);
    }
    const bool completion = st.xmit_status != bdvd_cec_xmit_pending;
    {
        std::lock_guard lk(g_cec.m);
        if (completion) g_cec.completions.push_back(st.xmit_status);
        g_cec.received.insert(g_cec.received.end(), got.begin(), got.end());
    }
    if (completion) OS_SemGive(g_cec.signal);
}

u32 Sender(void*) {
    for (u8 i = 0; i < 10; ++i) {
        const u8 frame[2] = {0x44, i};  // <User Control Pressed>
        if (bdvd_output_hdmi_xmit_cec_message(g_cec.hdmi, 0, frame, 2) != bdvd_ok) return 1;
        ++g_cec.sent;
        if (OS_SemTakeTrack(g_cec.signal, OS_GetTickRate(), __FILE__, __LINE__) != 0) return 1;
    }
    return 0;
}

TEST_F(PeriphThreads, CecFramesBothWaysAreEachSeenOnce) {
    g_cec.hdmi = bdvd_output_hdmi_open(1);
    ASSERT_NE(g_cec.hdmi, nullptr);
    g_cec.signal = OS_SemBCreate(0, 0);
    g_cec.completions.clear();
    g_cec.received.clear();
    g_cec.sent = 0;
    standin::hdmi::Plug();
    ASSERT_EQ(bdvd_output_hdmi_enable_cec(g_cec.hdmi, OnCec, nullptr), bdvd_ok);
    ASSERT_EQ(bdvd_output_hdmi_set_cec_addr(g_cec.hdmi, 4), bdvd_ok);
    const u32 sender = OS_TaskSpawnParam("cec sender", 100, 0, Sender, nullptr);
    ASSERT_NE(sender, OS_INVALID_HANDLE);
    for (u8 i = 0; i < 10; ++i) {
        standin::cec::InjectFrame({0, 4, {0x44, i}});
        periph::RunMs(20);
    }
    OS_TaskJoin(sender);
    OS_TaskDelete(sender);
    periph::RunMs(1500);
    EXPECT_EQ(g_cec.sent, 10u);
    std::lock_guard lk(g_cec.m);
    EXPECT_EQ(g_cec.completions, std::vector<u32>(10, bdvd_cec_xmit_acked));
    EXPECT_EQ(g_cec.received, (std::vector<u8>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    OS_SemDelete(g_cec.signal);
}

// HDMI: the cable goes in and out on one task while another rewrites the
// settings and reads the capabilities.
std::atomic<u32> g_hotplugs{0};
void OnHotplug(void*) { ++g_hotplugs; }

u32 Cable(void*) {
    for (int i = 0; i < 50; ++i) {
        standin::hdmi::Unplug();
        OS_TaskDelayMsec(1);
        standin::hdmi::Plug();
        OS_TaskDelayMsec(1);
    }
    return 0;
}

TEST_F(PeriphThreads, CableChangesWhileTheSettingsChange) {
    bdvd_output_hdmi* hdmi = bdvd_output_hdmi_open(1);
    ASSERT_NE(hdmi, nullptr);
    standin::hdmi::SetTvEdid(periph::ReadEdid("tv_1080p.edid"));
    g_hotplugs = 0;
    const u32 cable = OS_TaskSpawnParam("cable", 100, 0, Cable, nullptr);
    ASSERT_NE(cable, OS_INVALID_HANDLE);
    for (int i = 0; i < 100; ++i) {
        bdvd_output_hdmi_settings s{};
        ASSERT_EQ(bdvd_output_hdmi_get(hdmi, &s), bdvd_ok);
        s.hotplug = i % 2 ? OnHotplug : nullptr;
        ASSERT_EQ(bdvd_output_hdmi_set(hdmi, &s), bdvd_ok);
        bdvd_hdmi_capabilities caps{};
        const bdvd_result r = bdvd_output_hdmi_get_capabilities(hdmi, &caps);
        EXPECT_TRUE(r == bdvd_ok || r == bdvd_err_no_edid);
        OS_TaskDelayMsec(1);
    }
    OS_TaskJoin(cable);
    OS_TaskDelete(cable);
    periph::RunMs(100);
    EXPECT_EQ(bdvd_output_hdmi_hotplug_handler_active(hdmi), 0);
    EXPECT_EQ(g_hotplugs.load(), standin::hdmi::Callbacks().hotplug);
}

}  // namespace
