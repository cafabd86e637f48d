// Subtitle times and the ASCII-in-UTF-16 routines. Every text is a heap copy
// of exact size without a terminator, as a mapped file is, so that
// AddressSanitizer catches a read past its end.
#include "externalst/Source/ExternalST_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "doubles/externalst_doubles.h"
#include "recorders/log_capture.h"
#include "utf16_units.h"

namespace {

using externalst_test::VideoTimeAt;
using externalst_test::VideoTimeFails;
using externalst_test::VideoTimeOff;

// Exactly the bytes given, on the heap.
struct Image {
    // A zero-length array from new still has a non-null address, so an empty text reaches the
    // routines as begin() == end(), not as the null pointer that has checks of its own.
    explicit Image(const std::vector<u8>& bytes) : size(bytes.size()), data(new u8[bytes.size()]) {
        // data() of an empty vector may be null, and memcpy must not be given a null pointer even
        // for zero bytes.
        if (size) std::memcpy(data.get(), bytes.data(), size);
    }
    const u8* begin() const { return data.get(); }
    const u8* end() const { return data.get() + size; }
    std::size_t size;
    std::unique_ptr<u8[]> data;
};

// Any encoding other than EXTST_ENC_UTF16BE gives little-endian bytes.
std::vector<u8> Utf16(const std::u16string& text, u32 encoding) {
    const std::string bytes = extst_units::Utf16Bytes(text, encoding == EXTST_ENC_UTF16BE);
    return {bytes.begin(), bytes.end()};
}

std::vector<u8> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The stamp as a heap string of exactly its length and terminator.
u32 Stamp(const std::string& s) {
    // The stamp parser takes no length, so unlike an Image this copy keeps the terminator; a read
    // beyond it leaves the allocation and is caught.
    std::unique_ptr<char[]> copy(new char[s.size() + 1]);
    std::memcpy(copy.get(), s.c_str(), s.size() + 1);
    return ExternalST_DurationTo45Khz(copy.get());
}

TEST(ExternalStTimes, FrameRateCodes) {
    // The rates are in thousandths of a frame per second. Codes 1 to 10 have a rate of their own;
    // zero and everything above 10 fall back to 23970.
    const std::pair<u32, u32> rows[] = {{1, 23970}, {2, 24000}, {3, 25000},  {4, 29970}, {5, 30000},
                                        {6, 50000}, {7, 59940}, {8, 60000},  {9, 12000}, {10, 8000},
                                        {0, 23970}, {11, 23970}, {0xFFFFFFFF, 23970}};
    for (const auto& [code, rate] : rows) {
        // A capture of its own for each code, since the check below also has to prove that a line
        // is absent.
        LogCapture log;
        EXPECT_EQ(convertFrameRate(code), rate) << "code " << code;
        EXPECT_TRUE(log.contains("convertFrameRate: FrameRate=" + std::to_string(rate) + "!")) << code;
        // Compared as two booleans, so a supported code that logs the complaint fails just as an
        // unsupported one that stays silent.
        EXPECT_EQ(log.contains("unsupported FrameRateCode"), code == 0 || code > 10) << code;
    }
}

TEST(ExternalStTimes, StampsToTicks) {
    struct Row {
        const char* stamp;
        u32 ticks;
        const char* log;  // the line a malformed stamp logs
    };
    // Ticks are milliseconds times 45, so 00:01:02,345 is 62345 ms or 2805525 ticks. After a point
    // the fraction is two digits of hundredths (34 is 340 ms), after a comma it is three digits.
    // The largest stamp is 359999999 ms, whose 16199999955 ticks leave 3315098067 in 32 bits. The
    // last two stamps end before the position their message names, so they must be refused without
    // reading there.
    const Row rows[] = {
        {"00:01:02,345", 62345u * 45, nullptr},
        {"00:01:02.34", 62340u * 45, nullptr},
        {"01:00:00,000", 3600000u * 45, nullptr},
        {"99:59:59,999", (99u * 3600000 + 59 * 60000 + 59 * 1000 + 999) * 45, nullptr},  // wraps in 32 bits
        // Position 11 is not checked: its code minus '0' is added.
        {"00:01:02,34x", (62340u + ('x' - '0')) * 45, nullptr},
        {"00:01:02,34", (62340u - '0') * 45, nullptr},  // the terminator at 11 counts as 0 - '0'
        {"0:01:02,345", 0, "EXTST Subtitle duration corrupted 2 p[2] 0"},
        {"00-01:02,345", 0, "EXTST Subtitle duration corrupted 2 p[2] -"},
        {"00:01-02,345", 0, "EXTST Subtitle duration corrupted 5"},
        {"00:01:02;345", 0, "EXTST Subtitle duration corrupted 8"},
        {"00:0a:02,345", 0, "EXTST Subtitle duration corrupted num"},
        {"00:01:02,3", 0, "EXTST Subtitle duration corrupted num"},
        {"00:01:02,", 0, "EXTST Subtitle duration corrupted num"},
        {"00:0", 0, "EXTST Subtitle duration corrupted 5"},
        {"", 0, "EXTST Subtitle duration corrupted 2"},
    };
    for (const Row& row : rows) {
        LogCapture log;
        EXPECT_EQ(Stamp(row.stamp), row.ticks) << row.stamp;
        // A row without a message leaves the log unchecked; it does not assert that nothing was
        // logged.
        if (row.log) {
            EXPECT_TRUE(log.contains(row.log)) << row.stamp << ": " << log.text();
        }
    }
    // Null cannot go through Stamp, which builds a std::string from its argument.
    EXPECT_EQ(ExternalST_DurationTo45Khz(nullptr), 0u);
}

TEST(ExternalStTimes, FramesInWholeSeconds) {
    struct Row {
        const char* text;
        u32 rate;
        u32 ticks;
    };
    // The result is frames * 1000 / rate in whole seconds, times 45000: 24 frames at 25000 give 0
    // seconds, 100 at 23970 give 4. For 5000000 frames the product 5000000000 wraps to 705032704,
    // which is 28201 seconds at 25000 and so 1269045000 ticks. A rate of zero gives 0 instead of a
    // division.
    const Row rows[] = {
        {"25", 25000, 45000},  {"24", 25000, 0},         {"100", 23970, 180000},  // 4.17 s cut to 4
        {"250}{300}", 25000, 450000},                     // the number at the start, atoi's way
        {"  50", 25000, 90000}, {"abc", 25000, 0},       {"", 25000, 0},
        {"8", 8000, 45000}, {"59940", 59940, 45000000}, {"5000000", 25000, 1269045000u},  // 32-bit product wraps
        {"25", 0, 0},
    };
    for (const Row& row : rows) EXPECT_EQ(FrameTo45khz(row.text, row.rate), row.ticks) << row.text << " @ " << row.rate;
}

TEST(ExternalStTimes, TimeReachedComparesLow31Bits) {
    tagEXTERNALST_INFO handle{};
    struct Row {
        u32 video;
        u32 time;
        u32 reached;
    };
    // Bit 31 is dropped from both sides before the comparison, and equal times count as reached.
    // Video time 0x80000000 thus compares as 0 and has not reached 0x7FFFFFFF, although it is the
    // very next tick: the wrap is not compensated.
    const Row rows[] = {
        {0x80000004, 4, 1}, {0x80000004, 5, 0}, {0x80000000, 0, 1}, {0x80000000, 0x7FFFFFFF, 0},
        {100, 100, 1},      {99, 100, 0},       {4, 0x80000004, 1}, {0xFFFFFFFF, 0x7FFFFFFF, 1},
    };
    for (const Row& row : rows) {
        VideoTimeAt(row.video);
        EXPECT_EQ(EXTERNALST_TimeReached(&handle, row.time), row.reached) << std::hex << row.video << " " << row.time;
    }
    LogCapture log;
    VideoTimeFails();
    // Time 0 is reached at every readable video time, so a 0 here can only come from the failed
    // read.
    EXPECT_EQ(EXTERNALST_TimeReached(&handle, 0), 0u);
    EXPECT_TRUE(log.contains("EXTERNALST_TimeReached:GetPTSValue failed"));
    // The doubled video time is shared state that outlives this test, so it is switched off again.
    VideoTimeOff();
}

// Forward and case-folded searches: the offset of the match in bytes, -1 for none.
TEST(ExternalStUtf16, ForwardSearchesInBothOrders) {
    struct Row {
        std::u16string text;
        const char* pattern;
        bool fold;
        long at;  // in code units
    };
    // The arrow stands at 13 because "00:00:01,000 " is thirteen units long. The text with a zero
    // inside is built with an explicit length, since a plain literal would be cut at the zero and
    // the 'c' behind it would never be in the image.
    const Row rows[] = {
        {u"00:00:01,000 --> 00:00:02,000", "-->", false, 13},
        {u"[INFORMATION]", "[information]", true, 0},
        {u"[INFORMATION]", "[information]", false, -1},
        {u"x{\\i1}y", "{\\I1}", true, 1},
        {u"ab-", "-->", false, -1},               // the pattern runs past the end
        {u"a\u012D->", "-->", false, -1},         // low byte '-', high byte not zero
        {std::u16string(u"ab\0c", 4), "c", false, -1},                // the walk ends at a zero unit
        {u"", "a", false, -1},
    };
    for (u32 encoding : {EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
        for (const Row& row : rows) {
            const Image image(Utf16(row.text, encoding));
            const auto search = row.fold ? ExternalSTCaseSearchStringUTF16 : ExternalSTSearchStringUTF16;
            const u8* found = search(encoding, image.begin(), row.pattern, image.end());
            // The routines return a pointer into the text; half its byte distance is the unit
            // index, the same for both byte orders.
            const long at = found ? (found - image.begin()) / 2 : -1;
            EXPECT_EQ(at, row.at) << row.pattern << " encoding " << encoding;
        }
        const Image image(Utf16(u"abc", encoding));
        // A null pattern matches at the start of the text here, while the backward search and the
        // prefix comparison below treat it as no match.
        EXPECT_EQ(ExternalSTSearchStringUTF16(encoding, image.begin(), nullptr, image.end()), image.begin());
        EXPECT_EQ(ExternalSTSearchStringUTF16(encoding, nullptr, "a", image.end()), nullptr);
        EXPECT_EQ(ExternalSTSearchStringUTF16(encoding, image.begin(), "a", nullptr), nullptr);
    }
    // A one-byte tail is no code unit: "ab" and half of "c".
    std::vector<u8> tail = Utf16(u"abc", EXTST_ENC_UTF16LE);
    // Leaves the five bytes 'a', 0, 'b', 0, 'c'. The high byte of the last unit would lie one past
    // the allocation, so the search has to stop before it.
    tail.pop_back();
    tail.pop_back();
    tail.push_back('c');
    const Image odd(tail);
    EXPECT_EQ(ExternalSTSearchStringUTF16(EXTST_ENC_UTF16LE, odd.begin(), "c", odd.end()), nullptr);
}

TEST(ExternalStUtf16, ByteModeMatchesOnlyCharactersFollowedByZero) {
    const Image image(std::vector<u8>{'a', 'b', 0, 'c', 'd'});
    // The 'b' matches because a zero byte follows it. In "ab" the 'a' is followed by 'b', so the
    // longer pattern fails although its bytes stand side by side.
    EXPECT_EQ(ExternalSTSearchStringUTF16(EXTST_ENC_BYTES, image.begin(), "b", image.end()), image.begin() + 1);
    EXPECT_EQ(ExternalSTSearchStringUTF16(EXTST_ENC_BYTES, image.begin(), "ab", image.end()), nullptr);
    // The end counts as a zero byte after 'd'; 'c' is followed by 'd'.
    EXPECT_EQ(ExternalSTSearchStringUTF16(EXTST_ENC_UTF8, image.begin(), "d", image.end()), image.begin() + 4);
    // EXTST_ENC_UTF8 follows the same rule as EXTST_ENC_BYTES.
    EXPECT_EQ(ExternalSTSearchStringUTF16(EXTST_ENC_UTF8, image.begin(), "c", image.end()), nullptr);
    // Two zero bytes end the walk.
    const Image stop(std::vector<u8>{'a', 0, 0, 'b', 0});
    // The 'b' at index 3 has its zero byte and would match, but the walk ends at the zero pair at
    // 1 and 2.
    EXPECT_EQ(ExternalSTCaseSearchStringUTF16(EXTST_ENC_BYTES, stop.begin(), "B", stop.end()), nullptr);
    EXPECT_EQ(ExternalSTCaseSearchStringUTF16(EXTST_ENC_BYTES, stop.begin(), "A", stop.end()), stop.begin());
}

TEST(ExternalStUtf16, BackwardSearchFindsTheLastMatchInsideTheLength) {
    struct Row {
        std::u16string text;
        u32 lengthUnits;  // the length given, in units (bytes for byte mode)
        const char* pattern;
        long at;
    };
    // In "a--b--c" the pairs start at 1 and 4. With five units the text is "a--b-", the second
    // pair is cut in half and the first one is the answer. An empty pattern finds nothing, and
    // neither does any search over a single unit, even when that unit equals the pattern.
    const Row rows[] = {
        {u"a--b--c", 7, "--", 4},   {u"a--b--c", 5, "--", 1},  {u"--", 2, "--", 0},
        {u"abc", 3, "x", -1},       {u"abc", 1, "a", -1},      {u"abc", 3, "", -1},
        {u"abc", 3, "abcd", -1},    {u"\u012Dbc", 3, "-", -1},
    };
    for (u32 encoding : {EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
        for (const Row& row : rows) {
            // The image is cut to the length passed on, so a search that starts beyond that length
            // reads outside the allocation.
            const Image image(Utf16(row.text.substr(0, row.lengthUnits), encoding));
            const u8* found = ExternalSTSearchStringRevUTF16(encoding, image.begin(), row.lengthUnits * 2, row.pattern);
            EXPECT_EQ(found ? (found - image.begin()) / 2 : -1, row.at) << row.pattern << " in " << row.lengthUnits;
        }
    }
    const Image bytes(Bytes("a\r\nb\r\nc"));
    // Plain neighbouring bytes match here: the backward search does not ask for a zero byte after
    // each character as the forward one does. The pairs start at 1 and 4.
    const u8* found = ExternalSTSearchStringRevUTF16(EXTST_ENC_BYTES, bytes.begin(), 7, "\r\n");
    EXPECT_EQ(found, bytes.begin() + 4);
    EXPECT_EQ(ExternalSTSearchStringRevUTF16(EXTST_ENC_BYTES, bytes.begin(), 1, "a"), nullptr);
    EXPECT_EQ(ExternalSTSearchStringRevUTF16(EXTST_ENC_BYTES, nullptr, 7, "a"), nullptr);
    EXPECT_EQ(ExternalSTSearchStringRevUTF16(EXTST_ENC_BYTES, bytes.begin(), 7, nullptr), nullptr);
}

TEST(ExternalStUtf16, PrefixComparisons) {
    struct Row {
        std::u16string text;
        const char* pattern;
        bool fold;
        i32 result;
    };
    // The result is only 0 for a match and -1 for none, not an ordering as strcmp gives.
    const Row rows[] = {
        {u"[INFORMATION]\r\n", "[INFORMATION]", false, 0},
        {u"[INFORMATION]x", "[INFORMATION]", false, 0},  // the text may go on
        {u"[information]", "[INFORMATION]", false, -1},
        {u"[information]", "[INFORMATION]", true, 0},
        {u"[INFO", "[INFORMATION]", false, -1},          // the text ends first
        {u"\u015Bx", "[", false, -1},                     // 0x5B low byte under a non-zero high byte
        {u"abc", "", false, 0},
    };
    for (u32 encoding : {EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
        for (const Row& row : rows) {
            const Image image(Utf16(row.text, encoding));
            const auto compare = row.fold ? ExternalSTCaseCmpNStringUTF16 : ExternalSTCmpNStringUTF16;
            EXPECT_EQ(compare(encoding, image.begin(), row.pattern, image.end()), row.result)
                << row.pattern << " encoding " << encoding;
        }
        EXPECT_EQ(ExternalSTCmpNStringUTF16(encoding, nullptr, "a", nullptr), -1);
        const Image image(Utf16(u"a", encoding));
        EXPECT_EQ(ExternalSTCmpNStringUTF16(encoding, image.begin(), nullptr, image.end()), -1);
    }
    const Image bytes(std::vector<u8>{'a', 0, 'b'});
    EXPECT_EQ(ExternalSTCmpNStringUTF16(EXTST_ENC_BYTES, bytes.begin(), "a", bytes.end()), 0);
    // Byte mode does not read the text as UTF-16 pairs, so the 'b' behind the zero does not
    // continue the match.
    EXPECT_EQ(ExternalSTCmpNStringUTF16(EXTST_ENC_BYTES, bytes.begin(), "ab", bytes.end()), -1);
    // The 'b' is the last byte; the end of the text stands in for the zero that has to follow it.
    EXPECT_EQ(ExternalSTCaseCmpNStringUTF16(EXTST_ENC_BYTES, bytes.begin() + 2, "B", bytes.end()), 0);
}

TEST(ExternalStUtf16, NarrowingAndByteOrder) {
    const Image be(Utf16(u"Hi!", EXTST_ENC_UTF16BE));
    const Image le(Utf16(u"Hi!", EXTST_ENC_UTF16LE));
    // The pairs hold pointers because an Image owns its bytes through a unique_ptr and cannot be
    // copied.
    for (const auto& [encoding, image] : {std::pair<u32, const Image*>{EXTST_ENC_UTF16BE, &be}, {EXTST_ENC_UTF16LE, &le}}) {
        // The count is in characters, so 3 reads six bytes and writes three; the fourth dot shows
        // any write beyond them.
        char out[4] = {'.', '.', '.', '.'};
        EXPECT_EQ(ExternalSTGetBytesFromUTF16(encoding, image->begin(), reinterpret_cast<u8*>(out), 3), 0);
        EXPECT_EQ(std::string(out, 4), "Hi!.");  // no terminator written
    }
    u8 bytes[3] = {0, 0, 0};
    EXPECT_EQ(ExternalSTGetBytesFromUTF16(EXTST_ENC_BYTES, le.begin(), bytes, 3), 0);
    EXPECT_EQ(bytes[1], 0);  // byte mode copies bytes, the high byte of 'H' among them
    EXPECT_EQ(bytes[2], 'i');
    u8 untouched = 7;
    // A count of zero succeeds and leaves the output alone.
    EXPECT_EQ(ExternalSTGetBytesFromUTF16(EXTST_ENC_UTF16LE, le.begin(), &untouched, 0), 0);
    EXPECT_EQ(untouched, 7);
    EXPECT_EQ(ExternalSTGetBytesFromUTF16(EXTST_ENC_UTF16LE, nullptr, bytes, 1), -1);
    EXPECT_EQ(ExternalSTGetBytesFromUTF16(EXTST_ENC_UTF16LE, le.begin(), nullptr, 1), -1);

    u8 unit[2] = {0x12, 0x34};
    // Source and destination are the same buffer, so a byte must be saved before its place is
    // overwritten.
    CL_EndianXch(unit, unit, 2);  // in place, as the readers turn a unit around
    EXPECT_EQ(unit[0], 0x34);
    EXPECT_EQ(unit[1], 0x12);
    const u8 four[4] = {1, 2, 3, 4};
    u8 out[4] = {0, 0, 0, 9};
    // 0x103 is cut to 3: the first three bytes come out as 3, 2, 1 and the 9 stays. Taken whole,
    // the count would be 259 and overrun both arrays.
    CL_EndianXch(four, out, 0x103);  // only the low 8 bits count
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[3], 9);
}

TEST(ExternalStUtf16, LastOccurrenceInAString) {
    const char* lines = "one\r\ntwo\r\nthree";
    struct Row {
        const char* string;
        const char* pattern;
        long at;
    };
    // Matches may overlap: in "aaa" the last "aa" starts at 1.
    const Row rows[] = {
        {lines, "\r\n", 8}, {lines, "one", 0}, {lines, "three", 10}, {lines, "four", -1},
        {"ab", "abc", -1},  {"", "a", -1},     {"aaa", "aa", 1},
    };
    for (const Row& row : rows) {
        const char* found = CL_Strrstr(row.string, row.pattern);
        EXPECT_EQ(found ? found - row.string : -1, row.at) << row.pattern;
    }
    // An empty pattern gives the start of the string, not its end.
    EXPECT_EQ(CL_Strrstr(lines, ""), lines);
    EXPECT_EQ(CL_Strrstr(nullptr, "a"), nullptr);
    EXPECT_EQ(CL_Strrstr(lines, nullptr), nullptr);
}

}  // namespace
