// The runtime services' interactive sounds over the real output
// configuration: the slot rotation from slot 3 and its exhaustion, the
// durations and channel counts of database sounds held against sox, the
// state rules of pause, position, stop and replay, the services without an
// engine, and LPCM images checked against their length before a copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/bdrom/runtime/rt_services.h"
#include "recorders/log_capture.h"
#include "pe/pe_iconfig/audio/pe_iconfig_lpcm.h"
#include "rt_sound_fixture.h"

namespace {

// ---- slots ----------------------------------------------------------------------------

TEST_F(RtSound, FirstPlayAfterStartUpTakesSlot3) {
    // The threadsafe style runs the test binary again for the child, which repeats SetUp and this
    // load before it reaches the exit statement. The rotation there is untouched by plays of
    // earlier tests in this process.
    UseSounds(LongSounds());
    // A process of its own: the rotation is the process's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code carries the slot number out of the child, so slot 3 shows as exit code 3.
    // _Exit ends the child at once, without running destructors or exit handlers.
    EXPECT_EXIT(std::_Exit(RT_PlayFromSoundDB(0, 1.0f)), ::testing::ExitedWithCode(3), "");
}

TEST_F(RtSound, SlotsRotateSkipBusyOnesAndRunOut) {
    UseSounds(LongSounds());
    // Eight plays fill slots 2 to 9. The sounds last 5 s and 3.5 s, so the early slots are still
    // busy when the later plays look for one.
    std::vector<int> slots;
    for (int n = 0; n < 8; ++n) slots.push_back(RT_PlayFromSoundDB(n % 2, 1.0f));
    for (int n = 0; n < 8; ++n) {
        ASSERT_GE(slots[n], 2);
        // The first slot depends on what earlier tests in this process played, so the others are
        // computed from it. With a first slot of 8, play 3 gives 2 + (6 + 3) % 8 = 3, past the
        // wrap from 9 to 2.
        EXPECT_EQ(slots[n], 2 + (slots[0] - 2 + n) % 8) << "play " << n << " in rotation after the first";
        EXPECT_EQ(State(slots[n]), PE_SOUND_STATE_PLAYING);
    }
    {
        LogCapture log;
        EXPECT_EQ(RT_PlayFromSoundDB(0, 1.0f), -1);
        EXPECT_TRUE(log.contains("RT_PlayFromSoundDB: Could not find a free effects channel")) << log.text();
    }
    // Slots 3 to 9 busy, 2 free.
    ASSERT_EQ(RT_StopIASound(2), 0);
    EXPECT_EQ(State(2), PE_SOUND_STATE_CLOSED);
    // Slot 2 is the only free one, so the answer is the same wherever the search starts. It also
    // fixes the last slot handed out at 2 for the steps below.
    EXPECT_EQ(RT_PlayFromSoundDB(1, 0.5f), 2);
    // The search starts after the last slot handed out.
    ASSERT_EQ(RT_StopIASound(7), 0);
    ASSERT_EQ(RT_StopIASound(5), 0);
    // Slot 7 was freed first, but a search going up from 3 meets 5 before 7, so the order of
    // freeing does not matter. The next search goes on from 6 and finds 7.
    EXPECT_EQ(RT_PlayFromSoundDB(0, 1.0f), 5);
    EXPECT_EQ(RT_PlayFromSoundDB(0, 1.0f), 7);
}

TEST_F(RtSound, FailureAfterTheChoiceLeavesTheSlotFree) {
    UseSounds(LongSounds());
    LogCapture log;
    // The database holds only sounds 0 and 1, so id 5 has no samples, and the play fails at
    // fetching them rather than for want of a slot.
    EXPECT_EQ(RT_PlayFromSoundDB(5, 1.0f), -1);
    EXPECT_TRUE(log.contains("RT_PlayFromSoundDB: Could not get PCM buffer for sound id 5")) << log.text();
    // The state comes straight from the engine, so this loop shows that the failed play left no
    // slot open there.
    for (u32 slot = kPeSoundFirst; slot <= kPeSoundLast; ++slot) EXPECT_EQ(State(slot), PE_SOUND_STATE_CLOSED);
    const int slot = RT_PlayFromSoundDB(0, 1.0f);
    EXPECT_GE(slot, 2) << "no reservation was left behind";
}

// ---- database sounds -------------------------------------------------------------------

TEST_F(RtSound, DurationsAndChannelsAgreeWithSox) {
    // At 48 kHz and 16 bits a second takes 192000 bytes in stereo and 96000 in mono. The expected
    // whole seconds are therefore 1, 0 (one 4-byte stereo frame short), 3, 4 (768100 / 192000 is
    // just above 4) and 0 (one 2-byte mono sample short).
    const std::vector<rtfix::Sound> sounds = {
        {.configuration = 3, .bytes = 192000, .seed = 3},      // 1 s stereo
        {.configuration = 3, .bytes = 191996, .seed = 4},      // just under
        {.configuration = 1, .bytes = 336000, .seed = 5},      // 3.5 s mono
        {.configuration = 2, .bytes = 4 * 192000 + 100, .seed = 6},  // any configuration but 1 is stereo
        {.configuration = 1, .bytes = 95998, .seed = 7},       // just under 1 s mono
    };
    UseSounds(sounds);
    for (int n = 0; n < static_cast<int>(sounds.size()); ++n) {
        const int channels = sounds[n].configuration == 1 ? 1 : 2;
        EXPECT_EQ(RT_GetNumChannels(n), channels) << "sound " << n;
        // Raw samples have no header, so sox must be told the channel count; a wrong one would
        // double or halve the length. The service drops the fraction of a second, hence the floor.
        const double sox = rtfix::SoxSeconds(rtfix::Samples(sounds[n]), channels);
        EXPECT_EQ(RT_GetSoundDuration(n), static_cast<int>(std::floor(sox))) << "sound " << n << ": sox " << sox;
    }
    // Ids 0 to 4 exist, so 5 is the first one past the end. Both services answer -1 for it, which
    // cannot be mistaken for the valid duration 0 of a sound shorter than a second.
    LogCapture log;
    EXPECT_EQ(RT_GetNumChannels(5), -1);
    EXPECT_TRUE(log.contains("RT_GetNumChannels: Could not get attributed for sound id 5")) << log.text();
    EXPECT_EQ(RT_GetSoundDuration(5), -1);
}

TEST_F(RtSound, DiscSoundsAgreeWithSox) {
    // The disc creates and deletes the sound database itself, so UseSounds is not called and
    // TearDown leaves the database alone. As a local, the disc is undone before TearDown runs.
    rtfix::LoadedDisc disc("hdmv_mini");
    ASSERT_TRUE(disc.soundLoaded());
    for (int n = 0; n < 2; ++n) {
        u8* samples = nullptr;
        u32 size = 0;
        ASSERT_EQ(SOUNDDBGetSoundData(static_cast<u8>(n), &samples, &size), 0);
        const int channels = RT_GetNumChannels(n);
        EXPECT_EQ(channels, n == 0 ? 1 : 2) << "the disc's sound " << n;
        const double sox = rtfix::SoxSeconds(rtfix::Bytes(samples, samples + size), channels);
        EXPECT_EQ(RT_GetSoundDuration(n), static_cast<int>(std::floor(sox))) << "sound " << n << ": sox " << sox;
    }
    const int slot = RT_PlayFromSoundDB(1, 1.0f);
    EXPECT_GE(slot, 2);
    // The slot is closed before the disc goes out of scope, so nothing is playing when the disc's
    // destructor deletes the sound database.
    EXPECT_EQ(RT_StopIASound(slot), 0);
}

// ---- state rules ----------------------------------------------------------------------

TEST_F(RtSound, PauseResumePositionStopAndReplayFollowTheSlotsState) {
    UseSounds(LongSounds());
    const int slot = RT_PlayFromSoundDB(0, 1.0f);
    ASSERT_GE(slot, 2);
    LogCapture log;
    // Clearing after each expected line lets the next check count from nothing. It also makes the
    // empty log at the end of the test cover everything after the last refused pause.
    auto saidOnce = [&](const std::string& line) {
        EXPECT_EQ(log.count(line), 1u) << line << "\n" << log.text();
        log.clear();
    };

    // The flag is true to pause and false to resume. Asking for the state the slot is already in
    // is an error with a line of its own, not a silent success.
    EXPECT_EQ(RT_PauseIA(slot, false), -1);
    saidOnce("RT_PauseIA: stream " + std::to_string(slot) + " is already playing!");
    EXPECT_EQ(RT_PauseIA(slot, true), 0);
    EXPECT_EQ(State(slot), PE_SOUND_STATE_PAUSED);
    EXPECT_EQ(RT_PauseIA(slot, true), -1);
    saidOnce("RT_PauseIA: stream " + std::to_string(slot) + " is already paused!");

    // Paused: started where it stands, the position not applied.
    const int before = RT_GetIAPosition(slot);
    ASSERT_GE(before, 0);
    // On a paused slot the call succeeds but only resumes it. The sound is running again by the
    // next read, so that check asks for a position below the requested one instead of exactly the
    // old one.
    EXPECT_EQ(RT_SetIAPosition(slot, before + 48000), 0);
    EXPECT_EQ(State(slot), PE_SOUND_STATE_PLAYING);
    EXPECT_LT(RT_GetIAPosition(slot), before + 48000);
    // Playing: applied.
    EXPECT_EQ(RT_SetIAPosition(slot, 96000), 0);
    // The sound keeps moving between the two calls, so the position may already be past 96000, and
    // an exact comparison would fail at random.
    EXPECT_GE(RT_GetIAPosition(slot), 96000);

    EXPECT_EQ(RT_ReplayIASound(slot, 0.25f), 0);
    EXPECT_EQ(State(slot), PE_SOUND_STATE_PLAYING);
    EXPECT_EQ(RT_StopIASound(slot), 0);
    EXPECT_EQ(State(slot), PE_SOUND_STATE_CLOSED);
    EXPECT_EQ(log.text(), "");
}

TEST_F(RtSound, AnOpenedSoundNeverStartedStartsOnResumeAndOnlyClosesOnStop) {
    UseSounds(LongSounds());
    u8* samples = nullptr;
    u32 size = 0;
    ASSERT_EQ(SOUNDDBGetSoundData(0, &samples, &size), 0);
    const _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG sound{samples, size, 16, 48000, 2, 0, 0};
    // RT_PlayFromSoundDB leaves its slot playing, so the opened but never started state is set up
    // through the engine directly. The sound is described as 16-bit, 48000 Hz with 2 channels,
    // matching sound 0 of the image.
    for (const u32 slot : {4u, 6u}) ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &sound, slot), PE_SUCCESS);

    LogCapture log;
    // A slot that was never started counts as stopped: pausing it is refused, while resuming it
    // starts it from that state.
    EXPECT_EQ(RT_PauseIA(4, true), -1);
    EXPECT_TRUE(log.contains("RT_PauseIA: stream 4 is stopped!")) << log.text();
    EXPECT_EQ(RT_PauseIA(4, false), 0);
    EXPECT_EQ(State(4), PE_SOUND_STATE_PLAYING);

    log.clear();
    // Stopping a sound that never ran must still close its slot, and the empty log shows that the
    // missing start is not reported as an error.
    EXPECT_EQ(RT_StopIASound(6), 0);
    EXPECT_EQ(State(6), PE_SOUND_STATE_CLOSED);
    EXPECT_EQ(log.text(), "");
}

