// The renderer's tables: the palette conversions at their boundary rows, the
// contrasts of the current, highlight and line-control colours, and the
// parsing of line-control data into the record's table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "spu/spu_decoder.h"
#include "spu/spu_render/spu_render.h"

namespace {

// Packs three 8-bit channels as 0x00RRGGBB. The top byte stays 0, so a bare Rgb() or Grey() value
// also states an alpha of 0.
u32 Rgb(u32 r, u32 g, u32 b) { return r << 16 | g << 8 | b; }

// Expected values are exact, rounding included: studio white 235 becomes 254, not 255. The clamp
// rows push a channel out of range: with Y 235 and Cr 255, red would be about 413 and stops at
// 255, while green falls to 144 and blue keeps 235.
TEST(SpuRenderConversions, BoundaryRowsAndClamping) {
    struct Case {
        const char* name;
        u32 (*convert)(u8, u8, u8);
        u8 y, cr, cb;
        u32 rgb;
    };
    const Case cases[] = {
        {"full white", SPURenderYCrCbToRGBFull, 235, 128, 128, Rgb(235, 235, 235)},
        {"full black", SPURenderYCrCbToRGBFull, 16, 128, 128, Rgb(16, 16, 16)},
        {"full red clamps", SPURenderYCrCbToRGBFull, 235, 255, 128, Rgb(255, 144, 235)},
        {"full cb low clamps", SPURenderYCrCbToRGBFull, 16, 128, 0, Rgb(16, 60, 0)},
        {"601 white", SPURenderYCrCbToRGB601, 235, 128, 128, Rgb(254, 254, 254)},
        {"601 black", SPURenderYCrCbToRGB601, 16, 128, 128, Rgb(0, 0, 0)},
        {"601 extremes", SPURenderYCrCbToRGB601, 128, 255, 0, Rgb(255, 77, 0)},
        {"601 below black", SPURenderYCrCbToRGB601, 0, 128, 128, Rgb(0, 0, 0)},
        {"709 white", SPURenderYCrCbToRGB709, 235, 128, 128, Rgb(254, 254, 254)},
        {"709 black", SPURenderYCrCbToRGB709, 16, 128, 128, Rgb(0, 0, 0)},
        {"709 extremes", SPURenderYCrCbToRGB709, 128, 0, 255, Rgb(0, 171, 255)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.convert(c.y, c.cr, c.cb), c.rgb) << c.name;
}

TEST(SpuRenderConversions, TheUnitFormPicksTheStudioRangeMatrix) {
    auto d = std::make_unique<_tagSPU_DECODER>();
    EXPECT_EQ(SPURenderYCrCbToRGB(d.get(), 128, 200, 60), SPURenderYCrCbToRGB601(128, 200, 60));
    d->extended = 1;
    EXPECT_EQ(SPURenderYCrCbToRGB(d.get(), 128, 200, 60), SPURenderYCrCbToRGB709(128, 200, 60));
    // Shows that the sample colour tells the two matrices apart; if they agreed on it, the two
    // checks above would pass whichever one was picked.
    EXPECT_NE(SPURenderYCrCbToRGB601(128, 200, 60), SPURenderYCrCbToRGB709(128, 200, 60));
}

// Without the renderer set up only the tables change, which is what these read.
class SpuRenderColours : public ::testing::Test {
protected:
    void SetUp() override {
        // Entry i grey 16 i + 8; entry 15 white.
        u8 palette[16 * 3];
        for (u32 i = 0; i < 16; ++i) {
            // Three bytes per entry, in the order Y, Cr, Cb. Chroma at the midpoint 128 leaves the
            // colour equal to Y.
            palette[3 * i] = static_cast<u8>(16 * i + 8);
            palette[3 * i + 1] = 128;
            palette[3 * i + 2] = 128;
        }
        ASSERT_EQ(SPURenderSetPalette(d_.get(), palette, sizeof palette), -1);  // loaded; no layer to erase
    }
    // The multiplication copies the level into all three channels: entry 10 is 168, giving
    // 0x00A8A8A8.
    static u32 Grey(u32 i) { return (16 * i + 8) * 0x010101u; }
    std::unique_ptr<_tagSPU_DECODER> d_ = std::make_unique<_tagSPU_DECODER>();
};

TEST_F(SpuRenderColours, ContrastsOfCurrentHighlightAndLineControlColours) {
    // The lowest nibble belongs to pixel value 0, so 0xF1A0 gives values 0 to 3 the palette
    // entries 0, 10, 1 and 15.
    SPURenderSetColor(d_.get(), 0xF1A0);
    // Contrast k becomes alpha (k + 1) * 16, capped at 255, and 0 stays 0: 7 gives 0x80 and 15
    // gives 0xFF.
    SPURenderSetContrast(d_.get(), 0x07F0);  // emphasis 2: 0, emphasis 1: 7, pattern: 15, background: 0
    EXPECT_EQ(d_->colours[0], Grey(0));
    EXPECT_EQ(d_->colours[1], 0xFF000000u | Grey(10));
    EXPECT_EQ(d_->colours[2], 0x80000000u | Grey(1));
    EXPECT_EQ(d_->colours[3], Grey(15));
    SPURenderSetColor(d_.get(), 0x0000);  // the alpha stays
    EXPECT_EQ(d_->colours[1], 0xFF000000u | Grey(0));

    u32 out[4] = {};
    // The upper half holds the palette entries and the lower half the contrasts, each with value 0
    // in its lowest nibble. Alpha here is the contrast shifted up four bits, so 15 gives 0xF0 and
    // 7 gives 0x70, unlike the current colours above.
    ASSERT_EQ(SPURenderSetHLIColorsDVD(d_.get(), 0x321F07F0u, out), 0);
    EXPECT_EQ(out[0], Grey(15));
    EXPECT_EQ(out[1], 0xF0000000u | Grey(1));
    EXPECT_EQ(out[2], 0x70000000u | Grey(2));
    EXPECT_EQ(out[3], Grey(3));

    const u8 colcon[] = {0x00, 0x00, 0x10, 0x10, 0x00, 0x05, 0x32, 0x1F, 0x07, 0xF0, 0x0F, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(SPURenderSetPixelControlData(d_.get(), colcon, sizeof colcon), 0);
    const tagSPU_CHANGE_POINT& p = d_->lineControl[0].points[0];
    EXPECT_EQ(p.startColumn, 5u);
    EXPECT_EQ(p.colours[0], Grey(15));
    EXPECT_EQ(p.colours[1], 0xF0000000u | Grey(1));
    EXPECT_EQ(p.colours[2], 0x70000000u | Grey(2));
    EXPECT_EQ(p.colours[3], Grey(3));
}

TEST_F(SpuRenderColours, APaletteLongerThan256EntriesIsCutThere) {
    std::vector<u8> palette(3 * 300, 0);
    for (std::size_t i = 0; i < palette.size(); i += 3) {
        palette[i] = 235;
        palette[i + 1] = palette[i + 2] = 128;
    }
    // An overlong palette is still loaded: -1 is the same answer SetUp gets without a layer,
    // whereas a null record gives -2.
    EXPECT_EQ(SPURenderSetPalette(d_.get(), palette.data(), static_cast<u32>(palette.size())), -1);
    SPURenderSetColor(d_.get(), 0xFFFF);
    EXPECT_EQ(d_->colours[0], Rgb(235, 235, 235));
    EXPECT_EQ(SPURenderSetPalette(nullptr, palette.data(), 3), -2);
}

// ---- line-control data ------------------------------------------------------

std::vector<u8> Entry(u32 start, u32 points, u32 end) {
    // Start line from bit 16, point count in bits 12 to 15, end line below, stored high byte
    // first: Entry(10, 2, 20) begins 00 0A 20 14.
    const u32 w = start << 16 | points << 12 | end;
    std::vector<u8> e = {static_cast<u8>(w >> 24), static_cast<u8>(w >> 16), static_cast<u8>(w >> 8),
                         static_cast<u8>(w)};
    // Each point takes six bytes: column, colours, contrasts. Columns are 10 apart and must fit
    // the low byte, which limits points to 26.
    for (u32 p = 0; p < points; ++p)
        e.insert(e.end(), {0x00, static_cast<u8>(10 * p), 0x11, 0x11, 0xFF, 0xFF});
    return e;
}
const std::vector<u8> kEnd = {0x0F, 0xFF, 0xFF, 0xFF};

std::vector<u8> Join(std::initializer_list<std::vector<u8>> parts) {
    std::vector<u8> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(SpuRenderColours, LineControlDataIntoTheTable) {
    struct Case {
        const char* name;
        std::vector<u8> data;
        int result;
        u32 entries;  // words before the end word
        const char* log;
    };
    // Keeps the word, one whole point and half of the next: the word promises 12 bytes of points
    // and only 9 remain.
    std::vector<u8> truncated = Join({Entry(10, 2, 20), kEnd});
    truncated.resize(4 + 6 + 3);
    // A rejected entry also discards the good ones before it, hence 0 entries in the row with zero
    // change points. Eight points is the most accepted. Data that merely stops, without an end
    // word, is no error.
    const Case cases[] = {
        {"end word first", kEnd, 0, 0, nullptr},
        {"two entries", Join({Entry(10, 2, 20), Entry(30, 8, 40), kEnd}), 0, 2, nullptr},
        {"no end word", Join({Entry(10, 1, 20)}), 0, 1, nullptr},
        {"shorter than a word", {0x00, 0x01, 0x10}, 0, 0, nullptr},
        {"zero change points", Join({Entry(10, 2, 20), Entry(30, 0, 40), kEnd}), -1, 0,
         "SPUDecoderSetPixelControlData(): BAD DATA: no changes in CHG_COLCON"},
        {"nine change points", Join({Entry(30, 9, 40), kEnd}), -1, 0,
         "SPUDecoderSetPixelControlData(): BAD DATA: no changes in CHG_COLCON"},
        {"points past the data", truncated, -1, 0,
         "SPUDecoderSetPixelControlData() - Processing further will overrun our input buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fills every slot where a case expects the end word, so that finding it there proves this
        // call wrote it.
        d_->lineControl[0].word = 0x12345678;  // stale
        d_->lineControl[1].word = 0x12345678;
        d_->lineControl[2].word = 0x12345678;
        LogCapture log;
        EXPECT_EQ(SPURenderSetPixelControlData(d_.get(), c.data.data(), static_cast<u32>(c.data.size())),
                  c.result);
        for (u32 i = 0; i < c.entries; ++i) EXPECT_NE(d_->lineControl[i].word, kSpuLineEnd) << i;
        EXPECT_EQ(d_->lineControl[c.entries].word, kSpuLineEnd);
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log)) << log.text();
        }
    }
    // Null data with a nonzero length counts as no data: success, with the end word first.
    ASSERT_EQ(SPURenderSetPixelControlData(d_.get(), nullptr, 40), 0);
    EXPECT_EQ(d_->lineControl[0].word, kSpuLineEnd);
}

TEST_F(SpuRenderColours, TheParseEndsAfterThe575thEntry) {
    std::vector<u8> data;
    for (u32 i = 0; i < 600; ++i) {
        // Start and end line both equal the index, so a stored word tells which entry it came
        // from.
        const auto e = Entry(i % 2048, 1, i % 2048);
        data.insert(data.end(), e.begin(), e.end());
    }
    data.insert(data.end(), kEnd.begin(), kEnd.end());
    EXPECT_EQ(SPURenderSetPixelControlData(d_.get(), data.data(), static_cast<u32>(data.size())), 0);
    EXPECT_EQ(d_->lineControl[kSpuLineControlEntries - 1].word, (574u << 16) | (1u << 12) | 574u);
    // A full table has no room for an end word, so code walking it must also stop at
    // kSpuLineControlEntries. The 25 surplus entries are dropped and the call still returns 0.
    for (u32 i = 0; i < kSpuLineControlEntries; ++i) ASSERT_NE(d_->lineControl[i].word, kSpuLineEnd) << i;
}

}  // namespace
