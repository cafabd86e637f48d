// The stand-in audio outputs and sounds: sounds play in real time on the OS
// clock (the virtual clock here), so buffer-done notices and sound ends come
// exactly when the samples would have played; every action reaches the one
// action callback on the platform's task; settings are records.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

#include "decoder/bdvd_audio.h"
#include "recorders/log_capture.h"
#include "periph_platform.h"

namespace {

using periph::NowUs;
using periph::RunMs;

// 48 kHz, stereo, 16 bit: 192,000 bytes a second; 19,200 bytes are 100 ms.
constexpr u32 kRate = 48000;
constexpr u32 kTenthSecond = 19200;

// Holds one callback as it arrived. The payload is copied by value into the member that fits the
// action and the other two stay zeroed, so a test can inspect it long after the callback has
// returned.
struct Got {
    bdvd_audio_output_action_e action;
    u64 time_us;
    std::string task;
    bdvd_audio_output_sound_event sound{};
    bdvd_audio_output_hdmi_status hdmi{};
    bdvd_audio_output_codec_error codec{};
};

// The callback runs on the platform's task while the test body reads from its own, so each access
// to got goes through the mutex.
struct ActionRecorder {
    std::mutex m;
    std::vector<Got> got;

    // The outputs pass back the pointer given at open as self, which must be the ActionRecorder.
    // Time and task are taken first, before any wait for the lock could shift them.
    static void Fn(bdvd_audio_output_action_e action, void* data, void* self) {
        Got g{action, NowUs(), periph::TaskName()};
        // The action decides what data points to. HDMI and codec actions are dereferenced
        // unconditionally, so they must carry data; any other action may come with null, which
        // leaves the sound event zeroed.
        if (action == bdvd_audio_output_action_hdmi_status_change)
            g.hdmi = *static_cast<bdvd_audio_output_hdmi_status*>(data);
        else if (action == bdvd_audio_output_action_codec_error)
            g.codec = *static_cast<bdvd_audio_output_codec_error*>(data);
        else if (data)
            g.sound = *static_cast<bdvd_audio_output_sound_event*>(data);
        auto* r = static_cast<ActionRecorder*>(self);
        std::lock_guard lk(r->m);
        r->got.push_back(g);
    }
    // Moves the record out, so each call returns only what arrived since the one before. The lock
    // is held until the return value has been built.
    std::vector<Got> take() {
        std::lock_guard lk(m);
        return std::move(got);
    }
};

// "buffer done 2 +100.000": an action with its sound and time after t0.
std::string Line(const Got& g, u64 t0) {
    // Indexed by the action's numeric value, so the order must follow the enum, and an action past
    // the last name would need an entry here first.
    static const char* names[] = {"hdmi status", "finished", "stopped",    "closed",
                                  "buffer done", "none",     "codec error"};
    char text[96];
    // Both times are in microseconds and unsigned, so t0 must not be later than the action. A dt
    // of 100000 prints as "+100.000", that is milliseconds and three decimals.
    const u64 dt = g.time_us - t0;
    std::snprintf(text, sizeof text, "%s %u +%llu.%03llu", names[g.action], g.sound.sound,
                  static_cast<unsigned long long>(dt / 1000), static_cast<unsigned long long>(dt % 1000));
    return text;
}

// Keeps the order of arrival, so comparing the result with a list checks the sequence as well as
// the times.
std::vector<std::string> Lines(const std::vector<Got>& got, u64 t0) {
    std::vector<std::string> out;
    for (const Got& g : got) out.push_back(Line(g, t0));
    return out;
}

using Strings = std::vector<std::string>;

class AudioTest : public periph::PlatformTest {
protected:
    // The base class is set up first, since opening the outputs needs the platform running. Each
    // test then starts with the outputs open on the default configuration and with rec_ receiving
    // the actions.
    void SetUp() override {
        periph::PlatformTest::SetUp();
        bdvd_audio_output_open_settings open{ActionRecorder::Fn, &rec_, {}};
        ASSERT_EQ(bdvd_audio_output_get_default_config(&open.config), bdvd_ok);
        ASSERT_EQ(bdvd_audio_output_open(&open), bdvd_ok);
    }
    // A null data pointer with size 0 is what makes a sound streamed; its samples come later
    // through Add. The context is handed back in the sound's events.
    bdvd_result OpenStreamed(u32 sound, void* context = nullptr) {
        const bdvd_audio_sound_settings s{nullptr, 0, 16, kRate, 2, false, context};
        return bdvd_audio_output_open_sound(&s, sound);
    }
    // The buffer is kept in samples_ until the fixture goes, so the pointer handed over stays
    // valid however long the sound has it queued.
    bdvd_result Add(u32 sound, u32 bytes) {
        samples_.emplace_back(bytes);
        return bdvd_audio_output_add_sound_buffer(sound, samples_.back().data(), bytes);
    }
    // Asking also resets the count, so two calls in a row give different answers. Tests must allow
    // for what an earlier ask already took.
    u32 DoneCount(u32 sound) {
        bdvd_buffer_done_info info{};
        EXPECT_EQ(bdvd_audio_output_check_sound_buffers(sound, &info), bdvd_ok);
        return info.done_count;
    }
    // The position is in bytes, at 192 bytes a millisecond for the format used here.
    u32 Position(u32 sound) {
        bdvd_audio_sound_position p{};
        EXPECT_EQ(bdvd_audio_output_get_sound_play_pos(sound, &p), bdvd_ok);
        return p.position;
    }

