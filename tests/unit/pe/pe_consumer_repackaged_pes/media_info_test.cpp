// The media stream-info record <-> the repackager's header: each value
// conversion both ways with its unmapped values, one stream of each kind both
// ways, whole records (the design's edge cases, the round trip), and the clamps
// on counts a damaged file could give.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer_repackaged_pes/cPEConsumer_REPACKAGED_MEDIA.h"
#include "recorders/log_capture.h"

namespace {

using M = cPEConsumer_REPACKAGED_MEDIA;
using Info = _tagPE_ICONFIGURE_MEDIA_STREAM_INFO;
using Sub = _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO;

// Opening of a log line that names the conversions' source file. The unmapped-value check looks
// for it beside the message, so the same text logged from another source file would not pass.
constexpr const char* kUnknown = "pe_consumer_repackaged_media_info.cpp[";

// ---- value conversions ----

struct ValueTable {
    const char* name;
    // Both directions work on plain u32, so one table type serves conversions with different
    // enumeration types. The lambdas in ValueTables cast enumeration results back to u32.
    std::function<u32(u32)> toPlatform;
    std::function<u32(u32)> toEngine;
    // Each pair is checked in both directions, so a value may appear only once on either side. A
    // conversion that folds two values into one cannot be listed here.
    std::vector<std::pair<u32, u32>> pairs;  // engine value, platform value
    std::vector<u32> unmappedEngine;         // each gives platformFallback
    u32 platformFallback;
    std::vector<u32> unmappedPlatform;  // each gives engineFallback
    u32 engineFallback;
    // False for a conversion that must return its fallback silently; its unmapped values then have
    // to leave the log empty. Rows that leave this member out keep true.
    bool logs = true;
};

// Both ends are included: Range(0, 2) gives 0, 1, 2. A from above to gives an empty list, and to
// must stay below 0xFFFFFFFF for the loop to end.
std::vector<u32> Range(u32 from, u32 to) {
    std::vector<u32> v;
    for (u32 i = from; i <= to; ++i) v.push_back(i);
    return v;
}
// For conversions whose two sides use the same numbers: {1, 2} becomes {1, 1}, {2, 2}.
std::vector<std::pair<u32, u32>> Same(const std::vector<u32>& values) {
    std::vector<std::pair<u32, u32>> v;
    for (u32 x : values) v.emplace_back(x, x);
    return v;
}

// Rows are filled by position in the order of ValueTable's members, so a new member belongs at the
// end, with a default. The unmapped lists mostly hold the neighbours of the valid range, such as 0
// and 13 around media types 1 to 12.
std::vector<ValueTable> ValueTables() {
    // Language codes are 1 to 15 without a gap, then scattered ones. The row's unmapped values
    // probe the gaps: 16 and 17 after the first run, 136 and 138 on either side of 137.
    auto languages = Range(1, 15);
    for (u32 n : {20u,  24u,  27u,  30u,  35u,  38u,  40u,  42u,  46u,  50u,  51u,  52u,  53u, 54u,
                  62u,  67u,  68u,  75u,  76u,  80u,  83u,  84u,  85u,  86u,  91u,  92u,  93u, 99u,
                  100u, 103u, 107u, 108u, 113u, 116u, 118u, 119u, 126u, 130u, 131u, 133u, 137u})
        languages.push_back(n);
    // Two tables are not the identity. Media type 7 goes to 10 while 8, 9 and 10 each move down by
    // one. Subtitle types shift up by one, so engine 0 is valid (platform 1), platform 0 is not,
    // and the engine's fallback is 5, itself a value with no platform counterpart.
    return {
        {"media type",
         [](u32 v) { return u32(M::pe2bdvd_media_type(v)); },
         [](u32 v) { return M::bdvd2pe_media_type(v); },
         {{1, 1},
          {2, 2},
          {3, 3},
          {4, 4},
          {5, 5},
          {6, 6},
          {7, 10},
          {8, 7},
          {9, 8},
          {10, 9},
          {11, 11},
          {12, 12}},
         {0, 13, 0xFFFFFFFF},
         0,
         {0, 13, 200},
         0},
        {"seek support",
         [](u32 v) { return u32(M::pe2bdvd_seek_support(v)); },
         [](u32 v) { return M::bdvd2pe_seek_support(v); },
         Same(Range(0, 2)),
         {3, 0x80000000},
         0,
         {3, 99},
         0},
        {"trick support",
         [](u32 v) { return u32(M::pe2bdvd_trick_support(v)); },
         [](u32 v) { return M::bdvd2pe_trick_support(v); },
         Same(Range(0, 3)),
         {4},
         0,
         {4, 7},
         0},
        {"content affiliation",
         [](u32 v) { return u32(M::pe2bdvd_content_affiliation(v)); },
         [](u32 v) { return M::bdvd2pe_content_affiliation(v); },
         Same(Range(0, 3)),
         {4},
         0,
         {4},
         0},
        {"index type",
         [](u32 v) { return u32(M::pe2bdvd_index_type(v)); },
         [](u32 v) { return M::bdvd2pe_index_type(v); },
         Same(Range(0, 4)),
         {5},
         0,
         {5},
         0},
        {"segment type",
         [](u32 v) { return u32(M::pe2bdvd_segment_type(v)); },
         [](u32 v) { return M::bdvd2pe_segment_type(v); },
         Same(Range(1, 3)),
         {0, 4},
         0,
         {0, 4},
         0},
        {"header data type",
         [](u32 v) { return u32(M::pe2bdvd_header_data_type(v)); },
         [](u32 v) { return M::bdvd2pe_header_data_type(v); },
         Same({1}),
         {0, 2},
         0,
         {0, 2},
         0},
        {"subtitle type",
         [](u32 v) { return u32(M::pe2bdvd_subtitle_type(v)); },
         [](u32 v) { return M::bdvd2pe_subtitle_type(v); },
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}},
         {5, 6, 100},
         0,
         {0, 6},
         5},
        {"language",
         [](u32 v) { return M::pe2bdvd_language_type(v); },
         [](u32 v) { return M::bdvd2pe_language_type(v); },
         Same(languages),
         {0, 16, 17, 136, 138, 139, 1000},
         0,
         {16, 138, 0xFFFFFFFF},
         0,
         false},
    };
}

