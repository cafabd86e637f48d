// The decoder's drawing: its field decoder over a table of codes, the
// palette it loads, and where a packet lands on the layer.
#include <directfb.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dst/dst_internal.h"
#include "dst_rig.h"
#include "fixtures/xsub_packet_writer.h"
#include "recorders/log_capture.h"

namespace {

using dst_test::Build;
using dst_test::DstRig;
using dst_test::Of;

// Codes as nibbles; each line's codes start on a byte.
std::vector<u8> Codes(std::initializer_list<std::initializer_list<std::pair<u32, u32>>> lines) {
    spuunit::NibbleWriter w;
    for (const auto& line : lines) {
        for (const auto& [code, nibbles] : line) w.Put(code, nibbles);
        w.Align();
    }
    return w.Take();
}
std::pair<u32, u32> Rl(u32 run, u32 value, u32 nibbles) { return {run << 2 | value, nibbles}; }

std::string Indices(const std::vector<u8>& surface, u32 pitch, u32 row, u32 width) {
    std::string s;
    for (u32 x = 0; x < width; ++x) {
        const u8 v = surface[row * pitch + x];
        s += v == 255 ? '.' : static_cast<char>('0' + v);
    }
    return s;
}

TEST(DstRunLength, FieldCodesTable) {
    constexpr u32 kPitch = 16, kRows = 8;
    struct Case {
        const char* name;
        std::vector<u8> code;
        u32 width, lines;
        int result;
        std::vector<std::string> rows;  // every other row from row 0; '.' undecoded
        const char* logged;
    } cases[] = {
        {"each code length",
         Codes({{Rl(3, 1, 1), Rl(5, 2, 2), Rl(2, 3, 1)}, {Rl(10, 0, 2)}}),
         10,
         2,
         0,
         {"1112222233", "0000000000"},
         nullptr},
        {"fill to the line end after runs",
         Codes({{Rl(2, 1, 1), Rl(0, 3, 4)}}),
         12,
         1,
         0,
         {"113333333333"},
         nullptr},
        {"16-bit code with a run below 64 fills the line",
         Codes({{Rl(1, 2, 1), Rl(5, 1, 4)}}),
         12,
         1,
         0,
         {"211111111111"},
         nullptr},
        {"12-bit run", Codes({{Rl(16, 2, 3)}}), 16, 1, 0, {"2222222222222222"}, nullptr},
        {"run past the line end is cut and the field fails",
         Codes({{Rl(6, 1, 2)}, {Rl(4, 2, 2)}}),
         4,
         2,
         1,
         {"1111", "...."},
         nullptr},
        {"reading past the data fails at once",
         Codes({{Rl(2, 1, 1)}}),
         6,
         1,
         1,
         {"11...."},
         "RLE decode exceeded input data"},
        {"a line that ends on the data's last byte passes",
         Codes({{Rl(3, 1, 1), Rl(1, 2, 1)}}),
         4,
         1,
         0,
         {"1112"},
         nullptr},
        {"three lines of a field",
         Codes({{Rl(2, 1, 1)}, {Rl(2, 2, 1)}, {Rl(2, 3, 1)}}),
         2,
         3,
         0,
         {"11", "22", "33"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The packet is the code alone, so the field's end is the packet's end.
        std::vector<u8> surface(kPitch * kRows, 255);
        LogCapture log;
        EXPECT_EQ(DSTRenderDecodeRLE(c.code.data(), static_cast<u32>(c.code.size()), 0, surface.data(),
                                     kPitch, kRows, 0, c.width, c.lines),
                  c.result);
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(Indices(surface, kPitch, 2 * i, c.width), c.rows[i]) << i;
        for (u32 r = 1; r < kRows; r += 2)
            EXPECT_EQ(Indices(surface, kPitch, r, kPitch), std::string(kPitch, '.'));
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
    }
    // Only inside the surface: rows past it fail, widths past the pitch are cut.
    std::vector<u8> surface(4 * 2, 255);
    const std::vector<u8> code = Codes({{Rl(8, 1, 2)}, {Rl(8, 1, 2)}});
    EXPECT_EQ(
        DSTRenderDecodeRLE(code.data(), static_cast<u32>(code.size()), 0, surface.data(), 4, 2, 1, 8, 2), 1);
    EXPECT_EQ(Indices(surface, 4, 1, 4), "1111");
    EXPECT_EQ(Indices(surface, 4, 0, 4), "....");
}

// The rows of the plug-in's run-length table (tests/unit/mst/mst_xsub_test.cpp,
// same names, same codes) with the decoder's results beside the plug-in's:
// the decoder cuts a run at the line end and fails the field, fills the
// line for a 16-bit run below 64, fails a field that needs bytes past the
// packet, and keeps what it decoded; the plug-in shows nothing of a failed
// decoding.
std::vector<xsub::Line> Runs(std::initializer_list<u8> colours) {
    std::vector<xsub::Line> lines;
    for (u8 c : colours) lines.push_back({{8, c, 2}});
    return lines;
}

TEST(DstRunLength, ThePlugInsRowsWithTheDecodersResults) {
    struct Row {
        const char* name;
        u16 width, height;
        std::vector<xsub::Line> top, bottom;
        int result;                     // 0 both fields decoded
        const char* logged;             // the decoder's line, or null
        std::vector<std::string> rows;  // the decoder's indices; '.' never reached
    };
    const Row rows[] = {
        // The plug-in: "1111122222".
        {"a 16-bit code of a run below 64 is that run",
         10,
         1,
         {{{5, 1, 4}, {5, 2, 4}}},
         {},
         0,
         nullptr,
         {"1111111111"}},
        {"3 lines: two top, one bottom",
         8,
         3,
         Runs({1, 2}),
         Runs({3}),
         0,
         nullptr,
         {"11111111", "33333333", "22222222"}},
        {"height 1: the top field alone", 8, 1, Runs({2}), Runs({3}), 0, nullptr, {"22222222"}},
        // The plug-in: nothing, for this row and the next.
        {"a run past the line end fails",
         8,
         2,
         {{{6, 1, 2}, {3, 2, 1}}},
         Runs({3}),
         1,
         "RLE decode error field top",
         {"11111122", "........"}},
        {"a failing bottom field shows nothing",
         8,
         4,
         Runs({1, 2}),
         {{{8, 3, 2}}, {{9, 3, 2}}},
         1,
         "RLE decode error field bottom",
         {"11111111", "33333333", "22222222", "33333333"}},
        // The plug-in: its reader gives zeros past the atom, a line of 0.
        {"reading past the data",
         8,
         4,
         Runs({1, 2}),
         {{{8, 3, 2}}},
         1,
         "RLE decode exceeded input data",
         {"11111111", "33333333", "22222222", "........"}},
    };
    constexpr u32 kPitch = 16, kRows = 8;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        xsub::Packet p = xsub::FromLines(row.width, row.height, row.top, row.bottom);
        if (p.bottom.empty()) p.bottom.push_back(0);  // the bottom field must start inside the packet
        const std::vector<u8> bytes = p.Bytes();
        xsub::XsubHeader h;
        ASSERT_EQ(xsub::ReadHeader(bytes, static_cast<u32>(bytes.size()), {xsub::Reader::Dst}, h),
                  xsub::ReadResult::Ok);
        std::vector<u8> surface(kPitch * kRows, 7);
        LogCapture log;
        EXPECT_EQ(DSTRenderDecodeFields(bytes.data(), static_cast<u32>(bytes.size()), h, surface.data(),
                                        kPitch, kRows),
                  row.result);
        for (size_t r = 0; r < row.rows.size(); ++r)
            EXPECT_EQ(Indices(surface, kPitch, r, row.width), row.rows[r]) << r;
        EXPECT_EQ(surface[kPitch * row.height], 7) << "nothing below the bitmap is written";
        if (row.logged) {
            EXPECT_TRUE(log.contains(row.logged)) << log.text();
        } else {
            EXPECT_EQ(log.text(), "");
        }
    }
}

// A bitmap through the decoder onto the layer, sampled at each pixel's cell.
struct Drawn {
    standin::graphics::LayerPixels layer;
    xsub::Blit blit;
    u32 at(u32 x, u32 y, u32 width, u32 height) const {
        const u32 lx = blit.destination.x + (2 * x + 1) * blit.destination.w / (2 * width);
        const u32 ly = blit.destination.y + (2 * y + 1) * blit.destination.h / (2 * height);
        return layer.at(lx, ly);
    }
};

TEST(DstDraw, FieldsInterleaveAndAFailedFieldShowsWhatDecoded) {
    DstRig rig(true, 1920, 1080, true);
    spuunit::Bitmap b(8, 3);  // 2 top-field lines, 1 bottom-field line
    b.Fill(0, 0, 8, 1, 1).Fill(0, 1, 8, 1, 2).Fill(0, 2, 8, 1, 3);
    ASSERT_EQ(rig.Add(Build(Of(b, 100))), 0);
    DstRig::WaitMs(12);
    Drawn d{DstRig::Shown(), xsub::ClipToLayer(8, 3, xsub::Place(1920, 1080, 8, 3, 100))};
    EXPECT_EQ(d.at(0, 0, 8, 3), 0xFFFF0000u);
    EXPECT_EQ(d.at(7, 1, 8, 3), 0xFF00FF00u);
    EXPECT_EQ(d.at(4, 2, 8, 3), 0xFF0000FFu);

    // Height 1: one top line, no bottom field read.
    spuunit::Bitmap one(8, 1, 2);
    dst_test::PacketPlan s = Of(one, 100);
    s.bottom_field = {0x00};  // the bottom field must start inside the packet
    ASSERT_EQ(rig.Add(Build(s)), 0);
    DstRig::WaitMs(12);
    d = {DstRig::Shown(), xsub::ClipToLayer(8, 1, xsub::Place(1920, 1080, 8, 1, 100))};
    EXPECT_EQ(d.at(3, 0, 8, 1), 0xFF00FF00u);

    // A run past the line end in the bottom field: the top field's rows and
    // the cut run show; the rest was never reached and is transparent.
    s = Of(b, 100);
    s.bottom_field = Codes({{Rl(3, 1, 1), Rl(9, 3, 2)}});
    LogCapture log;
    ASSERT_EQ(rig.Add(Build(s)), 0);
    DstRig::WaitMs(12);
    EXPECT_TRUE(log.contains("RLE decode error field bottom")) << log.text();
    d = {DstRig::Shown(), xsub::ClipToLayer(8, 3, xsub::Place(1920, 1080, 8, 3, 100))};
    EXPECT_EQ(d.at(0, 0, 8, 3), 0xFFFF0000u);
    EXPECT_EQ(d.at(1, 1, 8, 3), 0xFFFF0000u);
    EXPECT_EQ(d.at(6, 1, 8, 3), 0xFF0000FFu) << "the cut run";
    EXPECT_EQ(d.at(0, 2, 8, 3), 0xFF0000FFu);
    // A failed top field skips the bottom one: its rows stay transparent.
    s = Of(b, 100);
    s.top_field = Codes({{Rl(2, 1, 1)}});  // ends after 2 of 8 pixels of line 0
    s.bottomOffset = -1;
    log.clear();
    ASSERT_EQ(rig.Add(Build(s)), 0);
    DstRig::WaitMs(12);
    EXPECT_TRUE(log.contains("RLE decode error field top")) << log.text();
    EXPECT_FALSE(log.contains("field bottom"));
    d = {DstRig::Shown(), xsub::ClipToLayer(8, 3, xsub::Place(1920, 1080, 8, 3, 100))};
    EXPECT_EQ(d.at(1, 1, 8, 3), 0u);
}

TEST(DstDraw, ColoursByFormTable) {
    // {alpha, red} of colour 1 in the packet, and what the palette and the
    // plain form's copy give.
    struct Row {
        const char* name;
        bool alphaForm;
        u8 a0, a1, r1;
        u8 paletteA1, paletteR1;
        u32 paletteEntry0;
    } rows[] = {
        {"alpha 128 red 200", true, 0, 128, 200, 128, 100, 0u},
        {"alpha 255 keeps red", true, 0, 255, 200, 255, 200, 0u},
        {"alpha form colour 0 opaque", true, 255, 255, 200, 255, 200, 0xFF0A1400u},
        {"plain: colour 0 transparent, 1 opaque", false, 0, 0, 200, 255, 200, 0u},
    };
    DstRig rig(false, 1920, 1080, true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rig.settings.alphaForm = row.alphaForm ? 1 : 0;
        ASSERT_EQ(DSTOpen(rig.handle, &rig.settings), 0);
        spuunit::Bitmap b(16, 2, 1);
        b.Fill(0, 1, 16, 1, 0);
        dst_test::PacketPlan s = Of(b, 10);
        s.alphaForm = row.alphaForm;
        s.colours[0] = {10, 20, 0, row.a0};
        s.colours[1] = {row.r1, 0, 0, row.a1};
        ASSERT_EQ(rig.Add(Build(s)), 0);
        DstRig::WaitMs(12);
        DFBColor entries[256];
        ASSERT_EQ(dst_render::dstpalette->GetEntries(dst_render::dstpalette, entries, 256, 0), DFB_OK);
        EXPECT_EQ(entries[1].a, row.paletteA1);
        EXPECT_EQ(entries[1].r, row.paletteR1);
        const u32 e0 =
            static_cast<u32>(entries[0].a) << 24 | entries[0].r << 16 | entries[0].g << 8 | entries[0].b;
        EXPECT_EQ(e0, row.paletteEntry0);
        EXPECT_EQ(entries[255].a, 0) << "entry 255 is never set";
        if (!row.alphaForm) {
            // The copy puts the palette's colour on the layer as it is.
            Drawn d{DstRig::Shown(), xsub::ClipToLayer(16, 2, xsub::Place(1920, 1080, 16, 2, 10))};
            EXPECT_EQ(d.at(5, 0, 16, 2), 0xFFC80000u);
            EXPECT_EQ(d.at(5, 1, 16, 2), 0u);
        }
        ASSERT_EQ(DSTClose(rig.handle), 0);
    }
}

TEST(DstDraw, PlacementRowsOnTheLayer) {
    struct Row {
        const char* name;
        u32 vw, vh;
        u16 width, height, top;
        i32 x, y;
        u32 w;
    } rows[] = {
        {"720 x 576", 720, 576, 640, 20, 400, 285, 900, 1350},
        {"1280 x 720", 1280, 720, 480, 20, 600, 480, 900, 960},
        {"1920 x 1080", 1920, 1080, 1440, 20, 972, 0, 972, 1920},
        {"0 x 0", 0, 0, 720, 20, 540, 480, 540, 960},
        {"wider than the layer", 720, 576, 1920, 20, 440, -1065, 990, 4050},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DstRig rig(false, row.vw, row.vh, true);
        ASSERT_EQ(DSTOpen(rig.handle, &rig.settings), 0);
        spuunit::Bitmap b(row.width, row.height, 1);
        ASSERT_EQ(rig.Add(Build(Of(b, row.top))), 0);
        DstRig::WaitMs(12);
        const standin::graphics::LayerPixels shown = DstRig::Shown();
        const u32 left = static_cast<u32>(std::max(row.x, 0));
        const u32 right = static_cast<u32>(std::min<i32>(row.x + static_cast<i32>(row.w), 1920));
        const u32 y = static_cast<u32>(row.y) + 2;
        EXPECT_EQ(shown.at(left, y), 0xFFFF0000u);
        EXPECT_EQ(shown.at(right - 1, y), 0xFFFF0000u);
        if (left > 0) {
            EXPECT_EQ(shown.at(left - 1, y), 0u);
        }
        if (right < 1920) {
            EXPECT_EQ(shown.at(right, y), 0u);
        }
        EXPECT_EQ(shown.at(left, static_cast<u32>(row.y) - 1), 0u);
    }
}

}  // namespace