    ActionRecorder rec_;
    std::deque<std::vector<u8>> samples_;
};

TEST_F(AudioTest, StreamedBuffersAreDoneWhenTheirSamplesHavePlayed) {
    // Only the address matters: it is a token to recognise when it comes back as the sound's
    // context.
    int owner = 0;
    ASSERT_EQ(OpenStreamed(2, &owner), bdvd_ok);
    // The queue is filled before the start, so the limit of four is met while nothing has been
    // played that could free a slot.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(Add(2, kTenthSecond), bdvd_ok);
    EXPECT_EQ(Add(2, kTenthSecond), bdvd_err_no_room) << "four buffers at most";
    const u64 t0 = NowUs();
    ASSERT_EQ(bdvd_audio_output_start_sound(2, 1, 0), bdvd_ok);
    RunMs(150);
    // At 150 ms the first buffer (done at 100 ms) is counted and the second is half played. This
    // ask takes that one off the count, which is why the later ask gives 4 and not 5.
    EXPECT_EQ(DoneCount(2), 1u);
    // Half a buffer is 9600 bytes or 50 ms. It queues behind the three still waiting, which end at
    // 400 ms, so it ends at 450 ms.
    ASSERT_EQ(Add(2, kTenthSecond / 2), bdvd_ok) << "the slot freed at 100 ms takes the next buffer";
    RunMs(1000);
    const auto got = rec_.take();
    // Nothing was taken from the recorder earlier, so the list also holds the notice from the
    // first 150 ms. The last buffer's notice and the sound's end share one time, with the notice
    // first.
    EXPECT_EQ(Lines(got, t0),
              (Strings{"buffer done 2 +100.000", "buffer done 2 +200.000", "buffer done 2 +300.000",
                       "buffer done 2 +400.000", "buffer done 2 +450.000", "finished 2 +450.000"}));
    for (const Got& g : got) {
        EXPECT_EQ(g.task, "standin_audio");
        if (g.action == bdvd_audio_output_action_buffer_done) {
            EXPECT_EQ(g.sound.context, &owner);
        }
    }
    EXPECT_EQ(got.back().sound.restart, 0u);
    EXPECT_EQ(DoneCount(2), 4u) << "the count is of the buffers done since the last ask";
    EXPECT_EQ(DoneCount(2), 0u);
    const auto info = standin::audio::Sound(2);
    EXPECT_EQ(info.play, standin::audio::SoundPlay::Stopped) << "a streamed sound that ran dry stops";
    // The running total is not reset by asking: 1 + 4 buffers, against the 4 that the last ask
    // returned.
    EXPECT_EQ(info.done_total, 5u);
    EXPECT_EQ(standin::audio::SoundsPlayed().size(), 1u);
}

// The buffer lasts 100 ms: 40 ms play, the pause holds for 1000 ms, and the remaining 60 ms follow
// the resume. Its notice is therefore due at 40 + 1000 + 60 = 1100 ms after the first start.
TEST_F(AudioTest, PauseHoldsTheSamplesAndTheirNotices) {
    ASSERT_EQ(OpenStreamed(3), bdvd_ok);
    ASSERT_EQ(Add(3, kTenthSecond), bdvd_ok);
    const u64 t0 = NowUs();
    ASSERT_EQ(bdvd_audio_output_start_sound(3, 1, 0), bdvd_ok);
    RunMs(40);
    ASSERT_EQ(bdvd_audio_output_pause_sound(3), bdvd_ok);
    RunMs(1000);
    // Were the clock to run on during the pause, the notice due at 100 ms would be here.
    EXPECT_TRUE(rec_.take().empty());
    EXPECT_EQ(Position(3), 40u * 192u) << "40 ms of samples played";
    ASSERT_EQ(bdvd_audio_output_start_sound(3, 1, 0), bdvd_ok);  // resumes
    RunMs(1000);
    EXPECT_EQ(Lines(rec_.take(), t0), (Strings{"buffer done 3 +1100.000", "finished 3 +1100.000"}));
    EXPECT_EQ(standin::audio::SoundsPlayed().size(), 1u) << "a resume is no new start";
}

// An empty queue at the start does not count as having run dry, so no finish is raised. Playing
// time begins with the data: added at 500 ms, the 100 ms buffer ends at 600 ms.
TEST_F(AudioTest, AStreamedSoundStartedWithoutDataWaitsForIt) {
    ASSERT_EQ(OpenStreamed(4), bdvd_ok);
    const u64 t0 = NowUs();
    ASSERT_EQ(bdvd_audio_output_start_sound(4, 1, 0), bdvd_ok);
    RunMs(500);
    EXPECT_TRUE(rec_.take().empty());
    ASSERT_EQ(Add(4, kTenthSecond), bdvd_ok);
    RunMs(500);
    EXPECT_EQ(Lines(rec_.take(), t0), (Strings{"buffer done 4 +600.000", "finished 4 +600.000"}));
}

// Contrasts the two ways to end a sound early. Stopping raises a done notice for each buffer still
// queued and keeps the sound open; closing raises only the closed notice and frees the number for
// another open.
TEST_F(AudioTest, StopReleasesTheQueueAndCloseDropsIt) {
    ASSERT_EQ(OpenStreamed(5), bdvd_ok);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Add(5, kTenthSecond), bdvd_ok);
    const u64 t0 = NowUs();
    ASSERT_EQ(bdvd_audio_output_start_sound(5, 1, 0), bdvd_ok);
    RunMs(150);
    ASSERT_EQ(bdvd_audio_output_stop_sound(5), bdvd_ok);
    RunMs(500);
    // The first buffer played out at 100 ms. The second, half played, and the third, untouched,
    // are released at the moment of the stop, and the stopped notice comes after them.
    EXPECT_EQ(Lines(rec_.take(), t0), (Strings{"buffer done 5 +100.000", "buffer done 5 +150.000",
                                               "buffer done 5 +150.000", "stopped 5 +150.000"}));
    // Buffers released by the stop count as done just like the one that was played.
    EXPECT_EQ(DoneCount(5), 3u);

