// The multi-language drawing's tables: the Unicode block ranges, the block
// of every code point, the font of every block and the box's font files.
#include <array>

#include "externalst/Source/ExternalST_multilang.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kHighSurrogates = 121;  // the joined high surrogate ranges

constexpr std::array<GUI_ML_UNICODE_RANGE, GUI_ML_BLOCK_RANGES> kRanges{{
    {0x0000, 0x007F},      // 0 Basic Latin
    {0x0080, 0x00FF},      // 1 Latin-1 Supplement
    {0x0100, 0x017F},      // 2 Latin Extended-A
    {0x0180, 0x024F},      // 3 Latin Extended-B
    {0x0250, 0x02AF},      // 4 IPA Extensions
    {0x02B0, 0x02FF},      // 5 Spacing Modifier Letters
    {0x0300, 0x036F},      // 6 Combining Diacritical Marks
    {0x0370, 0x03FF},      // 7 Greek and Coptic
    {0x0400, 0x04FF},      // 8 Cyrillic
    {0x0500, 0x052F},      // 9 Cyrillic Supplement
    {0x0530, 0x058F},      // 10 Armenian
    {0x0590, 0x05FF},      // 11 Hebrew
    {0x0600, 0x06FF},      // 12 Arabic
    {0x0700, 0x074F},      // 13 Syriac
    {0x0750, 0x077F},      // 14 Arabic Supplement
    {0x0780, 0x07BF},      // 15 Thaana
    {0x07C0, 0x07FF},      // 16 NKo
    {0x0900, 0x097F},      // 17 Devanagari
    {0x0980, 0x09FF},      // 18 Bengali
    {0x0A00, 0x0A7F},      // 19 Gurmukhi
    {0x0A80, 0x0AFF},      // 20 Gujarati
    {0x0B00, 0x0B7F},      // 21 Oriya
    {0x0B80, 0x0BFF},      // 22 Tamil
    {0x0C00, 0x0C7F},      // 23 Telugu
    {0x0C80, 0x0CFF},      // 24 Kannada
    {0x0D00, 0x0D7F},      // 25 Malayalam
    {0x0D80, 0x0DFF},      // 26 Sinhala
    {0x0E00, 0x0E7F},      // 27 Thai
    {0x0E80, 0x0EFF},      // 28 Lao
    {0x0F00, 0x0FFF},      // 29 Tibetan
    {0x1000, 0x109F},      // 30 Myanmar
    {0x10A0, 0x10FF},      // 31 Georgian
    {0x1100, 0x11FF},      // 32 Hangul Jamo
    {0x1200, 0x137F},      // 33 Ethiopic
    {0x1380, 0x139F},      // 34 Ethiopic Supplement
    {0x13A0, 0x13FF},      // 35 Cherokee
    {0x1400, 0x167F},      // 36 Unified Canadian Aboriginal Syllabics
    {0x1680, 0x169F},      // 37 Ogham
    {0x16A0, 0x16FF},      // 38 Runic
    {0x1700, 0x171F},      // 39 Tagalog
    {0x1720, 0x173F},      // 40 Hanunoo
    {0x1740, 0x175F},      // 41 Buhid
    {0x1760, 0x177F},      // 42 Tagbanwa
    {0x1780, 0x17FF},      // 43 Khmer
    {0x1800, 0x18AF},      // 44 Mongolian
    {0x1900, 0x194F},      // 45 Limbu
    {0x1950, 0x197F},      // 46 Tai Le
    {0x1980, 0x19DF},      // 47 New Tai Lue
    {0x19E0, 0x19FF},      // 48 Khmer Symbols
    {0x1A00, 0x1A1F},      // 49 Buginese
    {0x1B00, 0x1B7F},      // 50 Balinese
    {0x1B80, 0x1BBF},      // 51 Sundanese
    {0x1C00, 0x1C4F},      // 52 Lepcha
    {0x1C50, 0x1C7F},      // 53 Ol Chiki
    {0x1D00, 0x1D7F},      // 54 Phonetic Extensions
    {0x1D80, 0x1DBF},      // 55 Phonetic Extensions Supplement
    {0x1DC0, 0x1DFF},      // 56 Combining Diacritical Marks Supplement
    {0x1E00, 0x1EFF},      // 57 Latin Extended Additional
    {0x1F00, 0x1FFF},      // 58 Greek Extended
    {0x2000, 0x206F},      // 59 General Punctuation
    {0x2070, 0x209F},      // 60 Superscripts and Subscripts
    {0x20A0, 0x20CF},      // 61 Currency Symbols
    {0x20D0, 0x20FF},      // 62 Combining Diacritical Marks for Symbols
    {0x2100, 0x214F},      // 63 Letterlike Symbols
    {0x2150, 0x218F},      // 64 Number Forms
    {0x2190, 0x21FF},      // 65 Arrows
    {0x2200, 0x22FF},      // 66 Mathematical Operators
    {0x2300, 0x23FF},      // 67 Miscellaneous Technical
    {0x2400, 0x243F},      // 68 Control Pictures
    {0x2440, 0x245F},      // 69 Optical Character Recognition
    {0x2460, 0x24FF},      // 70 Enclosed Alphanumerics
    {0x2500, 0x257F},      // 71 Box Drawing
    {0x2580, 0x259F},      // 72 Block Elements
    {0x25A0, 0x25FF},      // 73 Geometric Shapes
    {0x2600, 0x26FF},      // 74 Miscellaneous Symbols
    {0x2700, 0x27BF},      // 75 Dingbats
    {0x27C0, 0x27EF},      // 76 Miscellaneous Mathematical Symbols-A
    {0x27F0, 0x27FF},      // 77 Supplemental Arrows-A
    {0x2800, 0x28FF},      // 78 Braille Patterns
    {0x2900, 0x297F},      // 79 Supplemental Arrows-B
    {0x2980, 0x29FF},      // 80 Miscellaneous Mathematical Symbols-B
    {0x2A00, 0x2AFF},      // 81 Supplemental Mathematical Operators
    {0x2B00, 0x2BFF},      // 82 Miscellaneous Symbols and Arrows
    {0x2C00, 0x2C5F},      // 83 Glagolitic
    {0x2C60, 0x2C7F},      // 84 Latin Extended-C
    {0x2C80, 0x2CFF},      // 85 Coptic
    {0x2D00, 0x2D2F},      // 86 Georgian Supplement
    {0x2D30, 0x2D7F},      // 87 Tifinagh
    {0x2D80, 0x2DDF},      // 88 Ethiopic Extended
    {0x2DE0, 0x2DFF},      // 89 Cyrillic Extended-A
    {0x2E00, 0x2E7F},      // 90 Supplemental Punctuation
    {0x2E80, 0x2EFF},      // 91 CJK Radicals Supplement
    {0x2F00, 0x2FDF},      // 92 Kangxi Radicals
    {0x2FF0, 0x2FFF},      // 93 Ideographic Description Characters
    {0x3000, 0x303F},      // 94 CJK Symbols and Punctuation
    {0x3040, 0x309F},      // 95 Hiragana
    {0x30A0, 0x30FF},      // 96 Katakana
    {0x3100, 0x312F},      // 97 Bopomofo
    {0x3130, 0x318F},      // 98 Hangul Compatibility Jamo
    {0x3190, 0x319F},      // 99 Kanbun
    {0x31A0, 0x31BF},      // 100 Bopomofo Extended
    {0x31C0, 0x31EF},      // 101 CJK Strokes
    {0x31F0, 0x31FF},      // 102 Katakana Phonetic Extensions
    {0x3200, 0x32FF},      // 103 Enclosed CJK Letters and Months
    {0x3300, 0x33FF},      // 104 CJK Compatibility
    {0x3400, 0x4DBF},      // 105 CJK Unified Ideographs Extension A
    {0x4DC0, 0x4DFF},      // 106 Yijing Hexagram Symbols
    {0x4E00, 0x9FCF},      // 107 CJK Unified Ideographs
    {0xA000, 0xA48F},      // 108 Yi Syllables
    {0xA490, 0xA4CF},      // 109 Yi Radicals
    {0xA500, 0xA63F},      // 110 Vai
    {0xA640, 0xA69F},      // 111 Cyrillic Extended-B
    {0xA700, 0xA71F},      // 112 Modifier Tone Letters
    {0xA720, 0xA7FF},      // 113 Latin Extended-D
    {0xA800, 0xA82F},      // 114 Syloti Nagri
    {0xA840, 0xA87F},      // 115 Phags-pa
    {0xA880, 0xA8DF},      // 116 Saurashtra
    {0xA900, 0xA92F},      // 117 Kayah Li
    {0xA930, 0xA95F},      // 118 Rejang
    {0xAA00, 0xAA5F},      // 119 Cham
    {0xAC00, 0xD7AF},      // 120 Hangul Syllables
    {0xD800, 0xDBFF},      // 121 High Surrogates and High Private Use Surrogates
    {0xDC00, 0xDFFF},      // 122 Low Surrogates
    {0xE000, 0xF8FF},      // 123 Private Use Area
    {0xF900, 0xFAFF},      // 124 CJK Compatibility Ideographs
    {0xFB00, 0xFB4F},      // 125 Alphabetic Presentation Forms
    {0xFB50, 0xFDFF},      // 126 Arabic Presentation Forms-A
    {0xFE00, 0xFE0F},      // 127 Variation Selectors
    {0xFE10, 0xFE1F},      // 128 Vertical Forms
    {0xFE20, 0xFE2F},      // 129 Combining Half Marks
    {0xFE30, 0xFE4F},      // 130 CJK Compatibility Forms
    {0xFE50, 0xFE6F},      // 131 Small Form Variants
    {0xFE70, 0xFEFF},      // 132 Arabic Presentation Forms-B
    {0xFF00, 0xFFEF},      // 133 Halfwidth and Fullwidth Forms
    {0xFFF0, 0xFFFF},      // 134 Specials
    {0x10000, 0x1007F},    // 135 Linear B Syllabary
    {0x10080, 0x100FF},    // 136 Linear B Ideograms
    {0x10100, 0x1013F},    // 137 Aegean Numbers
    {0x10140, 0x1018F},    // 138 Ancient Greek Numbers
    {0x10190, 0x101CF},    // 139 Ancient Symbols
    {0x101D0, 0x101FF},    // 140 Phaistos Disc
    {0x10280, 0x1029F},    // 141 Lycian
    {0x102A0, 0x102DF},    // 142 Carian
    {0x10300, 0x1032F},    // 143 Old Italic
    {0x10330, 0x1034F},    // 144 Gothic
    {0x10380, 0x1039F},    // 145 Ugaritic
    {0x103A0, 0x103DF},    // 146 Old Persian
    {0x10400, 0x1044F},    // 147 Deseret
    {0x10450, 0x1047F},    // 148 Shavian
    {0x10480, 0x104AF},    // 149 Osmanya
    {0x10800, 0x1083F},    // 150 Cypriot Syllabary
    {0x10900, 0x1091F},    // 151 Phoenician
    {0x10920, 0x1093F},    // 152 Lydian
    {0x10A00, 0x10A5F},    // 153 Kharoshthi
    {0x12000, 0x123FF},    // 154 Cuneiform
    {0x12400, 0x1247F},    // 155 Cuneiform Numbers and Punctuation
    {0x1D000, 0x1D0FF},    // 156 Byzantine Musical Symbols
    {0x1D100, 0x1D1FF},    // 157 Musical Symbols
    {0x1D200, 0x1D24F},    // 158 Ancient Greek Musical Notation
    {0x1D300, 0x1D35F},    // 159 Tai Xuan Jing Symbols
    {0x1D360, 0x1D37F},    // 160 Counting Rod Numerals
    {0x1D400, 0x1D7FF},    // 161 Mathematical Alphanumeric Symbols
    {0x1F000, 0x1F02F},    // 162 Mahjong Tiles
    {0x1F030, 0x1F09F},    // 163 Domino Tiles
    {0x1FF80, 0x1FFFF},    // 164 plane 1 end
    {0x20000, 0x2A6DF},    // 165 CJK Unified Ideographs Extension B
    {0x2F800, 0x2FA1F},    // 166 CJK Compatibility Ideographs Supplement
    {0x2FF80, 0x2FFFF},    // 167 plane 2 end
    {0x3FF80, 0x3FFFF},    // 168 plane 3 end
    {0x4FF80, 0x4FFFF},    // 169 plane 4 end
    {0x5FF80, 0x5FFFF},    // 170 plane 5 end
    {0x6FF80, 0x6FFFF},    // 171 plane 6 end
    {0x7FF80, 0x7FFFF},    // 172 plane 7 end
    {0x8FF80, 0x8FFFF},    // 173 plane 8 end
    {0x9FF80, 0x9FFFF},    // 174 plane 9 end
    {0xAFF80, 0xAFFFF},    // 175 plane 10 end
    {0xBFF80, 0xBFFFF},    // 176 plane 11 end
    {0xCFF80, 0xCFFFF},    // 177 plane 12 end
    {0xDFF80, 0xDFFFF},    // 178 plane 13 end
    {0xE0000, 0xE007F},    // 179 Tags
    {0xE0100, 0xE01EF},    // 180 Variation Selectors Supplement
    {0xEFF80, 0xEFFFF},    // 181 plane 14 end
    {0xFFF80, 0xFFFFF},    // 182 plane 15 end
    {0x10FF80, 0x10FFFF},  // 183 plane 16 end
}};

