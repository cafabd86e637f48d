// Interactive sounds on the stand-in platform: the argument checks, the life
// of a memory sound and of a streamed one, stop and close waiting for the
// platform's reports (and timing out without them), the buffers of a streamed
// sound with a full platform queue, and reports that arrive for an earlier
// use of a sound number, that were dropped, or that are of sounds others
// opened on the same numbers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "decoder/standin_audio.h"
#include "recorders/log_capture.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "sound_fixture.h"

namespace {

namespace audio = standin::audio;
using SoundConfig = _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG;

// ---- argument checks ----------------------------------------------------------------

struct SoundCall {
    const char* name;
    std::function<u32(void*, u32)> call;
    bool logsBadId;
};

std::vector<SoundCall> AllCalls() {
    static SoundConfig config{nullptr, 0, 16, 48000, 2, 0, 0};
    static u8 buffer[4];
    static u32 word;
    return {
        {"PEiConfigureAMOpenSound", [](void* pe, u32 id) { return PEiConfigureAMOpenSound(pe, &config, id); },
         true},
        {"PEiConfigureAMPlaySound", PEiConfigureAMPlaySound, true},
        {"PEiConfigureAMPauseSound", PEiConfigureAMPauseSound, true},
        {"PEiConfigureAMStopSound", PEiConfigureAMStopSound, true},
        {"PEiConfigureAMCloseSound", PEiConfigureAMCloseSound, false},
        {"PEiConfigureAMPushBuffer",
         [](void* pe, u32 id) { return PEiConfigureAMPushBuffer(pe, id, buffer, sizeof buffer); }, true},
        {"PEiConfigureAMGetBufferDoneCount",
         [](void* pe, u32 id) { return PEiConfigureAMGetBufferDoneCount(pe, id, &word); }, true},
        {"PEiConfigureAMSetSoundPosition",
         [](void* pe, u32 id) { return PEiConfigureAMSetSoundPosition(pe, id, 0); }, true},
        {"PEiConfigureAMGetSoundPosition",
         [](void* pe, u32 id) { return PEiConfigureAMGetSoundPosition(pe, id, &word); }, true},
        {"PEiConfigureAMGetSoundState",
         [](void* pe, u32 id) { return PEiConfigureAMGetSoundState(pe, id, &word); }, true},
    };
}

TEST(SoundChecks, HandleConfigurationAndIdAreCheckedFirstInThatOrder) {
    tagPEHANDLE noConfig{};  // a PE handle whose configuration does not exist
    tagICONFIGUREHANDLE config{};
    tagPEHANDLE withConfig{};  // no platform lock and no platform: only the checks can pass
    withConfig.hIConfigure = &config;
    for (const SoundCall& c : AllCalls()) {
        SCOPED_TRACE(c.name);
        struct Row {
            void* pe;
            u32 id;
            u32 result;
            const char* line;  // null: no line
        };
        const Row rows[] = {
            {nullptr, 1, PE_INVALID_HANDLE, " -- PE_INVALID_HANDLE"},
            {&noConfig, 10, PE_INVALID_STATE, " -- PE_INVALID_STATE"},
            {&withConfig, 1, PE_INVALID_PARAM, c.logsBadId ? " -- PE_INVALID_PARAM" : nullptr},
            {&withConfig, 10, PE_INVALID_PARAM, c.logsBadId ? " -- PE_INVALID_PARAM" : nullptr},
            {&withConfig, 0xFFFFFFFF, PE_INVALID_PARAM, c.logsBadId ? " -- PE_INVALID_PARAM" : nullptr},
        };
        for (const Row& r : rows) {
            LogCapture cap;
            EXPECT_EQ(c.call(r.pe, r.id), r.result) << "id " << r.id;
            if (r.line)
                EXPECT_TRUE(cap.contains(std::string(c.name) + r.line)) << cap.text();
            else
                EXPECT_EQ(cap.text(), "");
        }
    }
}

TEST(SoundChecks, NullOutputsAndParameters) {
    tagICONFIGUREHANDLE config{};
    tagPEHANDLE pe{};
    pe.hIConfigure = &config;
    config.soundBufferDoneSem[4] = 1;  // looks streamed, so that the null checks are reached
    {
        LogCapture cap;
        EXPECT_EQ(PEiConfigureAMOpenSound(&pe, nullptr, 4), PE_NULL_POINTER);
        EXPECT_TRUE(cap.contains("PEiConfigureAMOpenSound -- PE_NULL_POINTER"));
    }
    {
        LogCapture cap;
        EXPECT_EQ(PEiConfigureAMPushBuffer(&pe, 4, nullptr, 16), PE_NULL_POINTER);
        EXPECT_TRUE(cap.contains("PEiConfigureAMPushBuffer -- PE_NULL_POINTER"));
    }
    {
        LogCapture cap;
        EXPECT_EQ(PEiConfigureAMGetSoundState(&pe, 4, nullptr), PE_NULL_POINTER);
        EXPECT_EQ(cap.text(), "PEiConfigureAMGetSoundState -- PE_NULL_POINTER\n") << "a bare line";
    }
    {
        LogCapture cap;
        EXPECT_EQ(PEiConfigureAMGetBufferDoneCount(&pe, 4, nullptr), PE_NULL_POINTER);
        EXPECT_EQ(PEiConfigureAMGetSoundPosition(&pe, 4, nullptr), PE_NULL_POINTER);
        EXPECT_EQ(cap.text(), "");
    }
    // A sound without a buffer-done semaphore takes no buffers, whatever the buffer.
    config.soundBufferDoneSem[4] = 0;
    for (const void* buffer : {static_cast<const void*>(&config), static_cast<const void*>(nullptr)}) {
        LogCapture cap;
        EXPECT_EQ(PEiConfigureAMPushBuffer(&pe, 4, buffer, 16), PE_INVALID_STATE);
        EXPECT_TRUE(cap.contains("PEiConfigureAMPushBuffer -- PE_INVALID_STATE"));
    }
    u32 count = 7;
    LogCapture cap;
    EXPECT_EQ(PEiConfigureAMGetBufferDoneCount(&pe, 4, &count), PE_INVALID_STATE);
    EXPECT_TRUE(cap.contains("PEiConfigureAMGetBufferDoneCount -- PE_INVALID_STATE"));
    EXPECT_EQ(count, 7u);
}

// ---- a memory sound -------------------------------------------------------------

TEST_F(SoundTest, MemorySoundGoesThroughItsStatesAndReportsEndAndClose) {
    const std::vector<u8> samples(100 * kBytesPerMs);  // 100 ms
    const SoundConfig config = Memory(samples, 0xC0DE);
    u32 state = 99;
    ASSERT_EQ(PEiConfigureAMGetSoundState(pe(), 3, &state), PE_SUCCESS);
    EXPECT_EQ(state, PE_SOUND_STATE_CLOSED);

    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &config, 3), PE_SUCCESS);
    const audio::SoundInfo opened = audio::Sound(3);
    EXPECT_TRUE(opened.memory);
    EXPECT_EQ(opened.settings.data, samples.data());
    EXPECT_EQ(opened.settings.size, samples.size());
    EXPECT_EQ(opened.settings.bits_per_sample, 16);
    EXPECT_EQ(opened.settings.sampling_rate, 48000u);
    EXPECT_EQ(opened.settings.channels, 2);
    EXPECT_EQ(opened.settings.buffer_done_context, nullptr);
    EXPECT_EQ(h().soundBufferDoneSem[3], 0u);
    EXPECT_EQ(h().soundChannels[3], 2);
    EXPECT_EQ(h().soundContext[3], 0xC0DEu);

    struct Step {
        const char* what;
        u32 (*call)(void*, u32);
        u32 state;
        audio::SoundPlay platform;
    };
    const Step steps[] = {
        {"play", PEiConfigureAMPlaySound, PE_SOUND_STATE_PLAYING, audio::SoundPlay::Playing},
        {"pause", PEiConfigureAMPauseSound, PE_SOUND_STATE_PAUSED, audio::SoundPlay::Paused},
        {"resume", PEiConfigureAMPlaySound, PE_SOUND_STATE_PLAYING, audio::SoundPlay::Playing},
        {"stop", PEiConfigureAMStopSound, PE_SOUND_STATE_OPEN, audio::SoundPlay::Stopped},
    };
    LogCapture cap;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(s.call(pe(), 3), PE_SUCCESS);
        ASSERT_EQ(PEiConfigureAMGetSoundState(pe(), 3, &state), PE_SUCCESS);
        EXPECT_EQ(state, s.state);
        EXPECT_EQ(audio::Sound(3).play, s.platform);
    }
    EXPECT_FALSE(cap.contains("timed out")) << cap.text();
    EXPECT_EQ(audio::SoundsPlayed().size(), 1u) << "a resume is not a new start";
    ASSERT_EQ(events_.Of(PE_EVENT_SOUND_ENDED).size(), 1u);
    EXPECT_EQ(events_.Of(PE_EVENT_SOUND_ENDED)[0].words[0], 0xC0DEu);
    EXPECT_EQ(events_.Of(PE_EVENT_SOUND_ENDED)[0].words[1], 3u);

    // Played to its end: open again, and told.
    events_.Clear();
    ASSERT_EQ(PEiConfigureAMPlaySound(pe(), 3), PE_SUCCESS);
    ASSERT_TRUE(WaitUntil([&] { return h().soundState[3] == PE_SOUND_STATE_OPEN; }, 500));
    EXPECT_EQ(events_.Of(PE_EVENT_SOUND_ENDED).size(), 1u);

    ASSERT_EQ(PEiConfigureAMCloseSound(pe(), 3), PE_SUCCESS);
    EXPECT_EQ(h().soundState[3], PE_SOUND_STATE_CLOSED);
    EXPECT_EQ(h().soundChannels[3], 0);
    EXPECT_EQ(audio::Sound(3).play, audio::SoundPlay::Closed);
    const auto closed = events_.Of(PE_EVENT_SOUND_CLOSED);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].words[0], 0xC0DEu);
    EXPECT_EQ(closed[0].words[1], 3u);
}

