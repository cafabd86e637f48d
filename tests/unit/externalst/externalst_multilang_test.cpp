// The multi-language drawing: the block table against Debian's Unicode
// blocks, the block and font of characters, and UTF-16 lines drawn glyph by
// glyph in the fonts their blocks select.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "unit/externalst/render_rig.h"

using namespace extst_test;

namespace {

// Debian's list of Unicode blocks (unicode-data).
constexpr const char* kBlocksTxt = "/usr/share/unicode/Blocks.txt";

struct Block {
    u32 first, last;
    std::string name;
};

std::vector<Block> DebianBlocks() {
    std::ifstream in(kBlocksTxt);
    std::vector<Block> blocks;
    const std::regex row("^([0-9A-F]+)\\.\\.([0-9A-F]+); (.+)$");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, row))
            blocks.push_back({static_cast<u32>(std::stoul(m[1], nullptr, 16)),
                              static_cast<u32>(std::stoul(m[2], nullptr, 16)), m[3]});
    }
    return blocks;
}

bool PlaneEnd(const GUI_ML_UNICODE_RANGE& r) {
    return r.first > 0xFFFF && (r.first & 0xFFFF) == 0xFF80 && (r.last & 0xFFFF) == 0xFFFF;
}

}  // namespace

TEST(ExternalSTBlocks, TableInOrderWithTheRowsItIsKnownBy) {
    const auto ranges = gui_ML_UnicodeRanges();
    ASSERT_EQ(ranges.size(), 184u);
    for (size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_LE(ranges[i].first, ranges[i].last) << i;
        if (i > 0) {
            EXPECT_GT(ranges[i].first, ranges[i - 1].last) << i;
        }
    }
    struct Row {
        u32 index, first, last;
    } const rows[] = {
        {0, 0x0000, 0x007F},     {7, 0x0370, 0x03FF},     {8, 0x0400, 0x04FF},       {11, 0x0590, 0x05FF},
        {12, 0x0600, 0x06FF},    {16, 0x07C0, 0x07FF},    {17, 0x0900, 0x097F},      {57, 0x1E00, 0x1EFF},
        {92, 0x2F00, 0x2FDF},    {95, 0x3040, 0x309F},    {96, 0x30A0, 0x30FF},      {107, 0x4E00, 0x9FCF},
        {120, 0xAC00, 0xD7AF},   {121, 0xD800, 0xDBFF},   {122, 0xDC00, 0xDFFF},     {123, 0xE000, 0xF8FF},
        {133, 0xFF00, 0xFFEF},   {134, 0xFFF0, 0xFFFF},   {135, 0x10000, 0x1007F},   {164, 0x1FF80, 0x1FFFF},
        {165, 0x20000, 0x2A6DF}, {166, 0x2F800, 0x2FA1F}, {179, 0xE0000, 0xE007F},   {180, 0xE0100, 0xE01EF},
        {181, 0xEFF80, 0xEFFFF}, {182, 0xFFF80, 0xFFFFF}, {183, 0x10FF80, 0x10FFFF},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ranges[r.index].first, r.first) << r.index;
        EXPECT_EQ(ranges[r.index].last, r.last) << r.index;
    }
    for (u32 plane = 2; plane <= 13; ++plane) {
        const GUI_ML_UNICODE_RANGE& r = ranges[167 + plane - 2];
        EXPECT_EQ(r.first, plane << 16 | 0xFF80) << plane;
        EXPECT_EQ(r.last, plane << 16 | 0xFFFF) << plane;
    }
}

