// Engine <-> platform conversions: every mapped value, the boundaries of the
// frame-rate bands, and the fallback with its log line for unmapped input.
#include "pe/pe_consumer/pe_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorders/log_capture.h"

namespace {

using C = cPEConsumerConversions;

// The wording a row expects in the log. Type and Value choose between the two messages a
// conversion can print, and None demands that no ERROR text appears at all.
enum class Log { None, Type, Value };

// Both sides are 64 bits wide so that one table type holds signed engine values such as -1 as well
// as unsigned platform values such as 0xFFFFFFFF. Each test's lambda narrows the input to the
// parameter type of its conversion.
struct Row {
    i64 in;
    i64 out;
    Log log;
};

// Runs one conversion over a table; an unmapped row must log its own value
// with the conversion's file name, a mapped one must log nothing.
template <typename Fn>
void CheckTable(const char* name, Fn convert, const std::vector<Row>& rows, u32 logged(i64) = nullptr) {
    for (const Row& r : rows) {
        // A capture of its own for each row, so a row is judged by what its own conversion logged.
        LogCapture cap;
        const i64 got = convert(r.in);
        EXPECT_EQ(got, r.out) << name << "(" << r.in << ")";
        // The conversions print their input as an unsigned 32-bit number, so -1 is expected as
        // 4294967295. A conversion with a narrower parameter passes `logged` to say what is left
        // of the input: 265 is shown as 9 once cut to 8 bits.
        const u32 shown = logged ? logged(r.in) : static_cast<u32>(r.in);
        const std::string kind = r.log == Log::Type ? "Unknown type " : "Unknown value ";
        if (r.log == Log::None) {
            EXPECT_FALSE(cap.contains("ERROR")) << name << "(" << r.in << ") logged: " << cap.text();
        } else {
            // The match stops at the opening bracket and the next one resumes at the closing
            // bracket, so what stands between them is not pinned and may change freely.
            EXPECT_TRUE(cap.contains("src/pe/pe_consumer[")) << name << "(" << r.in << "): " << cap.text();
            // The closing "!" and line end belong to the match: without them an expected 12 would
            // also be found in a logged 120.
            EXPECT_TRUE(cap.contains("] ERROR: " + kind + std::to_string(shown) + "!\n"))
                << name << "(" << r.in << "): " << cap.text();
        }
    }
}

// The fallback 3 is also the mapped result of 10, so on the way to the platform only the log tells
// an unknown type from a known one. The braces of i64{...} refuse narrowing, so a conversion whose
// return type does not fit i64 would not compile here.
TEST(PeConvert, StreamType) {
    CheckTable("pe2bdvd_stream_type", [](i64 v) { return i64{C::pe2bdvd_stream_type(static_cast<i32>(v))}; },
               {{10, 3, Log::None},
                {11, 5, Log::None},
                {12, 2, Log::None},
                {13, 1, Log::None},
                {14, 3, Log::Type},
                {9, 3, Log::Type},
                {0, 3, Log::Type},
                {18, 3, Log::Type},
                {-1, 3, Log::Type}});
    // On the way back the fallback is 18, which no mapped row yields. Fed to the opposite
    // conversion, 18 is itself unknown and ends as 3 with a log line.
    CheckTable("bdvd2pe_stream_type", [](i64 v) { return i64{C::bdvd2pe_stream_type(static_cast<u32>(v))}; },
               {{1, 13, Log::None},
                {2, 12, Log::None},
                {3, 10, Log::None},
                {5, 11, Log::None},
                {4, 18, Log::Type},
                {0, 18, Log::Type},
                {6, 18, Log::Type}});
}

TEST(PeConvert, VideoCodec) {
    // The fallback 2 equals the codec of type 0. The decode record has its own mapping:
    // pe2bdvd_video_params writes codec 5 for types 5, 6, 7 and 9, and 32 for type 11, where this
    // conversion logs and returns 2. A change to one mapping does not carry over to the other.
    CheckTable("pe2bdvd_video_codec", [](i64 v) { return i64{C::pe2bdvd_video_codec(static_cast<i32>(v))}; },
               {{0, 2, Log::None},
                {1, 27, Log::None},
                {2, 234, Log::None},
                {3, 1, Log::None},
                {4, 4, Log::None},
                {8, 235, Log::None},
                {10, 3, Log::None},
                // DivX variants 2..5 and 3D have codecs only in the decoder record.
                {5, 2, Log::Value},
                {6, 2, Log::Value},
                {7, 2, Log::Value},
                {9, 2, Log::Value},
                {11, 2, Log::Value},
                {12, 2, Log::Value},
                {13, 2, Log::Value}});
    // Codecs 5 and 32, which the decode record can hold, have no engine type here and come back as
    // the fallback 12.
    CheckTable("bdvd2pe_video_codec", [](i64 v) { return i64{C::bdvd2pe_video_codec(static_cast<u32>(v))}; },
               {{1, 3, Log::None},
                {2, 0, Log::None},
                {3, 10, Log::None},
                {4, 4, Log::None},
                {27, 1, Log::None},
                {234, 2, Log::None},
                {235, 8, Log::None},
                {0, 12, Log::Value},
                {5, 12, Log::Value},
                {32, 12, Log::Value},
                {236, 12, Log::Value}});
}

TEST(PeConvert, AudioFormat) {
    // Types 10, 11 and 17 are holes inside the range 0 to 26, and 27 is the first value past it.
    // Their fallback 129 is also the format of type 5, so an unmapped type sent out and back
    // returns as 5.
    CheckTable("pe2bdvd_audio_format",
               [](i64 v) { return i64{C::pe2bdvd_audio_format(static_cast<i32>(v))}; },
               {{0, 3, Log::None},     {1, 144, Log::None},   {2, 134, Log::None},   {3, 132, Log::None},
                {4, 131, Log::None},   {5, 129, Log::None},   {6, 6, Log::None},     {7, 7, Log::None},
                {8, 130, Log::None},   {9, 133, Log::None},   {12, 136, Log::None},  {13, 25, Log::None},
                {14, 137, Log::None},  {15, 139, Log::None},  {16, 1, Log::None},    {18, 15, Log::None},
                {19, 17, Log::None},   {20, 18, Log::None},   {21, 19, Log::None},   {22, 4, Log::None},
                {23, 32, Log::None},   {24, 5, Log::None},    {25, 8, Log::None},    {26, 0, Log::None},
                {10, 129, Log::Value}, {11, 129, Log::Value}, {17, 129, Log::Value}, {27, 129, Log::Value},
                {-1, 129, Log::Value}});
    // Platform formats 7 and 135 both come back as type 7, though type 7 goes out as 7. The 135
    // matters because pe2bdvd_audio_params writes it for type 7.
    CheckTable("bdvd2pe_audio_format",
               [](i64 v) { return i64{C::bdvd2pe_audio_format(static_cast<u32>(v))}; },
               {{3, 0, Log::None},   {144, 1, Log::None},  {134, 2, Log::None},  {132, 3, Log::None},
                {131, 4, Log::None}, {129, 5, Log::None},  {6, 6, Log::None},    {7, 7, Log::None},
                {135, 7, Log::None}, {130, 8, Log::None},  {133, 9, Log::None},  {136, 12, Log::None},
                {25, 13, Log::None}, {137, 14, Log::None}, {139, 15, Log::None}, {1, 16, Log::None},
                {15, 18, Log::None}, {17, 19, Log::None},  {18, 20, Log::None},  {19, 21, Log::None},
                {4, 22, Log::None},  {32, 23, Log::None},  {5, 24, Log::None},   {8, 25, Log::None},
                {0, 26, Log::None},  {2, 5, Log::Value},   {138, 5, Log::Value}, {1000, 5, Log::Value}});
}

TEST(PeConvert, SamplingFrequency) {
    // The codes do not rise with the rate: 8000 Hz is code 10, after 192000 Hz at code 9. Codes 11
    // and 12 return the same 48000 and differ only in whether a line is logged.
    CheckTable("pe2bdvd_audio_sampling_frequency",
               [](i64 v) { return i64{C::pe2bdvd_audio_sampling_frequency(static_cast<i32>(v))}; },
               {{0, 11025, Log::None},
                {1, 12000, Log::None},
                {2, 16000, Log::None},
                {3, 22050, Log::None},
                {4, 24000, Log::None},
                {5, 32000, Log::None},
                {6, 44100, Log::None},
                {7, 48000, Log::None},
                {8, 96000, Log::None},
                {9, 192000, Log::None},
                {10, 8000, Log::None},
                // 11, none given, is no unknown value.
                {11, 48000, Log::None},
                {12, 48000, Log::Value},
                {-1, 48000, Log::Value}});
    // 48000 comes back as 7 and not as 11, so "none given" does not survive a round trip.
    CheckTable("bdvd2pe_audio_sampling_frequency",
               [](i64 v) { return i64{C::bdvd2pe_audio_sampling_frequency(static_cast<u32>(v))}; },
               {{11025, 0, Log::None},
                {12000, 1, Log::None},
                {16000, 2, Log::None},
                {22050, 3, Log::None},
                {24000, 4, Log::None},
                {32000, 5, Log::None},
                {44100, 6, Log::None},
                {48000, 7, Log::None},
                {96000, 8, Log::None},
                {192000, 9, Log::None},
                {8000, 10, Log::None},
                // Only exact rates: a near miss is not rounded.
                {44099, 7, Log::Value},
                {48001, 7, Log::Value},
                {0, 7, Log::Value}});
}

TEST(PeConvert, NumberOfChannels) {
    // From 2 upwards the mapped layouts equal their channel count, but layout 0 stands for one
    // channel. Returning 0 unchanged for 0 would therefore be wrong, as would reading a platform
    // count of 1 as layout 1.
    CheckTable("pe2bdvd_audio_number_of_channels",
               [](i64 v) { return i64{C::pe2bdvd_audio_number_of_channels(static_cast<i32>(v))}; },
               {{0, 1, Log::None},
                {2, 2, Log::None},
                {3, 3, Log::None},
                {6, 6, Log::None},
                {8, 8, Log::None},
                {1, 2, Log::Value},  // dual mono has no platform count
                {9, 2, Log::Value},
                {10, 2, Log::Value},
                {11, 2, Log::Value},
                {-1, 2, Log::Value}});
    // The platform count is 8 bits wide: the log shows the truncated value.
    CheckTable(
        "bdvd2pe_audio_number_of_channels",
        [](i64 v) { return i64{C::bdvd2pe_audio_number_of_channels(static_cast<u8>(v))}; },
        {{1, 0, Log::None},
         {2, 2, Log::None},
         {5, 5, Log::None},
         {8, 8, Log::None},
         {258, 2, Log::None},  // taken as 2
         {257, 0, Log::None},
         {0, 2, Log::Value},
         {9, 2, Log::Value},
         {265, 2, Log::Value}},
        [](i64 v) { return static_cast<u32>(static_cast<u8>(v)); });
}

TEST(PeConvert, TimestampModeAndEndianness) {
    // Both conversions keep 0 and 1 and turn the rest into 0 with a "type" message, so one table
    // serves the two. A result of 0 alone does not show that the input was known.
    const std::vector<Row> same{{0, 0, Log::None}, {1, 1, Log::None}, {2, 0, Log::Type}, {-1, 0, Log::Type}};
    CheckTable(
        "pe2bdvd_timestamp_mode", [](i64 v) { return i64{C::pe2bdvd_timestamp_mode(static_cast<i32>(v))}; },
        same);
    CheckTable(
        "pe2bdvd_audio_endianness",
        [](i64 v) { return i64{C::pe2bdvd_audio_endianness(static_cast<i32>(v))}; }, same);
    // The platform side takes unsigned input, so the row for -1 becomes 0xFFFFFFFF, the same 32
    // bits.
    const std::vector<Row> back{
        {0, 0, Log::None}, {1, 1, Log::None}, {2, 0, Log::Type}, {0xFFFFFFFF, 0, Log::Type}};
    CheckTable(
        "bdvd2pe_timestamp_mode", [](i64 v) { return i64{C::bdvd2pe_timestamp_mode(static_cast<u32>(v))}; },
        back);
    CheckTable(
        "bdvd2pe_audio_endianness",
        [](i64 v) { return i64{C::bdvd2pe_audio_endianness(static_cast<u32>(v))}; }, back);
}

TEST(PeConvert, FrameRateToPlatform) {
    // Code 0 is a known value that gives 0 silently, while 11 and -1 give the same 0 with a log
    // line.
    CheckTable("pe2bdvd_video_frame_rate",
               [](i64 v) { return i64{C::pe2bdvd_video_frame_rate(static_cast<i32>(v))}; },
               {{0, 0, Log::None},
                {1, 23976, Log::None},
                {2, 24000, Log::None},
                {3, 25000, Log::None},
                {4, 29970, Log::None},
                {5, 30000, Log::None},
                {6, 50000, Log::None},
                {7, 59949, Log::None},
                {8, 60000, Log::None},
                {9, 12000, Log::None},
                {10, 8000, Log::None},
                {11, 0, Log::Type},
                {-1, 0, Log::Type}});
}

TEST(PeConvert, FrameRateFromPlatformBands) {
    // The rows come in pairs, the last rate of one band and the first of the next. A rate between
    // two nominal ones goes to the higher: 8001 is already code 9, the code of 12000. Some bands
    // end on the nominal rate itself (8000, 12000, 23976, 59949), others 1 above it, and the one
    // of 29970 ends at 29979. Above 60001 the result is 0 with a "value" message, where the
    // opposite direction logs "type".
    CheckTable(
        "bdvd2pe_video_frame_rate",
        [](i64 v) { return i64{C::bdvd2pe_video_frame_rate(static_cast<u32>(v))}; },
        {{0, 0, Log::None},     {1, 10, Log::None},     {8000, 10, Log::None},      {8001, 9, Log::None},
         {12000, 9, Log::None}, {12001, 1, Log::None},  {23976, 1, Log::None},      {23977, 2, Log::None},
         {24001, 2, Log::None}, {24002, 3, Log::None},  {25001, 3, Log::None},      {25002, 4, Log::None},
         {29979, 4, Log::None}, {29980, 5, Log::None},  {30001, 5, Log::None},      {30002, 6, Log::None},
         {50001, 6, Log::None}, {50002, 7, Log::None},  {59949, 7, Log::None},      {59950, 8, Log::None},
         {60001, 8, Log::None}, {60002, 0, Log::Value}, {0xFFFFFFFF, 0, Log::Value}});
}

TEST(PeConvert, FrameRateRoundTrip) {
    // This holds only while each nominal rate lies inside its own band. Code 4 goes out as 29970,
    // within 25002 to 29979, and returns as 4; with the upper edge below 29970 it would return as
    // 5.
    for (i32 rate = 0; rate <= 10; ++rate)
        EXPECT_EQ(C::bdvd2pe_video_frame_rate(C::pe2bdvd_video_frame_rate(rate)), rate) << rate;
}

TEST(PeConvert, AudioFormatRoundTripWhereOneToOne) {
    // Every engine type with a platform format comes back as itself: no two
    // engine types share a platform format.
    for (i32 type = 0; type <= 26; ++type) {
        // These three have no platform format: they would go out as 129 and come back as 5.
        if (type == 10 || type == 11 || type == 17) continue;
        EXPECT_EQ(C::bdvd2pe_audio_format(C::pe2bdvd_audio_format(type)), type) << type;
    }
}

}  // namespace