TEST(MediaInfoValues, EachConversionBothWaysWithItsUnmappedValues) {
    for (const ValueTable& t : ValueTables()) {
        SCOPED_TRACE(t.name);
        for (const auto& [engine, platform] : t.pairs) {
            // A fresh capture for each pair, so that an error is reported against the pair that
            // caused it.
            LogCapture log;
            EXPECT_EQ(t.toPlatform(engine), platform) << engine;
            EXPECT_EQ(t.toEngine(platform), engine) << platform;
            EXPECT_FALSE(log.contains("ERROR")) << log.text();
        }
        // One check for both directions; the caller passes the conversion with the fallback of its
        // target side. The offending value must be logged in unsigned decimal, so 0xFFFFFFFF is
        // expected as 4294967295.
        const auto unmapped = [&](const std::function<u32(u32)>& convert, u32 value, u32 fallback) {
            LogCapture log;
            EXPECT_EQ(convert(value), fallback) << value;
            if (t.logs)
                EXPECT_TRUE(
                    log.contains(std::string("] ERROR: Unknown type ") + std::to_string(value) + "!\n") &&
                    log.contains(kUnknown))
                    << value << ": " << log.text();
            else
                EXPECT_EQ(log.text(), "") << value;
        };
        for (u32 v : t.unmappedEngine) unmapped(t.toPlatform, v, t.platformFallback);
        for (u32 v : t.unmappedPlatform) unmapped(t.toEngine, v, t.engineFallback);
    }
}

// ---- one stream ----