TEST(ExternalSTBlocks, EveryBlockRangeLiesInsideOneUnicodeBlock) {
    ASSERT_TRUE(std::filesystem::exists(kBlocksTxt))
        << kBlocksTxt << " is missing: install the Debian package unicode-data (bash scripts/deps.sh)";
    const std::vector<Block> blocks = DebianBlocks();
    ASSERT_GT(blocks.size(), 300u);
    const auto ranges = gui_ML_UnicodeRanges();
    u32 checked = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const GUI_ML_UNICODE_RANGE& r = ranges[i];
        if (i == 121 || PlaneEnd(r)) continue;  // joined surrogates, plane ends
        const auto inside = std::find_if(blocks.begin(), blocks.end(), [&](const Block& b) {
            return b.first <= r.first && r.last <= b.last;
        });
        EXPECT_NE(inside, blocks.end()) << "range " << i << " " << std::hex << r.first << "-" << r.last;
        if (inside != blocks.end()) {
            EXPECT_EQ(inside->first, r.first) << i << " starts where " << inside->name << " does";
        }
        ++checked;
    }
    EXPECT_EQ(checked, 184u - 1 - 16);
    // The joined range is the two high surrogate blocks.
    const auto named = [&](const char* name) {
        return *std::find_if(blocks.begin(), blocks.end(), [&](const Block& b) { return b.name == name; });
    };
    EXPECT_EQ(ranges[121].first, named("High Surrogates").first);
    EXPECT_EQ(ranges[121].last, named("High Private Use Surrogates").last);
}

