// The decoder's parsing, continuity, text reversal, font slots, user styles,
// box cutting and character encodings, on the writer's streams.
#include <gtest/gtest.h>

#include "decoder/standin_graphics.h"
#include "recorders/log_capture.h"
#include "textst_decoder_rig.h"

namespace {

using namespace textst_fixture;
using textst_rig::Ink;
using textst_rig::Pixels;
using textst_rig::Rig;

// Glyphs end up to a few pixels short of their advance.
constexpr int kRightBearing = 8;

TEST(TextSTDecoderReverse, PutsCharactersInReverseOrder) {
    struct Case {
        std::string in, out;
        bool bad;
    } cases[] = {
        {"", "", false},
        {"a", "a", false},
        {"abc def", "fed cba", false},
        {"a\xCE\x93\xE2\x82\xAC\xF0\x9F\x98\x80z",
         "z\xF0\x9F\x98\x80\xE2\x82\xAC\xCE\x93"
         "a",
         false},
        {"ab\x80"
         "c",
         "c\x80"
         "ba",
         true},  // a stray continuation byte moves as one byte
        {"ab\xE2\x82",
         "\x82\xE2"
         "ba",
         true},  // a character cut short at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        LogCapture log;
        std::vector<u8> text(c.in.begin(), c.in.end());
        textstdecoderReverseString(text.data(), static_cast<u32>(text.size()));
        EXPECT_EQ(std::string(text.begin(), text.end()), c.out);
        EXPECT_EQ(log.contains("textstdecoderReverseString(): bad character at byte"), c.bad);
    }
}

// Continuity from the description: the next dialog of the range starts where
// this one ends, has a palette update or a continuous region.
TEST(TextSTDecoderParse, ContinuityFollowsTheNextDialogWithinTheRange) {
    const Description want = Describe("styles");
    Rig rig("styles");
    ASSERT_EQ(rig.info->numberOfDialogs, want.dialogs.size());
    for (u32 last : {kTextSTNoDialog, 3u}) {
        textstDecoderState->lastDialog = last;
        for (u32 i = 0; i < want.dialogs.size(); ++i) {
            SCOPED_TRACE("dialog " + std::to_string(i) + " last " + std::to_string(last));
            bool expected = false;
            if (i + 1 < want.dialogs.size() && i < last) {
                const Dialog& next = want.dialogs[i + 1];
                expected = next.start == want.dialogs[i].end || next.paletteUpdate;
                for (const Region& r : next.regions) expected = expected || r.continuous;
            }
            tag_TextSTCompInfo* c = rig.parse(i);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->continuous, expected);
            EXPECT_EQ(c->dialogIndex, i);
        }
    }
    u8 flag = 7;
    LogCapture log;
    EXPECT_EQ(textstdecoderIsDPSContinuous(rig.info.get(), static_cast<u32>(want.dialogs.size()), &flag), -1);
    EXPECT_TRUE(log.contains("textstdecoderIsDPSContinuous(), ")) << log.text();
    EXPECT_TRUE(log.contains(": dps not found!"));
    EXPECT_EQ(textstdecoderIsDPSContinuous(rig.info.get(), 0, nullptr), -5);
    u32 offset = 0;
    EXPECT_EQ(textstdecoderGetDPSOffset(nullptr, 0, &offset), -5);
    EXPECT_TRUE(log.contains("textstdecoderGetDPSOffset: NULL pointer!"));
    EXPECT_EQ(textstdecoderGetDPSOffset(rig.info.get(), 1000, &offset), 0);
    EXPECT_EQ(offset, kTextSTNoDialog);
    tag_TextSTCompInfo c{};
    EXPECT_EQ(textstdecoderParseDPS(rig.info.get(), 1000, &c), -1);
    EXPECT_TRUE(log.contains("textstdecoderParseDPS: Failed to get dps offset!"));
}

TEST(TextSTDecoderParse, RegionStylesPastTheSetRefuseTheDialog) {
    Rig rig("styles");
    // Dialog 1 refers to region styles 1 and 2: with two styles left, its second region has none.
    rig.info->dss->numberOfRegionStyles = 2;
    LogCapture log;
    tag_TextSTCompInfo c{};
    EXPECT_EQ(textstdecoderParseDPS(rig.info.get(), 1, &c), -1);
    EXPECT_TRUE(log.contains("textstdecoderParseDPS: Region style 2 of DPS #1 is not in the DSS"))
        << log.text();
}