constexpr bool InOrder() {
    for (std::size_t i = 1; i < kRanges.size(); ++i)
        if (kRanges[i].first <= kRanges[i - 1].last || kRanges[i].first > kRanges[i].last) return false;
    return kRanges.back().last == 0x10FFFF;
}
static_assert(InOrder(), "the block ranges must ascend without overlap");

constexpr const char* kFontFiles[] = {
    "/usr/local/share/fonts/arial.ttf",
    "/usr/local/share/fonts/fireflysung.ttf",
    "/usr/local/share/fonts/TimesNewRoman.ttf",
    "/usr/local/share/fonts/mangal.ttf",
};
constexpr u32 kFontFileCount = sizeof kFontFiles / sizeof kFontFiles[0];

// No block selects arial: it is in the table only because the font table
// loads every file.
constexpr auto kBlockFonts = [] {
    std::array<u8, GUI_ML_BLOCK_NONCHAR + 1> row{};
    row.fill(GUI_ML_FONT_NONE);
    for (u32 b : {92u, 95u, 96u, 97u, 107u, 124u, 131u, 133u}) row[b] = GUI_ML_FONT_FIREFLYSUNG;
    for (u32 b : {0u, 1u, 2u, 3u, 7u, 8u, 11u, 12u, 57u, 125u, 126u, 132u}) row[b] = GUI_ML_FONT_TIMES;
    row[17] = GUI_ML_FONT_MANGAL;
    return row;
}();