TEST_F(SoundTest, PositionIsPassedThrough) {
    const std::vector<u8> samples(1000 * kBytesPerMs);
    const SoundConfig config = Memory(samples);
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &config, 5), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMSetSoundPosition(pe(), 5, 4800), PE_SUCCESS);
    u32 position = 0;
    ASSERT_EQ(PEiConfigureAMGetSoundPosition(pe(), 5, &position), PE_SUCCESS);
    EXPECT_EQ(position, 4800u);
    // Past the end the platform refuses, and the position read stays where it was.
    EXPECT_EQ(PEiConfigureAMSetSoundPosition(pe(), 5, static_cast<u32>(samples.size()) + 1), PE_FAILURE);
    ASSERT_EQ(PEiConfigureAMGetSoundPosition(pe(), 5, &position), PE_SUCCESS);
    EXPECT_EQ(position, 4800u);
}

TEST_F(SoundTest, PlatformRefusalsFailAndLeaveTheState) {
    u32 position = 77;
    // Nothing open at the platform.
    EXPECT_EQ(PEiConfigureAMPlaySound(pe(), 6), PE_FAILURE);
    EXPECT_EQ(PEiConfigureAMPauseSound(pe(), 6), PE_FAILURE);
    EXPECT_EQ(PEiConfigureAMGetSoundPosition(pe(), 6, &position), PE_FAILURE);
    EXPECT_EQ(position, 77u);
    EXPECT_EQ(h().soundState[6], PE_SOUND_STATE_CLOSED);

    // An open the platform refuses (12-bit samples) leaves the fields as they
    // were and no semaphore behind (the teardown's leak check).
    SoundConfig odd = Streamed(5);
    odd.bitsPerSample = 12;
    EXPECT_EQ(PEiConfigureAMOpenSound(pe(), &odd, 6), PE_FAILURE);
    EXPECT_EQ(h().soundState[6], PE_SOUND_STATE_CLOSED);
    EXPECT_EQ(h().soundBufferDoneSem[6], 0u);
    EXPECT_EQ(h().soundContext[6], 0u);

    // A streamed sound has no position to set.
    const SoundConfig streamed = Streamed();
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &streamed, 6), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureAMSetSoundPosition(pe(), 6, 0), PE_FAILURE);
    EXPECT_EQ(h().soundState[6], PE_SOUND_STATE_OPEN);
}

