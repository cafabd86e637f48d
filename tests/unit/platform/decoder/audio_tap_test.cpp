// The stand-in's sound tap: the bytes of each streamed buffer reach the tap
// and the played record when the buffer has played, in order and per sound,
// before its buffer-done notice; released and dropped buffers give nothing;
// under the decoder's free pacing a streamed buffer plays the moment it is
// queued.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "decoder/bdvd_audio.h"
#include "decoder/standin_decode.h"
#include "periph_platform.h"

namespace {

using periph::NowUs;
using periph::RunMs;

// 48 kHz, stereo, 16 bit: 19,200 bytes are 100 ms.
constexpr u32 kRate = 48000;
// The tests size their buffers as fractions of this. A mono sound uses half as many bytes a
// second, so the same count lasts twice as long there: a quarter, 4,800 bytes, is 25 ms in stereo
// and 50 ms in mono.
constexpr u32 kTenthSecond = 19200;

// What the tap and the action callback saw, in the order they saw it.
struct Seen {
    std::mutex m;
    struct Entry {
        std::string what;  // "tap" or "done"
        u32 sound = 0;
        u64 time_us = 0;
        std::string task;
        std::vector<u8> bytes;
        bdvd_audio_sound_settings settings{};
    };
    std::vector<Entry> entries;

    static void Tap(void* self, u32 sound, const bdvd_audio_sound_settings& settings, const u8* data,
                    u32 bytes) {
        auto* s = static_cast<Seen*>(self);
        std::lock_guard lk(s->m);
        // The bytes are copied into the entry, so the record does not depend on the buffer after
        // the tap returns.
        s->entries.push_back({"tap", sound, NowUs(), periph::TaskName(), {data, data + bytes}, settings});
    }
    static void Action(bdvd_audio_output_action_e action, void* data, void* self) {
        // Other actions are dropped before the data is cast, because only a buffer-done notice is
        // read here as a sound event.
        if (action != bdvd_audio_output_action_buffer_done) return;
        auto* s = static_cast<Seen*>(self);
        std::lock_guard lk(s->m);
        const auto* e = static_cast<bdvd_audio_output_sound_event*>(data);
        s->entries.push_back({"done", e->sound, NowUs(), periph::TaskName(), {}, {}});
    }
    // Moves the entries out and leaves the list empty, so a later call returns just what has come
    // since.
    std::vector<Entry> take() {
        std::lock_guard lk(m);
        return std::move(entries);
    }
};

class AudioTapTest : public periph::PlatformTest {
protected:
    void SetUp() override {
        periph::PlatformTest::SetUp();
        // The configuration starts empty and is filled with the defaults before the open. The
        // action callback gets the same Seen as the tap, which puts both into one list.
        bdvd_audio_output_open_settings open{Seen::Action, &seen_, {}};
        ASSERT_EQ(bdvd_audio_output_get_default_config(&open.config), bdvd_ok);
        ASSERT_EQ(bdvd_audio_output_open(&open), bdvd_ok);
        standin::audio::SetSoundTap(Seen::Tap, &seen_);
    }
    void TearDown() override {
        // The tap holds a pointer to seen_, so it is taken out before the platform is torn down
        // and the fixture goes away.
        standin::audio::SetSoundTap(nullptr, nullptr);
        periph::PlatformTest::TearDown();
    }
    bdvd_result OpenStreamed(u32 sound, u8 channels = 2) {
        // No data and a size of 0 make this a streamed sound, fed through Add; the memory sound
        // further down passes its clip here instead.
        const bdvd_audio_sound_settings s{nullptr, 0, 16, kRate, channels, false, nullptr};
        return bdvd_audio_output_open_sound(&s, sound);
    }
    // A buffer of `bytes` counting up from `first`, so order and origin show.
    const std::vector<u8>& Add(u32 sound, u32 bytes, u8 first) {
        buffers_.emplace_back(bytes);
        // The values wrap at a byte, so a buffer that starts at 1 runs 1, 2 and so on to 255, then
        // 0. Different first values make a swapped or repeated buffer visible.
        std::iota(buffers_.back().begin(), buffers_.back().end(), first);
        EXPECT_EQ(bdvd_audio_output_add_sound_buffer(sound, buffers_.back().data(), bytes), bdvd_ok);
        return buffers_.back();
    }
    static std::vector<u8> Join(std::initializer_list<const std::vector<u8>*> parts) {
        std::vector<u8> out;
        for (const auto* p : parts) out.insert(out.end(), p->begin(), p->end());
        return out;
    }

