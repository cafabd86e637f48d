// The SSA/ASS script tree as the plug-in builds it from a track's header
// records and reads an event packet's text from it. The first row's header
// is ffmpeg's own ASS output, and its expectations are read from that
// header's lines, not from the parser's tables.
#include "mst/mst_ssa_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mst/mst_ssa_script.h"
#include "oracles/outside_programs.h"
#include "recorders/log_capture.h"
#include "ssa_bytes.h"

namespace {

using mst_test::AtomBytes;
using mst_test::CountKind;
using mst_test::FieldOf;
using mst_test::Rest;
using mst_test::ValueOf;

std::vector<std::string> Split(const std::string& s, char by) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, by)) parts.push_back(part);
    if (!s.empty() && s.back() == by) parts.push_back("");
    return parts;
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

// The line of `text` that starts with `key` (its CR kept off), after `from`.
std::string LineAfter(const std::string& text, const std::string& from, const std::string& key) {
    const std::size_t section = text.find(from);
    const std::size_t at = section == std::string::npos ? section : text.find("\n" + key, section);
    if (at == std::string::npos) return "";
    const std::size_t end = text.find('\n', at + 1);
    return Trimmed(text.substr(at + 1 + key.size(), end - at - 1 - key.size()));
}

// ffmpeg's ASS of a one-cue SRT, split as a Matroska muxer stores it: the
// header up to the events' "Format:" line as the track's private data, and
// the cue's "Dialogue:" line as a packet line (read order, layer, then the
// columns after the two times).
struct FfmpegAss {
    std::string header, packetLine, error;
};

