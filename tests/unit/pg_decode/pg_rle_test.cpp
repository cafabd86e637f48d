// The graphics decoders' names for the shared run-length decoder and
// colours: each answers with the decoders' status words and puts its own
// name in the mismatch line.
#include "pg_decode/pg_rle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bd_graphics/bdg_colour.h"
#include "ig_decode/api/ig_decode.h"
#include "recorders/log_capture.h"

namespace {

// A table of function pointers puts both decoders' entry points through one loop, so each set of
// names has to pass identical checks. The loop decodes a short code at a fitting and at a too
// large width and looks at the status word and the log, then holds the two colour functions
// against BdgArgbWord.
struct Names {
    const char* rle;
    u32 (*decode)(const u8*, u32, u8*, u32, u32, u32, u32);
    u32 (*colour601)(u8, u8, u8, u8);
    u32 (*colour709)(u8, u8, u8, u8);
};
constexpr Names kNames[] = {
    {"PGRLEDecode", PGRLEDecode, MakeARGBfromYCrCb601, MakeARGBfromYCrCb709},
    {"IGRLEDecode", IGRLEDecode, IGMakeARGBfromYCrCb601, IGMakeARGBfromYCrCb709},
};

TEST(GraphicsDecoderNames, AnswerWithTheDecodersWordsAndName) {
    // Two pixels of colour 5, then 00 00 to end the line. That fills width 2 and falls one short
    // of width 3, hence "2 3" in the log line: decoded, then expected.
    const std::vector<u8> code{0x05, 0x05, 0x00, 0x00};
    for (const Names& n : kNames) {
        for (const u32 width : {2u, 3u}) {
            SCOPED_TRACE(std::string(n.rle) + " width " + std::to_string(width));
            std::vector<u8> bitmap(width);
            LogCapture log;
            EXPECT_EQ(
                n.decode(code.data(), static_cast<u32>(code.size()), bitmap.data(), width, width, width, 1),
                width == 2 ? 0x70000u : 0x70001u);
            // Comparing with width == 3 tests both ways: the line must appear at width 3 and be
            // absent at width 2.
            EXPECT_EQ(
                log.contains(std::string(n.rle) + "(): incorrect rle decode, data size does not match, 2 3"),
                width == 3)
                << log.text();
        }
        EXPECT_EQ(n.colour601(81, 90, 240, 128), BdgArgbWord(kBdgGraphicsBt601, 81, 90, 240, 128));
        EXPECT_EQ(n.colour709(81, 90, 240, 128), BdgArgbWord(kBdgGraphicsBt709, 81, 90, 240, 128));
    }
}

}  // namespace
