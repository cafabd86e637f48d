// The XSUB plug-in through its head as the manager calls it: the header's
// limits and times, the colours, the run-length bitmap decoded into the
// channel surface (read back by index), and where the manager's blit puts
// it on the layer.
#include "mst/mst_xsub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/lut8_surface.h"
#include "fixtures/xsub_packet_writer.h"
#include "mst/mst_plugin.h"
#include "recorders/log_capture.h"
#include "text_plugin_rig.h"

namespace {

using mst_test::TextPluginRig;

using xsub::Code;
using xsub::Line;
using xsub::Packet;
using xsub::Word;

// Lines of width 8, each one run of a colour, in 8-bit codes.
std::vector<Line> Runs(std::initializer_list<u8> colours) {
    // The top-level number of each code is the run, then the colour, then the code's length in
    // nibbles. A run of 8 needs two nibbles, since one nibble holds at most 3, so each line is
    // exactly one byte.
    std::vector<Line> lines;
    for (u8 c : colours) lines.push_back({{8, c, 2}});
    return lines;
}

// The colours the tests give a packet: 0 to 3.
constexpr xsub::Rgb kRgb[4] = {{10, 20, 30}, {200, 100, 50}, {255, 255, 255}, {1, 2, 3}};

// 8 x 4, the top field's lines of colours 1 and 2, the bottom's 3 and 0.
Packet Base() {
    Packet p = xsub::FromLines(8, 4, Runs({1, 2}), Runs({3, 0}), 10, 20);
    std::copy(std::begin(kRgb), std::end(kRgb), p.colours.begin());
    return p;
}

// The rig takes its packet as a string. Building it from the iterator range keeps the zero bytes,
// where a C string would end at the first one.
std::string Text(const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); }

_tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES Stream(u32 type, u32 videoWidth = 720, u32 videoHeight = 576) {
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES a{};
    a.subtitleType = type;
    a.subtitleValueA = videoWidth;
    a.subtitleValueB = videoHeight;
    return a;
}

// The plug-in of a type in the text rig (its DirectFB, layer and atoms),
// with a channel surface and palette of its own to read indices from.
class XsubRig {
public:
    // The plug-in goes into the text rig, whose destructor deletes it through its head. The
    // surface and palette belong to this class.
    explicit XsubRig(u32 type, u32 videoWidth = 720, u32 videoHeight = 576) {
        const auto stream = Stream(type, videoWidth, videoHeight);
        rig.plugin = InitializeSubtitleHeader_Divx(&stream, rig.dfb, 0);
        EXPECT_NE(rig.plugin, nullptr);
        // A fatal ASSERT cannot be used in a constructor, so the EXPECT above records the failure
        // and this return avoids going through a null plug-in. The surface and palette then stay
        // null, which the destructor allows for.
        if (!rig.plugin) return;
        EXPECT_EQ(rig.dfb->CreateSurface(rig.dfb, &rig.plugin->surfaceDescription, &surface), DFB_OK);
        EXPECT_EQ(rig.dfb->CreatePalette(rig.dfb, nullptr, &palette), DFB_OK);
    }
    // This body runs before the member rig is destroyed, so the surface and palette are released
    // while the rig's DirectFB is still up.
    ~XsubRig() {
        if (surface) surface->Release(surface);
        if (palette) palette->Release(palette);
    }
    // A copy would hold the same raw pointers and release them a second time.
    XsubRig(const XsubRig&) = delete;
    XsubRig& operator=(const XsubRig&) = delete;