// The right-to-left dialog "abc " + colour 2 "def": each logical segment at
// its mirrored place, in its own colour, with the line's right end at the box's.
TEST(TextSTDecoderRender, RightToLeftDrawsSegmentsMirroredInTheirColours) {
    Rig rig("styles");
    const std::vector<Pixels> px = rig.render(6);
    ASSERT_EQ(px.size(), 1u);
    const tag_TextSTRegionStyle& rs = rig.style(3);
    ASSERT_EQ(rs.textFlow, 2);
    const Ink plain = px[0].ink(0);
    int leftOf1 = px[0].width, rightOf2 = -1;
    for (int y = 0; y < px[0].height; ++y)
        for (int x = 0; x < px[0].width; ++x) {
            if (px[0].at(x, y) == rs.textPaletteEntry) leftOf1 = std::min(leftOf1, x);
            if (px[0].at(x, y) == 2) rightOf2 = std::max(rightOf2, x);
        }
    ASSERT_GE(rightOf2, 0) << "the coloured segment has no ink";
    EXPECT_LT(rightOf2, leftOf1) << "\"def\" lies left of \"abc \"";
    const auto f = rig.font(0, rs.fontSize);
    const int w = f->width("abc def");
    const int boxEnd = rs.textBoxHorizontalPosition + rs.textBoxWidth;
    EXPECT_LE(plain.right, boxEnd);
    EXPECT_GE(plain.right, boxEnd - kRightBearing);
    EXPECT_GE(plain.left, boxEnd - w - 1);
}

TEST(TextSTDecoderRender, LineBreaksMoveTheNextLineByTheLineSpace) {
    Rig rig("styles");
    const std::vector<Pixels> px = rig.render(2);  // "Line one big" / colour 2 "yellow" ...
    const tag_TextSTRegionStyle& rs = rig.style(0);
    int top1 = px[0].height, top2 = px[0].height;
    for (int y = px[0].height - 1; y >= 0; --y)
        for (int x = 0; x < px[0].width; ++x) {
            if (px[0].at(x, y) == rs.textPaletteEntry) top1 = y;
            if (px[0].at(x, y) == 2) top2 = std::min(top2, y);
        }
    ASSERT_LT(top2, px[0].height);
    // Both lines begin with a letter as tall as the ascender ("L", "l"); the
    // second one's font is 8 pixels larger.
    EXPECT_NEAR(top2 - top1, rs.lineSpace, 10);
    // Bottom alignment moved the first line up by one line space.
    const auto f = rig.font(0, rs.fontSize);
    EXPECT_LE(top1,
              rs.textBoxVerticalPosition + rs.textBoxHeight - f->height() - rs.lineSpace + f->height() / 2);
}

// A text wider than its box is cut at whole characters on the box's side
// where the line ends: the right for left to right, the left for right to left.
TEST(TextSTDecoderRender, TextWiderThanTheBoxIsCut) {
    Rig rig("styles");
    tag_TextSTRegionStyle& ltr = rig.style(0);
    ltr.horizontalAlignment = 1;
    ltr.textBoxWidth = 150;
    tag_TextSTRegionStyle& rtl = rig.style(3);
    rtl.textBoxWidth = 60;
    const auto f = rig.font(0, ltr.fontSize);
    std::string fits;
    for (char ch : std::string("Hello, subtitles"))
        if (f->width(fits + ch) <= 150)
            fits += ch;
        else
            break;
    const Ink cutL = rig.render(0)[0].ink(0);
    EXPECT_LE(cutL.right, ltr.textBoxHorizontalPosition + 150);
    EXPECT_GE(cutL.right, ltr.textBoxHorizontalPosition + f->width(fits) - 6);
    const Ink cutR = rig.render(6)[0].ink(0);
    EXPECT_GE(cutR.left, rtl.textBoxHorizontalPosition);
    EXPECT_LE(cutR.right, rtl.textBoxHorizontalPosition + 60);
    EXPECT_GE(cutR.right, rtl.textBoxHorizontalPosition + 60 - kRightBearing);
}