// Every code point's byte is its range's index, 184 outside every range,
// 185 for the non-characters and U+0000.
TEST(ExternalSTBlocks, LookupTable) {
    OsLeakCheck leaks;
    u8* table = gui_ML_CreateUnic510LookupTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(gui_ML_CreateUnic510LookupTable(), table);  // made once
    const auto nonCharacter = [](u32 c) {
        return c == 0 || (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFEFF || (c & 0xFFFE) == 0xFFFE;
    };
    const auto ranges = gui_ML_UnicodeRanges();
    size_t next = 0;
    u32 wrong = 0;
    for (u32 c = 0; c < 0x110000; ++c) {
        while (next < ranges.size() && ranges[next].last < c) ++next;
        const bool inRange = next < ranges.size() && ranges[next].first <= c;
        const u32 expected = nonCharacter(c) ? 185u : inRange ? static_cast<u32>(next) : 184u;
        if (table[c] != expected && ++wrong < 10) ADD_FAILURE() << std::hex << "U+" << c << ": " << +table[c];
    }
    EXPECT_EQ(wrong, 0u);
    struct Row {
        u32 c, block;
    } const rows[] = {{'A', 0},        {0x0416, 8},    {0x3042, 95},   {0x0915, 17},
                      {0x0860, 184},   {0x9FD0, 184},  {0xF0000, 184}, {0xFFFE, 185},
                      {0x10FFFF, 185}, {0x1FFFE, 185}, {0xFDD0, 185}};
    for (const Row& r : rows) EXPECT_EQ(table[r.c], r.block) << std::hex << r.c;
    gui_ML_DeleteUnic510LookupTable(table);
    leaks.expectNothingLeft();
}

TEST(ExternalSTBlocks, CharacterToBlockAndFont) {
    u8* lookup = gui_ML_CreateUnic510LookupTable();
    ASSERT_NE(lookup, nullptr);
    IDirectFBFont* const fake[5] = {
        reinterpret_cast<IDirectFBFont*>(0x10), reinterpret_cast<IDirectFBFont*>(0x11),
        reinterpret_cast<IDirectFBFont*>(0x12), reinterpret_cast<IDirectFBFont*>(0x13), nullptr};
    IDirectFBFont** fonts = const_cast<IDirectFBFont**>(fake);
    struct Row {
        const char* name;
        u32 unit1, unit2, block, used, codePoint, font;
    } const rows[] = {
        {"Latin", 'A', 0, 0, 1, 'A', GUI_ML_FONT_TIMES},
        {"Cyrillic", 0x0416, 0, 8, 1, 0x0416, GUI_ML_FONT_TIMES},
        {"Hebrew", 0x05D0, 0, 11, 1, 0x05D0, GUI_ML_FONT_TIMES},
        {"Hiragana", 0x3042, 0, 95, 1, 0x3042, GUI_ML_FONT_FIREFLYSUNG},
        {"CJK", 0x4E2D, 0, 107, 1, 0x4E2D, GUI_ML_FONT_FIREFLYSUNG},
        {"Devanagari", 0x0915, 0, 17, 1, 0x0915, GUI_ML_FONT_MANGAL},
        {"Hangul has no file", 0xAC00, 0, 120, 1, 0xAC00, GUI_ML_FONT_NONE},
        {"Thai has no file", 0x0E01, 0, 27, 1, 0x0E01, GUI_ML_FONT_NONE},
        {"surrogate pair", 0xD840, 0xDC01, 165, 2, 0x20001, GUI_ML_FONT_NONE},
        {"last pair", 0xDBFF, 0xDFFD, 183, 2, 0x10FFFD, GUI_ML_FONT_NONE},
        {"high surrogate alone", 0xD800, 'B', 185, 1, 0xD800, GUI_ML_FONT_NONE},
        {"beyond the code space", 0x110000, 0, 184, 1, 0, GUI_ML_FONT_NONE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const char* file = "unset";
        u32 used = 0, codePoint = 0;
        IDirectFBFont* font = reinterpret_cast<IDirectFBFont*>(0x1);
        const u32 block =
            gui_ML_GetCharScriptFont(&file, r.unit1, r.unit2, lookup, fonts, &used, &codePoint, &font);
        EXPECT_EQ(block, r.block);
        EXPECT_EQ(used, r.used);
        if (r.block == 184) continue;
        EXPECT_EQ(codePoint, r.codePoint);
        const char* path = nullptr;
        gui_GetMLFontFilePath(r.font, &path);
        EXPECT_EQ(file, path);
        EXPECT_EQ(font, r.font < 4 ? fake[r.font] : nullptr);
    }
    u32 used = 0, cp = 0;
    IDirectFBFont* font = nullptr;
    EXPECT_EQ(gui_ML_GetCharScriptFont(nullptr, 'A', 0, lookup, fonts, &used, &cp, &font), 184u);
    EXPECT_EQ(gui_ML_BlockFont(0), u32{GUI_ML_FONT_TIMES});
    for (u32 b = 0; b <= 185; ++b) EXPECT_NE(gui_ML_BlockFont(b), u32{GUI_ML_FONT_ARIAL}) << b;
    gui_ML_DeleteUnic510LookupTable(lookup);
}

TEST(ExternalSTBlocks, FontFilesAndUtf8LeadBytes) {
    const char* const files[] = {"/usr/local/share/fonts/arial.ttf", "/usr/local/share/fonts/fireflysung.ttf",
                                 "/usr/local/share/fonts/TimesNewRoman.ttf",
                                 "/usr/local/share/fonts/mangal.ttf"};
    for (u32 i = 0; i < 4; ++i) {
        const char* path = nullptr;
        EXPECT_EQ(gui_GetMLFontFilePath(i, &path), 1);
        EXPECT_STREQ(path, files[i]);
    }
    const char* path = "unset";
    EXPECT_EQ(gui_GetMLFontFilePath(4, &path), 0);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(gui_GetMLFontFilePath(3, nullptr), 1);
    struct Row {
        u8 lead;
        u32 trailing;
        u8 mask;
    } const rows[] = {{0x00, 0, 0x7F}, {0xBF, 0, 0x7F}, {0xC0, 1, 0x1F}, {0xDF, 1, 0x1F},
                      {0xE0, 2, 0x0F}, {0xEF, 2, 0x0F}, {0xF0, 3, 0x07}, {0xF7, 3, 0x07},
                      {0xF8, 4, 0x03}, {0xFB, 4, 0x03}, {0xFC, 5, 0x01}, {0xFF, 5, 0x01}};
    for (const Row& r : rows) {
        EXPECT_EQ(gui_GetUTF8NumTrailingBytes(r.lead), r.trailing) << std::hex << +r.lead;
        EXPECT_EQ(gui_GetUTF8FirstByteMaskValue(r.trailing), r.mask);
    }
    EXPECT_EQ(gui_GetUTF8FirstByteMaskValue(6), 0x7F);
}

// ---- UTF-16 lines on the layer -----------------------------------------------

namespace {

struct Glyph {
    char16_t unit;
    const char* font;  // the box font its block selects
};

// The glyphs of a line drawn apart, each with its own font (or all with
// `allWith`), where the renderer should put them: measured from x 100, then
// started so that the line is centred less 100, each glyph centred on its
// pen position (left end half its advance before it).
Pixels GlyphsApart(RenderRig& rig, const std::vector<Glyph>& glyphs, int y, const char* allWith = nullptr) {
    std::vector<IDirectFBFont*> fonts;
    std::vector<int> advances;
    int width = 0;
    for (const Glyph& g : glyphs) {
        fonts.push_back(rig.font(g.font));
        int advance = 0;
        EXPECT_EQ(fonts.back()->GetGlyphExtents(fonts.back(), g.unit, nullptr, &advance), DFB_OK);
        advances.push_back(advance);
        width += advance;
    }
    IDirectFBFont* other = allWith ? rig.font(allWith) : nullptr;
    int x = std::max(0, (kWidth - width) / 2 - 100);
    IDirectFBSurface* s = rig.apart();
    for (size_t i = 0; i < glyphs.size(); ++i) {
        s->SetFont(s, other ? other : fonts[i]);
        s->SetColor(s, 255, 255, 255, 255);
        s->DrawGlyph(s, glyphs[i].unit, x - advances[i] / 2, y, DSTF_LEFT);
        x += advances[i];
    }
    return rig.apartPixels();
}

void DrawUtf16(RenderRig& rig, const std::u16string& units, bool bigEndian) {
    const std::vector<u8> bytes = Utf16(units, bigEndian);
    std::vector<u8> text(bytes);
    text.push_back(0);
    text.push_back(0);
    rig.handle.ui32Encoding = bigEndian ? EXTST_ENC_UTF16BE : EXTST_ENC_UTF16LE;
    rig.handle.ui32TextLen = static_cast<u32>(bytes.size());
    ASSERT_EQ(ExternalSTRenderDraw(&rig.handle, text.data()), 0);
}

}  // namespace

// Latin, Cyrillic, Hiragana, Devanagari and Hangul in one line: each glyph
// is its block's font's own glyph; Hangul, whose block has no font, is drawn
// by the fallback font.
TEST(ExternalSTUnicodeDrawing, EachGlyphInTheFontOfItsBlock) {
    const std::vector<Glyph> glyphs = {
        {u'A', "TimesNewRoman.ttf"}, {u'\u0416', "TimesNewRoman.ttf"}, {u'\u3042', "fireflysung.ttf"},
        {u'\u0915', "mangal.ttf"},   {u'\uAC00', "fireflysung.ttf"},   {u'g', "TimesNewRoman.ttf"},
    };
    std::u16string units;
    for (const Glyph& g : glyphs) units += g.unit;
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        RenderRig rig;
        ASSERT_EQ(ExternalCreateUniTables(), 0);
        DrawUtf16(rig, units, bigEndian);
        const Pixels shown = rig.shown();
        EXPECT_FALSE(InkIn(shown).empty());
        EXPECT_TRUE(shown == GlyphsApart(rig, glyphs, 980));
        // One font for all would have drawn another line.
        EXPECT_FALSE(shown == GlyphsApart(rig, glyphs, 980, "TimesNewRoman.ttf"));
        EXPECT_FALSE(shown == GlyphsApart(rig, glyphs, 980, "fireflysung.ttf"));
    }
}

// A byte-order mark inside the text, a non-character and a high surrogate
// without its pair draw nothing and take no room; a pair draws one glyph.
TEST(ExternalSTUnicodeDrawing, NonCharactersDrawNothing) {
    RenderRig rig;
    ASSERT_EQ(ExternalCreateUniTables(), 0);
    DrawUtf16(rig, u"AB", false);
    const Pixels plain = rig.shown();
    ASSERT_FALSE(InkIn(plain).empty());
    struct Case {
        const char* name;
        std::u16string units;
    } const cases[] = {
        {"U+FEFF", u"A\uFEFFB"},
        {"U+FFFF", u"A\uFFFFB"},
        {"U+FFFE twice", u"\uFFFEA\uFFFEB"},
        {"lone high surrogate", std::u16string{u'A', char16_t{0xD800}, u'B'}},
        {"high surrogate at the end", std::u16string{u'A', u'B', char16_t{0xDBFF}}},
    };
    for (const Case& c : cases) {
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bigEndian ? " big-endian" : " little-endian"));
            DrawUtf16(rig, c.units, bigEndian);
            EXPECT_TRUE(rig.shown() == plain);
        }
    }
    // An odd tail byte is no unit of its own.
    std::vector<u8> odd = Utf16(u"AB", false);
    odd.push_back('C');
    odd.push_back(0);
    rig.handle.ui32Encoding = EXTST_ENC_UTF16LE;
    rig.handle.ui32TextLen = 5;
    ASSERT_EQ(ExternalSTRenderDraw(&rig.handle, odd.data()), 0);
    EXPECT_TRUE(rig.shown() == plain);
    // A surrogate pair: one supplementary glyph from the fallback font.
    DrawUtf16(rig, std::u16string{char16_t{0xD840}, char16_t{0xDC01}}, false);
    EXPECT_FALSE(InkIn(rig.shown()).empty());
}