    // Closing hands the queued buffers back to the caller without notices.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(Add(5, kTenthSecond), bdvd_ok);
    // Starting again needs no new open, because the stop left the sound open with an empty queue.
    ASSERT_EQ(bdvd_audio_output_start_sound(5, 1, 0), bdvd_ok);
    ASSERT_EQ(bdvd_audio_output_close_sound(5), bdvd_ok);
    RunMs(500);
    // Times are still measured from the first start: 150 ms up to the stop and 500 ms after it put
    // the close at 650 ms.
    EXPECT_EQ(Lines(rec_.take(), t0), Strings{"closed 5 +650.000"});
    EXPECT_EQ(standin::audio::Sound(5).play, standin::audio::SoundPlay::Closed);
    EXPECT_EQ(bdvd_audio_output_close_sound(5), bdvd_ok) << "closing a closed sound does nothing";
    RunMs(10);
    EXPECT_TRUE(rec_.take().empty());
    // A closed number can be opened again, whereas opening one that is still open is refused.
    EXPECT_EQ(OpenStreamed(5), bdvd_ok);
}

TEST_F(AudioTest, AMemorySoundPlaysToItsEndOrRoundAndRound) {
    std::vector<u8> clip(9600);  // 50 ms
    // Data and a size given at open make this a memory sound, which plays straight from clip, so
    // clip has to outlive the playing.
    const bdvd_audio_sound_settings s{clip.data(), static_cast<u32>(clip.size()), 16, kRate, 2, false,
                                      nullptr};
    ASSERT_EQ(bdvd_audio_output_open_sound(&s, 6), bdvd_ok);
    EXPECT_NE(Add(6, kTenthSecond), bdvd_ok) << "a memory sound takes no buffers";
    const u64 t0 = NowUs();
    ASSERT_EQ(bdvd_audio_output_start_sound(6, 1, 0), bdvd_ok);
    RunMs(25);
    // 25 ms at 192 bytes a millisecond is 4800 bytes, the middle of the clip.
    EXPECT_EQ(Position(6), 4800u);
    RunMs(100);
    EXPECT_EQ(Lines(rec_.take(), t0), Strings{"finished 6 +50.000"});
    // Reaching the end puts the position back to the start, so the next start plays the whole
    // clip.
    EXPECT_EQ(Position(6), 0u);

    const u64 t1 = NowUs();
    // With this repeat value the clip goes round until it is stopped, where 1 plays it once.
    ASSERT_EQ(bdvd_audio_output_start_sound(6, 0x800000, 0), bdvd_ok);
    RunMs(520);
    EXPECT_TRUE(rec_.take().empty()) << "a repeating sound never finishes";
    // 520 ms is ten rounds of 50 ms and 20 ms into the eleventh. The position is counted within
    // the clip and not over all rounds, hence 20 * 192 = 3840.
    EXPECT_EQ(Position(6), 20u * 192u);
    ASSERT_EQ(bdvd_audio_output_stop_sound(6), bdvd_ok);
    RunMs(10);
    EXPECT_EQ(Lines(rec_.take(), t1), Strings{"stopped 6 +520.000"});

    // One byte past the 9600 of the clip is refused.
    EXPECT_NE(bdvd_audio_output_set_sound_play_pos(6, 9601), bdvd_ok);
    // The position set on a stopped sound is where the next start begins. From 4800 there are 4800
    // bytes left, so the finish comes 25 ms after t2 and not 50.
    ASSERT_EQ(bdvd_audio_output_set_sound_play_pos(6, 4800), bdvd_ok);
    const u64 t2 = NowUs();
    ASSERT_EQ(bdvd_audio_output_start_sound(6, 1, 0), bdvd_ok);
    RunMs(100);
    EXPECT_EQ(Lines(rec_.take(), t2), Strings{"finished 6 +25.000"});
}