TEST(TextSTDecoderRender, UserStylesChangeSizeWithinTheirLimitsAndMoveTheBox) {
    Rig rig("styles");
    struct Case {
        u8 size, direction, delta, expected;
    } cases[] = {
        {40, 0, 8, 48}, {136, 0, 8, 144}, {137, 0, 8, 137},  // 145 is not reached
        {40, 1, 32, 8}, {39, 1, 32, 39},                     // nor anything below 8
    };
    rig.info->userStyle = 0;
    tag_TextSTUserStyle& u = rig.userStyle(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.direction ? " - " : " + ") + std::to_string(c.delta));
        rig.style(0).fontSize = c.size;
        u.fontSizeIncDec = c.direction;
        u.fontSizeDelta = c.delta;
        rig.render(0);
        EXPECT_EQ(textstDecoderState->fontCache[0].fontSize, c.expected);
    }
    // The writer's first user style moves a text box 10 pixels right; a
    // left-aligned line follows it (at its own size, so that the glyphs stay).
    rig.userStyle(1, 0).fontSizeDelta = 0;
    rig.info->userStyle = kTextSTNoUserStyle;
    const Ink before = rig.render(1)[0].ink(4);
    rig.info->userStyle = 0;
    const Ink after = rig.render(1)[0].ink(4);
    EXPECT_EQ(after.left - before.left, rig.userStyle(1, 0).textBoxHorizontalDelta);
}

TEST(TextSTDecoderFonts, SlotsKeepTheirFontWhileTheSelectionStays) {
    Rig rig("styles");
    tag_TextSTCompInfo c{};
    const u32 before = standin::graphics::MemoryFonts();
    tag_TextSTFontSpec plain{0, 0, 40, 1, 3, 1, 0};
    ASSERT_EQ(textstdecoderLoadFont(rig.info.get(), &c, 0, plain), 0);
    EXPECT_EQ(standin::graphics::MemoryFonts(), before + 1);
    plain.textPaletteEntry = 2;  // a colour is no new font, but is the one drawn
    ASSERT_EQ(textstdecoderLoadFont(rig.info.get(), &c, 0, plain), 0);
    EXPECT_EQ(standin::graphics::MemoryFonts(), before + 1);
    EXPECT_EQ(textstDecoderState->fontCache[0].textPaletteEntry, 2);
    tag_TextSTFontSpec bold{0, 1, 40, 1, 3, 1, 0};
    ASSERT_EQ(textstdecoderLoadFont(rig.info.get(), &c, 0, bold), 0);
    EXPECT_EQ(standin::graphics::MemoryFonts(), before + 2);
    bold.textPaletteEntry = 2;  // bold fonts are made per colour
    ASSERT_EQ(textstdecoderLoadFont(rig.info.get(), &c, 0, bold), 0);
    EXPECT_EQ(standin::graphics::MemoryFonts(), before + 3);
    tag_TextSTFontSpec outlined{0, 4, 40, 1, 3, 2, 0};  // a border font beside the font
    ASSERT_EQ(textstdecoderLoadFont(rig.info.get(), &c, 1, outlined), 0);
    EXPECT_EQ(standin::graphics::MemoryFonts(), before + 5);
    EXPECT_NE(textstDecoderState->borderFonts[1], nullptr);
    LogCapture log;
    tag_TextSTFontSpec missing{2, 0, 40, 1, 3, 1, 0};  // only fonts 0 and 1 are loaded
    EXPECT_EQ(textstdecoderLoadFont(rig.info.get(), &c, 0, missing), -1);
    EXPECT_TRUE(log.contains("textstdecoderLoadFont: Failed to create font!"));
    ASSERT_EQ(TextSTDecoderUnloadFonts(), 0);
    EXPECT_EQ(textstDecoderState->fonts[1], nullptr);
    EXPECT_EQ(textstDecoderState->borderFonts[1], nullptr);
}

// Each stream in another character code holds texts of the UTF-8 stream,
// converted by the iconv program: drawn, they give the UTF-8 text's pixels.
TEST(TextSTDecoderEncodings, ConvertedTextsDrawLikeTheirUtf8Form) {
    const Description utf8 = Describe("text-utf-8");
    std::map<std::vector<uint8_t>, Pixels> reference;
    {
        Rig rig("text-utf-8");
        for (u32 i = 0; i < utf8.dialogs.size(); ++i)
            reference[utf8.dialogs[i].regions[0].utf8] = rig.render(i)[0];
    }
    for (const char* name :
         {"text-utf-16be", "text-ms_kanji", "text-euc-kr", "text-gb18030", "text-cn-gb", "text-big-5"}) {
        SCOPED_TRACE(name);
        const Description want = Describe(name);
        Rig rig(name);
        for (u32 i = 0; i < want.dialogs.size(); ++i) {
            const auto& text = want.dialogs[i].regions[0].utf8;
            ASSERT_EQ(reference.count(text), 1u);
            const Pixels px = rig.render(i)[0];
            EXPECT_TRUE(px.ink(0).any());
            EXPECT_EQ(px.index, reference[text].index) << "dialog " << i;
        }
    }
}

}  // namespace