Sub EngineAudio() {
    // The Engine and Platform builders below come in pairs describing the same stream, and the
    // tests compare them byte by byte in both directions. A value changed in one has to be changed
    // in its partner, and members not set must stay zero.
    Sub s{};
    s.pesId = 0xC0;
    s.subStreamId = 7;
    s.streamId = 2;
    s.platformWordC = 0x11;
    s.language = 9;
    s.platformWordD = 0x22;
    s.platformWordE = 0x33;
    s.kind = PE_MEDIA_SUB_STREAM_AUDIO;
    // audioWordD has no counterpart in PlatformAudio: the conversion from the platform has to
    // arrive at 4 without being given it.
    s.audio = {.audioType = PE_ISTREAMCTRL_AUDIO_TYPE_AAC,
               .samplingFrequency = PE_ISTREAMCTRL_AUDIO_FS_44100,
               .channels = PE_ISTREAMCTRL_AUDIO_CHANNELS_6,
               .audioWordD = 4,
               .bitsPerSample = 24,
               .audioWordA = 128000,
               .audioWordB = 0x44,
               .audioFlagA = 1,
               .audioFlagB = 1,
               .audioWordC = 0x55,
               .endianness = PE_ICONFIGURE_AUDIO_ENDIANNESS_1};
    return s;
}
bdvd_repackage_sub_stream_info PlatformAudio() {
    bdvd_repackage_sub_stream_info p{};
    p.kind = bdvd_repackage_stream_audio;
    p.stream_number = 2;
    p.word_e = 0x33;
    p.pes_id = 0xC0;
    p.pes_sub_stream_id = 7;
    p.word_d = 0x22;
    p.word_c = 0x11;
    // This word and audio_flag_a lie outside the union u, unlike the other audio values. The
    // video, subtitle and other records expect them to be zero.
    p.audio_word_a = 128000;
    p.language = 9;
    p.audio_flag_a = 1;
    p.u.audio.format = bdvd_audio_format_aac;
    // The platform holds plain numbers where the engine has enumerations: 6 for
    // PE_ISTREAMCTRL_AUDIO_CHANNELS_6 and, below, 44100 for PE_ISTREAMCTRL_AUDIO_FS_44100.
    p.u.audio.channels = 6;
    p.u.audio.bits_per_sample = 24;
    p.u.audio.sampling_frequency = 44100;
    p.u.audio.flag_b = 1;
    p.u.audio.word_c = 0x55;
    p.u.audio.word_b = 0x44;
    p.u.audio.endianness = bdvd_repackage_endianness_1;
    return p;
}
Sub EngineVideo() {
    Sub s{};
    s.pesId = 0xE0;
    s.streamId = 1;
    // Language 0 is unmapped, but its fallback is 0 too and nothing is logged, so the stream still
    // converts both ways with an empty log.
    s.language = 0;
    s.kind = PE_MEDIA_SUB_STREAM_VIDEO;
    s.video = {.videoType = PE_ISTREAMCTRL_VIDEO_TYPE_AVC,
               .timestampMode = PE_ISTREAMCTRL_TIMESTAMP_MODE_DISPLAY,
               .videoValueA = 320,
               .videoValueB = 240,
               .frameRate = 25,
               .reserved = 0,
               .frameRateCode = PE_VIDEO_FRAME_RATE_25};
    return s;
}
bdvd_repackage_sub_stream_info PlatformVideo() {
    bdvd_repackage_sub_stream_info p{};
    p.kind = bdvd_repackage_stream_video;
    p.stream_number = 1;
    p.pes_id = 0xE0;
    p.u.video.codec = bdvd_video_codec_avc;
    p.u.video.value_a = 320;
    p.u.video.value_b = 240;
    // In thousandths of a frame per second: 25000 is 25 fps. The engine keeps the same rate twice,
    // as whole frames (25) and as a code.
    p.u.video.frame_rate = 25000;
    p.u.video.timestamp_mode = bdvd_timestamp_mode_display;
    return p;
}
Sub EngineSubtitle() {
    Sub s{};
    s.pesId = 0xBD;
    s.subStreamId = 0x20;
    s.streamId = 3;
    s.language = 24;
    s.kind = PE_MEDIA_SUB_STREAM_SUBTITLE;
    // Engine subtitle type 3 is platform type 4 in the value table, written here by its enumerator
    // bdvd_repackage_subtitle_ssa_1.
    s.subtitle.subtitleType = 3;
    s.subtitle.subtitleValueA = 0x1234;
    s.subtitle.subtitleValueB = 0x5678;
    // A running alphabet instead of one repeated byte, so that a block copied a few bytes off or
    // cut short fails the comparison. PlatformSubtitle fills its block by the same formula.
    for (u32 i = 0; i < PE_MEDIA_SUBTITLE_SETUP_BYTES; ++i)
        s.subtitle.subtitleSetup[i] = static_cast<u8>('A' + i % 26);
    return s;
}
bdvd_repackage_sub_stream_info PlatformSubtitle() {
    bdvd_repackage_sub_stream_info p{};
    p.kind = bdvd_repackage_stream_subtitle;
    p.stream_number = 3;
    p.pes_id = 0xBD;
    p.pes_sub_stream_id = 0x20;
    p.language = 24;
    p.u.subtitle.format = bdvd_repackage_subtitle_ssa_1;
    p.u.subtitle.value_a = 0x1234;
    p.u.subtitle.value_b = 0x5678;
    for (u32 i = 0; i < BDVD_REPACKAGE_SUBTITLE_SETUP_BYTES; ++i)
        p.u.subtitle.setup[i] = static_cast<u8>('A' + i % 26);
    return p;
}
Sub EngineOther() {
    // This kind has no part of its own, so only the common members are set and the rest has to
    // come out as zero.
    Sub s{};
    s.pesId = 0xBF;
    s.streamId = 4;
    s.language = 1;
    s.kind = PE_MEDIA_SUB_STREAM_OTHER;
    return s;
}
bdvd_repackage_sub_stream_info PlatformOther() {
    bdvd_repackage_sub_stream_info p{};
    p.kind = bdvd_repackage_stream_other;
    p.stream_number = 4;
    p.pes_id = 0xBF;
    p.language = 1;
    return p;
}

// A platform enumeration word set to a number it may not list, as a file
// could hold it.
template <typename E>
void SetRaw(E& field, u32 value) {
    // The copy below writes exactly four bytes; an enumeration of another size would be overrun or
    // only partly set.
    static_assert(sizeof(E) == sizeof(u32));
    // Copying the bytes avoids casting a number outside the enumeration's range to its type, which
    // C++ may leave undefined.
    std::memcpy(&field, &value, sizeof value);
}

// Compares all bytes, including padding and union parts that the stream's kind does not use. Both
// records must therefore start from known bytes, and a failure does not tell which member differs.
template <typename T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct StreamRow {
    const char* name;
    Sub engine;
    bdvd_repackage_sub_stream_info platform;
};

