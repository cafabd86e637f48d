// The video and audio decode-parameter fillers, the channel count and the
// DivX test that follows the last chosen video codec.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "recorders/log_capture.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer/pe_convert.h"

namespace {

using C = cPEConsumerConversions;

// A record as the platform defaults might leave it: every byte set, so a
// field the filler must leave alone shows that it did.
bdvd_decode_video_params Prefilled() {
    // Filling the raw bytes works because the record is plain data, and it also reveals fields the
    // filler must set to zero: a skipped one would read 0xA5 and not 0.
    bdvd_decode_video_params p;
    std::memset(&p, 0xA5, sizeof p);
    return p;
}
// The fill pattern as a 32-bit and a 16-bit field read it. A test must not use these as real
// input, or a written field would look untouched.
constexpr u32 kUntouched32 = 0xA5A5A5A5;
constexpr u16 kUntouched16 = 0xA5A5;

// The arguments of one valid video call, so that a test sets only the fields it is about. One
// object can be run repeatedly with changes in between.
struct VideoCall {
    _tagPE_ISTREAMCTRL_INPUT input = 0;
    _tagPE_VIDEO_FRAME_RATE frameRate = 3;
    u16 pid = 0x1011;
    u8 streamId = 0;
    i32 subStreamId = 0;
    _tagPE_ISTREAMCTRL_VIDEO_TYPE type = 1;
    _tagPE_ISTREAMCTRL_SYNC_MODE sync = 0;
    u32 stcOffset = 0;
    // Only pointed to: the attributes must live until run() has returned.
    const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attr = nullptr;
    i32 dependentPid = -1;
    _tagPE_ISTREAMCTRL_INPUT dependentInput = 4;

    // Each run starts from a newly filled record, so no field carries over from an earlier run;
    // the global g_video_params is not reset here. The check is an EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    bdvd_decode_video_params run() const {
        bdvd_decode_video_params p = Prefilled();
        EXPECT_EQ(C::pe2bdvd_video_params(&p, input, frameRate, pid, streamId, subStreamId, type, sync,
                                          stcOffset, attr, 0xDEAD, dependentPid, dependentInput),
                  PE_SUCCESS);
        return p;
    }
};

TEST(PeVideoParams, CodecAndDivxSubCodeByType) {
    // Types 5, 6, 7 and 9 share codec 5 and are told apart by sub codes 2 to 5. The sub code alone
    // is not enough, since 3 belongs to type 6 and to type 10. Types 12, 13 and the unknown -1 all
    // get codec 1, the codec of type 3, and the call still succeeds.
    struct {
        i32 type;
        u32 codec;
        u32 subCode;  // kUntouched32: not written
        bool divx;
    } const rows[] = {
        {0, 2, kUntouched32, false},
        {1, 27, kUntouched32, false},
        {2, 234, kUntouched32, false},
        {3, 1, kUntouched32, false},
        {8, 235, kUntouched32, false},
        {11, 32, kUntouched32, false},
        {12, 1, kUntouched32, false},
        {13, 1, kUntouched32, false},
        {-1, 1, kUntouched32, false},
        {10, 3, 3, true},
        {4, 4, 1, true},
        {5, 5, 2, true},
        {6, 5, 3, true},
        {7, 5, 4, true},
        {9, 5, 5, true},
    };
    for (const auto& r : rows) {
        VideoCall call;
        call.type = r.type;
        LogCapture cap;
        const auto p = call.run();
        EXPECT_EQ(static_cast<u32>(p.codec), r.codec) << r.type;
        EXPECT_EQ(p.divx_sub_code, r.subCode) << r.type;
        // Besides the caller's record the filler leaves the codec in a global. bIsStreamDivx takes
        // no argument, so its answer rests on such state from the last call and not on a record.
        EXPECT_EQ(static_cast<u32>(g_video_params.codec), r.codec) << r.type;
        EXPECT_EQ(bIsStreamDivx(), r.divx) << r.type;
        char hex[16];
        // The codec is looked for in hexadecimal: 27 as 0x1b, 234 as 0xea.
        std::snprintf(hex, sizeof hex, "0x%x", r.codec);
        EXPECT_TRUE(cap.contains(hex)) << r.type << ": " << cap.text();
    }
}

// The order counts: a DivX type first, then one that is not. Type 0 leaves divx_sub_code
// unwritten, so an answer built on a remembered sub code could stay true here.
TEST(PeVideoParams, DivxFollowsTheLastCodec) {
    VideoCall call;
    call.type = 6;
    call.run();
    EXPECT_TRUE(bIsStreamDivx());
    call.type = 0;
    call.run();
    EXPECT_FALSE(bIsStreamDivx());
}

