// The text plug-ins' records, fonts and layout, through the UTF-8 plug-in's
// head as the manager calls it; what is drawn is read back from the
// sub-picture layer and checked against the font's own metrics.
#include "mst/mst_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mst/mst_plugin.h"
#include "recorders/log_capture.h"
#include "text_plugin_rig.h"

namespace {

using mst_test::Duration;
using mst_test::FileEntry;
using mst_test::kFontPath;
using mst_test::Record;
using mst_test::StreamAttributes;
using mst_test::TextPluginRig;

// Records are glued into packets, parsed and drawn by the UTF-8 plug-in, and the result is
// compared with the lines and the font entry that should have produced it. MakeUtf8 creates the
// plug-in for a stream with the key pair below and sets the attributes, which is when the fonts
// are made; Parse then fills in the frame's end and plug-in word, and draw uses that word to find
// the text. The record and font tests are tables whose rows each get a rig of their own, so no row
// sees another's font or frame.
constexpr u32 kKey0 = 0x656E6700, kKey1 = 0x31;  // the stream's font key
constexpr u32 kStart = 90000;

// The count is passed apart from the entries so that a test can make them disagree, such as one
// entry with count 0, or 18 with count 19. Entries beyond the array's size are left out, and
// unfilled ones stay zero.
PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES Attributes(
    std::vector<PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES> entries, u32 count) {
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES a{};
    a.count = count;
    for (std::size_t i = 0; i < entries.size() && i < PE_ICONFIGURE_SUBTITLE_FONT_ENTRIES; ++i)
        a.fonts[i] = entries[i];
    return a;
}

// The pixel format is checked before any attributes are set, so it must come from the creation
// itself. `expected` is the status of setting the attributes, which is a refusal for a count of 0.
void MakeUtf8(TextPluginRig& rig, const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES& attributes,
              u32 expected = MST_STATUS_OK) {
    const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES stream = StreamAttributes(2, kKey0, kKey1);
    rig.plugin = InitializeSubtitleDecoder_MkvUTF8(&stream, rig.dfb, 0);
    ASSERT_NE(rig.plugin, nullptr);
    EXPECT_EQ(rig.plugin->surfaceDescription.pixelformat, DSPF_LUT8);
    EXPECT_EQ(rig.plugin->SetRenderAttributes(rig.plugin, &attributes), expected);
}

std::string Lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "Line " + std::to_string(i) + (i < n ? "\n" : "");
    return s;
}
// The same texts as Lines, already split. Lines(9) is paired with LineList(8), as the ninth line
// is not drawn.
std::vector<std::string> LineList(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back("Line " + std::to_string(i));
    return v;
}

TEST(MstTextLayout, CentredLinesOnPaddedBoxesAboveTheBottomEighth) {
    // Even and odd paddings: the odd pixel of a halving goes below and right.
    const std::pair<u32, u32> paddings[] = {{10, 24}, {7, 9}, {0, 0}};
    for (const auto& [vertical, horizontal] : paddings) {
        SCOPED_TRACE(testing::Message() << "padding " << vertical << " x " << horizontal);
        TextPluginRig rig;
        const auto entry = FileEntry(kKey0, kKey1, kFontPath, 40, vertical, horizontal);
        MakeUtf8(rig, Attributes({entry}, 1));
        // Three lines of clearly different widths, so that centring each line by itself differs
        // from centring the block as a whole.
        batom_t f = rig.frame(Duration(1500) + Record(0, "Top line\nA much longer middle line\nWy"), kStart);
        ASSERT_EQ(rig.plugin->Parse(rig.plugin, f), MST_STATUS_OK);
        // 1500 ms x 45 ticks = 67500, which puts the end at 157500.
        EXPECT_EQ(rig.record(f).end, kStart + 67500);
        ASSERT_EQ(rig.draw(f), MST_STATUS_OK);
        EXPECT_EQ(rig.plugin->blittingFlags, DSBLIT_BLEND_ALPHACHANNEL);
        rig.expectShown(entry, {"Top line", "A much longer middle line", "Wy"}, "layout");
    }
}

struct RecordCase {
    const char* name;
    std::string packet;
    int durationMs;  // -1: the end stays unset
    // The offset in the packet where the text begins. A record's head takes 8 bytes and a duration
    // record 12 in all, so text after a duration starts at 12 + 8 = 20. The 14-byte header text
    // adds 8 + 14 = 22 in front, giving 42. A walk that ends at the first record leaves 8.
    u32 pluginWord;
    u32 render;
    std::vector<std::string> lines;  // top to bottom, as drawn
    const char* log;                 // a line the case logs, or null
};

// A backslash and an N, two characters of text, not a line feed; the plug-in has to do the
// splitting.
const std::string kTwoWords = "First\\NSecond";