// A line wider than the layer: measuring stops within 40 pixels of its
// right edge, and the line starts at the left edge instead of vanishing.
TEST(ExternalSTUnicodeDrawing, WideLineStartsAtTheLeftEdge) {
    RenderRig rig;
    ASSERT_EQ(ExternalCreateUniTables(), 0);
    DrawUtf16(rig, std::u16string(80, u'W'), false);
    const InkBox ink = InkIn(rig.shown());
    ASSERT_FALSE(ink.empty());
    IDirectFBFont* serif = rig.font("TimesNewRoman.ttf");
    int advance = 0;
    serif->GetGlyphExtents(serif, 'W', nullptr, &advance);
    EXPECT_LT(ink.x0, advance);  // the first W's ink, half of it left of x 0
    EXPECT_LE(ink.x1, 1919 - 100 + advance);
    EXPECT_GE(ink.x1, 1919 - 100 - 40 - advance);
}

TEST(ExternalSTUnicodeDrawing, EmptyLineAndMissingTablesDrawNothing) {
    RenderRig rig;
    const u32 flips = rig.flips();
    rig.handle.ui32Encoding = EXTST_ENC_UTF16LE;
    rig.handle.ui32TextLen = 0;
    EXPECT_EQ(ExternalSTRenderDraw(&rig.handle, reinterpret_cast<const u8*>("A\0\0")), 0);
    EXPECT_EQ(rig.flips(), flips);  // nothing drawn, nothing shown
    rig.handle.ui32TextLen = 2;     // no tables made: the drawing refuses
    EXPECT_EQ(ExternalSTRenderDraw(&rig.handle, reinterpret_cast<const u8*>("A\0\0")), 0);
    EXPECT_TRUE(InkIn(rig.shown()).empty());
}