TEST(PeVideoParams, IdsSyncAndOffset) {
    VideoCall call;
    call.pid = 0xBEEF;
    call.streamId = 0xE0;
    call.subStreamId = -1;
    call.stcOffset = 0x12345678;
    auto p = call.run();
    EXPECT_EQ(p.pid, 0xBEEF);
    EXPECT_EQ(p.stream_id, 0xE0);
    // The record came in filled with 0xA5, so a 0 here proves that the filler wrote it.
    EXPECT_EQ(p.zero_byte, 0);
    EXPECT_EQ(p.sub_stream_id, 0);  // -1 means none
    EXPECT_EQ(p.stc_offset, 0x12345678u);

    call.subStreamId = 0x21;
    EXPECT_EQ(call.run().sub_stream_id, 0x21);

    // Only mode 2 gives 3. Modes 0 and 1 and the out-of-range 3 and -1 all give 2.
    for (auto [sync, want] : {std::pair{0, 2u}, {1, 2u}, {2, 3u}, {3, 2u}, {-1, 2u}}) {
        call.sync = sync;
        EXPECT_EQ(call.run().sync, want) << sync;
    }
}

TEST(PeVideoParams, PlaybackIndexFromInput) {
    VideoCall call;
    // Inputs count from 0 and playback indices from 1: input 0 is index 1 and input 199, the last
    // accepted, is index 200. Index 0 is left for inputs outside that range.
    for (auto [input, want] : {std::pair{0, 1u}, {1, 2u}, {3, 4u}, {199, 200u}, {200, 0u}, {-1, 0u}}) {
        call.input = input;
        EXPECT_EQ(call.run().playback_index, want) << input;
    }
}

TEST(PeVideoParams, DependentViewOnlyForStereo) {
    VideoCall call;
    call.type = 11;
    call.dependentPid = 0x11012;  // written as 16 bits
    call.dependentInput = 1;
    auto p = call.run();
    EXPECT_EQ(p.dependent_pid, 0x1012);
    EXPECT_EQ(p.dependent_playback_index, 2u);
    // The dependent input follows the same rule as the main one: 1 became index 2 above, and
    // out-of-range inputs become 0.
    for (i32 input : {200, -1}) {
        call.dependentInput = input;
        EXPECT_EQ(call.run().dependent_playback_index, 0u) << input;
    }

    // With another type the dependent fields are not cleared but left as the caller had them, even
    // though a valid dependent input is passed.
    call.type = 1;
    call.dependentInput = 1;
    p = call.run();
    EXPECT_EQ(p.dependent_pid, kUntouched16);
    EXPECT_EQ(p.dependent_playback_index, kUntouched32);
}

TEST(PeVideoParams, FrameRate) {
    VideoCall call;
    // The record takes the engine's code itself, not the rate that pe2bdvd_video_frame_rate
    // returns: code 1 stays 1 and does not become 23976.
    for (i32 rate : {0, 1, 10}) {
        call.frameRate = rate;
        LogCapture cap;
        EXPECT_EQ(call.run().frame_rate, static_cast<u32>(rate));
        EXPECT_FALSE(cap.contains("Unsupported frameRate"));
    }
    // Codes outside 0 to 10 are stored as 0 and logged as 32-bit hexadecimal, hence the eight
    // digits for -1.
    for (auto [rate, shown] : {std::pair{11, "0xb"}, {-1, "0xffffffff"}}) {
        call.frameRate = rate;
        LogCapture cap;
        EXPECT_EQ(call.run().frame_rate, 0u);
        EXPECT_TRUE(cap.contains(std::string("  Unsupported frameRate:    ") + shown + "\n")) << cap.text();
    }
}

TEST(PeVideoParams, TimestampMode) {
    VideoCall call;
    EXPECT_EQ(call.run().timestamp_mode, bdvd_timestamp_mode_decode);  // no attributes
    for (auto [mode, want, logs] : {std::tuple{0u, 0u, false}, {1u, 1u, false}, {2u, 0u, true}}) {
        // The attributes live for one turn of the loop, and call.attr is set again before each
        // run.
        const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES attr{mode};
        call.attr = &attr;
        LogCapture cap;
        EXPECT_EQ(static_cast<u32>(call.run().timestamp_mode), want) << mode;
        // Comparing with `logs` also demands that the known modes 0 and 1 stay silent.
        EXPECT_EQ(cap.contains("  Unsupported timestamp mode: 2 -- Defaulting to decode order\n"), logs)
            << cap.text();
    }
}

