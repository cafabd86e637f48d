#include "pg_decode/pg_rle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ig_decode/api/ig_decode.h"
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

using Decoder = u32 (*)(const u8*, u32, u8*, u32, u32, u32, u32);
struct Copy {
    const char* name;
    Decoder decode;
};
constexpr Copy kCopies[] = {{"PGRLEDecode", PGRLEDecode}, {"IGRLEDecode", IGRLEDecode}};

struct RleCase {
    const char* what;
    Bytes code;
    u32 width, height, pitch;
    Bytes bitmap;          // pitch x height bytes after decoding
    const char* mismatch;  // "produced expected" of the log line, or null for success
};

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

TEST(PgRleDecode, TableOfCodesThroughBothCopies) {
    for (const RleCase& c : kRleCases) {
        for (const Copy& copy : kCopies) {
            SCOPED_TRACE(std::string(c.what) + " / " + copy.name);
            // Exactly sized buffers, so that a read or write past either end
            // is a sanitizer report.
            const Bytes code = c.code;
            Bytes bitmap(std::size_t{c.pitch} * c.height, kUntouched);
            LogCapture log;
            const u32 rc = copy.decode(code.empty() ? nullptr : code.data(), static_cast<u32>(code.size()),
                                       bitmap.empty() ? nullptr : bitmap.data(), c.width * c.height, c.pitch,
                                       c.width, c.height);
            EXPECT_EQ(bitmap, c.bitmap);
            if (c.mismatch) {
                EXPECT_EQ(rc, 0x70001u);
                EXPECT_TRUE(log.contains(std::string(copy.name) +
                                         "(): incorrect rle decode, data size does not match, " + c.mismatch))
                    << log.text();
            } else {
                EXPECT_EQ(rc, 0x70000u);
                EXPECT_EQ(log.text(), "");
            }
        }
    }
}

TEST(PgRleDecode, RefusesBuffersItCannotWriteSafely) {
    const Bytes code{0x05, 0x05, 0x00, 0x00, 0x05, 0x05, 0x00, 0x00};
    struct {
        const char* what;
        bool destination;
        u32 pitch;
        const char* message;
    } const kCases[] = {
        {"pitch below the width", true, 1, "PGRLEDecode(): pitch 1 below width 2"},
        {"no destination", false, 2, "PGRLEDecode(): no source or destination"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Bytes bitmap(4, kUntouched);
        LogCapture log;
        EXPECT_EQ(PGRLEDecode(code.data(), static_cast<u32>(code.size()),
                              c.destination ? bitmap.data() : nullptr, 4, c.pitch, 2, 2),
                  0x70001u);
        EXPECT_EQ(bitmap, Bytes(4, kUntouched));
        EXPECT_TRUE(log.contains(c.message)) << log.text();
    }
}

// The colour as its bytes in memory order (A, R, G, B).
std::array<u8, 4> BytesOf(u32 colour) {
    std::array<u8, 4> b;
    std::memcpy(b.data(), &colour, 4);
    return b;
}

struct ColourCase {
    u8 y, cr, cb, t;
    std::array<u8, 4> bt601, bt709;
};

// Worked by hand from the matrices; rows at the ends of every input range.
const ColourCase kColourCases[] = {
    {235, 128, 128, 255, {255, 254, 254, 254}, {255, 254, 254, 254}},  // white: y = 254.916 truncates
    {16, 128, 128, 255, {255, 0, 0, 0}, {255, 0, 0, 0}},               // black
    {235, 128, 128, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},                    // T = 0 hides any colour
    {235, 255, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {235, 128, 128, 1, {1, 1, 1, 1}, {1, 1, 1, 1}},  // (254 + 127) / 255
    {235, 128, 128, 128, {128, 127, 127, 127}, {128, 127, 127, 127}},
    {235, 255, 128, 255, {255, 255, 151, 254}, {255, 255, 187, 254}},  // G 151.665 and 187.49 truncate
    {16, 128, 255, 255, {255, 0, 0, 255}, {255, 0, 0, 255}},           // negative G clamps to 0
    {16, 200, 128, 255, {255, 114, 0, 0}, {255, 128, 0, 0}},           // R 114.912 and 128.69 truncate
    {0, 0, 0, 255, {255, 0, 135, 0}, {255, 0, 76, 0}},                 // Y below 16
    {255, 255, 255, 255, {255, 255, 125, 255}, {255, 255, 183, 255}},
};

TEST(PgColour, BoundaryRowsOfBothMatricesThroughBothCopies) {
    for (const ColourCase& c : kColourCases) {
        SCOPED_TRACE(testing::Message()
                     << "Y " << int{c.y} << " Cr " << int{c.cr} << " Cb " << int{c.cb} << " T " << int{c.t});
        EXPECT_EQ(BytesOf(MakeARGBfromYCrCb601(c.y, c.cr, c.cb, c.t)), c.bt601);
        EXPECT_EQ(BytesOf(MakeARGBfromYCrCb709(c.y, c.cr, c.cb, c.t)), c.bt709);
        EXPECT_EQ(BytesOf(IGMakeARGBfromYCrCb601(c.y, c.cr, c.cb, c.t)), c.bt601);
        EXPECT_EQ(BytesOf(IGMakeARGBfromYCrCb709(c.y, c.cr, c.cb, c.t)), c.bt709);
    }
}

}  // namespace