// A fault in a packet is reported in different places: a broken record shows in the unset end and
// the log while drawing still succeeds, whereas the line of 2049 bytes parses well and the drawing
// is refused for the whole frame, the short line below it included.
const RecordCase kRecords[] = {
    {"a duration, then text joined by \\N",
     Duration(2000) + Record(0, kTwoWords),
     2000,
     20,
     MST_STATUS_OK,
     {"First", "Second"},
     nullptr},
    {"CR LF joins the same two lines",
     Duration(2000) + Record(0, "First\r\nSecond"),
     2000,
     20,
     MST_STATUS_OK,
     {"First", "Second"},
     nullptr},
    {"a doubled backslash is text",
     Duration(10) + Record(0, "One\\\\nTwo"),
     10,
     20,
     MST_STATUS_OK,
     {"One\\\\nTwo"},
     nullptr},
    {"two \\N pairs keep an empty line between",
     Duration(10) + Record(0, "A\\N\\NB"),
     10,
     20,
     MST_STATUS_OK,
     {"A", "", "B"},
     nullptr},
    {"exactly eight lines are drawn, with the log line", Duration(10) + Record(0, Lines(8)), 10, 20,
     MST_STATUS_OK, LineList(8), "MST Subtitle too many line feeds!"},
    {"of nine lines the first eight are drawn", Duration(10) + Record(0, Lines(9)), 10, 20, MST_STATUS_OK,
     LineList(8), "MST Subtitle too many line feeds!"},
    {"a zero-length text record draws nothing", Record(0, ""), -1, 8, MST_STATUS_OK, {}, nullptr},
    // The text is read from where the walk stopped: the next record's head,
    // whose unused bytes are "UUUU" and whose length begins with a NUL.
    {"a zero-length record of another tag ends the walk",
     Record(2, "") + Record(0, "Lost"),
     -1,
     8,
     MST_STATUS_OK,
     {"UUUU"},
     "Error: expected the payload tag for a 0 length!"},
    {"no duration record leaves the end unset",
     Record(0, "Never shown"),
     -1,
     8,
     MST_STATUS_OK,
     {"Never shown"},
     nullptr},
    {"a header record before the duration is skipped",
     Record(1, "[Script Info]\n") + Duration(1500) + Record(0, "Hi"),
     1500,
     42,
     MST_STATUS_OK,
     {"Hi"},
     nullptr},
    {"invalid UTF-8 becomes U+FFFD",
     Duration(10) + Record(0, "caf\xC3 x\n\xE2\x82"),
     10,
     20,
     MST_STATUS_OK,
     {"caf\xEF\xBF\xBD x", "\xEF\xBF\xBD"},
     nullptr},
    {"a record longer than the frame ends the walk",
     Duration(2000).replace(6, 1, "\x64"),
     -1,
     8,
     MST_STATUS_OK,
     {},
     "runs past the frame's end"},
    {"a line over 2,048 bytes is refused",
     Duration(10) + Record(0, std::string(2049, 'x') + "\nbelow"),
     10,
     20,
     MST_STATUS_REFUSED,
     {},
     "MST Single line of length 2049 exceeds maximum length of size 2048!"},
};

TEST(MstTextRecords, WalkSplitAndDraw) {
    for (const RecordCase& c : kRecords) {
        SCOPED_TRACE(c.name);
        TextPluginRig rig;
        const auto entry = FileEntry(kKey0, kKey1, kFontPath, 40);
        MakeUtf8(rig, Attributes({entry}, 1));
        // Made after the plug-in and its font, so that the log holds only what parsing and drawing
        // write.
        LogCapture log;
        batom_t f = rig.frame(c.packet, kStart);
        ASSERT_NE(f, nullptr);
        // Parsing succeeds for every row, even those with broken records; the end, the plug-in
        // word and the log tell them apart.
        EXPECT_EQ(rig.plugin->Parse(rig.plugin, f), MST_STATUS_OK);
        // For 2000 ms the end is 90000 + 90000 = 180000; a row with -1 must keep the value that
        // means no time.
        EXPECT_EQ(rig.record(f).end,
                  c.durationMs < 0 ? MST_NO_TIME : kStart + 45 * static_cast<u32>(c.durationMs));
        EXPECT_EQ(rig.record(f).pluginWord, c.pluginWord);
        EXPECT_EQ(rig.draw(f), c.render);
        if (c.render == MST_STATUS_OK) rig.expectShown(entry, c.lines, "records");
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log)) << log.text();
        } else {
            // A row that names no log line demands silence, so a new message on a normal path
            // fails here.
            EXPECT_EQ(log.text(), "");
        }
    }
}

std::vector<unsigned char> FileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector and no error, which is why the caller
    // checks for emptiness.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The search tries the entry whose key pair equals the stream's, then falls back to the first