    // The text rig keeps its own copy of the bytes and releases the atom when it goes down, so
    // callers release nothing.
    batom_t frame(const Packet& p) { return rig.frame(Text(p.Bytes())); }
    u32 parse(batom_t f) { return rig.plugin->Parse(rig.plugin, f); }
    // Into a surface filled with index 7, as a reader would leave it dirty.
    u32 render(batom_t f) {
        // No packet here uses index 7, its colours being 0 to 3. A 7 read back is therefore a
        // pixel Render left alone, and a 0 is one it wrote or cleared.
        FillLut8(surface, 1920, 1080, 7);
        return rig.plugin->Render(rig.plugin, surface, palette, f);
    }
    // Rows of the top-left w x h pixels, one digit an index.
    std::vector<std::string> indices(int w, int h) const {
        // One character an index works because the indices here stay below 10. With w = 0 the
        // result is h empty strings, which the "width 0" row relies on.
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) {
            std::string r;
            for (int x = 0; x < w; ++x) r += static_cast<char>('0' + Lut8At(surface, x, y));
            rows.push_back(r);
        }
        return rows;
    }

    TextPluginRig rig;
    IDirectFBSurface* surface = nullptr;
    IDirectFBPalette* palette = nullptr;
};

// ---- header and times ----

struct ParseCase {
    std::string name;
    Packet packet;
    // Applied to the serialised bytes, so it can cut into the header once the bitmap is gone.
    int cut = 0;  // bytes taken off the end
    u32 result = MST_STATUS_OK;
    std::string line;  // logged; empty: nothing is
    // The expected times default to those Base()'s packet carries, at 45 ticks a millisecond: 1500
    // ms is 67500 and 3000 ms is 135000. A case that changes the duration changes these too.
    u32 start = xsub::Ticks(1500), end = xsub::Ticks(3000);
};

std::vector<ParseCase> ParseCases() {
    std::vector<ParseCase> cases;
    // Each case starts from a fresh Base(), so one case's change never reaches the next.
    const auto add = [&](std::string name, auto change, u32 result, std::string line) {
        ParseCase c;
        c.name = std::move(name);
        c.packet = Base();
        c.result = result;
        c.line = std::move(line);
        // Runs after the expected result and line are set, so a change may alter the expectations
        // as well as the packet.
        change(c);
        cases.push_back(std::move(c));
    };
    add(
        "good", [](ParseCase&) {}, MST_STATUS_OK, "");
    add(
        "end before start",
        [](ParseCase& c) {
            // Times in reverse order are neither swapped nor refused: the record is expected to
            // hold start 135000 and end 67500.
            c.packet.duration = xsub::DurationText(3000, 1500);
            std::swap(c.start, c.end);
        },
        MST_STATUS_OK, "");
    add(
        "minutes and seconds unchecked",
        [](ParseCase& c) {
            c.packet.duration = xsub::DurationText("01:02:99.999", "00:99:00.000");
            // 99 seconds are taken as they stand: 3600000 + 120000 + 99999 = 3819999 ms, times 45
            // is 171899955 ticks. The end's 99 minutes give 267300000.
            c.start = (3600000u + 2 * 60000u + 99999u) * 45;
            c.end = 99 * 60000u * 45;
        },
        MST_STATUS_OK, "");
    // A corrupt time does not refuse the packet. Its own side becomes 0, the other side keeps its
    // value, and one line names the check that failed. Each text is tried on both sides.
    for (const xsub::CorruptTime& t : xsub::kCorruptTimes) {
        const std::string line = std::string("MST Subtitle duration corrupted ") + t.check;
        // Capturing t by reference is sound because add calls the change before it returns and
        // does not store it. The same holds for the limits below.
        add(
            std::string("start ") + t.time,
            [&](ParseCase& c) {
                c.packet.duration = xsub::DurationText(t.time, xsub::TimeText(3000));
                c.start = 0;
            },
            MST_STATUS_OK, line);
        add(
            std::string("end ") + t.time,
            [&](ParseCase& c) {
                c.packet.duration = xsub::DurationText(xsub::TimeText(1500), t.time);
                c.end = 0;
            },
            MST_STATUS_OK, line);
    }
    // Each limited header word is tried on both sides of its boundary: the last good value parses
    // silently, the first bad one refuses the packet, and the log line quotes the value.
    for (const xsub::Limit& l : xsub::kHeaderLimits) {
        add(
            std::string(l.name) + " at its limit", [&](ParseCase& c) { c.packet[l.word] = l.lastGood; },
            MST_STATUS_OK, "");
        add(
            std::string(l.name) + " past it", [&](ParseCase& c) { c.packet[l.word] = l.firstBad; },
            MST_STATUS_REFUSED,
            std::string("MST Subtitle invalid ") + l.name + " " + std::to_string(l.firstBad));
    }
    add(
        "width and height out: the first is logged",
        [](ParseCase& c) {
            // Both words are out of range, and the line naming the width shows that it is checked
            // before the height.
            c.packet[Word::kWidth] = 2000;
            c.packet[Word::kHeight] = 2000;
        },
        MST_STATUS_REFUSED, "MST Subtitle invalid width 2000");
    // The bottom field must begin inside the packet.
    add(
        "bottom field at the last byte",
        [](ParseCase& c) {
            // The offset counts from the bitmap's start, not the packet's: the run-length tests
            // below set it to the top field's size.
            c.packet[Word::kBottomFieldOffset] = static_cast<u16>(c.packet.LastBottomFieldOffset());
        },
        MST_STATUS_OK, "");
    add(
        "bottom field at the packet's end",
        [](ParseCase& c) {
            c.packet[Word::kBottomFieldOffset] = static_cast<u16>(c.packet.LastBottomFieldOffset() + 1);
        },
        MST_STATUS_REFUSED, "MST Subtitle invalid field offsets");
    add(
        "no bitmap",
        [](ParseCase& c) {
            // With no bitmap bytes even offset 0 is already the packet's end, so no offset can be
            // valid.
            c.packet.top.clear();
            c.packet.bottom.clear();
            c.packet[Word::kBottomFieldOffset] = 0;
        },
        MST_STATUS_REFUSED, "MST Subtitle invalid field offsets");
    add(
        "a limit is checked before the field offset",
        [](ParseCase& c) {
            // Both the top position and the offset are bad here; the logged line tells which check
            // comes first.
            c.packet[Word::kTop] = 1080;
            c.packet[Word::kBottomFieldOffset] = 60000;
        },
        MST_STATUS_REFUSED, "MST Subtitle invalid top position 1080");
    add(
        "header cut short",
        [](ParseCase& c) {
            // Without its two fields the packet is the 53-byte header alone, and the cut of one
            // byte leaves 52.
            c.packet.top.clear();
            c.packet.bottom.clear();
            c.cut = 1;
        },
        MST_STATUS_REFUSED, "MST Subtitle packet of 52 bytes is shorter than its header");
    return cases;
}