TEST_F(RtSound, ASlotWhoseStateCannotBeReadFailsEveryService) {
    struct Case {
        const char* line;
        std::function<int()> call;
    };
    // Slot 12 lies outside the slots 2 to 9 that the rotation hands out. Pause and resume fail
    // with the same line, as both need the state first, while stop and replay report the engine
    // operation that failed.
    const Case cases[] = {
        {"RT_PauseIA: Could not get the sound state on stream 12!", [] { return RT_PauseIA(12, true); }},
        {"RT_PauseIA: Could not get the sound state on stream 12!", [] { return RT_PauseIA(12, false); }},
        {"RT_SetIAPosition: Could not get the sound state on stream 12!", [] { return RT_SetIAPosition(12, 0); }},
        {"RT_GetIAPosition: could not get the position of IA stream 12", [] { return RT_GetIAPosition(12); }},
        {"RT_StopIASound: could not close IA stream 12", [] { return RT_StopIASound(12); }},
        {"RT_ReplayIASound: PEiConfigureAMPlaySound failed", [] { return RT_ReplayIASound(12, 1.0f); }},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(c.call(), -1) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
    }
}

// ---- without an engine ----------------------------------------------------------------

TEST_F(RtSound, WithoutAnEngineEveryServiceFailsNamingItself) {
    UseSounds(LongSounds());
    // Only the handle the services ask for is taken away. The engine itself lives on in env_,
    // through which TearDown still closes the slots.
    g_rtPe = nullptr;
    // A buffer with only null members is refused with a different line, so this one points at the
    // image to leave the missing engine as the thing that fails.
    tagLPCM_BUFFER buffer{nullptr, nullptr, image_.data()};
    auto* object = reinterpret_cast<unsigned char*>(&buffer);
    struct Case {
        const char* name;
        std::function<int()> call;
    };
    // Both play services report under findEffectsChannel, because the search for a slot is where
    // they need the engine. The last three return nothing; the comma expression supplies their -1,
    // so for them only the log line tests anything.
    const Case cases[] = {
        {"findEffectsChannel", [] { return RT_PlayFromSoundDB(0, 1.0f); }},
        {"findEffectsChannel", [&] { return RT_PlaySound(object, 100, 2, 1.0f); }},
        {"RT_PauseIA", [] { return RT_PauseIA(3, true); }},
        {"RT_GetIAPosition", [] { return RT_GetIAPosition(3); }},
        {"RT_SetIAPosition", [] { return RT_SetIAPosition(3, 0); }},
        {"RT_StopIASound", [] { return RT_StopIASound(3); }},
        {"RT_ReplayIASound", [] { return RT_ReplayIASound(3, 1.0f); }},
        {"RT_LockRefreshSoundBuffer", [&] { return RT_LockRefreshSoundBuffer(object), -1; }},
        {"RT_UnlockSoundBuffer", [&] { return RT_UnlockSoundBuffer(object), -1; }},
        {"RT_FreeSoundBuffer", [&] { return RT_FreeSoundBuffer(object), -1; }},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(c.call(), -1) << c.name;
        EXPECT_TRUE(log.contains(std::string(c.name) + ": Invalid PE handle")) << c.name << "\n" << log.text();
    }
    // The outputs start with recognisable values, so a write to the object or the size before the
    // engine check would show. The image itself is well formed and gives no other ground for
    // refusal.
    unsigned char* untouched = object;
    unsigned long size = 7;
    int channels = 7;
    LogCapture log;
    RT_ParseLPCM(image_.data(), &untouched, &size, &channels, image_.size());
    EXPECT_EQ(untouched, object);
    EXPECT_EQ(size, 7u);
    EXPECT_TRUE(log.contains("RT_ParseLPCM: Invalid PE handle")) << log.text();
}