TEST_F(SoundTest, StopOnlyActsOnAPausedOrPlayingSound) {
    const std::vector<u8> samples(1000 * kBytesPerMs);
    const SoundConfig config = Memory(samples);
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &config, 2), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMPlaySound(pe(), 2), PE_SUCCESS);
    // Whatever the state says, the platform's playing sound is not touched
    // unless it says paused or playing.
    for (u32 state : {PE_SOUND_STATE_CLOSED, PE_SOUND_STATE_OPEN, PE_SOUND_STATE_STOPPING}) {
        h().soundState[2] = state;
        EXPECT_EQ(PEiConfigureAMStopSound(pe(), 2), PE_SUCCESS);
        EXPECT_EQ(audio::Sound(2).play, audio::SoundPlay::Playing) << "state " << state;
        EXPECT_EQ(h().soundState[2], state);
    }
    EXPECT_TRUE(events_.Of(PE_EVENT_SOUND_ENDED).empty());
}

// ---- waiting for the action task ---------------------------------------------------

TEST_F(ReportsTest, StopWithoutTheReportTimesOutAfter250MsAndForcesTheSoundOpen) {
    const std::vector<u8> samples(1000 * kBytesPerMs);
    const SoundConfig config = Memory(samples);
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &config, 7), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMPlaySound(pe(), 7), PE_SUCCESS);
    reports_.Silence(true);
    LogCapture cap;
    const u64 start = NowUs();
    EXPECT_EQ(PEiConfigureAMStopSound(pe(), 7), PE_SUCCESS);
    const u64 waited = NowUs() - start;
    EXPECT_GE(waited, 250000u);
    EXPECT_LT(waited, 300000u);
    EXPECT_TRUE(cap.contains("PEiConfigureAMStopSound() -- ERROR -- Sound 7 timed out!")) << cap.text();
    EXPECT_EQ(h().soundState[7], PE_SOUND_STATE_OPEN);
    EXPECT_EQ(audio::Sound(7).play, audio::SoundPlay::Stopped);
}