// The audio counterpart of VideoCall. Its sub-stream id is an unsigned byte, so "none" is 255 here
// and not -1.
struct AudioCall {
    _tagPE_ISTREAMCTRL_INPUT input = 0;
    u16 pid = 0x1100;
    u8 streamId = 0xBD;
    u8 subStreamId = 0x80;
    _tagPE_ISTREAMCTRL_AUDIO_TYPE type = 5;
    const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attr = nullptr;
    _tagPE_ISTREAMCTRL_SYNC_MODE sync = 1;
    u32 stcOffset = 0;

    bdvd_decode_audio_params run(u32 expect = PE_SUCCESS) const {
        bdvd_decode_audio_params p;
        std::memset(&p, 0xA5, sizeof p);
        EXPECT_EQ(C::pe2bdvd_audio_params(&p, input, pid, streamId, subStreamId, type, attr, sync, stcOffset),
                  expect);
        return p;
    }
};

// The braces zero the remaining fields, so rates and flags are 0 unless a test sets them.
_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES Attributes(u32 fs, u32 channels) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES a{};
    a.samplingFrequency = fs;
    a.channels = channels;
    return a;
}

TEST(PeAudioParams, FormatByTypeAndChannels) {
    // Types 0 and 1 give the same formats, and the channel count decides: up to 2 channels is 3,
    // more is 144. The mapping is not that of pe2bdvd_audio_format: type 7 gives 135 and not 7,
    // types 10 and 11 give 133 without a log line, and 26 is unsupported here although it converts
    // to 0 there.
    struct {
        i32 type;
        u32 channels;
        u32 format;
        bool logs;
    } const rows[] = {
        {0, 2, 3, false},    {0, 6, 144, false},  {1, 1, 3, false},    {1, 3, 144, false},
        {0, 10, 3, false},  // layout 10 with MPEG counts 2 channels
        {2, 2, 134, false},  {3, 2, 132, false},  {4, 2, 131, false},  {5, 2, 129, false},
        {6, 2, 6, false},    {7, 2, 135, false},  {8, 2, 130, false},  {9, 2, 133, false},
        {10, 2, 133, false}, {11, 2, 133, false}, {12, 2, 136, false}, {13, 2, 25, false},
        {14, 2, 137, false}, {15, 2, 139, false}, {16, 2, 1, false},   {18, 2, 15, false},
        {19, 2, 17, false},  {20, 2, 18, false},  {21, 2, 19, false},  {22, 2, 4, false},
        {23, 2, 32, false},  {24, 2, 5, false},   {25, 2, 8, false},   {17, 2, 129, true},
        {26, 2, 129, true},  {27, 2, 129, true},  {-1, 2, 129, true},
    };
    for (const auto& r : rows) {
        // Frequency code 7 is a mapped one (48000), so the sampling conversion adds no error of
        // its own to the log.
        const auto attr = Attributes(7, r.channels);
        AudioCall call;
        call.type = r.type;
        call.attr = &attr;
        LogCapture cap;
        const auto p = call.run();  // an unsupported type still succeeds
        EXPECT_EQ(static_cast<u32>(p.format), r.format) << r.type << "/" << r.channels;
        const std::string line = " -- UNSUPPORTED AUDIO TYPE " + std::to_string(r.type) + "\n\n";
        EXPECT_EQ(cap.contains(line), r.logs) << r.type << ": " << cap.text();
        if (r.logs) {
            EXPECT_TRUE(cap.contains("src/pe/pe_consumer, ")) << cap.text();
        }
    }
}

TEST(PeAudioParams, IdsSyncAndPlaybackIndex) {
    AudioCall call;
    call.subStreamId = 255;
    call.stcOffset = 77;
    call.input = 1;
    auto p = call.run();
    EXPECT_EQ(p.pid, 0x1100);
    EXPECT_EQ(p.stream_id, 0xBD);
    EXPECT_EQ(p.sub_stream_id, 0);  // 255 means none
    EXPECT_EQ(p.zero_byte, 0);
    EXPECT_EQ(p.stc_offset, 77u);
    EXPECT_EQ(p.zero_word, 0u);
    EXPECT_EQ(p.playback_index, 2u);

    call.subStreamId = 254;
    EXPECT_EQ(call.run().sub_stream_id, 254);
    call.input = 200;
    EXPECT_EQ(call.run().playback_index, 0u);

    // Unlike video, sync mode 0 is a mode of its own for audio.
    for (auto [sync, want] : {std::pair{0, 1u}, {1, 2u}, {2, 3u}, {3, 2u}, {-1, 2u}}) {
        // Mode 0 gives 1, while the out-of-range 3 and -1 fall back to 2, the result of mode 1.
        call.sync = sync;
        EXPECT_EQ(call.run().sync, want) << sync;
    }
}