// ---- LPCM buffers ---------------------------------------------------------------------

TEST_F(RtSound, ParsedImagesAreCopiedOnlyWhenTheirOffsetsLieInsideTheLength) {
    const rtfix::Sound stereo{.configuration = 3, .bytes = 4000, .seed = 9};
    const rtfix::Sound mono{.configuration = 1, .bytes = 2000, .seed = 11};
    const std::string syntax = "RT_ParseLPCM: LPCM buffer does not conform to sound.bdmv syntax !";
    struct Case {
        const char* what;
        rtfix::Bytes image;
        long lengthChange;      // added to the image's size for the length given
        const char* line;       // null: parsed
        const rtfix::Sound* first;
    };
    // The image is taken by value, so the good one stays intact for the other cases. The number
    // goes in with its high byte first, as the image stores it: 0x7FFFFFF0 becomes 7F FF FF F0.
    auto with = [](rtfix::Bytes b, size_t at, u32 v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (24 - 8 * i));
        return b;
    };
    const rtfix::Bytes good = rtfix::SoundImage({stereo, mono});
    // With two sounds the index entries start at byte 46 and the samples at 46 + 20 + 2 = 68,
    // making 6068 bytes in all. Byte 8 holds the sample start, 40 the index length and 46 + 6 the
    // first sound's length. The cut-off cases shorten only the length given (6067, 50 and 10), so
    // the service must go by that length and not by what lies in memory.
    const Case cases[] = {
        {"stereo first", good, 0, nullptr, &stereo},
        {"mono first", rtfix::SoundImage({mono, stereo}), 0, nullptr, &mono},
        {"version 0088", rtfix::SoundImage({stereo}, "0088"), 0, syntax.c_str(), nullptr},
        {"samples one byte short", good, -1, syntax.c_str(), nullptr},
        {"sound data start beyond the image", with(good, 8, 0x7FFFFFF0), 0, syntax.c_str(), nullptr},
        {"index cut off", good, -static_cast<long>(good.size()) + 50, syntax.c_str(), nullptr},
        {"header cut off", good, -static_cast<long>(good.size()) + 10, syntax.c_str(), nullptr},
        {"sound length beyond the data", with(good, 46 + 6, 0xFFFFFFF0), 0, syntax.c_str(), nullptr},
        {"no sounds", with(good, 40, 0), 0, "RT_ParseLPCM: could not get sound attributes !", nullptr},
    };
    for (const Case& c : cases) {
        rtfix::Bytes image = c.image;
        // The object pointer starts at a local byte. A refused image must leave it there, which
        // tells "not written" apart from "set to null".
        unsigned char sentinel = 0;
        unsigned char* object = &sentinel;
        unsigned long size = 0;
        int channels = 0;
        LogCapture log;
        // lengthChange may be negative; added to the unsigned size it wraps round to the right
        // smaller length, so 6068 and -1 give 6067.
        RT_ParseLPCM(image.data(), &object, &size, &channels, image.size() + c.lengthChange);
        if (c.line) {
            EXPECT_EQ(object, &sentinel) << c.what;
            EXPECT_TRUE(log.contains(c.line)) << c.what << "\n" << log.text();
            continue;
        }
        ASSERT_NE(object, &sentinel) << c.what << "\n" << log.text();
        ASSERT_NE(object, nullptr) << c.what;
        // Only the first sound of the image is delivered: for the good image that is 4000 bytes in
        // stereo, and the mono sound after it is ignored.
        EXPECT_EQ(size, c.first->bytes) << c.what;
        EXPECT_EQ(channels, c.first->configuration == 1 ? 1 : 2) << c.what;
        const auto* buffer = reinterpret_cast<const tagLPCM_BUFFER*>(object);
        const u8* copied = static_cast<const u8*>(buffer->dataAddress);
        EXPECT_EQ(rtfix::Bytes(copied, copied + size), rtfix::Samples(*c.first)) << c.what;
        // Byte 68 is where the first sound's samples start in a two-sound image. A pointer equal
        // to it would mean that the buffer still leans on the caller's image, which is gone after
        // this round of the loop.
        EXPECT_NE(static_cast<const void*>(copied), static_cast<const void*>(image.data() + 68)) << "a copy";
        RT_FreeSoundBuffer(object);
    }
    unsigned char sentinel = 0;
    unsigned char* object = &sentinel;
    unsigned long size = 0;
    int channels = 0;
    LogCapture log;
    // A null image with a non-zero length must be refused with the same syntax line, not read.
    RT_ParseLPCM(nullptr, &object, &size, &channels, 100);
    EXPECT_EQ(object, &sentinel);
    EXPECT_TRUE(log.contains(syntax)) << log.text();
}

