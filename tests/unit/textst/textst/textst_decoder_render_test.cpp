// The layout of the writer's dialogs, checked against the font's own metrics
// as DirectFB gives them: where the inked pixels of each region bitmap lie.
#include <gtest/gtest.h>

#include "recorders/log_capture.h"
#include "textst_decoder_rig.h"

namespace {

using textst_rig::Ink;
using textst_rig::Pixels;
using textst_rig::Rig;

// Glyphs may start a few pixels right of their pen position (side bearings)
// and end a few pixels short of their advance.
constexpr int kBearing = 4;

TEST(TextSTDecoderRender, AlignsEachRegionInItsTextBox) {
    Rig rig("styles");
    struct Case {
        u32 dialog;
        u8 region;
        const char* text;
        u8 font;
        bool bold;
    };
    const Case cases[] = {
        {0, 0, "Hello, subtitles", 0, false},       // centre, bottom
        {1, 0, "Forced at the top left", 1, true},  // left, top, bold
        {1, 1, "Right", 0, false},                  // right, middle, outlined
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<Pixels> px = rig.render(c.dialog);
        ASSERT_GT(px.size(), c.region);
        const tag_TextSTRegionStyle& rs = rig.style(rig.parse(c.dialog)->regionStyle[c.region]);
        const auto f = rig.font(c.font, rs.fontSize, c.bold);
        const int w = f->width(c.text), h = f->height();
        const Ink ink = px[c.region].ink(rs.backgroundPaletteEntry);
        ASSERT_TRUE(ink.any());
        const int tbX = rs.textBoxHorizontalPosition, tbW = rs.textBoxWidth;
        const int tbY = rs.textBoxVerticalPosition, tbH = rs.textBoxHeight;
        int x0 = 0, y0 = 0;
        switch (rs.horizontalAlignment) {
            case 1:
                x0 = tbX;
                break;
            case 2:
                x0 = tbX + (tbW - w) / 2;
                break;
            default:
                x0 = tbX + tbW - w;
                break;
        }
        switch (rs.verticalAlignment) {
            case 1:
                y0 = tbY;
                break;
            case 2:
                y0 = tbY + (tbH - h) / 2;
                break;
            default:
                y0 = tbY + tbH - h;
                break;
        }
        // An outline widens the ink by its border on every side.
        const int border = rs.fontStyle & 4 ? 5 : 0;
        EXPECT_GE(ink.left, x0 - border - 1);
        EXPECT_LE(ink.left, x0 + kBearing);
        EXPECT_LE(ink.right, x0 + w + border);
        EXPECT_GE(ink.right, x0 + w - kBearing - 1);
        EXPECT_GE(ink.top, y0 - border - 1);
        EXPECT_LE(ink.bottom, y0 + h + border);
        EXPECT_LE(ink.bottom - ink.top, h + 2 * border);
        // The outline is drawn in its own colour around the text's.
        if (rs.fontStyle & 4) {
            EXPECT_GT(px[c.region].count(rs.outlinePaletteEntry), 0) << "no outline drawn";
            EXPECT_GT(px[c.region].count(rs.textPaletteEntry), 0) << "no text drawn over the outline";
        }
    }
}

}  // namespace
