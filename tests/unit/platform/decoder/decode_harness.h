// What the decoder core's tests share: a platform brought up for one test,
// a decoder event collector and a playback feeder that wait through the OS
// layer (so the virtual clock moves), as the engine would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "decoder/bdvd.h"
#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/bdvd_playback.h"
#include "decoder/standin_decode.h"
#include "os/os.h"

namespace harness {

using standin::decode::Pacing;

// Brings the platform up as the engine does (mode 2) with display 1 and the
// main decode window, and takes it down again.
class Platform {
public:
    explicit Platform(Pacing pacing = Pacing::Paced) {
        EXPECT_TRUE(standin::decode::ResetForTests());
        standin::decode::SetPacing(pacing);
        EXPECT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
        display = bdvd_display_open(bdvd_display_primary);
        window = bdvd_decode_window_open(bdvd_decode_window_main, display);
        EXPECT_NE(window, nullptr);
    }
    ~Platform() { bdvd_uninit(); }
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    bdvd_display* display = nullptr;
    bdvd_decode_window* window = nullptr;
};

struct Event {
    bdvd_decode_event_e event{};
    u32 data1 = 0;
    u32 data2 = 0;
    bdvd_decode_pts_report report{};
    u64 ticks = 0;
};

// Collects a decoder's events; the callback only copies and gives a semaphore.
class Events {
public:
    Events() : sem_{OS_SemCCreateNamed(0, 0, "test decoder events")} {}
    ~Events() { OS_SemDelete(sem_); }

    static int Callback(bdvd_decode*, bdvd_decode_event_e e, u32 d1, u32 d2, u32, u32, u32, u32,
                        const bdvd_decode_pts_report* report, void* context) {
        auto* self = static_cast<Events*>(context);
        const u64 now = OS_GetTicks64();
        {
            std::lock_guard lk(self->m_);
            self->list_.push_back({e, d1, d2, report ? *report : bdvd_decode_pts_report{}, now});
        }
        OS_SemGive(self->sem_);
        return 0;
    }

    std::vector<Event> all() const {
        std::lock_guard lk(m_);
        return list_;
    }
    std::vector<Event> of(bdvd_decode_event_e e) const {
        std::vector<Event> out;
        for (const Event& x : all())
            if (x.event == e) out.push_back(x);
        return out;
    }
    // Waits (OS clock) until the predicate holds over the events; false on time-out.
    bool waitFor(const std::function<bool(const std::vector<Event>&)>& done, u32 seconds = 60) {
        const u64 until = OS_GetTicks64() + u64{seconds} * 1000000;
        for (;;) {
            if (done(all())) return true;
            const u64 now = OS_GetTicks64();
            if (now >= until) return false;
            OS_SemTakeTrack(sem_, static_cast<i32>(std::min<u64>(until - now, 1000000)), __FILE__, __LINE__);
        }
    }
    bool waitCount(bdvd_decode_event_e e, size_t n, u32 seconds = 60) {
        return waitFor(
            [&](const std::vector<Event>& v) {
                return static_cast<size_t>(std::count_if(v.begin(), v.end(),
                                                         [e](const Event& x) { return x.event == e; })) >= n;
            },
            seconds);
    }

private:
    mutable std::mutex m_;
    std::vector<Event> list_;
    u32 sem_;
};

inline void ArmAll(bdvd_decode* d) {
    for (auto e :
         {bdvd_decode_event_clip_complete, bdvd_decode_event_decode_done, bdvd_decode_event_pts,
          bdvd_decode_event_audio_presentation_start, bdvd_decode_event_video_presentation_start,
          bdvd_decode_event_marker, bdvd_decode_event_rate_reset, bdvd_decode_event_video_decode_error})
        EXPECT_EQ(bdvd_decode_notify_wait(d, e, bdvd_decode_notify_arm, 0), bdvd_ok);
}

// Feeds bytes to a playback channel in buffers, retrying on "no room" after a
// buffer-done notice, and counts the buffers reported finished.
class Feeder {
public:
    Feeder(bdvd_playback_index index, bdvd_playback_stream_type_e type, u32 count = 8)
        : sem_{OS_SemCCreateNamed(0, 0, "test buffer done")} {
        const bdvd_playback_open_settings s{{0, 0}, count, type};
        playback = bdvd_playback_open(index, &s);
        EXPECT_NE(playback, nullptr);
        const bdvd_playback_callback cb{&Feeder::Done, this};
        EXPECT_EQ(bdvd_playback_start(playback, &cb), bdvd_ok);
    }
    ~Feeder() {
        if (playback) bdvd_playback_close(playback);
        OS_SemDelete(sem_);
    }

    static void Done(void* context) { OS_SemGive(static_cast<Feeder*>(context)->sem_); }

    // Returns false when a buffer could not be placed within the time-out.
    bool feed(std::span<const u8> bytes, size_t piece, u32 seconds = 60) {
        const u64 until = OS_GetTicks64() + u64{seconds} * 1000000;
        for (size_t at = 0; at < bytes.size();) {
            const size_t n = std::min(piece, bytes.size() - at);
            const bdvd_result r = bdvd_playback_add_buffer(playback, bytes.data() + at, static_cast<u32>(n));
            if (r == bdvd_ok) {
                at += n;
                ++submitted;
                continue;
            }
            EXPECT_TRUE(r == bdvd_err_no_room || r == bdvd_err_full) << "result " << r;
            if (OS_GetTicks64() >= until) return false;
            wait(200000);
        }
        return true;
    }
    void wait(u32 ticks) {
        OS_SemTakeTrack(sem_, static_cast<i32>(ticks), __FILE__, __LINE__);
        collect();
    }
    void collect() {
        bdvd_buffer_done_info info{};
        EXPECT_EQ(bdvd_playback_check_buffers(playback, &info), bdvd_ok);
        finished += info.done_count;
    }
    // Waits until every buffer given was reported finished.
    bool drain(u32 seconds = 60) {
        const u64 until = OS_GetTicks64() + u64{seconds} * 1000000;
        collect();
        while (finished < submitted) {
            if (OS_GetTicks64() >= until) return false;
            wait(200000);
        }
        return true;
    }

    bdvd_playback* playback = nullptr;
    u64 submitted = 0;
    u64 finished = 0;

private:
    u32 sem_;
};

}  // namespace harness
