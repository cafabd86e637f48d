// The palette conversion under each decoder's rule, and the palette loader.
#include "bd_graphics/bdg_colour.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using Argb = std::array<u8, 4>;

Argb Of(const BdgColourRule& rule, u8 y, u8 cr, u8 cb, u8 t) {
    const BdgArgb c = BdgArgbFromYCrCb(rule, y, cr, cb, t);
    return {c.a, c.r, c.g, c.b};
}

struct ColourCase {
    u8 y, cr, cb, t;
    Argb graphics601, graphics709, text601, text709;
};

// Worked by hand from the matrices; rows at the ends of every input range.
// The text-subtitle rule folds its offsets into constants and rounds its
// premultiplication by a shift, so white and full red come out one lower.
const ColourCase kColourCases[] = {
    // white: y = 254.916 truncates; the text rule's 254.828 premultiplies to 253
    {235,
     128,
     128,
     255,
     {255, 254, 254, 254},
     {255, 254, 254, 254},
     {255, 253, 253, 253},
     {255, 254, 252, 253}},
    {16, 128, 128, 255, {255, 0, 0, 0}, {255, 0, 0, 0}, {255, 0, 0, 0}, {255, 0, 0, 0}},  // black
    {235, 128, 128, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},  // T = 0 hides any colour
    {235, 128, 128, 1, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},  // (254 + 127) / 255
    {235,
     128,
     128,
     128,
     {128, 127, 127, 127},
     {128, 127, 127, 127},
     {128, 127, 127, 127},
     {128, 128, 127, 127}},
    // G 151.665 and 187.49 truncate
    {235,
     255,
     128,
     255,
     {255, 255, 151, 254},
     {255, 255, 187, 254},
     {255, 254, 150, 253},
     {255, 254, 184, 253}},
    // G clamps to 0
    {16, 128, 255, 255, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 254}, {255, 0, 0, 254}},
    // R 114.912 and 128.69 truncate
    {16, 200, 128, 255, {255, 114, 0, 0}, {255, 128, 0, 0}, {255, 114, 0, 0}, {255, 128, 0, 0}},
    {0, 0, 0, 255, {255, 0, 135, 0}, {255, 0, 76, 0}, {255, 0, 134, 0}, {255, 0, 76, 0}},  // Y below 16
    {255,
     255,
     255,
     255,
     {255, 255, 125, 255},
     {255, 255, 183, 255},
     {255, 254, 124, 254},
     {255, 254, 179, 254}},
};

TEST(BdgColour, BoundaryRowsOfEveryRule) {
    for (const ColourCase& c : kColourCases) {
        SCOPED_TRACE(testing::Message()
                     << "Y " << int{c.y} << " Cr " << int{c.cr} << " Cb " << int{c.cb} << " T " << int{c.t});
        EXPECT_EQ(Of(kBdgGraphicsBt601, c.y, c.cr, c.cb, c.t), c.graphics601);
        EXPECT_EQ(Of(kBdgGraphicsBt709, c.y, c.cr, c.cb, c.t), c.graphics709);
        EXPECT_EQ(Of(kBdgTextBt601, c.y, c.cr, c.cb, c.t), c.text601);
        EXPECT_EQ(Of(kBdgTextBt709, c.y, c.cr, c.cb, c.t), c.text709);
        // The word's bytes in memory are A, R, G, B, whatever the host's byte order.
        const u32 word = BdgArgbWord(kBdgGraphicsBt601, c.y, c.cr, c.cb, c.t);
        Argb bytes;
        std::memcpy(bytes.data(), &word, 4);
        EXPECT_EQ(bytes, c.graphics601);
    }
}

TEST(BdgColour, PaletteEntriesGoToTheirIndexAndALeftoverIsNotRead) {
    u8 palette[256][4];
    std::memset(palette, 0xAA, sizeof palette);
    // Two whole entries (index 200, then 3) and four bytes of a third: an
    // exactly sized buffer, so that reading the fifth would be a report.
    const std::vector<u8> entries{200, 235, 128, 128, 255, 3, 16, 200, 128, 255, 9, 235, 128, 128};
    BdgLoadPaletteEntries(kBdgGraphicsBt709, entries, palette);
    EXPECT_EQ((Argb{palette[200][0], palette[200][1], palette[200][2], palette[200][3]}),
              (Argb{255, 254, 254, 254}));
    EXPECT_EQ((Argb{palette[3][0], palette[3][1], palette[3][2], palette[3][3]}), (Argb{255, 128, 0, 0}));
    for (u32 untouched : {0u, 9u, 201u, 255u})
        EXPECT_EQ((Argb{palette[untouched][0], palette[untouched][1], palette[untouched][2],
                        palette[untouched][3]}),
                  (Argb{0xAA, 0xAA, 0xAA, 0xAA}))
            << untouched;
}

}  // namespace
