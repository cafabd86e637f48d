// The SSA/ASS plug-in through its head, as the manager calls it: header
// records parsed into its script, each packet's event line drawn from its
// text column.
#include <gtest/gtest.h>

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

// Packets are put together as byte strings, parsed and drawn through the plug-in's head, and the
// picture is then compared with the lines expected on it. Packet lays an optional header record
// (tag 1), a duration record and a text record (tag 0) end to end; MakeSsa creates the plug-in and
// hands it the font entry that expectShown later compares against. Parse comes before draw on the
// same frame. Times run at 45 ticks to the millisecond, so kStart is 10 seconds.
constexpr u32 kStart = 450000;

// The Format line lists ten columns, Start and End among them. The packets' lines carry neither
// and open with a number instead, so the text sits at index 8 there, after eight commas.
const std::string kHeader =
    "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 384\r\n\r\n[V4+ Styles]\r\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, OutlineColour, Outline\r\n"
    "Style: Default,Arial,16,&Hffffff,&H0,1\r\n\r\n[Events]\r\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";

// The key pair 0, 0 is the one MakeSsa gives the stream, so this sole entry matches it.
PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES Entry() { return FileEntry(0, 0, kFontPath, 60); }

void MakeSsa(TextPluginRig& rig, u32 type) {
    const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES stream = StreamAttributes(type, 0, 0);
    rig.plugin = InitializeSubtitleDecoder_MkvSSA(&stream, rig.dfb, 3);
    ASSERT_NE(rig.plugin, nullptr);
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES a{};
    a.count = 1;
    a.fonts[0] = Entry();
    EXPECT_EQ(rig.plugin->SetRenderAttributes(rig.plugin, &a), MST_STATUS_OK);
}

std::string Packet(const std::string& line, u32 ms = 2500, bool header = true) {
    return (header ? Record(1, kHeader) : "") + Duration(ms) + Record(0, line);
}

TEST(MstSsaPlugin, DrawsTheTextColumnOfEachPacket) {
    struct Case {
        const char* name;
        std::string packet;
        std::vector<std::string> lines;  // drawn, top to bottom
    };
    const Case cases[] = {
        {"column 8 on: leading blocks skipped, later ones and commas kept",
         Packet("7,0,Default,,0,0,0,,{\\b1}{\\pos(10,20)}Bold, then {\\i1}this"),
         {"Bold, then {\\i1}this"}},
        {"\\N inside the text splits lines", Packet("1,0,Default,,0,0,0,,Upper\\Nlower"), {"Upper", "lower"}},
        {"text that is only an override block draws nothing", Packet("1,0,Default,,0,0,0,,{\\an8}"), {}},
        {"a packet before any header draws nothing", Packet("1,0,Default,,0,0,0,,Lost", 100, false), {}},
    };
    for (u32 type : {3u, 4u})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", type " << type);
            // A new rig for each case, because the last one depends on a plug-in that has not seen
            // a header; a script left by an earlier case would spoil it.
            TextPluginRig rig;
            MakeSsa(rig, type);
            batom_t f = rig.frame(c.packet, kStart);
            ASSERT_EQ(rig.plugin->Parse(rig.plugin, f), MST_STATUS_OK);
            // Only the headerless case lasts 100 ms: its end is 450000 + 4500 = 454500, the
            // others' 450000 + 112500 = 562500. The end is set even where nothing gets drawn.
            const u32 ms = c.packet.find("[Script") == std::string::npos ? 100 : 2500;
            EXPECT_EQ(rig.record(f).end, kStart + 45 * ms);
            ASSERT_EQ(rig.draw(f), MST_STATUS_OK);
            rig.expectShown(Entry(), c.lines, "ssa");
        }
}

// A container repeats the header in every packet; the header packets go
// back to their channel as their frames end, while the tree lives on.
TEST(MstSsaPlugin, AHeaderInEveryPacketIsTakenOnce) {
    TextPluginRig rig;
    MakeSsa(rig, 4);
    LogCapture log;
    for (int i = 0; i < 70; ++i) {
        SCOPED_TRACE(i);
        batom_t f =
            rig.frame(Packet("1,0,Default,,0,0,0,,Cue " + std::to_string(i) + ", again"), kStart + 1000u * i);
        ASSERT_EQ(rig.plugin->Parse(rig.plugin, f), MST_STATUS_OK);
        ASSERT_EQ(rig.draw(f), MST_STATUS_OK);
        // Compares frames 0, 23, 46 and 69, the first and the last among them; the others only
        // have to parse and draw without an error.
        if (i % 23 == 0) rig.expectShown(Entry(), {"Cue " + std::to_string(i) + ", again"}, "ssa_repeat");
        rig.drop(f);  // its bytes go: nothing of the tree may read them again
    }
    EXPECT_FALSE(log.contains("more than")) << log.text();
}

TEST(MstSsaPlugin, WithoutAFontEveryFrameFails) {
    TextPluginRig rig;
    const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES stream = StreamAttributes(3, 0, 0);
    rig.plugin = InitializeSubtitleDecoder_MkvSSA(&stream, rig.dfb, 0);
    ASSERT_NE(rig.plugin, nullptr);
    LogCapture log;
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES none{};  // the engine's defaults: no entry
    EXPECT_EQ(rig.plugin->SetRenderAttributes(rig.plugin, &none), MST_STATUS_REFUSED);
    batom_t f = rig.frame(Packet("1,0,Default,,0,0,0,,Unseen"), kStart);
    // Parsing needs no font: the frame is accepted here and refused only when it is drawn.
    ASSERT_EQ(rig.plugin->Parse(rig.plugin, f), MST_STATUS_OK);
    EXPECT_EQ(rig.draw(f), MST_STATUS_REFUSED);
    EXPECT_TRUE(log.contains("MST SetRenderAttribSubtitle_MkvUTF8 Failed!")) << log.text();
    EXPECT_TRUE(log.contains("MST a font must be provided for text subtitles!")) << log.text();
}

}  // namespace