TEST_F(AudioTest, SoundCallsRefuseWhatCannotBePlayed) {
    // Made before the first refused call, so that the messages looked for at the end are captured.
    LogCapture log;
    u8 pcm[4] = {};
    const bdvd_audio_sound_settings odd{nullptr, 0, 12, kRate, 2, false, nullptr};
    // A size without data is neither a streamed sound nor a memory sound.
    const bdvd_audio_sound_settings sizeOnly{nullptr, 100, 16, kRate, 2, false, nullptr};
    // Numbers 1 and 10 are refused, while the tests here open 2 to 8.
    EXPECT_NE(OpenStreamed(1), bdvd_ok);
    EXPECT_NE(OpenStreamed(10), bdvd_ok);
    // The number is a good one here, so the refusal must come from the settings. The failed opens
    // must also leave sound 2 closed: the start below is refused as not open, and the proper open
    // then succeeds.
    EXPECT_NE(bdvd_audio_output_open_sound(&odd, 2), bdvd_ok);
    EXPECT_NE(bdvd_audio_output_open_sound(&sizeOnly, 2), bdvd_ok);
    EXPECT_NE(bdvd_audio_output_open_sound(nullptr, 2), bdvd_ok);
    EXPECT_NE(bdvd_audio_output_start_sound(2, 1, 0), bdvd_ok) << "not open";
    ASSERT_EQ(OpenStreamed(2), bdvd_ok);
    EXPECT_NE(OpenStreamed(2), bdvd_ok) << "already open";
    // The repeat argument takes 1 or the endless value and nothing between; 2 does not mean play
    // twice.
    EXPECT_NE(bdvd_audio_output_start_sound(2, 2, 0), bdvd_ok);
    EXPECT_NE(bdvd_audio_output_add_sound_buffer(2, nullptr, 4), bdvd_ok);
    EXPECT_NE(bdvd_audio_output_add_sound_buffer(2, pcm, 0), bdvd_ok);
    EXPECT_NE(bdvd_audio_output_set_sound_play_pos(2, 0), bdvd_ok)
        << "a streamed sound has no position to set";
    EXPECT_NE(bdvd_audio_output_check_sound_buffers(2, nullptr), bdvd_ok);
    EXPECT_TRUE(log.contains("bdvd_audio_output_open_sound: sound 1: no such sound"));
    EXPECT_TRUE(log.contains("unplayable format (12 bits"));
    EXPECT_TRUE(log.contains("sound 2: already open"));
    EXPECT_TRUE(log.contains("repeat 0x2 is neither"));
    // The refused adds must leave nothing behind in the queue.
    EXPECT_EQ(standin::audio::Sound(2).queued, 0u);
}