// The builders are tested against each other in both directions, each conversion starting from the
// fixed record and not from the previous result, so a mistake in one direction cannot be cancelled
// by the same mistake in the other.
TEST(MediaInfoStreams, EachKindBothWays) {
    const StreamRow rows[] = {{"audio", EngineAudio(), PlatformAudio()},
                              {"video", EngineVideo(), PlatformVideo()},
                              {"subtitle", EngineSubtitle(), PlatformSubtitle()},
                              {"other", EngineOther(), PlatformOther()}};
    for (const StreamRow& r : rows) {
        SCOPED_TRACE(r.name);
        LogCapture log;
        bdvd_repackage_sub_stream_info platform{};
        EXPECT_EQ(M::pe2bdvd_media_stream_info(&r.engine, &platform), PE_SUCCESS);
        EXPECT_TRUE(SameBytes(platform, r.platform));
        // Zeroed first because the conversion of a single stream does not clear its whole output:
        // the next test shows bytes beyond the subtitle's set-up block keeping their old value.
        Sub engine{};
        EXPECT_EQ(M::bdvd2pe_media_stream_info(nullptr, &r.platform, &engine), PE_SUCCESS);
        EXPECT_TRUE(SameBytes(engine, r.engine));
        EXPECT_EQ(log.text(), "");
    }
}

TEST(MediaInfoStreams, WordsTheConversionDerivesOrDrops) {
    // Towards the platform the derived words are not read: any frameRate, any
    // audioWordD, a flag of 7 and the subtitle's spare word give the same record.
    Sub video = EngineVideo();
    // 99 contradicts the frame rate code, which stays at 25. The expected 25000 can then only come
    // from the code.
    video.video.frameRate = 99;
    Sub audio = EngineAudio();
    audio.audio.audioWordD = 0;
    // Any non-zero flag is sent as 1, so 7 must give the same platform record as 1.
    audio.audio.audioFlagA = 7;
    Sub subtitle = EngineSubtitle();
    subtitle.subtitle.subtitleReserved = 0xDEAD;
    bdvd_repackage_sub_stream_info out{};
    EXPECT_EQ(M::pe2bdvd_media_stream_info(&video, &out), PE_SUCCESS);
    EXPECT_TRUE(SameBytes(out, PlatformVideo()));
    // Cleared between conversions, so that nothing left from the video stream can reach the
    // comparison of the audio stream.
    out = {};
    EXPECT_EQ(M::pe2bdvd_media_stream_info(&audio, &out), PE_SUCCESS);
    EXPECT_TRUE(SameBytes(out, PlatformAudio()));
    out = {};
    EXPECT_EQ(M::pe2bdvd_media_stream_info(&subtitle, &out), PE_SUCCESS);
    EXPECT_TRUE(SameBytes(out, PlatformSubtitle()));

    // From the platform: a frame rate off the nominal one keeps its whole
    // frames but gets the nominal code; the byte after the set-up block is
    // cleared whatever the record held there.
    auto p = PlatformVideo();
    // 24999 thousandths hold 24 whole frames, while the nominal code remains the one for 25 fps.
    p.u.video.frame_rate = 24999;
    Sub got{};
    got.subtitle.regionOffsetFlag = 0xFFFFFFFF;
    EXPECT_EQ(M::bdvd2pe_media_stream_info(nullptr, &p, &got), PE_SUCCESS);
    EXPECT_EQ(got.video.frameRate, 24u);
    EXPECT_EQ(got.video.frameRateCode, PE_VIDEO_FRAME_RATE_25);
    Sub text{};
    // Set to all ones so that the clearing shows; over a zeroed record the checks below would pass
    // even if the conversion wrote nothing.
    text.subtitle.regionOffsetFlag = 0xFFFFFFFF;
    const auto platformText = PlatformSubtitle();
    EXPECT_EQ(M::bdvd2pe_media_stream_info(nullptr, &platformText, &text), PE_SUCCESS);
    EXPECT_EQ(text.subtitle.subtitleSetupEnd, 0);
    // subtitleSetupEnd shares the lowest byte of this word, so clearing it turns 0xFFFFFFFF into
    // 0xFFFFFF00. A wider write would also clear the upper bytes.
    EXPECT_EQ(text.subtitle.regionOffsetFlag, 0xFFFFFF00u) << "only the byte after the set-up block";
}

struct RefusedRow {
    const char* name;
    std::function<void(Sub&)> engineChange;  // applied to a good stream of its kind
    // Builds the good stream anew for each row, so a change made by one row does not carry over to
    // the next.
    Sub (*engine)();
    std::function<void(bdvd_repackage_sub_stream_info&)> platformChange;
    bdvd_repackage_sub_stream_info (*platform)();
    // Expected in both directions: the two conversions refuse a stream with the same words.
    const char* line;
};