TEST(MstXsubParse, HeaderLimitsTimesAndFieldOffset) {
    for (const ParseCase& row : ParseCases()) {
        SCOPED_TRACE(row.name);
        // A new plug-in for each row, so no row depends on what an earlier packet left behind.
        XsubRig x(kMstXsubWithoutAlpha);
        LogCapture log;
        // The bytes are made by hand instead of through x.frame(), because the cut has to come
        // after serialising.
        std::vector<u8> bytes = row.packet.Bytes();
        bytes.resize(bytes.size() - static_cast<std::size_t>(row.cut));
        batom_t f = x.rig.frame(Text(bytes));
        ASSERT_EQ(x.parse(f), row.result) << log.text();
        if (!row.line.empty()) {
            // Exactly once: a message repeated for the same packet fails the row.
            EXPECT_EQ(log.count(row.line), 1u) << log.text();
        } else {
            // A row without a line demands silence, not merely the absence of an error.
            EXPECT_EQ(log.text(), "");
        }
        if (row.result == MST_STATUS_OK) {
            // Parse leaves the bitmap's offset in the frame record: 53 in the plain form, 57 with
            // the four alpha bytes.
            EXPECT_EQ(TextPluginRig::record(f).pluginWord, 53u) << "the bitmap's start";
            // The rig makes the frame with start 90000 and end MST_NO_TIME, so these matches show
            // that Parse replaced both with the packet's own times.
            EXPECT_EQ(TextPluginRig::record(f).start, row.start);
            EXPECT_EQ(TextPluginRig::record(f).end, row.end);
        }
    }
}