void MarkNonCharacter(u8* table, u32 from, u32 to) {
    for (u32 c = from; c <= to; ++c) table[c] = GUI_ML_BLOCK_NONCHAR;
}

// Fills a fresh table: every code point its range's index, then the
// non-characters and U+0000, which draw nothing.
void FillLookup(u8* table) {
    for (u32 c = 0; c < GUI_ML_LOOKUP_SIZE; ++c) table[c] = GUI_ML_BLOCK_NONE;
    for (u32 i = 0; i < kRanges.size(); ++i)
        for (u32 c = kRanges[i].first; c <= kRanges[i].last; ++c) table[c] = static_cast<u8>(i);
    MarkNonCharacter(table, 0xFDD0, 0xFDEF);
    MarkNonCharacter(table, 0xFEFF, 0xFEFF);
    MarkNonCharacter(table, 0xFFFE, 0xFFFF);
    for (u32 plane = 1; plane <= 16; ++plane)
        MarkNonCharacter(table, plane << 16 | 0xFFFE, plane << 16 | 0xFFFF);
    table[0] = GUI_ML_BLOCK_NONCHAR;
}

// The one lookup table; made once and kept until it is deleted.
u8* lookupTable = nullptr;

}  // namespace

std::span<const GUI_ML_UNICODE_RANGE> gui_ML_UnicodeRanges() { return kRanges; }