TEST(MediaInfoStreams, RefusedStreamsLogAndFail) {
    // The engine's audio is refused when any one of type, channels or sampling rate is none, so
    // each has a row; on the platform side all three rows use format none. Kind 5 is one past the
    // last known kind and needs SetRaw, while kind 0 has an enumerator.
    const RefusedRow rows[] = {
        {"audio channels none", [](Sub& s) { s.audio.channels = PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE; },
         EngineAudio, [](bdvd_repackage_sub_stream_info& p) { p.u.audio.format = bdvd_audio_format_none; },
         PlatformAudio, "Invalid audio track. Unsupported stream"},
        {"audio rate none", [](Sub& s) { s.audio.samplingFrequency = PE_ISTREAMCTRL_AUDIO_FS_NONE; },
         EngineAudio, [](bdvd_repackage_sub_stream_info& p) { p.u.audio.format = bdvd_audio_format_none; },
         PlatformAudio, "Invalid audio track. Unsupported stream"},
        {"audio type none", [](Sub& s) { s.audio.audioType = PE_ISTREAMCTRL_AUDIO_TYPE_NONE; }, EngineAudio,
         [](bdvd_repackage_sub_stream_info& p) { p.u.audio.format = bdvd_audio_format_none; }, PlatformAudio,
         "Invalid audio track. Unsupported stream"},
        {"video none", [](Sub& s) { s.video.videoType = PE_ISTREAMCTRL_VIDEO_TYPE_NONE; }, EngineVideo,
         [](bdvd_repackage_sub_stream_info& p) { p.u.video.codec = bdvd_video_codec_none; }, PlatformVideo,
         "Invalid video track. Unsupported stream"},
        {"subtitle none", [](Sub& s) { s.subtitle.subtitleType = 5; }, EngineSubtitle,
         [](bdvd_repackage_sub_stream_info& p) { p.u.subtitle.format = bdvd_repackage_subtitle_none; },
         PlatformSubtitle, "subtitle graphics mode not set. Unsupported stream"},
        {"kind 5", [](Sub& s) { s.kind = 5; }, EngineOther,
         [](bdvd_repackage_sub_stream_info& p) { SetRaw(p.kind, 5); }, PlatformOther,
         "Unknown stream type 5. Unsupported stream"},
        {"kind 0", [](Sub& s) { s.kind = 0; }, EngineOther,
         [](bdvd_repackage_sub_stream_info& p) { p.kind = bdvd_repackage_stream_none; }, PlatformOther,
         "Unknown stream type 0. Unsupported stream"},
    };
    for (const RefusedRow& r : rows) {
        SCOPED_TRACE(r.name);
        Sub engine = r.engine();
        r.engineChange(engine);
        bdvd_repackage_sub_stream_info platform{};
        LogCapture log;
        EXPECT_EQ(M::pe2bdvd_media_stream_info(&engine, &platform), PE_FAILURE);
        EXPECT_TRUE(log.contains(r.line)) << log.text();
        auto from = r.platform();
        r.platformChange(from);
        Sub back{};
        // Both directions log the same text, so without this the line from the first conversion
        // would satisfy the second check.
        log.clear();
        EXPECT_EQ(M::bdvd2pe_media_stream_info(nullptr, &from, &back), PE_FAILURE);
        EXPECT_TRUE(log.contains(r.line)) << log.text();
        // True for names that begin with "kind". An unknown kind is written as none; a stream
        // refused for its format can keep its kind, as the unsupported list test relies on.
        if (std::string(r.name).rfind("kind", 0) == 0) {
            EXPECT_EQ(platform.kind, bdvd_repackage_stream_none);
            EXPECT_EQ(back.kind, 0u);
        }
        // The common members are converted before the refusal. The whole-record conversion needs
        // this, since its unsupported list identifies a stream by the id filled in here.
        EXPECT_EQ(back.pesId, from.pes_id);  // filled as far as it went
    }
}

// ---- whole records ----

bdvd_repackage_header PlatformHeader() {
    // Pairs with EngineRecord as the stream builders pair with each other: BothWaysAndTheRoundTrip
    // compares the two byte by byte, so edit them together. Other tests start from a copy and
    // change only what they examine.
    bdvd_repackage_header h{};
    h.media_type = bdvd_repackage_media_mkv;
    h.stream_type = bdvd_playback_stream_type_program;
    h.seek_support = bdvd_repackage_seek_2;
    h.trick_support = bdvd_repackage_trick_3;
    h.content_affiliation = bdvd_repackage_affiliation_0;
    h.max_bitrate = 4000000;
    h.duration = 5000;
    h.word_b = 0xC000;
    // One above 512 * 1024 = 524288, the smallest value that sets the engine's thresholdFlag,
    // which EngineRecord therefore holds as 1.
    h.word_a = 524289;
    h.index_type = bdvd_repackage_index_2;
    h.streams[0] = PlatformVideo();
    h.streams[1] = PlatformAudio();
    h.streams[2] = PlatformSubtitle();
    h.streams[3] = PlatformOther();
    // Four streams, but the three counts by kind add up to 3, because the stream of kind other has
    // no count of its own.
    h.stream_count = 4;
    h.video_count = 1;
    h.audio_count = 1;
    h.subtitle_count = 1;
    // The first value needs all 64 bits, so a copy through a 32-bit variable would lose 0x11223344
    // and fail the comparison.
    h.segments[0] = {bdvd_repackage_segment_3, 0, {0x1122334455667788ull, 4096, 700000}};
    h.segments[1] = {bdvd_repackage_segment_1, 0, {1, 2, 3}};
    h.segment_count = 2;
    h.header_data[0] = {bdvd_repackage_data_1, {7, 8}};
    h.header_data_count = 1;
    return h;
}