const FfmpegAss& Ffmpeg() {
    static const FfmpegAss made = [] {
        FfmpegAss a;
        a.error = outside::Missing("ffmpeg");
        if (!a.error.empty()) return a;
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "metanav_mst_ssa_ffmpeg";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "in.srt") << "1\n00:00:01,000 --> 00:00:02,500\n<i>Hello</i>, world\n\n";
        int status = 0;
        const std::string said =
            outside::Run("ffmpeg -nostdin -loglevel error -y -i '" + (dir / "in.srt").string() + "' '" +
                             (dir / "out.ass").string() + "' 2>&1",
                         &status);
        std::ifstream in(dir / "out.ass", std::ios::binary);
        const std::string ass((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove_all(dir);
        const std::size_t dialogue = ass.find("\nDialogue: ");
        if (status != 0 || dialogue == std::string::npos) {
            a.error = "ffmpeg made no ASS with a Dialogue line: " + said;
            return a;
        }
        a.header = ass.substr(0, dialogue + 1);
        std::string line = ass.substr(dialogue + 11);
        line = line.substr(0, line.find_first_of("\r\n"));
        const std::vector<std::string> cols = Split(line, ',');
        a.packetLine = "0," + cols[0];
        for (std::size_t i = 3; i < cols.size(); ++i) a.packetLine += "," + cols[i];
        return a;
    }();
    return made;
}

void CheckFfmpegTree(const SSAObject& script, const std::string& header) {
    const SSAParser* info = script.FindObject(kSSAScriptInfo);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(ValueOf(info, "ScriptType:"), LineAfter(header, "[Script Info]", "ScriptType: "));
    EXPECT_EQ(ValueOf(info, "PlayResX:"), LineAfter(header, "[Script Info]", "PlayResX: "));

    // Each style field gets the value of its name's column; OutlineColour,
    // which the style table lacks, takes a column that nothing receives.
    const std::vector<std::string> names = Split(LineAfter(header, "[V4+ Styles]", "Format: "), ',');
    const std::vector<std::string> values = Split(LineAfter(header, "[V4+ Styles]", "Style: "), ',');
    ASSERT_EQ(names.size(), values.size());
    bool outlineColour = false;
    for (const std::string& n : names) outlineColour |= Trimmed(n) == "OutlineColour";
    EXPECT_TRUE(outlineColour) << "ffmpeg's styles no longer name OutlineColour";
    const SSAParser* style = script.FindObject(kSSAStyleLine);
    ASSERT_NE(style, nullptr);
    for (unsigned i = 0; i < style->fieldCount; ++i) {
        const char* name = style->fields[i]->name;
        std::string expected;
        for (std::size_t c = 0; c < names.size(); ++c)
            if (Trimmed(names[c]) == name) expected = values[c];
        EXPECT_EQ(ValueOf(style, name), expected) << name;
    }
    EXPECT_FALSE(ValueOf(style, "Outline").empty());
}

struct Case {
    const char* name;
    std::function<std::string()> header;
    unsigned headerPackets;                   // the same header record in this many packets
    std::function<std::string()> packetLine;  // empty: no event packet
    std::function<void(const SSAObject&, const std::string& header)> tree;
    bool text;          // the packet has something to draw
    std::string drawn;  // what is drawn from the packet (when not from ffmpeg)
};

std::function<std::string()> Text(std::string s) {
    return [s] { return s; };
}

const std::string kMinimal =
    "[Script Info]\r\nScriptType: v4.00+\r\n\r\n[V4+ Styles]\r\nFormat: Name, Fontname\r\nStyle: "
    "Default,Arial\r\n\r\n"
    "[Events]\r\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";

const Case kCases[] = {
    {"ffmpeg's ASS header", [] { return Ffmpeg().header; }, 1, [] { return Ffmpeg().packetLine; },
     [](const SSAObject& s, const std::string& h) { CheckFfmpegTree(s, h); }, true, "Hello{\\i0}, world"},
    {"OutlineColour takes a column no field fills",
     Text("[V4+ Styles]\nFormat: Name, OutlineColour, Outline\nStyle: Default,&H00FF00,3\n"), 1, nullptr,
     [](const SSAObject& s, const std::string&) {
         const SSAParser* style = s.FindObject(kSSAStyleLine);
         ASSERT_NE(style, nullptr);
         EXPECT_EQ(ValueOf(style, "Name"), "Default");
         EXPECT_EQ(ValueOf(style, "Outline"), "3");
         for (unsigned i = 0; i < style->fieldCount; ++i)
             EXPECT_NE(ValueOf(style, style->fields[i]->name), "&H00FF00") << style->fields[i]->name;
     },
     false, ""},
    {"text from column 8: leading override blocks skipped, later ones and commas kept", Text(kMinimal), 1,
     Text("7,1,Default,,0,0,0,,{\\b1}{\\pos(10,20)}Bold, then {\\i1}this"), nullptr, true,
     "Bold, then {\\i1}this"},
    {"text that is only an override block", Text(kMinimal), 1, Text("1,0,Default,,0,0,0,,{\\an8}"), nullptr,
     true, ""},
    {"a header in every packet leaves the tree as after the first", Text(kMinimal), 3,
     Text("2,0,Default,,0,0,0,,Once"),
     [](const SSAObject& s, const std::string&) {
         EXPECT_EQ(s.childCount, 3u);
         EXPECT_EQ(CountKind(&s, kSSAScriptInfo), 1u);
         EXPECT_EQ(CountKind(&s, kSSAStyleList), 1u);
         EXPECT_EQ(CountKind(&s, kSSAEventList), 1u);
         EXPECT_EQ(CountKind(&s, kSSAStyleLine), 1u);
     },
     true, "Once"},
    {"a Style line before the Format line makes no style",
     Text("[V4+ Styles]\nStyle: Early,Arial\nFormat: Name, Fontname\nStyle: Late,Serif\n"), 1, nullptr,
     [](const SSAObject& s, const std::string&) {
         ASSERT_EQ(CountKind(&s, kSSAStyleLine), 1u);
         EXPECT_EQ(ValueOf(s.FindObject(kSSAStyleLine), "Name"), "Late");
     },
     false, ""},
    {"a comment after a key line is skipped",
     Text("[Script Info]\n; Title: not this\nTitle: this one\n;PlayResX: 9\nPlayResY: 1080\n"), 1, nullptr,
     [](const SSAObject& s, const std::string&) {
         const SSAParser* info = s.FindObject(kSSAScriptInfo);
         EXPECT_EQ(ValueOf(info, "Title:"), "this one");
         EXPECT_EQ(ValueOf(info, "PlayResX:"), "");
         EXPECT_EQ(ValueOf(info, "PlayResY:"), "1080");
     },
     false, ""},
    // The comma line takes its LF, so the ';' does not follow a line end
    // and the commented-out line is read; with CR LF the LF is left for the
    // comment skip.
    {"a comment right after a style line (LF) is read",
     Text("[V4+ Styles]\nFormat: Name\nStyle: A\n;Style: B\n"), 1, nullptr,
     [](const SSAObject& s, const std::string&) { EXPECT_EQ(CountKind(&s, kSSAStyleLine), 2u); }, false, ""},
    {"a comment right after a style line (CR LF) is skipped",
     Text("[V4+ Styles]\r\nFormat: Name\r\nStyle: A\r\n;Style: B\r\n"), 1, nullptr,
     [](const SSAObject& s, const std::string&) { EXPECT_EQ(CountKind(&s, kSSAStyleLine), 1u); }, false, ""},
    {"a padded format name only takes a column",
     Text("[V4+ Styles]\nFormat: Name , Fontname\nStyle: A,Arial\n"), 1, nullptr,
     [](const SSAObject& s, const std::string&) {
         const SSAParser* style = s.FindObject(kSSAStyleLine);
         EXPECT_EQ(ValueOf(style, "Name"), "");
         EXPECT_EQ(ValueOf(style, "Fontname"), "Arial");
     },
     false, ""},
    {"a key's value starts after its blanks and runs to the line end",
     Text("[Script Info]\nPlayResX:   1920\r\n"), 1, nullptr,
     [](const SSAObject& s, const std::string&) {
         const SSAField* f = FieldOf(s.FindObject(kSSAScriptInfo), "PlayResX:");
         ASSERT_NE(f, nullptr);
         EXPECT_EQ(f->valueLength, 4u);
         unsigned v = 0;
         bool negative = true;
         EXPECT_EQ(StringToUnsigned(&f->value, f->valueLength, &v, &negative), 1);
         EXPECT_EQ(v, 1920u);
         EXPECT_FALSE(negative);
     },
     false, ""},
    {"two Script Info sections: the first is found",
     Text("[Script Info]\nTitle: one\n[Script Info]\nTitle: two\n"), 1, nullptr,
     [](const SSAObject& s, const std::string&) {
         EXPECT_EQ(CountKind(&s, kSSAScriptInfo), 2u);
         EXPECT_EQ(ValueOf(s.FindObject(kSSAScriptInfo), "Title:"), "one");
     },
     false, ""},
    {"no event Format line: nothing to draw", Text("[Script Info]\nTitle: t\n[Events]\n"), 1,
     Text("0,0,Default,,0,0,0,,Lost"), nullptr, false, ""},
    {"no header before the packet: nothing to draw", Text(""), 0, Text("0,0,Default,,0,0,0,,Lost"), nullptr,
     false, ""},
};

TEST(SSAScriptParser, BuildsTheTreeAndFindsTheText) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.header().empty() && c.headerPackets > 0) {
            ADD_FAILURE() << Ffmpeg().error;
            continue;
        }
        SSAObject script;
        const std::string header = c.header();
        // The tree's values lie in the header packets' bytes.
        std::vector<std::unique_ptr<AtomBytes>> headers;
        for (unsigned p = 0; p < c.headerPackets; ++p) {
            // The record sits between others in its packet; the parse must
            // stop at its end and leave the cursor there.
            AtomBytes& packet = *headers.emplace_back(std::make_unique<AtomBytes>(header + "AFTER"));
            batom_cursor at = packet.cursor();
            EXPECT_EQ(SSATakeHeader(&script, &at, static_cast<unsigned>(header.size())), p == 0);
            EXPECT_EQ(Rest(at), "AFTER");
        }
        if (c.tree) c.tree(script, header);
        if (!c.packetLine) continue;
        const std::string line = c.packetLine();
        AtomBytes packet(line);
        const batom_cursor at = packet.cursor();
        batom_cursor text{};
        ASSERT_EQ(SSAEventText(&script, &at, packet.size(), &text), c.text);
        if (c.text) {
            EXPECT_EQ(Rest(text), c.drawn);
        }
    }
}