u32 gui_ML_BlockFont(u32 block) {
    return block < kBlockFonts.size() ? kBlockFonts[block] : u32{GUI_ML_FONT_NONE};
}

extern "C" {

u8* gui_ML_CreateUnic510LookupTable(void) {
    if (lookupTable) {
        AppLog("%s:%d lookup table already created \n", __func__, __LINE__);
        return lookupTable;
    }
    AppLog("%s:%d Create lookup table  \n", __func__, __LINE__);
    u8* const table = static_cast<u8*>(OS_MemAlloc(GUI_ML_LOOKUP_SIZE));
    if (!table) return nullptr;
    FillLookup(table);
    lookupTable = table;
    return table;
}

void gui_ML_DeleteUnic510LookupTable(u8* table) {
    if (!table) return;
    if (table == lookupTable) lookupTable = nullptr;
    OS_MemFree(table);
}

i32 gui_GetMLFontFilePath(u32 index, const char** path) {
    const bool known = index < kFontFileCount;
    if (path) *path = known ? kFontFiles[index] : nullptr;
    return known ? 1 : 0;
}

u32 gui_GetUTF8NumTrailingBytes(u8 byte) {
    if (byte < 0xC0) return 0;
    if (byte < 0xE0) return 1;
    if (byte < 0xF0) return 2;
    if (byte < 0xF8) return 3;
    if (byte < 0xFC) return 4;
    return 5;
}

u8 gui_GetUTF8FirstByteMaskValue(u32 trailing) {
    constexpr u8 kMasks[] = {0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
    return trailing < sizeof kMasks ? kMasks[trailing] : 0x7F;
}

u32 gui_ML_GetCharScriptFont(const char** fontFile, u32 unit1, u32 unit2, const u8* lookup,
                             IDirectFBFont** fonts, u32* unitsUsed, u32* codePoint, IDirectFBFont** font) {
    if (!fontFile || !lookup || !fonts || !unitsUsed || !codePoint || !font || unit1 > 0x10FFFF) {
        if (unitsUsed) *unitsUsed = 1;
        if (fontFile) *fontFile = nullptr;
        return GUI_ML_BLOCK_NONE;
    }
    *unitsUsed = 1;
    *codePoint = unit1;
    u32 block = lookup[unit1];
    if (block == kHighSurrogates) {
        if (unit2 < 0xDC00 || unit2 > 0xDFFF) {
            *fontFile = nullptr;
            *font = nullptr;
            return GUI_ML_BLOCK_NONCHAR;
        }
        const u32 c = 0x10000 + ((unit1 - 0xD800) << 10) + (unit2 - 0xDC00);
        *codePoint = c;
        *unitsUsed = 2;
        block = lookup[c];
    }
    const u32 index = gui_ML_BlockFont(block);
    (void)gui_GetMLFontFilePath(index, fontFile);
    *font = index < GUI_ML_FONT_TABLE_SIZE ? fonts[index] : nullptr;
    return block;
}

}  // extern "C"