TEST_F(ReportsTest, CloseThatTimesOutLeavesTheSemaphoreToTheLateReport) {
    const SoundConfig config = Streamed(0x51);
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &config, 8), PE_SUCCESS);
    const u32 sem = h().soundBufferDoneSem[8];
    ASSERT_NE(sem, 0u);
    reports_.HoldClosed(true);
    LogCapture cap;
    EXPECT_EQ(PEiConfigureAMCloseSound(pe(), 8), PE_SUCCESS);
    EXPECT_TRUE(cap.contains("PEiConfigureAMCloseSound() -- ERROR -- Sound 8 timed out!")) << cap.text();
    EXPECT_EQ(h().soundState[8], PE_SOUND_STATE_CLOSED);
    EXPECT_EQ(h().soundChannels[8], 0);
    EXPECT_EQ(h().soundBufferDoneSem[8], sem);
    EXPECT_TRUE(events_.Of(PE_EVENT_SOUND_CLOSED).empty());

    ASSERT_TRUE(WaitUntil([&] { return reports_.Held() == 1; }));
    reports_.DeliverHeld();
    EXPECT_EQ(h().soundBufferDoneSem[8], 0u);  // deleted: the leak check would see it otherwise
    ASSERT_EQ(events_.Of(PE_EVENT_SOUND_CLOSED).size(), 1u);
    EXPECT_EQ(events_.Of(PE_EVENT_SOUND_CLOSED)[0].words[0], 0x51u);
}