// A Unicode font that could not be made stops the line at the first glyph
// of its blocks; glyphs before it are drawn.
TEST(ExternalSTUnicodeDrawing, MissingBlockFontStopsTheLine) {
    RenderRig rig;
    std::filesystem::remove(BoxFontPath("mangal.ttf"));
    LogCapture log;
    ASSERT_EQ(ExternalCreateUniTables(), 0);
    EXPECT_EQ(gpstUnicodeFonts[GUI_ML_FONT_MANGAL], nullptr);
    EXPECT_TRUE(log.contains("Font Creation Failed 3"));
    u32 length = 6;
    _tag_GUI_DISPLAY_STRING_DESC_ST desc{40, 55, 255, 255, 255, 255, 1, 0};
    const std::vector<u8> text = Utf16(u"A\u0915B", false);
    EXPECT_EQ(gui_MLDrawString(text.data(), &length, GUI_TEXT_ENC_UTF16LE, rig.apart(), &desc, 1919, 100, 980,
                               gpaui8LangLookup, gpstUnicodeFonts),
              u32{GUI_ML_NO_FONT});
    EXPECT_TRUE(log.contains("Font Creation Failed\n"));
    const InkBox ink = InkIn(rig.apartPixels());
    EXPECT_FALSE(ink.empty());
    EXPECT_LT(ink.x1, 140);  // the A alone
    EXPECT_EQ(gui_MLDrawString(nullptr, &length, GUI_TEXT_ENC_UTF16LE, rig.apart(), &desc, 1919, 100, 980,
                               gpaui8LangLookup, gpstUnicodeFonts),
              u32{GUI_ML_NULL_ARGUMENT});
}