Info EngineRecord() {
    Info i{};
    i.mediaFormat = ZEBU_REPACKAGED_MEDIA_MKV;
    i.streamType = PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS;
    i.randomAccess = 2;
    i.trickModes = 3;
    i.contentAffiliation = 0;
    i.thresholdFlag = 1;
    i.indexType = 2;
    i.platformWordA = 524289;
    i.maxBitrate = 4000000;
    i.duration = 5000;
    i.platformWordB = 0xC000;
    i.subStreams[0] = EngineVideo();
    i.subStreams[1] = EngineAudio();
    i.subStreams[2] = EngineSubtitle();
    i.subStreams[3] = EngineOther();
    i.subStreamCount = 4;
    i.segments[0] = {3, 0, {0x1122334455667788ull, 4096, 700000}};
    i.segments[1] = {1, 0, {1, 2, 3}};
    i.segmentCount = 2;
    i.headerData[0] = {1, {7, 8}};
    i.headerDataCount = 1;
    return i;
}

TEST(MediaInfoRecords, BothWaysAndTheRoundTrip) {
    LogCapture log;
    const Info engine = EngineRecord();
    bdvd_repackage_header header;
    std::memset(&header, 0xA5, sizeof header);  // the conversion clears it all
    ASSERT_EQ(M::pe2bdvd_media_info(&engine, &header), PE_SUCCESS);
    const bdvd_repackage_header expected = PlatformHeader();
    EXPECT_TRUE(SameBytes(header, expected));

    // Converts the header just produced, which completes the round trip. As that header has been
    // found equal to PlatformHeader, this also checks the direction from the platform on its own.
    Info back;
    std::memset(&back, 0xA5, sizeof back);
    ASSERT_EQ(M::bdvd2pe_media_info(&header, &back), PE_SUCCESS);
    EXPECT_TRUE(SameBytes(back, engine));
    EXPECT_EQ(log.text(), "");
}

TEST(MediaInfoRecords, PlatformStreamsTheEngineCannotPlayGoToTheUnsupportedList) {
    bdvd_repackage_header h = PlatformHeader();
    // A second video stream takes the audio's place and is then made unplayable. With the count at
    // 3, the stream of kind other in slot 3 is not read, so two streams stay playable and one is
    // not.
    h.streams[1] = PlatformVideo();
    h.streams[1].u.video.codec = bdvd_video_codec_none;
    h.streams[1].pes_id = 0xE1;
    h.stream_count = 3;
    Info out{};
    LogCapture log;
    // An unplayable stream does not fail the record; only a bad media type or stream type does so
    // in these tests.
    ASSERT_EQ(M::bdvd2pe_media_info(&h, &out), PE_SUCCESS);
    ASSERT_EQ(out.subStreamCount, 2u);
    EXPECT_EQ(out.subStreams[0].pesId, 0xE0u);
    // The subtitle from input slot 2 moves up to slot 1: the playable list has no gaps, so its
    // positions can differ from the platform's.
    EXPECT_EQ(out.subStreams[1].pesId, 0xBDu);
    ASSERT_EQ(out.unsupportedSubStreamCount, 1u);
    EXPECT_EQ(out.unsupportedSubStreams[0].pesId, 0xE1u);
    EXPECT_EQ(out.unsupportedSubStreams[0].kind, PE_MEDIA_SUB_STREAM_VIDEO);
    EXPECT_TRUE(log.contains("Invalid video track. Unsupported stream")) << log.text();
}

TEST(MediaInfoRecords, EngineStreamsThePlatformCannotPlayAreDroppedAndNotCounted) {
    Info in = EngineRecord();
    in.subStreams[1].audio.channels = PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE;
    bdvd_repackage_header h{};
    LogCapture log;
    ASSERT_EQ(M::pe2bdvd_media_info(&in, &h), PE_SUCCESS);
    // 4 streams less the refused audio. The counts are those of the streams actually converted,
    // and the later ones move up to fill slot 1, which leaves slot 3 empty.
    EXPECT_EQ(h.stream_count, 3u);
    EXPECT_EQ(h.audio_count, 0u);
    EXPECT_EQ(h.video_count, 1u);
    EXPECT_EQ(h.subtitle_count, 1u);  // kind 4 counts only in the total
    EXPECT_EQ(h.streams[1].kind, bdvd_repackage_stream_subtitle);
    EXPECT_EQ(h.streams[2].kind, bdvd_repackage_stream_other);
    EXPECT_EQ(h.streams[3].kind, bdvd_repackage_stream_none);
    EXPECT_TRUE(log.contains("Invalid audio track. Unsupported stream")) << log.text();
}