// Reports for an earlier use of a sound number arrive after it was opened
// again: after a close that timed out, and when an open replaces a sound
// that was still open. Neither may close the sound now open.
TEST_F(ReportsTest, LateClosedReportsDoNotCloseTheSoundOpenedSince) {
    const SoundConfig first = Streamed(1);
    const SoundConfig second = Streamed(2);
    const SoundConfig third = Streamed(3);
    reports_.HoldClosed(true);

    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &first, 4), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMCloseSound(pe(), 4), PE_SUCCESS);  // times out
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &second, 4), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &third, 4), PE_SUCCESS);  // replaces the second
    ASSERT_TRUE(WaitUntil([&] { return reports_.Held() == 2; }));
    const u32 sem = h().soundBufferDoneSem[4];
    ASSERT_NE(sem, 0u);

    reports_.DeliverHeld();
    EXPECT_EQ(h().soundState[4], PE_SOUND_STATE_OPEN);
    EXPECT_EQ(h().soundChannels[4], 2);
    EXPECT_EQ(h().soundContext[4], 3u);
    EXPECT_EQ(h().soundBufferDoneSem[4], sem);
    EXPECT_TRUE(events_.Of(PE_EVENT_SOUND_CLOSED).empty());
    u8 buffer[960] = {};
    EXPECT_EQ(PEiConfigureAMPushBuffer(pe(), 4, buffer, sizeof buffer), PE_SUCCESS);

    // The sound now open is closed by its own report.
    reports_.HoldClosed(false);
    ASSERT_EQ(PEiConfigureAMCloseSound(pe(), 4), PE_SUCCESS);
    EXPECT_EQ(h().soundBufferDoneSem[4], 0u);
    ASSERT_EQ(events_.Of(PE_EVENT_SOUND_CLOSED).size(), 1u);
    EXPECT_EQ(events_.Of(PE_EVENT_SOUND_CLOSED)[0].words[0], 3u);
}

// A closed report the callback had to drop (the action queue was full)
// still ends its use: the close waiting for it times out once, and neither
// its semaphore nor the count of reports is left behind, so the next use of
// the number is closed by its own report. The drop comes while the close
// waits, or after it gave up.
TEST_F(ReportsTest, ADroppedClosedReportEndsItsUseAllTheSame) {
    for (const bool dropWhileWaiting : {true, false}) {
        SCOPED_TRACE(dropWhileWaiting ? "dropped while the close waits" : "dropped after the time-out");
        events_.Clear();
        OS_ACCOUNTING before{};
        OS_GetAccounting(&before);
        const SoundConfig lost = Streamed(0x10);
        ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &lost, 6), PE_SUCCESS);
        reports_.DropClosed(dropWhileWaiting);
        reports_.HoldClosed(!dropWhileWaiting);
        {
            LogCapture cap;
            ASSERT_EQ(PEiConfigureAMCloseSound(pe(), 6), PE_SUCCESS);
            EXPECT_TRUE(cap.contains("Sound 6 timed out!")) << cap.text();
        }
        if (!dropWhileWaiting) {
            ASSERT_TRUE(WaitUntil([&] { return reports_.Held() == 1; }));
            reports_.DropLastHeld();
        }
        reports_.DropClosed(false);
        reports_.HoldClosed(false);
        EXPECT_EQ(h().soundBufferDoneSem[6], 0u);
        OS_ACCOUNTING after{};
        OS_GetAccounting(&after);
        EXPECT_EQ(after.semaphores, before.semaphores) << "the lost use's semaphore is deleted";
        EXPECT_TRUE(events_.Of(PE_EVENT_SOUND_CLOSED).empty());

        const SoundConfig next = Streamed(0x20);
        ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &next, 6), PE_SUCCESS);
        LogCapture cap;
        ASSERT_EQ(PEiConfigureAMCloseSound(pe(), 6), PE_SUCCESS);
        EXPECT_FALSE(cap.contains("timed out")) << cap.text();
        EXPECT_EQ(h().soundBufferDoneSem[6], 0u);
        const auto closed = events_.Of(PE_EVENT_SOUND_CLOSED);
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0].words[0], 0x20u);
    }
}