// The same characters in every encoding the drawing reads draw the same
// pixels; a UTF-8 character cut by the length ends the line there.
TEST(ExternalSTUnicodeDrawing, EncodingsOfTheDrawing) {
    RenderRig rig;
    ASSERT_EQ(ExternalCreateUniTables(), 0);
    struct Case {
        const char* name;
        _tag_GUI_TEXT_ENC_EN encoding;
        std::string bytes;
        u32 lengthAfter;
    } const cases[] = {
        {"single-byte", GUI_TEXT_ENC_BYTES, "Caf\xE9", 4},
        {"UTF-8", GUI_TEXT_ENC_UTF8, "Caf\xC3\xA9", 5},
        {"UTF-8 cut short", GUI_TEXT_ENC_UTF8, "Caf\xC3\xA9\xE2\x82", 5},
        {"UTF-16 little-endian", GUI_TEXT_ENC_UTF16LE, std::string("C\0a\0f\0\xE9\0", 8), 8},
        {"UTF-16 big-endian", GUI_TEXT_ENC_UTF16BE, std::string("\0C\0a\0f\0\xE9", 8), 8},
        {"UTF-16 marked big-endian", GUI_TEXT_ENC_UTF16_MARKED, std::string("\xFE\xFF\0C\0a\0f\0\xE9", 10),
         10},
        {"UTF-16 marked little-endian", GUI_TEXT_ENC_UTF16_MARKED,
         std::string("\xFF\xFE"
                     "C\0a\0f\0\xE9\0",
                     10),
         10},
    };
    Pixels first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _tag_GUI_DISPLAY_STRING_DESC_ST desc{40, 55, 255, 255, 255, 255, 0, 0};
        u32 length = static_cast<u32>(c.bytes.size());
        ASSERT_EQ(gui_MLDrawString(reinterpret_cast<const u8*>(c.bytes.data()), &length, c.encoding,
                                   rig.apart(), &desc, 1919, 600, 500, gpaui8LangLookup, gpstUnicodeFonts),
                  u32{GUI_ML_DONE});
        EXPECT_EQ(length, c.lengthAfter);
        const Pixels drawn = rig.apartPixels();
        EXPECT_FALSE(InkIn(drawn).empty());
        if (first.argb.empty()) first = drawn;
        EXPECT_TRUE(drawn == first);
        // Right-aligned glyphs (selector 0) end at their pen positions.
        EXPECT_LE(InkIn(drawn).x1, static_cast<int>(600 + desc.ui32DrawnWidth));
    }
}

// Measuring stops after the glyph that brings x within the size word of the
// limit; the length then says how much was drawn.
TEST(ExternalSTUnicodeDrawing, RightLimitCutsTheLine) {
    RenderRig rig;
    ASSERT_EQ(ExternalCreateUniTables(), 0);
    IDirectFBFont* serif = rig.font("TimesNewRoman.ttf");
    int advance = 0;
    ASSERT_EQ(serif->GetGlyphExtents(serif, 'W', nullptr, &advance), DFB_OK);
    ASSERT_GT(advance, 0);
    const std::vector<u8> text = Utf16(std::u16string(100, u'W'), false);
    u32 length = static_cast<u32>(text.size());
    _tag_GUI_DISPLAY_STRING_DESC_ST desc{40, 55, 255, 255, 255, 255, 1, 0};
    ASSERT_EQ(gui_MLDrawString(text.data(), &length, GUI_TEXT_ENC_UTF16LE, rig.apart(), &desc, 1919, 100, 980,
                               gpaui8LangLookup, gpstUnicodeFonts),
              u32{GUI_ML_DONE});
    // The first n with 100 + n * advance + 40 >= 1919.
    const u32 glyphs = static_cast<u32>((1919 - 40 - 100 + advance - 1) / advance);
    EXPECT_EQ(length, 2 * glyphs);
    EXPECT_EQ(desc.ui32DrawnWidth, glyphs * static_cast<u32>(advance));
}