// Each row gives the outputs a sink's capabilities and checks the status raised in answer. The
// second half changes the configuration and checks which changes raise a status at all.
TEST_F(AudioTest, HdmiStatusFollowsTheSinkAndTheHdmiOutput) {
    struct Case {
        const char* name;
        // Set when the row passes a null pointer instead of caps, which withdraws the
        // capabilities.
        bool null;
        bdvd_hdmi_audio_capabilities caps;
        u32 coding, mode, rate, channels;
    };
    bdvd_hdmi_audio_capabilities stereo48{}, surround44{}, noPcm{}, invalid{};
    stereo48.valid = 1;
    stereo48.descriptor[bdvd_edid_audio_pcm] = {1, 2, 0x07, 0x07};
    surround44.valid = 1;
    // Against stereo48 the rate mask loses bit 2, from 0x07 to 0x03, and with it 48 kHz, so the
    // status falls back to 44100. The sink offers eight channels, yet the status still reports
    // two.
    surround44.descriptor[bdvd_edid_audio_pcm] = {1, 8, 0x03, 0x07};
    noPcm.valid = 1;
    noPcm.descriptor[bdvd_edid_audio_ac3] = {1, 6, 0x07, 80};
    // Keeps a good LPCM descriptor and clears only the valid flag, so the row fails if the
    // descriptors are read without looking at the flag.
    invalid = stereo48;
    invalid.valid = 0;
    const Case cases[] = {
        {"stereo sink", false, stereo48, bdvd_edid_audio_pcm, 0, 48000, 2},
        {"surround sink without 48 kHz", false, surround44, bdvd_edid_audio_pcm, 0, 44100, 2},
        {"no LPCM", false, noPcm, bdvd_edid_audio_none, 6, 0, 0},
        {"record not valid", false, invalid, bdvd_edid_audio_none, 6, 0, 0},
        {"withdrawn", true, {}, bdvd_edid_audio_none, 6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(bdvd_audio_output_set_hdmi_capabilities(c.null ? nullptr : &c.caps), bdvd_ok);
        // The status comes through the platform's task, so time has to run before it can be taken.
        RunMs(1);
        const auto got = rec_.take();
        // Exactly one status for each call, even when nothing differs: the last three rows expect
        // the same status and each still raises its own.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].action, bdvd_audio_output_action_hdmi_status_change);
        EXPECT_EQ(got[0].hdmi.audio.coding, c.coding);
        EXPECT_EQ(got[0].hdmi.audio.digital_out_mode, c.mode);
        EXPECT_EQ(got[0].hdmi.audio.sample_rate, c.rate);
        // Only the low byte of channel_info is compared, as that is where the channel count is.
        EXPECT_EQ(got[0].hdmi.audio.channel_info & 0xFF, c.channels);
        EXPECT_EQ(got[0].hdmi.defer, 1);
        EXPECT_EQ(standin::audio::HdmiCapabilities().has_value(), !c.null);
    }

    // The configuration raises a change only when the HDMI output's setting changes.
    ASSERT_EQ(bdvd_audio_output_set_hdmi_capabilities(&stereo48), bdvd_ok);
    // Statuses carried a defer of 1 until here; those raised by the configuration changes below
    // must carry 0.
    standin::audio::SetHdmiStatusDefer(0);
    bdvd_audio_output_config config{};
    ASSERT_EQ(bdvd_audio_output_get_config(&config), bdvd_ok);
    // Unrelated to HDMI, so this set must raise nothing. The three actions expected below are the
    // capabilities call, the mode change and the disabling.
    config.speaker_processing = 1;
    ASSERT_EQ(bdvd_audio_output_set_config(&config), bdvd_ok);
    config.hdmi.mode = 3;
    ASSERT_EQ(bdvd_audio_output_set_config(&config), bdvd_ok);
    config.hdmi.disabled = 1;
    ASSERT_EQ(bdvd_audio_output_set_config(&config), bdvd_ok);
    RunMs(1);
    const auto got = rec_.take();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].hdmi.audio.digital_out_mode, 3u);
    EXPECT_EQ(got[1].hdmi.defer, 0);
    // Disabling the output gives a coding of none although the sink still offers LPCM.
    EXPECT_EQ(got[2].hdmi.audio.coding, static_cast<u32>(bdvd_edid_audio_none));
    // Five rows and the call after the loop.
    EXPECT_EQ(standin::audio::HdmiCapabilityCalls(), 6u);
}