// A full queue drops the newest report, and an older one of the same number
// may still be queued then: counting the dropped one first must not throw
// the count out of step.
TEST_F(ReportsTest, AReportDroppedBehindAnEarlierOneOfTheSameNumberKeepsTheCount) {
    const SoundConfig first = Streamed(1);
    const SoundConfig second = Streamed(2);
    reports_.HoldClosed(true);
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &first, 4), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &second, 4), PE_SUCCESS);  // closes the first at the platform
    ASSERT_EQ(PEiConfigureAMCloseSound(pe(), 4), PE_SUCCESS);          // times out
    ASSERT_TRUE(WaitUntil([&] { return reports_.Held() == 2; }));
    reports_.DropLastHeld();  // the second use's report is lost
    reports_.HoldClosed(false);
    reports_.DeliverHeld();  // the first use's report comes after that
    EXPECT_EQ(h().soundState[4], PE_SOUND_STATE_CLOSED);
    EXPECT_EQ(h().soundBufferDoneSem[4], 0u);

    events_.Clear();
    const SoundConfig third = Streamed(3);
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &third, 4), PE_SUCCESS);
    LogCapture cap;
    ASSERT_EQ(PEiConfigureAMCloseSound(pe(), 4), PE_SUCCESS);
    EXPECT_FALSE(cap.contains("timed out")) << cap.text();
    const auto closed = events_.Of(PE_EVENT_SOUND_CLOSED);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].words[0], 3u);
}

// Stream consumers, the speaker test and stream control open platform sounds
// 2 to 9 themselves, and their closes come to the same callback. A close of
// a sound of ours by one of them is ours to report; the close of their own
// sound on a number we do not use is neither counted nor announced.
TEST_F(SoundTest, ClosesOfSoundsOthersOpenedOnOurNumbers) {
    const std::vector<u8> samples(100 * kBytesPerMs);
    const bdvd_audio_sound_settings theirs{
        samples.data(), static_cast<u32>(samples.size()), 16, 48000, 2, false, nullptr};
    const auto settle = [] { (void)OS_TaskDelayMsec(20); };

    // Their sound on a number we closed before.
    const SoundConfig ours = Streamed(0x30);
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &ours, 2), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMCloseSound(pe(), 2), PE_SUCCESS);
    ASSERT_EQ(events_.Of(PE_EVENT_SOUND_CLOSED).size(), 1u);
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(bdvd_audio_output_open_sound(&theirs, 2), bdvd_ok);
        ASSERT_EQ(bdvd_audio_output_close_sound(2), bdvd_ok);
    }
    settle();
    EXPECT_EQ(events_.Of(PE_EVENT_SOUND_CLOSED).size(), 1u) << "their closes are not announced as ours";
    EXPECT_EQ(h().soundState[2], PE_SOUND_STATE_CLOSED);
    const SoundConfig again = Streamed(0x31);
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &again, 2), PE_SUCCESS);
    {
        LogCapture cap;
        ASSERT_EQ(PEiConfigureAMCloseSound(pe(), 2), PE_SUCCESS);
        EXPECT_FALSE(cap.contains("timed out")) << cap.text();
    }
    ASSERT_EQ(events_.Of(PE_EVENT_SOUND_CLOSED).size(), 2u);
    EXPECT_EQ(events_.Of(PE_EVENT_SOUND_CLOSED)[1].words[0], 0x31u);

    // Our sound closed by someone who clears every number.
    events_.Clear();
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &ours, 3), PE_SUCCESS);
    for (u32 n = 2; n <= 9; ++n) ASSERT_EQ(bdvd_audio_output_close_sound(n), bdvd_ok);
    ASSERT_TRUE(WaitUntil([&] { return h().soundState[3] == PE_SOUND_STATE_CLOSED; }));
    EXPECT_EQ(h().soundBufferDoneSem[3], 0u);
    const auto closed = events_.Of(PE_EVENT_SOUND_CLOSED);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].words[0], 0x30u);
    EXPECT_EQ(closed[0].words[1], 3u);
}

