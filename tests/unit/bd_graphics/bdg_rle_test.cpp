// The run-length decoder both graphics decoders use.
#include "bd_graphics/bdg_rle.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "recorders/log_capture.h"

namespace {

using Bytes = std::vector<u8>;
constexpr u8 kUntouched = 0xAA;  // the bitmap before decoding: shows what the decoder never wrote

// A bitmap given as runs of {count, value}.
Bytes Runs(std::initializer_list<std::pair<u32, u8>> runs) {
    Bytes b;
    for (auto [n, v] : runs) b.insert(b.end(), n, v);
    return b;
}

// One row of the decoder table: the code bytes, the geometry and what must come out. The width
// bounds what a line may hold, while the pitch is the distance between line starts, so bytes
// between the two must keep the value they had before decoding.
struct RleCase {
    const char* what;
    Bytes code;
    u32 width, height, pitch;
    Bytes bitmap;          // pitch x height bytes after decoding
    const char* mismatch;  // "produced expected" of the log line, or null for success
};

// A nonzero byte is one pixel; 00 introduces a longer code whose top two bits pick its form. In 00
// 8A 07 the 8A is 80 plus a count of 10, colour 7, cut to the width of 4. 00 C1 00 03 counts 01 00
// = 256 pixels of 3, 00 03 is three pixels of index 0, and 00 00 ends the line. A line ended short
// is filled with FF, but the fill does not count as produced: two lines of width 2 holding 2 and 1
// pixels log "3 4".
const RleCase kRleCases[] = {
    {"two single pixels", {0x05, 0x05, 0x00, 0x00}, 2, 1, 2, Runs({{2, 5}}), nullptr},
    {"line shorter than the width", {0x05, 0x05, 0x00, 0x00}, 3, 1, 3, Runs({{2, 5}, {1, 0xFF}}), "2 3"},
    {"coloured run longer than the line", {0x00, 0x8A, 0x07, 0x00, 0x00}, 4, 1, 4, Runs({{4, 7}}), nullptr},
    {"single pixels past the width are dropped",
     {0x05, 0x06, 0x07, 0x00, 0x00},
     2,
     1,
     2,
     Runs({{1, 5}, {1, 6}}),
     nullptr},
    {"short run of index 0", {0x00, 0x03, 0x09, 0x00, 0x00}, 4, 1, 4, Runs({{3, 0}, {1, 9}}), nullptr},
    {"14-bit coloured run", {0x00, 0xC1, 0x00, 0x03, 0x00, 0x00}, 256, 1, 256, Runs({{256, 3}}), nullptr},
    {"14-bit run of index 0", {0x00, 0x41, 0x00, 0x00, 0x00}, 256, 1, 256, Runs({{256, 0}}), nullptr},
    {"longest 14-bit run",
     {0x00, 0xFF, 0xFF, 0x02, 0x00, 0x00},
     16383,
     1,
     16383,
     Runs({{16383, 2}}),
     nullptr},
    // The dropped run's colour byte (0) is consumed; read as a code it
    // would start an end of line of its own.
    {"colour byte of a dropped run is consumed",
     {0x05, 0x00, 0x82, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00},
     1,
     2,
     1,
     Runs({{1, 5}, {1, 7}}),
     nullptr},
    {"pitch wider than the width",
     {0x05, 0x05, 0x00, 0x00, 0x06, 0x00, 0x00},
     2,
     2,
     4,
     Runs({{2, 5}, {2, kUntouched}, {1, 6}, {1, 0xFF}, {2, kUntouched}}),
     "3 4"},
    {"missing end of line", {0x05, 0x05, 0x05, 0x05}, 2, 2, 2, Runs({{2, 5}, {2, kUntouched}}), "2 4"},
    {"missing lines", {0x05, 0x05, 0x00, 0x00}, 2, 3, 2, Runs({{2, 5}, {4, kUntouched}}), "2 6"},
    {"lines past the height are not read",
     {0x05, 0x05, 0x00, 0x00, 0x07, 0x07, 0x00, 0x00},
     2,
     1,
     2,
     Runs({{2, 5}}),
     nullptr},
    {"source ends right after a 00 byte", {0x05, 0x05, 0x00}, 2, 1, 2, Runs({{2, 5}}), nullptr},
    {"truncated two-byte code mid-line", {0x05, 0x00}, 3, 1, 3, Runs({{1, 5}, {2, 0xFF}}), "1 3"},
    {"truncated four-byte code mid-line",
     {0x05, 0x00, 0xC1, 0x00},
     3,
     2,
     3,
     Runs({{1, 5}, {2, 0xFF}, {3, kUntouched}}),
     "1 6"},
    {"truncated code at a line's start leaves the line",
     {0x05, 0x00, 0x00, 0x00, 0xC1},
     1,
     2,
     1,
     Runs({{1, 5}, {1, kUntouched}}),
     "1 2"},
    {"height 0 decodes nothing", {0x05, 0x00, 0x00}, 2, 0, 2, {}, nullptr},
    {"source length 0 decodes nothing", {}, 2, 1, 2, Runs({{2, kUntouched}}), "0 2"},
};

TEST(BdgRleDecode, TableOfCodes) {
    for (const RleCase& c : kRleCases) {
        SCOPED_TRACE(c.what);
        // Exactly sized buffers, so that a read or write past either end is
        // a sanitizer report.
        const Bytes code = c.code;
        Bytes bitmap(std::size_t{c.pitch} * c.height, kUntouched);
        LogCapture log;
        // Width x height is passed as the expected size and is the second number of the mismatch
        // line. Padding up to the pitch is not part of it: width 2, height 2 and pitch 4 expect 4,
        // not 8. Empty vectors are passed as null, so height 0 has to succeed without a
        // destination, and length 0 has to end as a size mismatch.
        const bool exact = BdgRleDecode(
            "Caller", code.empty() ? nullptr : code.data(), static_cast<u32>(code.size()),
            bitmap.empty() ? nullptr : bitmap.data(), c.width * c.height, c.pitch, c.width, c.height);
        EXPECT_EQ(bitmap, c.bitmap);
        if (c.mismatch) {
            EXPECT_FALSE(exact);
            EXPECT_TRUE(log.contains(
                std::string("Caller(): incorrect rle decode, data size does not match, ") + c.mismatch))
                << log.text();
        } else {
            EXPECT_TRUE(exact);
            // A matching picture must leave the log empty, so a stray warning fails the row as
            // well.
            EXPECT_EQ(log.text(), "");
        }
    }
}

TEST(BdgRleDecode, RefusesBuffersItCannotWriteSafely) {
    // Complete code for a 2 x 2 picture, so a refusal can come only from the pitch or the
    // destination.
    const Bytes code{0x05, 0x05, 0x00, 0x00, 0x05, 0x05, 0x00, 0x00};
    struct {
        const char* what;
        bool destination;
        u32 pitch;
        const char* message;
    } const kCases[] = {
        {"pitch below the width", true, 1, "Caller(): pitch 1 below width 2"},
        {"no destination", false, 2, "Caller(): no source or destination"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Bytes bitmap(4, kUntouched);
        LogCapture log;
        EXPECT_FALSE(BdgRleDecode("Caller", code.data(), static_cast<u32>(code.size()),
                                  c.destination ? bitmap.data() : nullptr, 4, c.pitch, 2, 2));
        // With pitch 1 and width 2 the second line would start on the last pixel of the first. The
        // refusal has to come before the first write, so the whole buffer still holds the fill
        // value.
        EXPECT_EQ(bitmap, Bytes(4, kUntouched));
        EXPECT_TRUE(log.contains(c.message)) << log.text();
    }
}

}  // namespace