// Injected actions take the same path to the callback as real ones and arrive in the order of
// injection, so the indexes below follow the calls.
TEST_F(AudioTest, InjectedActionsReachTheCallbackWithTheirData) {
    bdvd_audio_output_codec_error error{};
    error.correction_needed = 1;
    error.new_format = bdvd_audio_format_ac3;
    error.new_channels = 6;
    error.new_sampling_rate = 48000;
    error.previous_format = bdvd_audio_format_lpcm_bd;
    standin::audio::InjectCodecError(error);
    bdvd_audio_output_hdmi_status status{};
    status.audio.coding = bdvd_edid_audio_ac3;
    status.defer = 1;
    standin::audio::InjectHdmiStatusChange(status);
    int owner = 0;
    // Sound 7 has to be open with a context here: the injection passes only a number and a restart
    // flag, and the event must still arrive with the context given at open.
    ASSERT_EQ(OpenStreamed(7, &owner), bdvd_ok);
    standin::audio::InjectSoundEvent(bdvd_audio_output_action_sound_finished, 7, 1);
    standin::audio::InjectSoundEvent(bdvd_audio_output_action_buffer_done, 7, 0);
    RunMs(1);
    const auto got = rec_.take();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].codec.new_channels, 6);
    EXPECT_EQ(got[0].codec.previous_format, bdvd_audio_format_lpcm_bd);
    EXPECT_EQ(got[1].hdmi.audio.coding, static_cast<u32>(bdvd_edid_audio_ac3));
    EXPECT_EQ(got[2].sound.restart, 1u);
    EXPECT_EQ(got[3].sound.context, &owner);
    EXPECT_EQ(standin::audio::Actions().size(), 4u);
}

// The engine frees the callback's context once the outputs are closed, so
// the close returns only after a delivery under way has ended, and what was
// still to be delivered goes nowhere; a close from inside the callback does
// not wait for itself.
struct SlowActions {
    // Atomic because the callback's task writes them while the test polls. Entered 1 with done 0
    // means that a delivery is under way.
    std::atomic<int> entered{0};
    std::atomic<int> done{0};
    bool closeFromInside = false;
    static void Fn(bdvd_audio_output_action_e, void*, void* self) {
        auto* me = static_cast<SlowActions*>(self);
        ++me->entered;
        (void)OS_TaskDelayMsec(40);
        // Called before done is raised. If this close waited for the running callback, it would
        // wait for itself and done would stay 0.
        if (me->closeFromInside) bdvd_audio_output_close();
        ++me->done;
    }
};