// Stream control's short silence plays on number 2 straight on the
// platform: its end, stopped or played out, is no end of a sound of ours. The
// number stays closed, nobody is told, and our next close of it does not wait
// for a closed report that cannot come.
TEST_F(SoundTest, TheEndOfASoundOthersPlayedOnANumberWeDoNotUseLeavesItClosed) {
    const std::vector<u8> samples(5 * kBytesPerMs);
    const bdvd_audio_sound_settings theirs{
        samples.data(), static_cast<u32>(samples.size()), 16, 48000, 2, false, nullptr};
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "played out");
        ASSERT_EQ(bdvd_audio_output_open_sound(&theirs, 2), bdvd_ok);
        ASSERT_EQ(bdvd_audio_output_start_sound(2, 1, 0), bdvd_ok);
        (void)OS_TaskDelayMsec(stopped ? 1 : 50);
        if (stopped) {
            ASSERT_EQ(bdvd_audio_output_stop_sound(2), bdvd_ok);
        }
        ASSERT_EQ(bdvd_audio_output_close_sound(2), bdvd_ok);
        (void)OS_TaskDelayMsec(20);
        EXPECT_EQ(h().soundState[2], PE_SOUND_STATE_CLOSED);
        EXPECT_TRUE(events_.Of(PE_EVENT_SOUND_ENDED).empty());
        LogCapture cap;
        const u64 start = NowUs();
        ASSERT_EQ(PEiConfigureAMCloseSound(pe(), 2), PE_SUCCESS);
        EXPECT_LT(NowUs() - start, 10000u);
        EXPECT_EQ(cap.errorLines(), std::vector<std::string>{}) << cap.text();
    }
    // Our own sound on the number still ends as ours.
    const SoundConfig ours = Memory(samples, 0x40);
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &ours, 2), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMPlaySound(pe(), 2), PE_SUCCESS);
    ASSERT_TRUE(WaitUntil([&] { return !events_.Of(PE_EVENT_SOUND_ENDED).empty(); }, 500));
    EXPECT_EQ(h().soundState[2], PE_SOUND_STATE_OPEN);
    EXPECT_EQ(events_.Of(PE_EVENT_SOUND_ENDED)[0].words[0], 0x40u);
}

TEST_F(SoundTest, ARepeatedClosedReportFindsNoSemaphore) {
    const SoundConfig config = Streamed(9);
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &config, 9), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMCloseSound(pe(), 9), PE_SUCCESS);
    peiConfigSoundClosed(&h(), 9);  // the platform reports it once more
    EXPECT_EQ(h().soundState[9], PE_SOUND_STATE_CLOSED);
    // It belongs to no use of ours: the sound's closing was announced once.
    EXPECT_EQ(events_.Of(PE_EVENT_SOUND_CLOSED).size(), 1u);
    // Counting stays in step: the next use is closed by its own report.
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &config, 9), PE_SUCCESS);
    LogCapture cap;
    ASSERT_EQ(PEiConfigureAMCloseSound(pe(), 9), PE_SUCCESS);
    EXPECT_FALSE(cap.contains("timed out"));
    EXPECT_EQ(h().soundBufferDoneSem[9], 0u);
}

TEST_F(SoundTest, TeardownReleaseDeletesWhatOpenSoundsStillHold) {
    const SoundConfig config = Streamed();
    OsLeakCheck leaks;
    for (u32 id : {2u, 5u}) ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &config, id), PE_SUCCESS);
    bdvd_audio_output_close();  // as the teardown does: the sounds close unreported
    peiConfigSoundsRelease(&h());
    leaks.expectNothingLeft();
    for (u32 id : {2u, 5u}) {
        EXPECT_EQ(h().soundState[id], PE_SOUND_STATE_CLOSED);
        EXPECT_EQ(h().soundBufferDoneSem[id], 0u);
    }
}

// ---- streamed sounds ---------------------------------------------------------------