// entry. If neither gives a font, setting the attributes still succeeds and the refusal comes at
// drawing; only a count of 0 is refused at once.
TEST(MstTextFonts, ChoiceAndCreation) {
    const std::vector<unsigned char> memoryFont = FileBytes(mst_test::kDejaVuBold);
    ASSERT_FALSE(memoryFont.empty()) << "install the Debian package fonts-dejavu-core (bash scripts/deps.sh)";
    auto inMemory = FileEntry(kKey0, kKey1, nullptr, 77);
    inMemory.fontType = PE_ICONFIGURE_SUBTITLE_FONT_IN_MEMORY;
    // The entry points into memoryFont and copies of the entry share that pointer, so the vector
    // must stay alive and unchanged until the last case has run.
    inMemory.fontLocation = memoryFont.data();
    inMemory.fontDataSize = static_cast<u32>(memoryFont.size());
    const auto other = FileEntry(1, 2, kFontPath, 10);
    const auto matching = FileEntry(kKey0, kKey1, kFontPath, 99);
    const auto missing = FileEntry(kKey0, kKey1, "/usr/local/share/fonts/missing.ttf", 55);
    std::vector<PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES> eighteen(18, other);

    struct Case {
        const char* name;
        PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES attributes;
        u32 set;
        int drawnWith;  // index of the entry whose font and colours draw; -1 none
        u32 memoryFonts;
        std::vector<const char*> logs;
    };
    const Case cases[] = {
        {"the entry whose key matches the stream's",
         Attributes({other, matching}, 2),
         MST_STATUS_OK,
         1,
         0,
         {}},
        {"the box's arial.ttf (Liberation Sans) by the player's path",
         Attributes({FileEntry(kKey0, kKey1, mst_test::kArialPath, 33)}, 1),
         MST_STATUS_OK,
         0,
         0,
         {}},
        {"no key matches: the first entry",
         Attributes({other, FileEntry(3, 4, kFontPath, 20)}, 2),
         MST_STATUS_OK,
         0,
         0,
         {}},
        {"a matching entry whose file is missing: the first entry",
         Attributes({other, missing}, 2),
         MST_STATUS_OK,
         0,
         0,
         {"MST CreateFont Failed!", "MST Creating ID font failed!"}},
        {"a font in memory", Attributes({inMemory}, 1), MST_STATUS_OK, 0, 1, {}},
        {"a missing font file: no font, every frame dropped",
         Attributes({missing}, 1),
         MST_STATUS_OK,
         -1,
         0,
         {"MST CreateFont Failed!", "MST Creating default font failed!",
          "MST a font must be provided for text subtitles!"}},
        {"count 0: refused, every frame dropped",
         Attributes({matching}, 0),
         MST_STATUS_REFUSED,
         -1,
         0,
         {"MST SetRenderAttribSubtitle_MkvUTF8 Failed!", "MST a font must be provided for text subtitles!"}},
        {"count 19 counts as 18",
         Attributes(eighteen, 19),
         MST_STATUS_OK,
         0,
         0,
         {"name 19 font entries; the first 18 are used"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPluginRig rig;
        // Captured before the plug-in is made, unlike in the record test, because the messages
        // about failed fonts come while the attributes are set.
        LogCapture log;
        // Read before MakeUtf8 creates the font and compared as a difference, so fonts counted
        // earlier do not matter.
        const u32 memoryBefore = standin::graphics::MemoryFonts();
        MakeUtf8(rig, c.attributes, c.set);
        EXPECT_EQ(standin::graphics::MemoryFonts() - memoryBefore, c.memoryFonts);
        batom_t f = rig.frame(Duration(100) + Record(0, "Hello"), kStart);
        ASSERT_EQ(rig.plugin->Parse(rig.plugin, f), MST_STATUS_OK);
        EXPECT_EQ(rig.draw(f), c.drawnWith < 0 ? MST_STATUS_REFUSED : MST_STATUS_OK);
        if (c.drawnWith >= 0) rig.expectShown(c.attributes.fonts[c.drawnWith], {"Hello"}, "fonts");
        // Rows with expected lines tolerate others beside them; only a row without any requires an
        // empty log.
        for (const char* l : c.logs) EXPECT_TRUE(log.contains(l)) << l << "\n" << log.text();
        if (c.logs.empty()) {
            EXPECT_EQ(log.text(), "");
        }
    }
}

TEST(MstTextFonts, LaterAttributesWithoutAMatchKeepTheFont) {
    TextPluginRig rig;
    const auto matching = FileEntry(kKey0, kKey1, kFontPath, 99);
    MakeUtf8(rig, Attributes({FileEntry(1, 2, kFontPath, 10), matching}, 2));
    // A font whose file is gone: the search finds no usable entry, and the
    // font made before stays with its entry and colours.
    const auto gone = Attributes({FileEntry(5, 6, "/usr/local/share/fonts/missing.ttf", 1)}, 1);
    // Succeeds although its only entry has another key and no file: not finding a new font is no
    // error here, and the old one is kept.
    EXPECT_EQ(rig.plugin->SetRenderAttributes(rig.plugin, &gone), MST_STATUS_OK);
    batom_t f = rig.frame(Duration(100) + Record(0, "Kept"), kStart);
    ASSERT_EQ(rig.plugin->Parse(rig.plugin, f), MST_STATUS_OK);
    ASSERT_EQ(rig.draw(f), MST_STATUS_OK);
    rig.expectShown(matching, {"Kept"}, "kept");
}

}  // namespace