TEST(MediaInfoRecords, InvalidSegmentsAndHeaderDataAreSkippedInOrder) {
    for (const bool fromPlatform : {false, true}) {
        SCOPED_TRACE(fromPlatform ? "from the platform" : "to the platform");
        // Filled on both passes but read only when converting to the platform; the other branch
        // builds the same lists in h.
        Info in = EngineRecord();
        in.segments[0] = {1, 0, {10, 11, 12}};
        // Type 0 between two valid segments: the valid ones must come out next to each other and
        // in their old order.
        in.segments[1] = {0, 0, {20, 21, 22}};
        in.segments[2] = {3, 0, {30, 31, 32}};
        in.segmentCount = 3;
        in.headerData[0] = {2, {1, 1}};
        in.headerData[1] = {1, {2, 2}};
        in.headerDataCount = 2;
        bdvd_repackage_header h{};
        Info out{};
        LogCapture log;
        if (fromPlatform) {
            // The same lists built on the platform side.
            h = PlatformHeader();
            h.segments[0] = {bdvd_repackage_segment_1, 0, {10, 11, 12}};
            h.segments[1] = {bdvd_repackage_segment_invalid, 0, {20, 21, 22}};
            h.segments[2] = {bdvd_repackage_segment_3, 0, {30, 31, 32}};
            h.segment_count = 3;
            h.header_data[0] = {bdvd_repackage_data_invalid, {1, 1}};
            // Replaces the enumerator from the line above with 2, the number the engine's list
            // uses, so both directions refuse the same unknown type.
            SetRaw(h.header_data[0].type, 2);
            h.header_data[1] = {bdvd_repackage_data_1, {2, 2}};
            h.header_data_count = 2;
            ASSERT_EQ(M::bdvd2pe_media_info(&h, &out), PE_SUCCESS);
            ASSERT_EQ(out.segmentCount, 2u);
            EXPECT_EQ(out.segments[0].value[0], 10u);
            // Output 1 is input 2, as the invalid segment between them takes no slot.
            EXPECT_EQ(out.segments[1].type, 3u);
            EXPECT_EQ(out.segments[1].value[2], 32u);
            ASSERT_EQ(out.headerDataCount, 1u);
            EXPECT_EQ(out.headerData[0].value[0], 2u);
        } else {
            ASSERT_EQ(M::pe2bdvd_media_info(&in, &h), PE_SUCCESS);
            ASSERT_EQ(h.segment_count, 2u);
            EXPECT_EQ(h.segments[0].value[0], 10u);
            EXPECT_EQ(h.segments[1].type, bdvd_repackage_segment_3);
            EXPECT_EQ(h.segments[1].value[2], 32u);
            ASSERT_EQ(h.header_data_count, 1u);
            EXPECT_EQ(h.header_data[0].value[0], 2u);
        }
        // The logged number is the position in the input list, not in the output.
        EXPECT_TRUE(log.contains("Invalid segment type. Skipping segment 1\n")) << log.text();
        EXPECT_TRUE(log.contains("invalid header data. Skipping header data 0\n")) << log.text();
    }
}

TEST(MediaInfoRecords, ThresholdFlagIsASignedCompareAboveHalfAMegabyte) {
    // 524288 is exactly half a megabyte and still gives 0; the next value gives 1. 0x7FFFFFFF is
    // the largest positive signed value, and 0x80000000 is negative when read as signed, so it
    // falls below the limit.
    const std::pair<u32, u32> rows[] = {{524288, 0}, {524289, 1}, {0, 0}, {0x7FFFFFFF, 1}, {0x80000000, 0}};
    for (const auto& [wordA, flag] : rows) {
        bdvd_repackage_header h = PlatformHeader();
        h.word_a = wordA;
        Info out{};
        ASSERT_EQ(M::bdvd2pe_media_info(&h, &out), PE_SUCCESS);
        EXPECT_EQ(out.thresholdFlag, flag) << wordA;
        EXPECT_EQ(out.platformWordA, wordA);
        // Never sent: the header carries word A alone.
        bdvd_repackage_header again{};
        // The flag now contradicts word A. If the conversion took it into account, the word sent
        // would differ from the one received.
        out.thresholdFlag = 1 - flag;
        ASSERT_EQ(M::pe2bdvd_media_info(&out, &again), PE_SUCCESS);
        EXPECT_EQ(again.word_a, wordA);
    }
}

TEST(MediaInfoRecords, AHeaderWithoutFormatOrStreamTypeFails) {
    {
        Info in = EngineRecord();
        in.mediaFormat = 0;
        bdvd_repackage_header h{};
        LogCapture log;
        EXPECT_EQ(M::pe2bdvd_media_info(&in, &h), PE_FAILURE);
        EXPECT_TRUE(log.contains("pe2bdvd_media_info:") && log.contains(" Invalid header format\n"))
            << log.text();
        EXPECT_EQ(h.stream_count, 0u);  // the rest is not converted
    }
    // Stream type 4 is a value the platform lists, yet it is refused like 0: being a valid
    // enumerator is not enough, the engine needs a counterpart for it.
    const std::pair<const char*, std::function<void(bdvd_repackage_header&)>> rows[] = {
        {"media type 0", [](bdvd_repackage_header& h) { h.media_type = bdvd_repackage_media_none; }},
        {"media type 13", [](bdvd_repackage_header& h) { SetRaw(h.media_type, 13); }},
        {"media type 0xFFFFFFFF", [](bdvd_repackage_header& h) { SetRaw(h.media_type, 0xFFFFFFFF); }},
        {"stream type 4",
         [](bdvd_repackage_header& h) { h.stream_type = bdvd_playback_stream_type_program_vcd; }},
        {"stream type 0", [](bdvd_repackage_header& h) { h.stream_type = bdvd_playback_stream_type_none; }},
    };
    for (const auto& [name, change] : rows) {
        SCOPED_TRACE(name);
        bdvd_repackage_header h = PlatformHeader();
        change(h);
        Info out{};
        LogCapture log;
        EXPECT_EQ(M::bdvd2pe_media_info(&h, &out), PE_FAILURE);
        EXPECT_TRUE(log.contains("bdvd2pe_media_info:") && log.contains(" Invalid header format\n"))
            << log.text();
        // The record is given up at its header: none of the four good streams in h is converted.
        EXPECT_EQ(out.subStreamCount, 0u);
    }
}