// The alpha form's header is 57 bytes: 56 are too few.
TEST(MstXsubParse, AlphaFormHeaderNeedsItsAlphaBytes) {
    XsubRig x(kMstXsubWithAlpha);
    LogCapture log;
    Packet p = Base();
    p.top.clear();
    p.bottom.clear();
    // With both fields empty this is 53 + 4 = 57 bytes, and dropping one leaves 56. That would be
    // enough for the plain form, so the refusal shows that the length is checked against the
    // stream type's own header.
    std::vector<u8> bytes = xsub::InsertAlpha(p.Bytes(), {255, 255, 255, 255});
    bytes.pop_back();
    EXPECT_EQ(x.parse(x.rig.frame(Text(bytes))), MST_STATUS_REFUSED);
    EXPECT_TRUE(log.contains("MST Subtitle packet of 56 bytes is shorter than its header")) << log.text();
}

// ---- colours ----

TEST(MstXsubColours, PremultipliedAtParsingInTheAlphaFormOnly) {
    struct Row {
        const char* name;
        u32 type;
        std::optional<std::array<u8, 4>> alpha;
        // With alpha, each component becomes component x alpha >> 8. For 200 at alpha 128 that is
        // 25600 >> 8 = 100; for 10 at alpha 255 it is 2550 >> 8 = 9. Alpha 0 turns the whole
        // colour to 0.
        std::array<DFBColor, 4> palette;  // {a, r, g, b}
        DFBSurfaceBlittingFlags flags;
    };
    // Colours 10,20,30 / 200,100,50 / 255,255,255 / 1,2,3.
    const Row rows[] = {
        {"without alpha: colour 0 transparent, copied",
         kMstXsubWithoutAlpha,
         std::nullopt,
         {{{0, 10, 20, 30}, {255, 200, 100, 50}, {255, 255, 255, 255}, {255, 1, 2, 3}}},
         DSBLIT_NOFX},
        // 255 x 255 >> 8 is 254: opaque colours lose a step too.
        {"with alpha: all four premultiplied",
         kMstXsubWithAlpha,
         std::array<u8, 4>{255, 128, 255, 0},
         {{{255, 9, 19, 29}, {128, 100, 50, 25}, {255, 254, 254, 254}, {0, 0, 0, 0}}},
         DSBLIT_BLEND_ALPHACHANNEL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XsubRig x(row.type);
        // Each colour fills one line, and interleaving the fields gives rows 0, 2, 1, 3, so a
        // mix-up of fields or indices shows in the read-back below.
        Packet p = xsub::FromLines(8, 4, Runs({0, 1}), Runs({2, 3}));
        std::copy(std::begin(kRgb), std::end(kRgb), p.colours.begin());
        p.alpha = row.alpha;
        batom_t f = x.frame(p);
        ASSERT_EQ(x.parse(f), MST_STATUS_OK);
        EXPECT_EQ(TextPluginRig::record(f).pluginWord, row.alpha ? 57u : 53u);
        ASSERT_EQ(x.render(f), MST_STATUS_OK);
        // The colours are read through the surface, not from x.palette, so this checks what a
        // reader of the rendered surface gets.
        for (u8 i = 0; i < 4; ++i)
            EXPECT_EQ(PaletteColour(x.surface, i), row.palette[i]) << "colour " << int(i);
        EXPECT_EQ(x.rig.plugin->blittingFlags, row.flags);
        EXPECT_EQ(x.indices(8, 4),
                  (std::vector<std::string>{"00000000", "22222222", "11111111", "33333333"}));
    }
}

// ---- the run-length bitmap ----

TEST(MstXsubRunLength, FieldsCodesAndFailures) {
    struct Row {
        const char* name;
        u16 width, height;
        // Line i of the top field is row 2i of the bitmap, and line i of the bottom field is row
        // 2i + 1. With an odd height the top field has one line more.
        std::vector<Line> top, bottom;
        int cutTop;  // bytes taken off the end of the top field's code
        u32 result;
        std::vector<std::string> rows;  // the indices; a failure leaves all 0
    };
    // The longest runs are 3, 15, 63 and 252 for codes of one to four nibbles, which add up to the
    // second row's width of 333. A run of 0 in a four-nibble code is the fill code: it paints the
    // rest of the line.
    const Row rows[] = {
        {"every code length",
         20,
         2,
         {{{1, 1, 1}, {3, 2, 1}, {4, 3, 2}, {12, 1, 2}}},
         {{{20, 1, 3}}},
         0,
         MST_STATUS_OK,
         {"12223333" + std::string(12, '1'), std::string(20, '1')}},
        {"each code's longest run",
         333,
         1,
         {{{3, 1, 1}, {15, 2, 2}, {63, 3, 3}, {252, 1, 4}}},
         {},
         0,
         MST_STATUS_OK,
         {std::string(3, '1') + std::string(15, '2') + std::string(63, '3') + std::string(252, '1')}},
        {"a 16-bit code of a run below 64 is that run",
         10,
         1,
         {{{5, 1, 4}, {5, 2, 4}}},
         {},
         0,
         MST_STATUS_OK,
         {"1111122222"}},
        {"the fill code ends the line in its colour",
         10,
         2,
         {{{2, 3, 1}, {0, 1, 4}}},
         {{{1, 2, 1}, {0, 0, 4}}},
         0,
         MST_STATUS_OK,
         {"3311111111", "2000000000"}},
        // An odd number of nibbles: the next line starts at the next byte.
        {"lines start on a byte",
         3,
         3,
         {{{3, 1, 1}}, {{3, 2, 1}}},
         {{{1, 3, 1}, {2, 1, 1}}},
         0,
         MST_STATUS_OK,
         {"111", "311", "222"}},
        {"3 lines: two top, one bottom",
         8,
         3,
         Runs({1, 2}),
         Runs({3}),
         0,
         MST_STATUS_OK,
         {"11111111", "33333333", "22222222"}},
        {"height 1: the top field alone", 8, 1, Runs({2}), Runs({3}), 0, MST_STATUS_OK, {"22222222"}},
        {"a run past the line end fails",
         8,
         2,
         {{{6, 1, 2}, {3, 2, 1}}},
         Runs({3}),
         0,
         MST_STATUS_REFUSED,
         {"00000000", "00000000"}},
        {"a failing bottom field shows nothing",
         8,
         4,
         Runs({1, 2}),
         {{{8, 3, 2}}, {{9, 3, 2}}},
         0,
         MST_STATUS_REFUSED,
         {"00000000", "00000000", "00000000", "00000000"}},
        // The bottom field is a single code; past the atom the reader gives
        // zeros, the fill code in colour 0.
        {"reading past the data",
         8,
         4,
         Runs({1, 2}),
         {{{8, 3, 2}}},
         0,
         MST_STATUS_OK,
         {"11111111", "33333333", "22222222", "00000000"}},
        // Cut short, the top field reads on into the bottom field's bytes.
        {"a top field cut short reads on",
         8,
         4,
         Runs({1, 2}),
         Runs({3, 3}),
         1,
         MST_STATUS_OK,
         {"11111111", "33333333", "33333333", "33333333"}},
        {"width 0", 0, 2, {}, {}, 0, MST_STATUS_OK, {"", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XsubRig x(kMstXsubWithoutAlpha);
        LogCapture log;
        Packet p = xsub::FromLines(row.width, row.height, row.top, row.bottom);
        // The bottom offset is set after this cut, so the bottom field is still found. In the row
        // that cuts one byte, the top field's second line takes the bottom field's first byte and
        // shows colour 3.
        p.top.resize(p.top.size() - static_cast<std::size_t>(row.cutTop));
        // Without this byte, a row with an empty bottom field would have its offset at the
        // packet's end, and Parse would refuse it before any decoding.
        if (p.bottom.empty()) p.bottom.push_back(0);  // the bottom field must start inside the packet
        p[Word::kBottomFieldOffset] = static_cast<u16>(p.top.size());
        batom_t f = x.frame(p);
        // Parse accepts every row, the ones with broken runs too; a bad bitmap is refused only by
        // Render.
        ASSERT_EQ(x.parse(f), MST_STATUS_OK) << log.text();
        EXPECT_EQ(x.render(f), row.result);
        if (row.result != MST_STATUS_OK) {
            EXPECT_TRUE(log.contains("RenderSubtitle_Divx[")) << log.text();
            EXPECT_TRUE(log.contains("Failed to decode RLE image!")) << log.text();
            // The surface was full of 7s, so a count of 1920 x 1080 zeros shows that a failure
            // clears all of it and not just the bitmap's area.
            EXPECT_EQ(Lut8Count(x.surface, 0, 0, 1920, 1080, 0), 1920 * 1080) << "cleared whole";
        } else {
            EXPECT_EQ(log.text(), "");
        }
        EXPECT_EQ(x.indices(row.width, row.height), row.rows);
        // The first pixel right of row 0 still holds the 7, so a successful Render writes the
        // bitmap without clearing the rest. A failed one has cleared it, hence the condition.
        if (row.result == MST_STATUS_OK) {
            EXPECT_EQ(Lut8At(x.surface, row.width, 0), 7) << "nothing right of the bitmap is written";
        }
    }
}

// An index map through the writer's shortest codes comes back whole.
TEST(MstXsubRunLength, TheWritersSampleBitmapComesBack) {
    XsubRig x(kMstXsubWithoutAlpha);
    const xsub::Bitmap b = xsub::SampleBitmap();
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill ? "lines ending in the fill code" : "shortest codes");
        // The same bitmap is encoded twice, and render() refills the surface with 7 each time, so
        // the second pass cannot succeed on pixels left by the first.
        batom_t f = x.frame(xsub::FromBitmap(b, 0, 0, fill));
        ASSERT_EQ(x.parse(f), MST_STATUS_OK);
        ASSERT_EQ(x.render(f), MST_STATUS_OK);
        // Mismatches are counted so that a bad decode gives one failure instead of one for each
        // pixel.
        int wrong = 0;
        for (u32 y = 0; y < b.height; ++y)
            for (u32 px = 0; px < b.width; ++px)
                wrong += Lut8At(x.surface, static_cast<int>(px), static_cast<int>(y)) != b.at(px, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(MstXsubRunLength, NeverWritesOutsideTheSurface) {
    XsubRig x(kMstXsubWithoutAlpha);
    LogCapture log;
    IDirectFBSurface* small = nullptr;
    // Starting from the plug-in's own description changes nothing but the size.
    DFBSurfaceDescription d = x.rig.plugin->surfaceDescription;
    d.width = 4;
    d.height = 2;
    ASSERT_EQ(x.rig.dfb->CreateSurface(x.rig.dfb, &d, &small), DFB_OK);
    // This atom holds run codes alone, with no header: the decoder is called directly, with
    // cursors that already stand at the data.
    batom_t f = x.rig.frame(Text(xsub::EncodeLines(Runs({1, 1}))));
    batom_cursor top{}, bottom{};
    batom_cursor_from_atom(&top, f);
    bottom = top;
    // Each call breaks one limit of the 4 x 2 surface: 8 x 2 is too wide at a fitting height, and
    // 4 x 3 too tall at a fitting width. The expected 0 goes with the logged refusal.
    EXPECT_EQ(DecodeDVDRLE(&top, &bottom, small, 8, 2), 0) << "wider than the surface";
    EXPECT_EQ(DecodeDVDRLE(&top, &bottom, small, 4, 3), 0) << "taller than the surface";
    EXPECT_TRUE(log.contains("does not fit the surface")) << log.text();
    // Neither rig knows of this surface, so the test releases it itself.
    small->Release(small);
}

// ---- placement ----

TEST(MstXsubPlacement, ScaledCentredInTheVideosReferenceFrame) {
    struct Row {
        const char* name;
        u32 videoWidth, videoHeight;
        u16 width, height, top;
        // For 720 x 576 video, the 640 x 480 frame fills 1350 x 1080. Width 640 becomes 640 x 1350
        // / 640 = 1350, height 80 becomes 80 x 1080 / 480 = 180, top 400 becomes 900, and x is
        // (1920 - 1350) / 2 = 285.
        DFBRectangle destination;
    };
    const Row rows[] = {
        // s = 1.875, 1350 x 1080 in the 640 x 480 frame.
        {"720 x 576", 720, 576, 640, 80, 400, {285, 900, 1350, 180}},
        // s = 1.5, 1920 x 1080 in the 960 x 720 frame.
        {"1280 x 720", 1280, 720, 480, 72, 600, {480, 900, 960, 108}},
        {"1920 x 1080", 1920, 1080, 720, 108, 900, {480, 900, 960, 108}},
        {"0 x 0 is placed as 1920 x 1080", 0, 0, 720, 108, 900, {480, 900, 960, 108}},
        // A 1920-wide bitmap in the 640 x 480 frame: 4050 wide, centred off
        // both edges of the layer.
        {"wider than the layer", 720, 576, 1920, 48, 0, {-1065, 0, 4050, 108}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XsubRig x(kMstXsubWithoutAlpha, row.videoWidth, row.videoHeight);
        // One colour throughout: the fill code on every line.
        std::vector<Line> field((row.height + 1) / 2, Line{{0, 1, 4}});
        // The left position is 0 in every row, so the expected x comes from centring the scaled
        // width. One vector serves both fields, since their lines are alike.
        Packet p = xsub::FromLines(row.width, row.height, field, field, 0, row.top);
        p.colours[1] = {0, 0, 255};
        batom_t f = x.frame(p);
        ASSERT_EQ(x.parse(f), MST_STATUS_OK);
        // draw() uses the text rig's own channel surface, cleared to 0 first, and then blits with
        // the plug-in's rectangles and flags, so the layer shows what those produce together.
        ASSERT_EQ(x.rig.draw(f), MST_STATUS_OK);
        const DFBRectangle& s = x.rig.plugin->sourceRect;
        // DFBRectangle is a plain C struct without a comparison; vectors compare member by member
        // and print their numbers on failure.
        EXPECT_EQ(std::vector<int>({s.x, s.y, s.w, s.h}), std::vector<int>({0, 0, row.width, row.height}));
        const DFBRectangle& d = x.rig.plugin->destinationRect;
        const DFBRectangle& e = row.destination;
        EXPECT_EQ(std::vector<int>({d.x, d.y, d.w, d.h}), std::vector<int>({e.x, e.y, e.w, e.h}));

        // On the layer: the bitmap's colour inside the destination (clipped
        // to the layer), nothing outside.
        const standin::graphics::LayerPixels px = x.rig.shown();
        ASSERT_EQ(px.width, 1920u);
        // Only x is clipped, because every row's destination fits the layer vertically. The widest
        // runs from -1065 to 2985 and becomes 0 to 1920.
        const int x0 = std::max(e.x, 0), x1 = std::min(e.x + e.w, 1920), y0 = e.y, y1 = e.y + e.h;
        EXPECT_EQ(px.at(static_cast<u32>(x0), static_cast<u32>(y0)), 0xFF0000FFu);
        EXPECT_EQ(px.at(static_cast<u32>(x1 - 1), static_cast<u32>(y1 - 1)), 0xFF0000FFu);
        // Points off the layer are skipped. For the bitmap wider than the layer, the points above,
        // left and right all fall outside, so only the one below, at y 108, is checked.
        const auto clearAt = [&](int cx, int cy) {
            if (cx < 0 || cy < 0 || cx >= 1920 || cy >= 1080) return;
            EXPECT_EQ(px.at(static_cast<u32>(cx), static_cast<u32>(cy)), 0u) << cx << "," << cy;
        };
        clearAt(x0, y0 - 1);
        clearAt(x0, y1);
        clearAt(x0 - 1, y0);
        clearAt(x1, y0);
    }
}

}  // namespace