TEST_F(SoundTest, StreamedSoundPlaysItsBuffersAndCountsThemDone) {
    const SoundConfig config{reinterpret_cast<void*>(0x1000), 0, 16, 48000, 2, 0, 0x77};
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &config, 2), PE_SUCCESS);  // an address without a size
    EXPECT_NE(h().soundBufferDoneSem[2], 0u);
    EXPECT_FALSE(audio::Sound(2).memory);
    EXPECT_EQ(audio::Sound(2).settings.data, nullptr);

    std::vector<u8> buffer(10 * kBytesPerMs);
    for (int n = 0; n < 3; ++n)
        ASSERT_EQ(PEiConfigureAMPushBuffer(pe(), 2, buffer.data(), static_cast<u32>(buffer.size())),
                  PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMPlaySound(pe(), 2), PE_SUCCESS);
    ASSERT_TRUE(WaitUntil([] { return audio::Sound(2).done_total == 3; }, 500));
    u32 count = 0;
    ASSERT_EQ(PEiConfigureAMGetBufferDoneCount(pe(), 2, &count), PE_SUCCESS);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(PEiConfigureAMGetBufferDoneCount(pe(), 2, &count), PE_SUCCESS);
    EXPECT_EQ(count, 0u);

    // Run dry while playing: it stays playing, nobody is told, and the next
    // push both queues its buffer and starts the sound again.
    ASSERT_TRUE(WaitUntil([&] { return h().soundRestartPending[2] == 1; }, 100));
    EXPECT_EQ(h().soundState[2], PE_SOUND_STATE_PLAYING);
    EXPECT_TRUE(events_.Of(PE_EVENT_SOUND_ENDED).empty());
    EXPECT_EQ(audio::Sound(2).play, audio::SoundPlay::Stopped);
    ASSERT_EQ(PEiConfigureAMPushBuffer(pe(), 2, buffer.data(), static_cast<u32>(buffer.size())), PE_SUCCESS);
    EXPECT_EQ(h().soundRestartPending[2], 0u);
    EXPECT_EQ(audio::Sound(2).play, audio::SoundPlay::Playing);
    EXPECT_EQ(audio::SoundsPlayed().size(), 2u);

    // Stopped while playing: open again, and told.
    ASSERT_EQ(PEiConfigureAMStopSound(pe(), 2), PE_SUCCESS);
    EXPECT_EQ(h().soundState[2], PE_SOUND_STATE_OPEN);
    ASSERT_EQ(events_.Of(PE_EVENT_SOUND_ENDED).size(), 1u);
    EXPECT_EQ(events_.Of(PE_EVENT_SOUND_ENDED)[0].words[0], 0x77u);
}

TEST_F(SoundTest, PushWaitsForAFreeSlotAndGivesUpAfterOneSecond) {
    const SoundConfig config = Streamed();
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &config, 3), PE_SUCCESS);
    std::vector<u8> buffer(5 * kBytesPerMs);
    const auto push = [&] {
        return PEiConfigureAMPushBuffer(pe(), 3, buffer.data(), static_cast<u32>(buffer.size()));
    };
    for (int n = 0; n < 4; ++n) ASSERT_EQ(push(), PE_SUCCESS);  // the platform holds four

    // Not playing: no slot frees up.
    LogCapture cap;
    u64 start = NowUs();
    EXPECT_EQ(push(), PE_FAILURE);
    u64 waited = NowUs() - start;
    EXPECT_GE(waited, 1000000u);
    EXPECT_LT(waited, 1100000u);
    EXPECT_TRUE(cap.contains("PEiConfigureAMPushBuffer: bdvd_audio_output_add_sound_buffer after 1 sec!"))
        << cap.text();
    EXPECT_EQ(audio::Sound(3).queued, 4u);

    // Playing: the first buffer's done signal lets the next try through at
    // once, 5 ms later, not at the end of a tenth of a second.
    ASSERT_EQ(PEiConfigureAMPlaySound(pe(), 3), PE_SUCCESS);
    start = NowUs();
    EXPECT_EQ(push(), PE_SUCCESS);
    waited = NowUs() - start;
    EXPECT_GE(waited, 5000u);
    EXPECT_LT(waited, 20000u);
}

TEST_F(SoundTest, APushThatThePlatformRefusesOutrightFailsAtOnce) {
    const SoundConfig config = Streamed();
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &config, 5), PE_SUCCESS);
    LogCapture cap;
    u8 byte = 0;
    const u64 start = NowUs();
    EXPECT_EQ(PEiConfigureAMPushBuffer(pe(), 5, &byte, 0),
              PE_FAILURE);  // the count is the platform's to refuse
    EXPECT_EQ(NowUs() - start, 0u);
    EXPECT_TRUE(cap.contains("PEiConfigureAMPushBuffer: bdvd_audio_output_add_sound_buffer failed!"));
}

}  // namespace