TEST(PeAudioParams, AttributesCopied) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attr = Attributes(6, 2);
    attr.reserved2 = 0x55;
    attr.reserved3 = 0x66;
    attr.rateA = 1411200;
    attr.rateB = 352800;
    // Flags are reduced to 0 or 1: the 3 given here is expected back as 1.
    attr.flagA = 3;
    attr.flagB = 1;
    attr.value = 0xCAFE;
    AudioCall call;
    call.attr = &attr;
    auto p = call.run();
    EXPECT_EQ(p.sampling_frequency, 44100u);
    EXPECT_EQ(p.channels, 2);
    EXPECT_EQ(p.rate_a, 1411200u);
    EXPECT_EQ(p.rate_b, 352800u);
    EXPECT_EQ(p.stream_flag, 0);
    EXPECT_EQ(p.flag_a, 1);
    EXPECT_EQ(p.value, 0xCAFEu);
    EXPECT_EQ(p.flag_b, 1);

    // Flags count only when greater than 0 (signed).
    attr.flagA = -1;
    attr.flagB = 0;
    p = call.run();
    EXPECT_EQ(p.flag_a, 0);
    EXPECT_EQ(p.flag_b, 0);

    // An unmapped frequency falls back to 48 kHz, with the conversion's log;
    // none given (11, what a consumer taking its audio off passes) does too,
    // without one.
    attr.samplingFrequency = 12;
    LogCapture cap;
    EXPECT_EQ(call.run().sampling_frequency, 48000u);
    EXPECT_TRUE(cap.contains("ERROR: Unknown value 12!"));
    // Drops the line logged for 12, so the check below sees only what the run with 11 logs.
    cap.clear();
    attr.samplingFrequency = 11;
    EXPECT_EQ(call.run().sampling_frequency, 48000u);
    EXPECT_EQ(cap.errorLines(), std::vector<std::string>{}) << cap.text();
}

TEST(PeAudioParams, DefaultsWithoutAttributes) {
    AudioCall call;
    // Type 0 also shows the default channel count at work: 2 channels lead to format 3, where a
    // count above 2 would lead to 144.
    call.type = 0;
    const auto p = call.run();
    EXPECT_EQ(p.sampling_frequency, 48000u);
    EXPECT_EQ(p.channels, 2);
    EXPECT_EQ(static_cast<u32>(p.format), 3u);
    EXPECT_EQ(p.rate_a, 0u);
    EXPECT_EQ(p.rate_b, 0u);
    EXPECT_EQ(p.stream_flag, 0);
    EXPECT_EQ(p.flag_a, 0);
    EXPECT_EQ(p.value, 0u);
    EXPECT_EQ(p.flag_b, 0);
}

TEST(PeNumberOfChannels, ByLayoutAndType) {
    // Layout 10 is the one shown to depend on the type: 8 channels with types 7, 9 and 12,
    // otherwise 2. Layout 9 counts 8 here, whereas pe2bdvd_audio_number_of_channels treats it as
    // unknown and returns 2. Layouts without a count of their own, such as 12 and -1, give 2 and
    // still succeed.
    struct {
        i32 layout;
        i32 type;
        u8 count;
    } const rows[] = {
        {0, 5, 1},  {1, 5, 2},  {2, 5, 2},   {3, 5, 3},  {6, 5, 6},   {8, 5, 8},  {9, 5, 8},  {10, 5, 2},
        {10, 7, 8}, {10, 9, 8}, {10, 12, 8}, {10, 8, 2}, {11, 12, 2}, {12, 5, 2}, {-1, 5, 2},
    };
    for (const auto& r : rows) {
        // Starts from a value that no row expects, so a count left unwritten fails the check.
        u8 out = 0xEE;
        EXPECT_EQ(peNumberOfChannels(r.layout, r.type, &out), PE_SUCCESS);
        EXPECT_EQ(out, r.count) << r.layout << "/" << r.type;
    }
    EXPECT_EQ(peNumberOfChannels(2, 5, nullptr), PE_NULL_POINTER);
}

TEST(PeDecodeParams, NullRecordRefused) {
    LogCapture cap;
    // The attributes are null in both calls as well, but that alone is accepted, as the tests
    // without attributes show. The missing record is what is refused.
    EXPECT_EQ(C::pe2bdvd_video_params(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, -1, 4), PE_NULL_POINTER);
    EXPECT_EQ(C::pe2bdvd_audio_params(nullptr, 0, 0, 0, 0, 5, nullptr, 0, 0), PE_NULL_POINTER);
    EXPECT_TRUE(cap.contains("NULL record"));
}

}  // namespace
