// Mixer stream levels on the stand-in mixer: stream gain and pan in fixed
// point and their events, the stream mute with the programme streams' mute
// reasons, per-channel levels that read back as set, and the failures of a
// platform that is not there.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "decoder/standin_audio.h"
#include "decoder/standin_decode.h"
#include "recorders/log_capture.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mixer.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "sound_fixture.h"

namespace {

namespace audio = standin::audio;
using Levels = std::array<u8, 8>;

class MixerTest : public SoundTest {
protected:
    // With no such event it returns an empty record, because back() on an empty list is undefined.
    RecordedEvent LastOf(u64 event) const {
        const auto all = events_.Of(event);
        return all.empty() ? RecordedEvent{} : all.back();
    }
};

TEST_F(MixerTest, StreamGainReachesThePlatformInFixedPointAndIsAnnounced) {
    struct Row {
        u32 stream;
        float gain;
        u32 platformStream;
        u32 volume;
        float readBack;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Gain is unsigned with 2^30 as 1.0, so 3.5 becomes 3758096384 and the word ends just below
    // 4.0. A gain of 8.0 therefore stops at 0xFFFFFFFF, which reads back as 4.0f because a float
    // cannot hold the missing 2^-30. Negative gains and NaN become 0.
    const Row rows[] = {
        {2, 1.0f, 2, 1073741824u, 1.0f},
        {0, 0.5f, 0, 536870912u, 0.5f},
        {9, 0.0f, 9, 0u, 0.0f},
        {1, 3.5f, 1, 3758096384u, 3.5f},
        {12, 0.25f, 10, 268435456u, 0.25f},  // every id above 9 is the eleventh stream
        // Outside what the word holds: saturated, never an undefined conversion.
        {3, -0.5f, 3, 0u, 0.0f},
        {4, 8.0f, 4, 0xFFFFFFFFu, 4.0f},
        {5, nan, 5, 0u, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stream);
        ASSERT_EQ(PEiConfigureAMSetStreamGain(pe(), r.stream, r.gain), PE_SUCCESS);
        EXPECT_EQ(audio::Stream(r.platformStream).volume, r.volume);
        const RecordedEvent e = LastOf(PE_EVENT_MIXER_STREAM_GAIN);
        EXPECT_EQ(e.words[0], 0u);
        // Comparing bits also covers the NaN row, where a float comparison would fail even for the
        // right value. The event keeps 8.0 and -0.5 although the platform was given saturated
        // levels.
        EXPECT_EQ(e.words[1], std::bit_cast<u32>(r.gain)) << "the gain as passed";
        // No row expects -1, so a getter that succeeds without writing is noticed.
        float back = -1.0f;
        ASSERT_EQ(PEiConfigureAMGetStreamGain(pe(), r.stream, &back), PE_SUCCESS);
        EXPECT_EQ(back, r.readBack);
    }
    // The event carries the stream's mute flag as the platform holds it.
    ASSERT_EQ(PEiConfigureAMSetStreamMute(pe(), 6, 1), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMSetStreamGain(pe(), 6, 0.75f), PE_SUCCESS);
    EXPECT_EQ(LastOf(PE_EVENT_MIXER_STREAM_GAIN).words[0], 1u);
}

TEST_F(MixerTest, StreamPanReachesThePlatformSignedAndIsAnnounced) {
    struct Row {
        u32 stream;
        float balance, fade;
        u32 platformStream;
        i32 b, f;
    };
    // Pan uses the same 2^30 scale in a signed word, which spans -2.0 up to just below 2.0. 3.0
    // would be 3221225472, beyond the largest i32, so it is held at that limit, and -3.0 at the
    // smallest.
    const Row rows[] = {
        {0, -1.0f, 0.25f, 0, -1073741824, 268435456},
        {15, 0.5f, -0.5f, 10, 536870912, -536870912},
        {7, 3.0f, -3.0f, 7, std::numeric_limits<i32>::max(), std::numeric_limits<i32>::min()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stream);
        ASSERT_EQ(PEiConfigureAMSetStreamPan(pe(), r.stream, r.balance, r.fade), PE_SUCCESS);
        EXPECT_EQ(audio::Stream(r.platformStream).balance, r.b);
        EXPECT_EQ(audio::Stream(r.platformStream).fade, r.f);
        const RecordedEvent e = LastOf(PE_EVENT_MIXER_STREAM_PAN);
        EXPECT_EQ(e.words[0], std::bit_cast<u32>(r.balance));
        EXPECT_EQ(e.words[1], std::bit_cast<u32>(r.fade));
    }
    float balance = 0, fade = 0;
    ASSERT_EQ(PEiConfigureAMGetStreamPan(pe(), 0, &balance, &fade), PE_SUCCESS);
    EXPECT_EQ(balance, -1.0f);
    EXPECT_EQ(fade, 0.25f);
}

TEST_F(MixerTest, StreamMuteFollowsTheValueAndTheProgrammeStreamsMuteReasons) {
    struct Row {
        const char* what;
        u32 stream;
        u32 primaryMask, secondaryMask;
        u32 value;
        u32 platformStream;
        bool platformMuted;
    };
    // The rows run in order on one handle, and each starts from the value the previous row left
    // for its stream. For streams 0 and 1 the platform is muted if the value is non-zero or that
    // stream's own mask is: value 0 with mask 0x2 stays muted, and value 0 with mask 0 unmutes.
    const Row rows[] = {
        {"primary muted", 0, 0, 0, 1, 0, true},
        {"primary unmuted under a reason", 0, 0x2, 0, 0, 0, true},
        {"primary muted again", 0, 0, 0, 1, 0, true},
        {"primary unmuted, no reason", 0, 0, 0, 0, 0, false},
        {"secondary unmuted under a reason", 1, 0, 0x4, 0, 1, true},  // stored 0 already: no call
        {"secondary muted", 1, 0, 0x4, 2, 1, true},
        {"secondary unmuted under a reason", 1, 0, 0x4, 0, 1, true},
        {"secondary muted, no reason", 1, 0, 0, 3, 1, true},
        {"secondary unmuted, no reason", 1, 0, 0, 0, 1, false},
        {"sound: the value is the mute", 4, 0x2, 0x4, 5, 4, true},
        {"eleventh stream", 11, 0, 0, 1, 10, true},
    };
    u32 expectedEvents = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        h().primaryStreamMuteMask = r.primaryMask;
        h().secondaryStreamMuteMask = r.secondaryMask;
        // Read before the call, which overwrites the stored value. A repeated value still returns
        // success but brings no event, so the checks below are skipped.
        const bool same = h().StreamMuteState[r.platformStream] == r.value;
        ASSERT_EQ(PEiConfigureAMSetStreamMute(pe(), r.stream, r.value), PE_SUCCESS);
        if (same) continue;
        ++expectedEvents;
        EXPECT_EQ(audio::Stream(r.platformStream).muted, r.platformMuted);
        EXPECT_TRUE(audio::Stream(r.platformStream).mute_flag);
        EXPECT_EQ(h().StreamMuteState[r.platformStream], r.value);
        const RecordedEvent e = LastOf(PE_EVENT_MIXER_STREAM_GAIN);
        // The event and the stored state carry the value requested, not the resulting mute: under
        // a mute reason both say 0 while the platform stays muted. Values such as 2 or 5 are kept
        // as they are, not reduced to 1.
        EXPECT_EQ(e.words[0], r.value);
        EXPECT_EQ(e.words[1], std::bit_cast<u32>(1.0f)) << "the stream's volume, unity";
    }
    EXPECT_EQ(events_.Of(PE_EVENT_MIXER_STREAM_GAIN).size(), expectedEvents);
}

TEST_F(MixerTest, RepeatingAStreamMuteValueCallsNothingAndSendsNothing) {
    ASSERT_EQ(PEiConfigureAMSetStreamMute(pe(), 3, 1), PE_SUCCESS);
    ASSERT_EQ(bdvd_audio_output_set_stream_mute(3, false, false), bdvd_ok);  // behind the engine's back
    events_.Clear();
    g_peDebugMute = 1;
    LogCapture cap;
    ASSERT_EQ(PEiConfigureAMSetStreamMute(pe(), 3, 1), PE_SUCCESS);
    // The platform was unmuted directly while the engine's stored value stayed 1. Had the repeat
    // reached the platform, the stream would be muted again. With the trace switch on, the empty
    // log shows that the repeat is dropped even before the ENTER line.
    EXPECT_FALSE(audio::Stream(3).muted);
    EXPECT_TRUE(events_.Of(PE_EVENT_MIXER_STREAM_GAIN).empty());
    EXPECT_EQ(cap.text(), "");
}

TEST_F(MixerTest, StreamMuteTracesWhileTheMuteSwitchIsOn) {
    h().primaryStreamMuteMask = 0x100;
    // Stores 1 first, so that the 0 below is a change and not a dropped repeat. The ENTER line
    // then shows the 0 requested, and the platform line shows mute=1 because the mask is set.
    ASSERT_EQ(PEiConfigureAMSetStreamMute(pe(), 0, 1), PE_SUCCESS);
    g_peDebugMute = 1;
    LogCapture cap;
    ASSERT_EQ(PEiConfigureAMSetStreamMute(pe(), 0, 0), PE_SUCCESS);
    EXPECT_TRUE(cap.contains("PEiConfigureAMSetStreamMute(stream=0, mute=0) -- ENTER")) << cap.text();
    EXPECT_TRUE(cap.contains(
        "PEiConfigureAMSetStreamMute: calling bdvd_audio_output_set_stream_mute(strm=0, mute=1, true)"))
        << cap.text();
    cap.clear();
    ASSERT_EQ(PEiConfigureAMSetStreamMute(pe(), 14, 7), PE_SUCCESS);
    EXPECT_TRUE(cap.contains("PEiConfigureAMSetStreamMute(stream=14, mute=7) -- ENTER")) << cap.text();
    EXPECT_TRUE(cap.contains(
        "PEiConfigureAMSetStreamMute: calling bdvd_audio_output_set_stream_mute(strm=10, mute=7, true)"))
        << cap.text();
}

// A per-channel level reads back as the byte it was set from, every one of
// the 256.
TEST_F(MixerTest, EveryChannelLevelReadsBackAsSet) {
    for (u32 first = 0; first < 256; first += 8) {
        Levels set{};
        for (u32 n = 0; n < 8; ++n) set[n] = static_cast<u8>(first + n);
        ASSERT_EQ(PEiConfigureAMSetChannelGain(pe(), 2, set.data()), PE_SUCCESS);
        Levels back{};
        ASSERT_EQ(PEiConfigureAMGetChannelGain(pe(), 2, back.data()), PE_SUCCESS);
        EXPECT_EQ(back, set);

        Levels second{};
        // The second array runs downwards from 255. A byte never equals its counterpart, since
        // their sum of 255 is odd, so swapped arrays would be caught.
        for (u32 n = 0; n < 8; ++n) second[n] = static_cast<u8>(255 - first - n);
        ASSERT_EQ(PEiConfigureAMSetChannelPan(pe(), 13, set.data(), second.data()), PE_SUCCESS);
        Levels a{}, b{};
        ASSERT_EQ(PEiConfigureAMGetChannelPan(pe(), 13, a.data(), b.data()), PE_SUCCESS);
        EXPECT_EQ(a, set);
        EXPECT_EQ(b, second);
    }
    // At the platform: 255 is unity and 0 is -127.5 dB.
    const Levels ends{255, 0, 254, 255, 255, 255, 255, 243};
    // One byte step is 0.5 dB below unity, so byte b stands for (b - 255) / 2 dB. Byte 243 gives
    // -6 dB, about 0.5012 of 2^30. Byte 0 is still a level of 452, not silence.
    ASSERT_EQ(PEiConfigureAMSetChannelPan(pe(), 10, ends.data(), ends.data()), PE_SUCCESS);
    const audio::StreamLevels platform = audio::Stream(10);
    EXPECT_EQ(platform.pan_first[0], 1073741824u);
    EXPECT_EQ(platform.pan_first[1], 452u);
    EXPECT_EQ(platform.pan_second[7], 538145694u);  // -6 dB
}

TEST_F(MixerTest, PlatformLevelsBetweenAndBeyondTheStepsReadAsTheNearestByte) {
    struct Row {
        u32 level;
        u8 byte;
    };
    // Half of 2^30 is -6.02 dB, 12.04 steps below 255, and so reads as 243. Level 0 has no finite
    // dB value and reads as byte 0; anything above unity is held at 255.
    const Row rows[] = {
        {0, 0},
        {1, 0},
        {451, 0},
        {452, 0},
        {536870912, 243},  // half: -6.02 dB
        {1013677647, 254},
        {1073741823, 255},
        {1073741824, 255},
        {2147483648u, 255},
        {0xFFFFFFFFu, 255},
    };
    for (const Row& r : rows) EXPECT_EQ(PeChannelByteFromLevel(r.level), r.byte) << r.level;

    // As the platform reports them, on a stream whose levels someone else set.
    std::array<u32, 8> levels{};
    // A stream has eight channels, so the first eight rows go through the platform; the two above
    // unity are checked only by the direct conversion.
    for (u32 n = 0; n < 8; ++n) levels[n] = rows[n].level;
    ASSERT_EQ(bdvd_audio_output_set_channel_volume(5, levels.data()), bdvd_ok);
    Levels back{};
    ASSERT_EQ(PEiConfigureAMGetChannelGain(pe(), 5, back.data()), PE_SUCCESS);
    for (u32 n = 0; n < 8; ++n) EXPECT_EQ(back[n], rows[n].byte) << n;
}

TEST_F(MixerTest, NullHandlesAndArraysAreRefusedWithoutALine) {
    Levels levels{};
    float f = 0;
    LogCapture cap;
    EXPECT_EQ(PEiConfigureAMSetStreamGain(nullptr, 2, 1.0f), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureAMGetStreamGain(nullptr, 2, &f), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureAMSetStreamPan(nullptr, 2, 0, 0), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureAMGetStreamPan(nullptr, 2, &f, &f), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureAMSetStreamMute(nullptr, 2, 1), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureAMSetChannelGain(nullptr, 2, levels.data()), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureAMGetChannelGain(nullptr, 2, levels.data()), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureAMSetChannelPan(nullptr, 2, levels.data(), levels.data()), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureAMGetChannelPan(nullptr, 2, levels.data(), levels.data()), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureAMGetStreamGain(pe(), 2, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureAMGetStreamPan(pe(), 2, &f, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureAMGetStreamPan(pe(), 2, nullptr, &f), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureAMSetChannelGain(pe(), 2, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureAMGetChannelGain(pe(), 2, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureAMSetChannelPan(pe(), 2, levels.data(), nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureAMGetChannelPan(pe(), 2, nullptr, levels.data()), PE_NULL_POINTER);
    EXPECT_EQ(cap.text(), "");
    // A handle that exists but has no configuration attached gets a different result from a null
    // handle.
    tagPEHANDLE noConfig{};
    EXPECT_EQ(PEiConfigureAMSetStreamMute(&noConfig, 2, 1), PE_INVALID_STATE);
    EXPECT_EQ(cap.text(), "");
}

// Without the platform every level call fails, the getters write nothing,
// and neither the stored mute value nor an event changes.
TEST(MixerWithoutPlatform, EveryCallFailsAndLeavesItsOutputs) {
    ASSERT_TRUE(standin::decode::ResetForTests());  // the platform is down
    tagICONFIGUREHANDLE config{};
    tagPEHANDLE pe{};
    pe.hIConfigure = &config;
    // A stored 1 differs from the 3 set below, so the mute call is really attempted. It must still
    // be 1 after the failure, or a later retry with 3 would be dropped as a repeat.
    config.StreamMuteState[10] = 1;
    {
        LogCapture cap;
        EXPECT_EQ(PEiConfigureAMSetStreamGain(&pe, 12, 0.5f), PE_FAILURE);
        EXPECT_TRUE(cap.contains(
            "PEiConfigureAMSetStreamGain: bdvd_audio_output_set_stream_volume(stream=12) failed"))
            << cap.text();
    }
    {
        LogCapture cap;
        EXPECT_EQ(PEiConfigureAMSetStreamMute(&pe, 12, 3), PE_FAILURE);
        EXPECT_TRUE(cap.contains(
            "PEiConfigureAMSetStreamMute: bdvd_audio_output_set_stream_mute(10, 3, true) failed"))
            << cap.text();
        EXPECT_EQ(config.StreamMuteState[10], 1u);
    }
    LogCapture cap;
    EXPECT_EQ(PEiConfigureAMSetStreamPan(&pe, 2, 0.5f, 0.5f), PE_FAILURE);
    EXPECT_FALSE(cap.contains("PEiConfigureAMSetStreamPan")) << "fails without a line of its own";
    // The sevens here and the nines below are marker values that show whether a failing getter
    // wrote to its outputs.
    float gain = 7, balance = 7, fade = 7;
    EXPECT_EQ(PEiConfigureAMGetStreamGain(&pe, 2, &gain), PE_FAILURE);
    EXPECT_EQ(PEiConfigureAMGetStreamPan(&pe, 2, &balance, &fade), PE_FAILURE);
    EXPECT_EQ(gain, 7.0f);
    EXPECT_EQ(balance, 7.0f);
    EXPECT_EQ(fade, 7.0f);
    Levels levels{};
    levels.fill(9);
    Levels second = levels;
    EXPECT_EQ(PEiConfigureAMSetChannelGain(&pe, 2, levels.data()), PE_FAILURE);
    EXPECT_EQ(PEiConfigureAMSetChannelPan(&pe, 2, levels.data(), second.data()), PE_FAILURE);
    EXPECT_EQ(PEiConfigureAMGetChannelGain(&pe, 2, levels.data()), PE_FAILURE);
    EXPECT_EQ(PEiConfigureAMGetChannelPan(&pe, 2, levels.data(), second.data()), PE_FAILURE);
    for (u8 b : levels) EXPECT_EQ(b, 9);
    for (u8 b : second) EXPECT_EQ(b, 9);
}

}  // namespace
