// The text subtitle packet records the stand-in repackager writes (and the
// tests build their packets with): byte for byte, since the subtitle
// plug-ins walk them by their lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decoder/repackage_text_records.h"

namespace {

std::vector<u8> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Each record is an eight-byte head and then its value. The head holds four zero bytes, a 24-bit
// big-endian length and a kind byte: 1 for the header, 2 for the duration, 0 for the text. The
// script row's 22-byte text therefore has a head ending in 0, 0, 22, 0.
TEST(TextRecords, HeaderDurationAndTextInThatOrder) {
    struct Row {
        const char* what;
        std::string header;
        u32 ms;
        std::string text;
        std::vector<u8> want;
    };
    // An empty header writes no record at all, while an empty text still gets a head with length
    // 0, so the shortest output is 12 + 8 = 20 bytes. The duration 0x01020304 has four different
    // bytes, so any swap in their order shows.
    const Row kRows[] = {
        {"a script track",
         "[S]",
         1500,
         "0,0,Default,,0,0,0,,Hi",
         {0,   0,   0,   0,   0,   0,   3,   1,   '[',  'S',  ']',         // header
          0,   0,   0,   0,   0,   0,   4,   2,   0x00, 0x00, 0x05, 0xDC,  // 1500 ms, big-endian
          0,   0,   0,   0,   0,   0,   22,  0,   '0',  ',',  '0',  ',',  'D', 'e', 'f',
          'a', 'u', 'l', 't', ',', ',', '0', ',', '0',  ',',  '0',  ',',  ',', 'H', 'i'}},
        {"a text track: no header record", "", 0x01020304, "A\r\nB", {0, 0, 0, 0, 0,   0,    4,    2,
                                                                      1, 2, 3, 4, 0,   0,    0,    0,
                                                                      0, 0, 4, 0, 'A', '\r', '\n', 'B'}},
        {"an empty text", "", 0, "", {0, 0, 0, 0, 0, 0, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        // The seed byte must survive in front of the records; a writer that cleared or overwrote
        // the vector would fail every row.
        std::vector<u8> out = {0xEE};  // appended after what is there
        standin::AppendTextRecords(Bytes(row.header), row.ms, Bytes(row.text), &out);
        std::vector<u8> want = {0xEE};
        want.insert(want.end(), row.want.begin(), row.want.end());
        EXPECT_EQ(out, want);
    }
}

TEST(TextRecords, ALengthPastTwentyFourBitsIsCut) {
    // Ten bytes past the limit make 0x1000009, whose low 24 bits are just 9. A length merely
    // truncated to its field would send a reader into the middle of the text, so value and length
    // must be cut together.
    const std::vector<u8> text(standin::kTextRecordMaxValue + 10, 'x');
    std::vector<u8> out;
    standin::AppendTextRecords({}, 1, text, &out);
    ASSERT_EQ(out.size(), 2 * standin::kTextRecordHead + 4 + standin::kTextRecordMaxValue);
    // The duration record takes bytes 0 to 11 (8 + 4), so the text record's head is bytes 12 to
    // 19.
    EXPECT_EQ((std::vector<u8>(out.begin() + 12, out.begin() + 20)),
              (std::vector<u8>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
}

// The font key of a script track: the attached font its first style names,
// by file name without the extension and letter case; 0 (the default font)
// otherwise. Written as the 8 bytes the player's font entries hold.
TEST(TextRecords, AScriptTrackKeysTheAttachedFontItsFirstStyleNames) {
    const std::string ass =
        "[Script Info]\r\nScriptType: v4.00+\r\n\r\n[V4+ Styles]\r\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, OutlineColour\r\n"
        "Style: Default,Arial,16,&Hffffff,&H0\r\nStyle: Other,Serif,16,&Hffffff,&H0\r\n\r\n"
        "[Events]\r\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";
    // The font wanted by the first style stands second and differs in case, so taking the first
    // entry or comparing exactly gives the wrong key.
    const std::vector<standin::TextTrackFont> fonts = {{"Serif.otf", 7}, {"arial.TTF", 0x1122334455667788}};
    struct Row {
        const char* what;
        std::string header;
        std::vector<standin::TextTrackFont> fonts;
        u64 key;
    };
    // The Format line decides which column holds the font name: column 1 in the first row, column
    // 0 in the second, where the spaces around the name are also dropped.
    const Row kRows[] = {
        {"ffmpeg's ASS header", ass, fonts, 0x1122334455667788},
        {"Fontname in another column, SSA's section, LF ends",
         "[V4 Styles]\nFormat: Fontname, Name\nStyle:  Serif , Default\n", fonts, 7},
        {"no such font attached", ass, {{"Serif.otf", 7}}, 0},
        {"no fonts", ass, {}, 0},
        {"a style before its format line", "[V4+ Styles]\nStyle: Default,Arial\nFormat: Name, Fontname\n",
         fonts, 0},
        {"no style section", "[Script Info]\nTitle: Arial\n", fonts, 0},
        {"a style of the next section is not read",
         "[V4+ Styles]\nFormat: Name, Fontname\n[Events]\nStyle: D,Arial\n", fonts, 0},
        {"no header (a text track)", "", fonts, 0},
    };
    for (const Row& row : kRows) {
        EXPECT_EQ(standin::TextTrackFontKey(Bytes(row.header), row.fonts), row.key) << row.what;
    }
    // Zero-filled so that the check of byte 8 can show a write past the key.
    u8 setup[144] = {};
    standin::WriteTextTrackFontKey(0x1122334455667788, setup);
    u32 words[2];
    // Read back as two words in host order, the low half of the key comes first.
    std::memcpy(words, setup, sizeof words);
    EXPECT_EQ(words[0], 0x55667788u) << "the entry's first key word";
    EXPECT_EQ(words[1], 0x11223344u);
    EXPECT_EQ(setup[8], 0) << "only the key";
}

}  // namespace