// Counts a damaged file (or a careless navigator) gives: each is bounded by
// the arrays it indexes, with a log line, and what fits is still converted.
TEST(MediaInfoRecords, CountsAboveTheCapacitiesAreClamped) {
    {
        Info in = EngineRecord();
        // Each slot gets a valid entry, so the resulting count is exactly the limit applied and no
        // skipped entry can hide a wrong one.
        for (auto& s : in.subStreams) s = EngineAudio();
        in.subStreamCount = 1000;
        for (auto& g : in.segments) g = {1, 0, {1, 2, 3}};
        in.segmentCount = 19;
        for (auto& d : in.headerData) d = {1, {5, 6}};
        // Read as signed this is -1, which is not above 10, so the bound only holds if the
        // comparison is unsigned. The log line must show 4294967295.
        in.headerDataCount = 0xFFFFFFFF;
        bdvd_repackage_header h{};
        LogCapture log;
        ASSERT_EQ(M::pe2bdvd_media_info(&in, &h), PE_SUCCESS);
        EXPECT_EQ(h.stream_count, 18u);
        EXPECT_EQ(h.audio_count, 18u);
        EXPECT_EQ(h.segment_count, 18u);
        EXPECT_EQ(h.header_data_count, 10u);
        EXPECT_TRUE(log.contains("sub-stream count 1000 above 18: only 18 used\n")) << log.text();
        EXPECT_TRUE(log.contains("segment count 19 above 18: only 18 used\n")) << log.text();
        EXPECT_TRUE(log.contains("header data count 4294967295 above 10: only 10 used\n")) << log.text();
    }
    {
        bdvd_repackage_header h = PlatformHeader();
        for (auto& s : h.streams) s = PlatformAudio();
        // Slot 17 is the last one inside the limit. The 18 streams read therefore split into 17
        // playable and 1 unsupported, which shows that the clamped range still includes the final
        // slot.
        h.streams[17].u.audio.format = bdvd_audio_format_none;  // the last one unsupported
        h.stream_count = 19;
        for (auto& g : h.segments) g = {bdvd_repackage_segment_2, 0, {4, 5, 6}};
        h.segment_count = 0x80000000;
        for (auto& d : h.header_data) d = {bdvd_repackage_data_1, {5, 6}};
        // Two limits apply in turn: the platform's array holds 352 entries, so 353 is first cut to
        // 352, then the engine's record is full after 10 valid ones and the rest is dropped. Each
        // step logs its own line.
        h.header_data_count = 353;
        Info out{};
        LogCapture log;
        ASSERT_EQ(M::bdvd2pe_media_info(&h, &out), PE_SUCCESS);
        EXPECT_EQ(out.subStreamCount, 17u);
        EXPECT_EQ(out.unsupportedSubStreamCount, 1u);
        EXPECT_EQ(out.segmentCount, 18u);
        EXPECT_EQ(out.headerDataCount, 10u);
        EXPECT_TRUE(log.contains("stream count 19 above 18: only 18 used\n")) << log.text();
        EXPECT_TRUE(log.contains("segment count 2147483648 above 18: only 18 used\n")) << log.text();
        EXPECT_TRUE(log.contains("header data count 353 above 352: only 352 used\n")) << log.text();
        EXPECT_TRUE(log.contains("header data 10 and later dropped: the record holds 10\n")) << log.text();
    }
    {
        // Ten valid entries after two invalid ones all fit.
        bdvd_repackage_header h = PlatformHeader();
        // Entries 0 and 1 are invalid and 2 to 11 are valid, each carrying its own index as value.
        // The limit of 10 must count entries kept, not entries read, or the last two would be
        // lost.
        for (u32 i = 0; i < 12; ++i)
            h.header_data[i] = {i < 2 ? bdvd_repackage_data_invalid : bdvd_repackage_data_1, {i, i}};
        h.header_data_count = 12;
        Info out{};
        LogCapture log;
        ASSERT_EQ(M::bdvd2pe_media_info(&h, &out), PE_SUCCESS);
        EXPECT_EQ(out.headerDataCount, 10u);
        // The tenth entry kept is input 11, so the list was read to its end.
        EXPECT_EQ(out.headerData[9].value[0], 11u);
        EXPECT_FALSE(log.contains("dropped")) << log.text();
    }
}

}  // namespace