TEST_F(RtSound, ABufferPlaysInAFreeSlotUntilStopped) {
    const rtfix::Sound sound{.configuration = 3, .bytes = 960000, .seed = 13};
    rtfix::Bytes image = rtfix::SoundImage({sound});
    unsigned char* object = nullptr;
    unsigned long size = 0;
    int channels = 0;
    RT_ParseLPCM(image.data(), &object, &size, &channels, image.size());
    ASSERT_NE(object, nullptr);
    const int slot = RT_PlaySound(object, size, channels, 1.0f);
    ASSERT_GE(slot, 2);
    EXPECT_EQ(State(slot), PE_SOUND_STATE_PLAYING);
    // The lock and unlock pair runs while the slot is playing from this buffer. The slot is then
    // stopped before the buffer is freed, so that no open slot is left using its samples.
    RT_LockRefreshSoundBuffer(object);
    RT_UnlockSoundBuffer(object);
    EXPECT_EQ(RT_StopIASound(slot), 0);
    RT_FreeSoundBuffer(object);

    LogCapture log;
    // A buffer without a sample area and a null buffer are told apart by their log lines. The loop
    // below shows that neither refusal leaves a slot open.
    tagLPCM_BUFFER noArea{nullptr, nullptr, nullptr};
    EXPECT_EQ(RT_PlaySound(reinterpret_cast<unsigned char*>(&noArea), 100, 2, 1.0f), -1);
    EXPECT_TRUE(log.contains("RT_PlaySound: Invalid LPCM buffer")) << log.text();
    EXPECT_EQ(RT_PlaySound(nullptr, 100, 2, 1.0f), -1);
    EXPECT_TRUE(log.contains("RT_PlaySound: Invalid LPCM object")) << log.text();
    for (u32 id = kPeSoundFirst; id <= kPeSoundLast; ++id) EXPECT_EQ(State(id), PE_SOUND_STATE_CLOSED);

    // The log is emptied first, so the single line counted below can only come from these two
    // calls. Freeing null is a silent no-op, while locking null is reported.
    log.clear();
    RT_FreeSoundBuffer(nullptr);
    RT_LockRefreshSoundBuffer(nullptr);
    EXPECT_EQ(log.count("\n"), 1u) << "only the lock logs the null buffer\n" << log.text();
    EXPECT_TRUE(log.contains("RT_LockRefreshSoundBuffer: Invalid soundBufferObject handle")) << log.text();
}

}  // namespace