TEST(SSAScriptParser, EventColumnsFollowTheFormatLine) {
    AtomBytes header(kMinimal);
    SSAObject script;
    batom_cursor at = header.cursor();
    ASSERT_TRUE(SSATakeHeader(&script, &at, header.size()));
    const SSAParser* format = script.FindObject(kSSAEventFormat);
    ASSERT_NE(format, nullptr);
    // "End" is named but takes no column, so a packet line (read order,
    // layer, style, ...) has its text in column 8.
    const std::pair<const char*, int> columns[] = {
        {"Marked", -1}, {"Layer", 0},   {"Start", 1},   {"End", -1},    {"Style", 2},  {"Name", 3},
        {"Actor", -1},  {"MarginL", 4}, {"MarginR", 5}, {"MarginV", 6}, {"Effect", 7}, {"Text", 8}};
    for (const auto& [name, column] : columns) EXPECT_EQ(FieldOf(format, name)->column, column) << name;

    AtomBytes packet("7,1,Default,Who,0,0,0,,Hi, there");
    std::unique_ptr<SSAParser> event(ParserFactory(kSSAEventLine, script.FindObject(kSSAEventList), 0));
    ASSERT_NE(event, nullptr);
    batom_cursor line = packet.cursor();
    EXPECT_EQ(event->Parse(&line, packet.size()), packet.size());
    EXPECT_EQ(ValueOf(event.get(), "Layer"), "7");  // the read order lands in Layer
    EXPECT_EQ(ValueOf(event.get(), "Start"), "1");
    EXPECT_EQ(ValueOf(event.get(), "Name"), "Who");
    EXPECT_EQ(ValueOf(event.get(), "Effect"), "");
    EXPECT_EQ(ValueOf(event.get(), "Text"), "Hi");  // its length stops at the comma
}