    Seen seen_;
    // The audio output is given pointers into these buffers and the tests keep references to them.
    // A deque leaves existing elements in place when one is added at the end, and the buffers stay
    // until the fixture is gone.
    std::deque<std::vector<u8>> buffers_;
};

TEST_F(AudioTapTest, EachPlayedBufferReachesTheTapInOrderBeforeItsNotice) {
    ASSERT_EQ(OpenStreamed(2), bdvd_ok);
    ASSERT_EQ(OpenStreamed(3, 1), bdvd_ok);
    const auto& a1 = Add(2, kTenthSecond, 1);
    const auto& a2 = Add(2, kTenthSecond / 2, 50);
    const auto& b1 = Add(3, kTenthSecond / 4, 100);  // mono: 50 ms
    // Both sounds start at this moment. Sound 3 ends its buffer after 50 ms, and sound 2 ends its
    // two after 100 ms and 100 + 50 = 150 ms.
    const u64 t0 = NowUs();
    ASSERT_EQ(bdvd_audio_output_start_sound(2, 1, 0), bdvd_ok);
    ASSERT_EQ(bdvd_audio_output_start_sound(3, 1, 0), bdvd_ok);
    RunMs(500);

    const auto got = seen_.take();
    struct Want {
        const char* what;
        u32 sound;
        u64 at_ms;
        const std::vector<u8>* bytes;
    };
    // Rows are in order of time across both sounds, and each tap is followed at once by its own
    // notice. A null in the last field marks a notice, which carries no bytes to compare.
    const Want want[] = {{"tap", 3, 50, &b1},       {"done", 3, 50, nullptr}, {"tap", 2, 100, &a1},
                         {"done", 2, 100, nullptr}, {"tap", 2, 150, &a2},     {"done", 2, 150, nullptr}};
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].what, want[i].what);
        EXPECT_EQ(got[i].sound, want[i].sound);
        // Compared to the exact microsecond: the last two entries must come at 150,000 after the
        // start, with no tolerance for drift.
        EXPECT_EQ(got[i].time_us - t0, want[i].at_ms * 1000);
        EXPECT_EQ(got[i].task, "standin_audio");
        if (want[i].bytes) {
            EXPECT_EQ(got[i].bytes, *want[i].bytes);
            EXPECT_EQ(got[i].settings.channels, want[i].sound == 3 ? 1u : 2u) << "the sound's own settings";
            EXPECT_EQ(got[i].settings.sampling_rate, kRate);
        }
    }
    // The played record is kept apart from the tap's entries, so it is still whole after take has
    // emptied the list.
    EXPECT_EQ(standin::audio::PlayedPcm(2), Join({&a1, &a2}));
    EXPECT_EQ(standin::audio::PlayedPcm(3), b1);
    EXPECT_TRUE(standin::audio::PlayedPcm(4).empty());
    EXPECT_TRUE(standin::audio::PlayedPcm(1).empty()) << "no such sound";

    standin::audio::ClearPlayedPcm();
    EXPECT_TRUE(standin::audio::PlayedPcm(2).empty());
    // A tenth of 19,200 bytes lasts 10 ms, well within the 50 ms run. The sound is started again
    // because its earlier buffers have run out.
    const auto& a3 = Add(2, kTenthSecond / 10, 7);
    ASSERT_EQ(bdvd_audio_output_start_sound(2, 1, 0), bdvd_ok);
    RunMs(50);
    EXPECT_EQ(standin::audio::PlayedPcm(2), a3) << "the record starts afresh after a clear";
}