TEST_F(AudioTest, ClosingTheOutputsWaitsForADeliveryInProgress) {
    for (const bool fromInside : {false, true}) {
        SCOPED_TRACE(fromInside ? "closed by the callback" : "closed by the engine");
        // The fixture has already opened the outputs with rec_, so they are closed to be opened
        // again with slow as the receiver.
        bdvd_audio_output_close();
        SlowActions slow;
        slow.closeFromInside = fromInside;
        bdvd_audio_output_open_settings open{SlowActions::Fn, &slow, {}};
        ASSERT_EQ(bdvd_audio_output_get_default_config(&open.config), bdvd_ok);
        ASSERT_EQ(bdvd_audio_output_open(&open), bdvd_ok);
        // The log of actions carries on across closes and over both rounds, so this round's three
        // are found relative to its length now.
        const size_t before = standin::audio::Actions().size();
        for (u32 sound = 2; sound <= 4; ++sound)  // one batch of three
            standin::audio::InjectSoundEvent(bdvd_audio_output_action_sound_finished, sound, 0);
        // Steps a millisecond at a time to catch the callback inside its 40 ms delay. The limit of
        // 100 steps makes a missing delivery fail the assert below instead of looping forever.
        for (int i = 0; i < 100 && !slow.entered; ++i) RunMs(1);
        ASSERT_EQ(slow.entered, 1);
        if (!fromInside) {
            // Called from the test's side while the callback sleeps, so it must block until done
            // is raised; the check straight after it leaves no time for that to happen later.
            bdvd_audio_output_close();
            EXPECT_EQ(slow.done, 1) << "the close returned while the callback still ran";
        }
        for (int i = 0; i < 100 && !slow.done; ++i) RunMs(1);
        // Gives the other two events time to arrive wrongly while slow still exists.
        RunMs(100);
        EXPECT_EQ(slow.entered, 1) << "delivered after the close";
        const auto actions = standin::audio::Actions();
        ASSERT_EQ(actions.size(), before + 3);
        // All three are logged, but only the one under way when the outputs closed counts as
        // delivered.
        EXPECT_TRUE(actions[before].delivered);
        EXPECT_FALSE(actions[before + 1].delivered);
        EXPECT_FALSE(actions[before + 2].delivered);
    }
}

TEST_F(AudioTest, MuteAndLevelsAreKeptPerOutputAndStream) {
    // Both switches go on and then only the all-outputs one goes off. HDMI stays muted by its own
    // switch, which shows that the common switch does not overwrite the single ones.
    ASSERT_EQ(bdvd_audio_output_set_mute(bdvd_audio_output_all, true, 0), bdvd_ok);
    ASSERT_EQ(bdvd_audio_output_set_mute(bdvd_audio_output_hdmi, true, 0), bdvd_ok);
    ASSERT_EQ(bdvd_audio_output_set_mute(bdvd_audio_output_all, false, 0), bdvd_ok);
    bool muted = true;
    ASSERT_EQ(bdvd_audio_output_get_mute(bdvd_audio_output_stereo_a, &muted), bdvd_ok);
    EXPECT_FALSE(muted) << "the all-outputs switch is a switch of its own";
    ASSERT_EQ(bdvd_audio_output_get_mute(bdvd_audio_output_hdmi, &muted), bdvd_ok);
    EXPECT_TRUE(muted);

    // One gain for each of eight channels, all different, so a swapped or dropped channel would
    // show.
    const u32 gains[8] = {BDVD_AUDIO_UNITY, BDVD_AUDIO_UNITY / 2, 0, 1, 2, 3, 4, 5};
    u32 back[8] = {};
    ASSERT_EQ(bdvd_audio_output_set_volume(bdvd_audio_output_spdif, gains), bdvd_ok);
    ASSERT_EQ(bdvd_audio_output_get_volume(bdvd_audio_output_spdif, back), bdvd_ok);
    EXPECT_TRUE(std::equal(gains, gains + 8, back));
    ASSERT_EQ(bdvd_audio_output_get_volume(bdvd_audio_output_stereo_a, back), bdvd_ok);
    EXPECT_EQ(back[0], BDVD_AUDIO_UNITY);

    // Stream 10 is accepted here and 11 is refused below, which marks the end of the range.
    ASSERT_EQ(bdvd_audio_output_set_stream_mute(10, true, true), bdvd_ok);
    ASSERT_EQ(bdvd_audio_output_set_stream_volume(2, BDVD_AUDIO_UNITY / 4), bdvd_ok);
    ASSERT_EQ(bdvd_audio_output_set_stream_pan(3, -100, 200), bdvd_ok);
    i32 balance = 0, fade = 0;
    ASSERT_EQ(bdvd_audio_output_get_stream_pan(3, &balance, &fade), bdvd_ok);
    EXPECT_EQ(balance, -100);
    EXPECT_EQ(fade, 200);
    const auto stream10 = standin::audio::Stream(10);
    EXPECT_TRUE(stream10.muted);
    EXPECT_TRUE(stream10.mute_flag);
    EXPECT_EQ(standin::audio::Stream(2).volume, BDVD_AUDIO_UNITY / 4);
    // A stream that nobody touched keeps unity gain, up to its last channel.
    EXPECT_EQ(standin::audio::Stream(0).channel_volume[7], BDVD_AUDIO_UNITY);

    LogCapture log;
    EXPECT_NE(bdvd_audio_output_set_stream_volume(11, 0), bdvd_ok);
    EXPECT_NE(bdvd_audio_output_set_mute(static_cast<bdvd_audio_output_e>(6), true, 0), bdvd_ok);
    EXPECT_NE(bdvd_audio_output_get_mute(bdvd_audio_output_hdmi, nullptr), bdvd_ok);
    EXPECT_TRUE(log.contains("no mixer stream 11"));
    EXPECT_TRUE(log.contains("no audio output 6"));
}