TEST(SSAScriptParser, AnObjectHoldsAtMost64Children) {
    std::string header = "[V4+ Styles]\nFormat: Name\n";
    for (int i = 0; i < 70; ++i) header += "Style: S" + std::to_string(i) + "\n";
    AtomBytes bytes(header);
    SSAObject script;
    LogCapture log;
    batom_cursor at = bytes.cursor();
    EXPECT_TRUE(SSATakeHeader(&script, &at, bytes.size()));
    const SSAParser* list = script.FindObject(kSSAStyleList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->childCount, kSSAMaxChildren);
    EXPECT_EQ(ValueOf(list->children[kSSAMaxChildren - 1], "Name"),
              "S62");  // the format line is the first child
    EXPECT_EQ(log.count("more than 64 children"), 1u) << log.text();
}

TEST(SSAScriptParser, NumbersDecimalHexAndSigned) {
    const std::tuple<const char*, unsigned, bool> rows[] = {
        {"1920", 1920, false}, {"&H00FF00FF&", 0xFF00FF, false},
        {"&Hff", 0xFF, false}, {"-12", 12, true},
        {"1 2x3", 123, false}, {"", 0, false},
    };
    for (const auto& [text, value, negative] : rows) {
        SCOPED_TRACE(text);
        AtomBytes bytes(std::string(text) + "99");  // bytes past the length are not read
        const batom_cursor at = bytes.cursor();
        unsigned v = 7;
        bool n = !negative;
        EXPECT_EQ(StringToUnsigned(&at, static_cast<unsigned>(std::strlen(text)), &v, &n), 1);
        EXPECT_EQ(v, value);
        EXPECT_EQ(n, negative);
    }
}

}  // namespace
