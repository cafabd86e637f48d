// Interactive audio through playback control: the refusals of every call, the
// search of the effect slots and the descriptor a sound is opened with, the
// playing state and position, a sound of a generated disc's sound file
// playing as long as sox says its samples last, and the mixer inputs each
// selector reaches, with fade and balance sharing one pan.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio_mixing_fixture.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "decoder/standin_audio.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mixer.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mute.h"
#include "sox_length.h"

namespace {

namespace audio = standin::audio;

// Zero-filled samples of an exact length: 50 ms of stereo is 50 x 96 x 2 = 9600 bytes.
std::vector<u8> Samples(u32 ms, u32 channels) {
    return std::vector<u8>(ms * kBytesPerMsPerChannel * channels);
}

// ---- refusals -------------------------------------------------------------------

struct Call {
    const char* name;
    std::function<int(i32 id)> call;  // the id is the sound id (selector 1 where there is one)
    // False for the calls whose wrapper ignores the id; the slot range test has to skip them.
    bool takesSoundId;
};

std::vector<Call> AllCalls() {
    // The output variables are static because the returned functions use them after this function
    // has ended, and lambdas without captures can still name them.
    static u8 data[4];
    static u32 word;
    static float value;
    static u8 byte;
    static i32 opened;
    // Where a call takes a selector, 1 is passed, since that is the selector under which the sound
    // id picks the mixer input.
    return {
        {"PlayCtrlAMOpenSound", [](i32) { return PlayCtrlAMOpenSound(0, 1, data, sizeof data, &opened); },
         false},
        {"PlayCtrlAMCloseSound", PlayCtrlAMCloseSound, true},
        {"PlayCtrlAMPlaySound", PlayCtrlAMPlaySound, true},
        {"PlayCtrlAMStopSound", PlayCtrlAMStopSound, true},
        {"PlayCtrlAMSetSoundPosition", [](i32 id) { return PlayCtrlAMSetSoundPosition(id, 0); }, true},
        {"PlayCtrlAMGetSoundPosition", [](i32 id) { return PlayCtrlAMGetSoundPosition(id, &word); }, true},
        {"PlayCtrlAMGetSoundState", [](i32 id) { return PlayCtrlAMGetSoundState(id, &word); }, true},
        {"PlayCtrlAMSetLevel", [](i32 id) { return PlayCtrlAMSetLevel(1, id, 1.0f); }, true},
        {"PlayCtrlAMGetLevel", [](i32 id) { return PlayCtrlAMGetLevel(1, id, &value); }, true},
        {"PlayCtrlAMSetMute", [](i32 id) { return PlayCtrlAMSetMute(1, id, 1, 0); }, true},
        {"PlayCtrlAMGetMute", [](i32 id) { return PlayCtrlAMGetMute(1, id, &word); }, true},
        {"PlayCtrlAMSetFade", [](i32 id) { return PlayCtrlAMSetFade(1, id, 0.5f); }, true},
        {"PlayCtrlAMGetFade", [](i32 id) { return PlayCtrlAMGetFade(1, id, &value); }, true},
        {"PlayCtrlAMSetBalance", [](i32 id) { return PlayCtrlAMSetBalance(1, id, 0.5f); }, true},
        {"PlayCtrlAMGetBalance", [](i32 id) { return PlayCtrlAMGetBalance(1, id, &value); }, true},
        {"PlayCtrlAMGetNumberOfInputChannels",
         [](i32 id) { return PlayCtrlAMGetNumberOfInputChannels(1, id, &byte); }, true},
        {"PlayCtrlAMResetStreamLevels", [](i32) { return PlayCtrlAMResetStreamLevels(); }, false},
        {"PlayCtrlAMSetMetaDataProcessingOn", [](i32) { return PlayCtrlAMSetMetaDataProcessingOn(1); },
         false},
        {"PlayCtrlAMIsMetaDataProcessingOn", [](i32) { return PlayCtrlAMIsMetaDataProcessingOn(&word); },
         false},
    };
}

TEST(AudioMixingRefusals, WithoutTheEngineEveryCallFailsNamingItself) {
    // A handle left behind by an earlier test would make these refusals meaningless, so its
    // absence is checked first.
    ASSERT_EQ(PbcGetHandle(), nullptr);
    tagPBC_HANDLE withoutPe{};  // a handle whose presentation engine is gone counts as none
    for (tagPBC_HANDLE* handle : {static_cast<tagPBC_HANDLE*>(nullptr), &withoutPe}) {
        PbcSetHandle(handle);
        for (const Call& c : AllCalls()) {
            SCOPED_TRACE(c.name);
            LogCapture cap;
            // 5 is a valid effect slot, so the id check lets it through and the failure can only
            // come from the engine check.
            EXPECT_EQ(c.call(5), -1);
            EXPECT_TRUE(cap.contains(std::string(c.name) + ": playback control engine not created!"))
                << cap.text();
        }
    }
    // The registered handle is a local of this test and has to be forgotten before it goes out of
    // scope.
    PbcSetHandle(nullptr);
}

TEST(AudioMixingRefusals, SoundIdsOutsideTheEffectSlotsAreRefusedFirst) {
    ASSERT_EQ(PbcGetHandle(), nullptr);  // the id is refused before the handle is looked at
    for (const Call& c : AllCalls()) {
        if (!c.takesSoundId) continue;
        SCOPED_TRACE(c.name);
        // 1 and 10 are the nearest values outside the slots 2 to 9; the others cover negative,
        // zero and larger ids.
        for (const i32 id : {-1, 0, 1, 10, 11, 255}) {
            LogCapture cap;
            EXPECT_EQ(c.call(id), -1) << "id " << id;
            EXPECT_TRUE(cap.contains(std::string(c.name) + ": INVALID IAUDIO_ID!")) << id << cap.text();
            // No handle is set, so a call that checked the engine first would log this text
            // instead. Its absence proves the order of the two checks.
            EXPECT_FALSE(cap.contains("not created")) << cap.text();
        }
    }
}

TEST(AudioMixingRefusals, NullPointersAnswerMinusTwoBeforeTheHandleIsLookedAt) {
    ASSERT_EQ(PbcGetHandle(), nullptr);
    u8 data[4];
    i32 id = 77;
    // The sound ids used here, 2 and 9, are valid, so neither the id check nor the missing handle
    // may answer in place of the null check.
    const struct {
        const char* name;
        std::function<int()> call;
    } rows[] = {
        {"PlayCtrlAMOpenSound", [&] { return PlayCtrlAMOpenSound(0, 1, nullptr, 4, &id); }},
        {"PlayCtrlAMOpenSound", [&] { return PlayCtrlAMOpenSound(0, 1, data, 4, nullptr); }},
        {"PlayCtrlAMGetSoundPosition", [] { return PlayCtrlAMGetSoundPosition(2, nullptr); }},
        {"PlayCtrlAMGetSoundState", [] { return PlayCtrlAMGetSoundState(9, nullptr); }},
        {"PlayCtrlAMGetLevel", [] { return PlayCtrlAMGetLevel(0, 0, nullptr); }},
        {"PlayCtrlAMGetMute", [] { return PlayCtrlAMGetMute(0, 0, nullptr); }},
        {"PlayCtrlAMGetFade", [] { return PlayCtrlAMGetFade(0, 0, nullptr); }},
        {"PlayCtrlAMGetBalance", [] { return PlayCtrlAMGetBalance(0, 0, nullptr); }},
        {"PlayCtrlAMGetNumberOfInputChannels",
         [] { return PlayCtrlAMGetNumberOfInputChannels(0, 0, nullptr); }},
        {"PlayCtrlAMIsMetaDataProcessingOn", [] { return PlayCtrlAMIsMetaDataProcessingOn(nullptr); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        LogCapture cap;
        EXPECT_EQ(r.call(), -2);
        EXPECT_TRUE(cap.contains(std::string(r.name) + ": PLAYCTRL_NULL_POINTER!")) << cap.text();
    }
    // The first row passes a good out pointer with null data; the refusal must not write through
    // it.
    EXPECT_EQ(id, 77);
}

// ---- the effect slots -----------------------------------------------------------

TEST_F(AudioMixingTest, SlotsTwoToNineAreSearchedInOrderAndAFullMixerRefusesTheNext) {
    const std::vector<u8> mono = Samples(50, 1), stereo = Samples(50, 2);
    // Slot 4 taken by someone else at the configuration: the search passes it.
    const _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG other{const_cast<u8*>(mono.data()), 960, 16, 48000, 1, 0, 0};
    // Opened directly at the presentation engine, so playback control is not told. It has to
    // discover from the slot's state that 4 is taken, which leaves seven of the eight slots.
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &other, 4), PE_SUCCESS);

    std::vector<i32> ids;
    for (int n = 0; n < 7; ++n) {
        // Even turns open stereo and odd ones mono, so each slot's descriptor is checked against a
        // neighbour with a different channel count and size.
        const bool isStereo = n % 2 == 0;
        const std::vector<u8>& samples = isStereo ? stereo : mono;
        i32 id = -1;
        ASSERT_EQ(PlayCtrlAMOpenSound(0xDEAD, isStereo ? 1 : 0, samples.data(), samples.size(), &id), 0);
        ids.push_back(id);
        const audio::SoundInfo opened = audio::Sound(static_cast<u32>(id));
        // The sound is opened on the caller's own buffer, not on a copy, so the samples have to
        // stay alive while it is in use.
        EXPECT_EQ(opened.settings.data, samples.data());
        EXPECT_EQ(opened.settings.size, samples.size());
        EXPECT_EQ(opened.settings.bits_per_sample, 16);
        EXPECT_EQ(opened.settings.sampling_rate, 48000u);
        EXPECT_EQ(opened.settings.channels, isStereo ? 2 : 1) << id;
        EXPECT_EQ(opened.play, audio::SoundPlay::Stopped) << "opening does not start it";
    }
    EXPECT_EQ(ids, (std::vector<i32>{2, 3, 5, 6, 7, 8, 9}));

    // A stereo flag other than 1 is one channel.
    ASSERT_EQ(PlayCtrlAMCloseSound(9), 0);
    i32 id = -1;
    // Slot 9 was just closed and is the only free one, so the sound must land there; its flag of 2
    // then has to yield one channel.
    ASSERT_EQ(PlayCtrlAMOpenSound(0, 2, stereo.data(), stereo.size(), &id), 0);
    EXPECT_EQ(id, 9);
    EXPECT_EQ(audio::Sound(9).settings.channels, 1);

    LogCapture cap;
    id = 42;
    // All eight slots are occupied again, so the search runs to its end. The 42 set beforehand
    // shows whether the out id was written.
    EXPECT_EQ(PlayCtrlAMOpenSound(0, 1, stereo.data(), stereo.size(), &id), -1);
    EXPECT_TRUE(cap.contains("PlayCtrlAMOpenSound: NO AVAILABLE EFFECT AUDIO STREAMS!")) << cap.text();
    EXPECT_EQ(id, 42) << "the out id is left alone";

    // A closed slot is free again, the lowest first.
    ASSERT_EQ(PlayCtrlAMCloseSound(6), 0);
    ASSERT_EQ(PlayCtrlAMCloseSound(3), 0);
    EXPECT_EQ(config().soundState[3], PE_SOUND_STATE_CLOSED);
    ASSERT_EQ(PlayCtrlAMOpenSound(0, 1, stereo.data(), stereo.size(), &id), 0);
    EXPECT_EQ(id, 3);
    ASSERT_EQ(PlayCtrlAMOpenSound(0, 1, stereo.data(), stereo.size(), &id), 0);
    EXPECT_EQ(id, 6);
}

TEST_F(AudioMixingTest, ASlotWhoseStateCannotBeReadIsNotTaken) {
    tagPEHANDLE noConfig{};  // a presentation engine without its configuration
    // The handle itself passes the engine check because its presentation engine pointer is not
    // null; the failure arises further down, when a slot's state is read.
    handle_->peHandle = &noConfig;
    const std::vector<u8> samples = Samples(10, 2);
    i32 id = 42;
    LogCapture cap;
    // An unreadable slot is passed over like an occupied one, so the result is the same as for a
    // full mixer.
    EXPECT_EQ(PlayCtrlAMOpenSound(0, 1, samples.data(), samples.size(), &id), -1);
    EXPECT_TRUE(cap.contains("PlayCtrlAMOpenSound: NO AVAILABLE EFFECT AUDIO STREAMS!")) << cap.text();
    EXPECT_EQ(id, 42);

    // A state read that fails reports "not playing".
    u32 playing = 1;
    // The variable starts at 1, so reading 0 afterwards proves that the failing call wrote it.
    EXPECT_EQ(PlayCtrlAMGetSoundState(2, &playing), -1);
    EXPECT_EQ(playing, 0u);
    // Every other mixer failure is -1 too.
    EXPECT_EQ(PlayCtrlAMPlaySound(2), -1);
    EXPECT_EQ(PlayCtrlAMGetMute(0, 0, &playing), -1);
    LogCapture reset;
    EXPECT_EQ(PlayCtrlAMResetStreamLevels(), -1);
    EXPECT_TRUE(reset.contains("PlayCtrlAMResetStreamLevels: PEiConfigureAMResetStreamLevels failed!"))
        << reset.text();
    // The substitute engine is a local of this test, so the handle must not keep pointing to it
    // after the body ends.
    handle_->peHandle = pe();
}

TEST_F(AudioMixingTest, StateIsPlayingOnlyWhilePlayingAndThePositionPassesThrough) {
    // A full second of sound keeps it from ending by itself between the start and the state checks
    // below.
    const std::vector<u8> samples = Samples(1000, 2);
    i32 id = -1;
    ASSERT_EQ(PlayCtrlAMOpenSound(0, 1, samples.data(), samples.size(), &id), 0);
    // 9 is neither answer the call can give, so a call that left the value untouched would be
    // noticed.
    u32 playing = 9;
    ASSERT_EQ(PlayCtrlAMGetSoundState(id, &playing), 0);
    EXPECT_EQ(playing, 0u) << "opened, not started";

    // The position is set and read before the sound starts, so playback cannot move it in between.
    ASSERT_EQ(PlayCtrlAMSetSoundPosition(id, 96000), 0);
    u32 position = 0;
    ASSERT_EQ(PlayCtrlAMGetSoundPosition(id, &position), 0);
    EXPECT_EQ(position, 96000u);

    ASSERT_EQ(PlayCtrlAMPlaySound(id), 0);
    ASSERT_EQ(PlayCtrlAMGetSoundState(id, &playing), 0);
    EXPECT_EQ(playing, 1u);
    // The pause is made at the presentation engine itself. The state call folds it into 0, the
    // same answer as for a sound that was never started.
    ASSERT_EQ(PEiConfigureAMPauseSound(pe(), static_cast<u32>(id)), PE_SUCCESS);
    ASSERT_EQ(PlayCtrlAMGetSoundState(id, &playing), 0);
    EXPECT_EQ(playing, 0u) << "paused";
    // Started again from the pause, so that the stop below acts on a playing sound.
    ASSERT_EQ(PlayCtrlAMPlaySound(id), 0);
    ASSERT_EQ(PlayCtrlAMStopSound(id), 0);
    ASSERT_EQ(PlayCtrlAMGetSoundState(id, &playing), 0);
    EXPECT_EQ(playing, 0u) << "stopped";
    // Stopping keeps the slot occupied; only closing makes it available to the next open.
    EXPECT_EQ(config().soundState[id], PE_SOUND_STATE_OPEN);

    ASSERT_EQ(PlayCtrlAMCloseSound(id), 0);
    EXPECT_EQ(config().soundState[id], PE_SOUND_STATE_CLOSED);
    EXPECT_EQ(audio::Sound(static_cast<u32>(id)).play, audio::SoundPlay::Closed);
    // A sound that is not open does not play.
    EXPECT_EQ(PlayCtrlAMPlaySound(id), -1);
}

// ---- a disc's sounds, measured by sox ----------------------------------------------

TEST_F(AudioMixingTest, ADiscSoundPlaysForAsLongAsSoxMeasuresItsSamples) {
    const std::vector<u8> bytes = ReadHdmvSoundFile();
    ASSERT_FALSE(bytes.empty()) << "hdmv/'s sound.bdmv";
    ASSERT_EQ(SOUNDDBCreate(), 0);
    ASSERT_EQ(SOUNDDBLoadFromBytes(std::span<const u8>(bytes)), 0);

    const struct {
        u8 sound;
        u32 channels;
        double seconds;  // what the disc's description asked sox for
    } rows[] = {{0, 1, 0.1}, {1, 2, 0.25}};
    for (const auto& r : rows) {
        SCOPED_TRACE(+r.sound);
        u8 info[3] = {};
        u8* data = nullptr;
        u32 size = 0;
        ASSERT_EQ(SOUNDDBGetSoundInfo(r.sound, info), 0);
        ASSERT_EQ(SOUNDDBGetSoundData(r.sound, &data, &size), 0);
        // An info value of 1 means mono and anything else is taken as stereo; the open call below
        // uses the same rule for its flag.
        const u32 channels = info[0] == 1 ? 1 : 2;
        ASSERT_EQ(channels, r.channels);
        // Sox gives a length that does not depend on the code under test. By the byte rate, 0.1 s
        // of mono is 9600 bytes and 0.25 s of stereo is 48000.
        const double sox = SoxSeconds(data, size, channels);
        ASSERT_GT(sox, 0) << SoxMissing();
        EXPECT_NEAR(sox, r.seconds, 1e-6);

        // Opened as the engine opens a button sound.
        i32 id = -1;
        ASSERT_EQ(PlayCtrlAMOpenSound(1, info[0] == 1 ? 0 : 1, data, size, &id), 0);
        ASSERT_EQ(PlayCtrlAMPlaySound(id), 0);
        const u64 start = OS_GetTicks64();
        u32 playing = 1;
        // The ticks are microseconds, so a sound that never ends is given up after two seconds
        // instead of hanging the test.
        while (playing == 1 && OS_GetTicks64() - start < 2'000'000) {
            ASSERT_EQ(PlayCtrlAMGetSoundState(id, &playing), 0);
            // The wait is skipped once the sound has ended, so it does not add to the measured
            // time.
            if (playing) (void)OS_TaskDelayMsec(1);
        }
        const double played = static_cast<double>(OS_GetTicks64() - start) / 1e6;
        // The 3 ms tolerance leaves room for the 1 ms polling step and some scheduling delay.
        EXPECT_NEAR(played, sox, 0.003);
        ASSERT_EQ(PlayCtrlAMCloseSound(id), 0);
    }
    // The sounds were opened on data obtained from the database, so it is deleted only after both
    // are closed.
    ASSERT_EQ(SOUNDDBDelete(), 0);
}

// ---- the mixer inputs -------------------------------------------------------------

struct Route {
    u32 selector;
    i32 soundId;
    u32 input;
};
// Selector 1 uses the sound id as the input, so id 9 reaches input 9. Selector 2 goes to input 10
// and 4 to input 1, whatever the id. Selector 0 and the values 3 and 99 end at input 0.
constexpr Route kRoutes[] = {{0, 0, 0}, {3, 7, 0}, {99, 0, 0}, {1, 2, 2}, {1, 9, 9}, {2, 5, 10}, {4, 0, 1}};

TEST_F(AudioMixingTest, EachSelectorReachesItsMixerInput) {
    for (const Route& r : kRoutes) {
        SCOPED_TRACE("selector " + std::to_string(r.selector) + " id " + std::to_string(r.soundId));
        // Several routes share input 0, so the levels are reset each time; otherwise a value from
        // the previous route could satisfy the checks.
        ASSERT_EQ(PEiConfigureAMResetStreamLevels(pe()), PE_SUCCESS);
        ASSERT_EQ(PlayCtrlAMSetLevel(r.selector, r.soundId, 0.5f), 0);
        float gain = 0;
        // Read at the mixer by input number. A set and get through playback control alone would
        // agree even if both went to the same wrong input.
        ASSERT_EQ(PEiConfigureAMGetStreamGain(pe(), r.input, &gain), PE_SUCCESS);
        EXPECT_EQ(gain, 0.5f);
        // The decoder side holds fixed point: 0.5 x 2^30 = 2^29.
        EXPECT_EQ(audio::Stream(r.input).volume, 1u << 29) << "level x 2^30";
        float level = 0;
        ASSERT_EQ(PlayCtrlAMGetLevel(r.selector, r.soundId, &level), 0);
        EXPECT_EQ(level, 0.5f);

        ASSERT_EQ(PlayCtrlAMSetMute(r.selector, r.soundId, 1, 0xFFFF), 0);
        u32 mute = 0;
        ASSERT_EQ(PEiConfigureAMGetStreamMute(pe(), r.input, &mute), PE_SUCCESS);
        EXPECT_EQ(mute, 1u);
        // Cleared so that the 1 from the previous read cannot pass for the answer of the next
        // call.
        mute = 0;
        ASSERT_EQ(PlayCtrlAMGetMute(r.selector, r.soundId, &mute), 0);
        EXPECT_EQ(mute, 1u);
        // The mute is taken off again so that it does not carry over to a later route on the same
        // input.
        ASSERT_EQ(PlayCtrlAMSetMute(r.selector, r.soundId, 0, 0), 0);

        ASSERT_EQ(PlayCtrlAMSetBalance(r.selector, r.soundId, -0.25f), 0);
        float balance = 0, fade = 0;
        ASSERT_EQ(PEiConfigureAMGetStreamPan(pe(), r.input, &balance, &fade), PE_SUCCESS);
        EXPECT_EQ(balance, -0.25f);
        EXPECT_EQ(audio::Stream(r.input).balance, -(1 << 28)) << "balance x 2^30";
    }
}

TEST_F(AudioMixingTest, FadeAndBalanceAreReadChangedAndWrittenBackEachKeepingTheOther) {
    for (const Route& r : kRoutes) {
        SCOPED_TRACE("selector " + std::to_string(r.selector) + " id " + std::to_string(r.soundId));
        ASSERT_EQ(PEiConfigureAMResetStreamLevels(pe()), PE_SUCCESS);
        // Balance and fade get different values straight at the mixer, so a getter that returned
        // the wrong one of the two would show.
        ASSERT_EQ(PEiConfigureAMSetStreamPan(pe(), r.input, 0.75f, -0.5f), PE_SUCCESS);
        float value = 0;
        ASSERT_EQ(PlayCtrlAMGetBalance(r.selector, r.soundId, &value), 0);
        EXPECT_EQ(value, 0.75f);
        ASSERT_EQ(PlayCtrlAMGetFade(r.selector, r.soundId, &value), 0);
        EXPECT_EQ(value, -0.5f);

        // The mixer sets both values in one call, so changing the fade alone means reading the pan
        // first and writing the old balance back with it. Without the read, the 0.75 would be
        // lost.
        ASSERT_EQ(PlayCtrlAMSetFade(r.selector, r.soundId, 0.25f), 0);
        float balance = 0, fade = 0;
        ASSERT_EQ(PEiConfigureAMGetStreamPan(pe(), r.input, &balance, &fade), PE_SUCCESS);
        EXPECT_EQ(balance, 0.75f) << "the fade keeps the balance";
        EXPECT_EQ(fade, 0.25f);

        ASSERT_EQ(PlayCtrlAMSetBalance(r.selector, r.soundId, -1.0f), 0);
        ASSERT_EQ(PEiConfigureAMGetStreamPan(pe(), r.input, &balance, &fade), PE_SUCCESS);
        EXPECT_EQ(balance, -1.0f);
        EXPECT_EQ(fade, 0.25f) << "the balance keeps the fade";
        EXPECT_EQ(audio::Stream(r.input).fade, 1 << 28);
        // Full scale to one side: -1.0 x 2^30. The fade line above is 0.25 x 2^30 = 2^28.
        EXPECT_EQ(audio::Stream(r.input).balance, -(1 << 30));
    }
}

TEST_F(AudioMixingTest, ResetInputChannelsAndTheMetadataSwitch) {
    // Two different inputs are moved away from their defaults, one by level and one by fade, so
    // the reset is seen to reach both.
    ASSERT_EQ(PlayCtrlAMSetLevel(0, 0, 0.25f), 0);
    ASSERT_EQ(PlayCtrlAMSetFade(1, 6, 0.5f), 0);
    ASSERT_EQ(PlayCtrlAMResetStreamLevels(), 0);
    float level = 0, fade = 0;
    ASSERT_EQ(PlayCtrlAMGetLevel(0, 0, &level), 0);
    EXPECT_EQ(level, 1.0f);
    EXPECT_EQ(audio::Stream(0).volume, 1u << 30);
    ASSERT_EQ(PlayCtrlAMGetFade(1, 6, &fade), 0);
    EXPECT_EQ(fade, 1.0f) << "the mixer's reset pan is balance 0, fade 1";

    // An effect slot has the channels of the sound open in it.
    const std::vector<u8> mono = Samples(10, 1), stereo = Samples(10, 2);
    i32 first = -1, second = -1;
    // The mono sound goes into the first free slot and the stereo one into the next, so the
    // channel count has to follow the slot asked for.
    ASSERT_EQ(PlayCtrlAMOpenSound(0, 0, mono.data(), mono.size(), &first), 0);
    ASSERT_EQ(PlayCtrlAMOpenSound(0, 1, stereo.data(), stereo.size(), &second), 0);
    u8 channels = 0;
    ASSERT_EQ(PlayCtrlAMGetNumberOfInputChannels(1, first, &channels), 0);
    EXPECT_EQ(channels, 1);
    ASSERT_EQ(PlayCtrlAMGetNumberOfInputChannels(1, second, &channels), 0);
    EXPECT_EQ(channels, 2);

    // Both values are written and read back, so a switch stuck in either position fails one of the
    // rounds.
    for (const u32 on : {0u, 1u}) {
        ASSERT_EQ(PlayCtrlAMSetMetaDataProcessingOn(on), 0);
        u32 read = 9;
        ASSERT_EQ(PlayCtrlAMIsMetaDataProcessingOn(&read), 0);
        EXPECT_EQ(read, on);
    }
}

}  // namespace