TEST_F(AudioTest, TheConfigurationBelongsToTheOpenOutputs) {
    bdvd_audio_output_config config{};
    ASSERT_EQ(bdvd_audio_output_get_config(&config), bdvd_ok);
    EXPECT_EQ(config.hdmi_audio_level, 1u);
    EXPECT_EQ(config.level[7], 0u);  // no trim
    // Picks fields far apart, two of them inside arrays, so a set that kept only part of the
    // structure would be noticed.
    config.internal_mixer_mode = 2;
    config.mixer_stream[9][3] = 1;
    config.aux_switches[2] = 7;
    ASSERT_EQ(bdvd_audio_output_set_config(&config), bdvd_ok);
    bdvd_audio_output_config back{};
    ASSERT_EQ(bdvd_audio_output_get_config(&back), bdvd_ok);
    EXPECT_EQ(std::memcmp(&back, &config, sizeof config), 0) << "every field as set";

    // Closing (twice, as the engine's teardown does) closes the sounds without a word.
    ASSERT_EQ(OpenStreamed(8), bdvd_ok);
    bdvd_audio_output_close();
    bdvd_audio_output_close();
    EXPECT_FALSE(standin::audio::OutputsOpen());
    EXPECT_EQ(standin::audio::Sound(8).play, standin::audio::SoundPlay::Closed);
    LogCapture log;
    EXPECT_NE(bdvd_audio_output_get_config(&back), bdvd_ok);
    EXPECT_TRUE(log.contains("bdvd_audio_output_get_config: the audio outputs are not open"));
    RunMs(10);
    EXPECT_TRUE(rec_.take().empty());

    // A later open brings its own callback.
    ActionRecorder other;
    bdvd_audio_output_open_settings open{ActionRecorder::Fn, &other, {}};
    ASSERT_EQ(bdvd_audio_output_open(&open), bdvd_ok);
    // Used as an easy way to raise one action: withdrawing the capabilities raises a status, and
    // it must reach the new recorder.
    ASSERT_EQ(bdvd_audio_output_set_hdmi_capabilities(nullptr), bdvd_ok);
    RunMs(1);
    EXPECT_EQ(other.take().size(), 1u);
    // The fixture's open and the one above.
    EXPECT_EQ(standin::audio::OutputOpens(), 2u);
}

TEST_F(AudioTest, DecoderAudioSettingsAreKeptPerDecoder) {
    int one = 0, two = 0;
    // The addresses serve only as two distinct keys. Nothing may read through them, as there is no
    // decoder behind them.
    auto* first = reinterpret_cast<bdvd_decode*>(&one);
    auto* second = reinterpret_cast<bdvd_decode*>(&two);
    bdvd_decode_audio_settings s{};
    // Filled with nonzero bytes first, so a zero output_mode afterwards must have been written by
    // the get.
    std::memset(&s, 0x7F, sizeof s);
    ASSERT_EQ(bdvd_decode_audio_get(first, &s), bdvd_ok);
    EXPECT_EQ(s.output_mode, 0u) << "defaults before the first set";
    s.output_switch = 1;
    s.output_mode = 6;
    s.drc_enable_mode = 2;
    ASSERT_EQ(bdvd_decode_audio_set(first, &s), bdvd_ok);
    bdvd_decode_audio_settings back{};
    ASSERT_EQ(bdvd_decode_audio_get(first, &back), bdvd_ok);
    EXPECT_EQ(back.output_mode, 6u);
    EXPECT_EQ(back.drc_enable_mode, 2u);
    // The second decoder still has its defaults after the first was changed.
    ASSERT_EQ(bdvd_decode_audio_get(second, &back), bdvd_ok);
    EXPECT_EQ(back.output_mode, 0u);
    standin::audio::ForgetDecoder(first);
    EXPECT_FALSE(standin::audio::DecoderAudio(first).has_value());
    EXPECT_NE(bdvd_decode_audio_set(nullptr, &s), bdvd_ok);
}

}  // namespace