TEST_F(AudioTapTest, StoppedPausedAndClosedBuffersGiveNothing) {
    ASSERT_EQ(OpenStreamed(4), bdvd_ok);
    const auto& first = Add(4, kTenthSecond, 1);
    Add(4, kTenthSecond, 2);
    Add(4, kTenthSecond, 3);
    ASSERT_EQ(bdvd_audio_output_start_sound(4, 1, 0), bdvd_ok);
    RunMs(150);  // the first has played, the second is half way
    // Stopping gives back the half-played second buffer and the untouched third, and neither may
    // reach the tap, not even the part that had already sounded.
    ASSERT_EQ(bdvd_audio_output_stop_sound(4), bdvd_ok);
    RunMs(10);
    EXPECT_EQ(standin::audio::PlayedPcm(4), first) << "released buffers are reported done but not played";
    std::vector<Seen::Entry> got = seen_.take();
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const Seen::Entry& e) { return e.what == "tap"; }), 1);

    // A pause holds the buffer back from the tap until it has played.
    const auto& held = Add(4, kTenthSecond, 9);
    ASSERT_EQ(bdvd_audio_output_start_sound(4, 1, 0), bdvd_ok);
    RunMs(50);
    ASSERT_EQ(bdvd_audio_output_pause_sound(4), bdvd_ok);
    RunMs(500);
    EXPECT_EQ(standin::audio::PlayedPcm(4), first);
    // A resumed sound goes on from where it was paused: 50 ms before the pause and 60 ms after it
    // cover the 100 ms buffer. Starting over would leave it unfinished after 60 ms and fail the
    // check below.
    ASSERT_EQ(bdvd_audio_output_start_sound(4, 1, 0), bdvd_ok);
    RunMs(60);
    EXPECT_EQ(standin::audio::PlayedPcm(4), Join({&first, &held}));

    // Closing hands the queued buffers back unplayed.
    Add(4, kTenthSecond, 5);
    ASSERT_EQ(bdvd_audio_output_start_sound(4, 1, 0), bdvd_ok);
    // Half of the buffer has played when the sound is closed. The 200 ms that follow would be
    // enough to finish it, so an unchanged record shows that it was dropped.
    RunMs(50);
    ASSERT_EQ(bdvd_audio_output_close_sound(4), bdvd_ok);
    RunMs(200);
    EXPECT_EQ(standin::audio::PlayedPcm(4), Join({&first, &held}));
}

TEST_F(AudioTapTest, FreePacingPlaysAStreamedBufferTheMomentItIsQueued) {
    // Set before the sound is opened and started, so the whole test runs under free pacing.
    standin::decode::SetPacing(standin::decode::Pacing::Free);
    ASSERT_EQ(OpenStreamed(5), bdvd_ok);
    const auto& early = Add(5, kTenthSecond, 1);  // queued before the start: plays at the start
    RunMs(100);
    EXPECT_TRUE(standin::audio::PlayedPcm(5).empty()) << "a stopped sound plays nothing";
    const u64 t0 = NowUs();
    ASSERT_EQ(bdvd_audio_output_start_sound(5, 1, 0), bdvd_ok);
    RunMs(1);
    // Holds pointers to the buffers in the order they were queued, which stay valid while Add puts
    // more into the deque.
    std::vector<const std::vector<u8>*> all{&early};
    // Ten seconds of samples, more than the four-buffer queue holds at once.
    for (u8 i = 0; i < 100; ++i) {
        all.push_back(&Add(5, kTenthSecond, i));
        // One millisecond for a buffer that lasts 100 ms in real time. It has to be played in that
        // step, or the queue would fill up and a later Add would fail.
        RunMs(1);
    }
    const auto got = seen_.take();
    std::vector<u8> want;
    for (const auto* b : all) want.insert(want.end(), b->begin(), b->end());
    EXPECT_EQ(standin::audio::PlayedPcm(5), want);
    // Two entries for each of the 101 buffers, the early one included, so 202 in all.
    ASSERT_EQ(got.size(), 2 * all.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].what, i % 2 ? "done" : "tap");
        EXPECT_EQ(got[i].task, "standin_audio");
        // Two entries belong to one buffer, so i / 2 is its place in the queue. Entry 4 is the tap
        // of buffer 2, which was queued 2 ms after the start and must be through by 3,000
        // microseconds.
        EXPECT_LE(got[i].time_us - t0, (i / 2) * 1000 + 1000) << "done within the millisecond it was queued";
    }
    EXPECT_EQ(standin::audio::Sound(5).play, standin::audio::SoundPlay::Playing)
        << "running dry is no underrun here: the sound waits for the next buffer";
    const auto actions = standin::audio::Actions();
    // The sound has run out of data after each buffer, and none of those gaps may be reported as
    // its end.
    EXPECT_EQ(
        std::count_if(actions.begin(), actions.end(),
                      [](const auto& a) { return a.action == bdvd_audio_output_action_sound_finished; }),
        0);

    // Memory sounds keep their real time.
    std::vector<u8> clip(9600);  // 50 ms
    const bdvd_audio_sound_settings memory{clip.data(), static_cast<u32>(clip.size()), 16, kRate, 2, false,
                                           nullptr};
    ASSERT_EQ(bdvd_audio_output_open_sound(&memory, 6), bdvd_ok);
    ASSERT_EQ(bdvd_audio_output_start_sound(6, 1, 0), bdvd_ok);
    RunMs(20);
    EXPECT_EQ(standin::audio::Sound(6).play, standin::audio::SoundPlay::Playing);
    RunMs(40);
    EXPECT_EQ(standin::audio::Sound(6).play, standin::audio::SoundPlay::Stopped);
    EXPECT_TRUE(standin::audio::PlayedPcm(6).empty()) << "the tap is of streamed sounds";
}

}  // namespace
