// The XSUB packet's shared reading: the time text, the header limits with
// each reader's lines, the colours by rule, and the placement on the layer.
#include "xsub/xsub_packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "recorders/log_capture.h"

namespace {

using xsub::Premultiply;
using xsub::Reader;
using xsub::ReadResult;
using xsub::XsubHeader;
using xsub::XsubRules;

struct Fields {
    u16 width = 16, height = 4, left = 0, top = 0, right = 15, bottom = 3, bottomOffset = 2;
};

// A header as a muxer writes it, then `tail` bytes of coded bitmap.
std::vector<u8> Packet(const std::string& text, Fields f, const std::vector<u8>& rgb,
                       const std::vector<u8>& alpha, u32 tail = 8) {
    std::vector<u8> p(27, ' ');
    std::memcpy(p.data(), text.data(), std::min<size_t>(text.size(), 27));
    for (u16 v : {f.width, f.height, f.left, f.top, f.right, f.bottom, f.bottomOffset}) {
        p.push_back(static_cast<u8>(v));
        p.push_back(static_cast<u8>(v >> 8));
    }
    p.insert(p.end(), rgb.begin(), rgb.end());
    p.insert(p.end(), alpha.begin(), alpha.end());
    p.resize(p.size() + tail, 0);
    return p;
}
const std::string kTimes = "[00:00:01.500-00:00:03.000]";
const std::vector<u8> kRgb = {1, 2, 3, 200, 100, 50, 255, 255, 255, 10, 20, 30};

TEST(XsubTime, TextsToTicksAndTheFirstFailedCheckByReader) {
    struct Row {
        const char* text;
        u32 ticks;
        const char* line;  // after "<reader> Subtitle duration corrupted "
    } rows[] = {
        {"00:00:01.500", 67500, nullptr},
        {"00:00:03.000", 135000, nullptr},
        {"01:02:03.004", (3600000u + 120000u + 3000u + 4u) * 45u, nullptr},
        {"00:99:99.999", (99u * 60000u + 99u * 1000u + 999u) * 45u, nullptr},  // not range-checked
        {"00-00:01.500", 0, "2"},
        {"00:00-01.500", 0, "5"},
        {"00-00-01.500", 0, "2"},
        {"00:00:01,500", 0, "8"},
        {"0a:00:01.500", 0, "num"},
        {"00:00:01.50x", 0, "num"},
        {"00;00;01.500", 0, "2"},  // equal separators that are not ':'
    };
    for (const Row& row : rows)
        for (Reader reader : {Reader::Dst, Reader::Mst}) {
            SCOPED_TRACE(row.text);
            LogCapture log;
            EXPECT_EQ(xsub::TimeTicks(row.text, reader), row.ticks);
            const std::string prefix = reader == Reader::Dst ? "DST" : "MST";
            if (row.line)
                EXPECT_EQ(log.count(prefix + " Subtitle duration corrupted " + row.line), 1u) << log.text();
            else
                EXPECT_FALSE(log.contains("corrupted")) << log.text();
        }
}

TEST(XsubHeader, FieldsColoursAndTimesOfBothForms) {
    const XsubRules plain{Reader::Dst, false, Premultiply::None, true};
    XsubHeader h;
    std::vector<u8> p = Packet(kTimes, {}, kRgb, {});
    ASSERT_EQ(xsub::ReadHeader(p, static_cast<u32>(p.size()), plain, h), ReadResult::Ok);
    EXPECT_EQ(h.width, 16);
    EXPECT_EQ(h.height, 4);
    EXPECT_EQ(h.right, 15);
    EXPECT_EQ(h.bottomFieldOffset, 2);
    EXPECT_EQ(h.bitmapStart, 53);
    EXPECT_EQ(h.start, 67500u);
    EXPECT_EQ(h.end, 135000u);
    EXPECT_EQ(std::string(h.timeText, 27), kTimes);

    // Colours: {alpha, red}: without alpha 0 is transparent, the rest opaque;
    // the decoder keeps the packet's values for drawing, the plug-in
    // multiplies all four of the alpha form (255 x 255 >> 8 = 254).
    const std::vector<u8> alpha = {0, 128, 255, 64};
    const std::vector<u8> bright = {0, 0, 0, 200, 0, 0, 255, 0, 0, 100, 0, 0};
    struct Row {
        const char* name;
        XsubRules rules;
        bool alphaBytes;
        u8 a[4];
        u8 r[4];
    } rows[] = {
        {"decoder, plain",
         {Reader::Dst, false, Premultiply::None, true},
         false,
         {0, 255, 255, 255},
         {0, 200, 255, 100}},
        {"decoder, alpha",
         {Reader::Dst, true, Premultiply::None, true},
         true,
         {0, 128, 255, 64},
         {0, 200, 255, 100}},
        {"plug-in, plain",
         {Reader::Mst, false, Premultiply::AllOfAlpha, false},
         false,
         {0, 255, 255, 255},
         {0, 200, 255, 100}},
        {"plug-in, alpha",
         {Reader::Mst, true, Premultiply::AllOfAlpha, false},
         true,
         {0, 128, 255, 64},
         {0, 100, 254, 25}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        p = Packet(kTimes, {}, bright, row.alphaBytes ? alpha : std::vector<u8>{});
        ASSERT_EQ(xsub::ReadHeader(p, static_cast<u32>(p.size()), row.rules, h), ReadResult::Ok);
        EXPECT_EQ(h.bitmapStart, row.alphaBytes ? 57 : 53);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(h.colours[i].a, row.a[i]) << i;
            EXPECT_EQ(h.colours[i].r, row.r[i]) << i;
        }
    }
}

TEST(XsubHeader, DrawingPremultipliesBelowOpaqueOnly) {
    struct Row {
        u8 a, r, expected;
    } rows[] = {{128, 200, 100}, {255, 200, 200}, {0, 200, 0}, {254, 255, 253}};
    for (const Row& row : rows) {
        const xsub::XsubColour c = xsub::PremultipliedBelowOpaque({row.a, row.r, row.r, row.r});
        EXPECT_EQ(c.a, row.a);
        EXPECT_EQ(c.r, row.expected) << int(row.a) << " " << int(row.r);
        EXPECT_EQ(c.b, row.expected);
    }
}

TEST(XsubHeader, LimitsRefuseWithEachReadersLines) {
    struct Row {
        const char* name;
        Fields f;
        const char* mstLine;
    } rows[] = {
        {"width 1921", {1921, 4, 0, 0, 15, 3, 2}, "MST Subtitle invalid width 1921"},
        {"height 1081", {16, 1081, 0, 0, 15, 3, 2}, "MST Subtitle invalid height 1081"},
        {"left 1920", {16, 4, 1920, 0, 15, 3, 2}, "MST Subtitle invalid left position 1920"},
        {"top 1080", {16, 4, 0, 1080, 15, 3, 2}, "MST Subtitle invalid top position 1080"},
        {"right 1920", {16, 4, 0, 0, 1920, 3, 2}, "MST Subtitle invalid right position 1920"},
        {"bottom 1080", {16, 4, 0, 0, 15, 1080, 2}, "MST Subtitle invalid bottom position 1080"},
        // 53 + 8 bytes of bitmap: an offset of 8 reaches the packet's end.
        {"bottom field at the end", {16, 4, 0, 0, 15, 3, 8}, "MST Subtitle invalid field offsets"},
        {"bottom field far out", {16, 4, 0, 0, 15, 3, 0xFFFF}, "MST Subtitle invalid field offsets"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<u8> p = Packet(kTimes, row.f, kRgb, {});
        XsubHeader h;
        {
            LogCapture log;
            EXPECT_EQ(xsub::ReadHeader(p, static_cast<u32>(p.size()),
                                       {Reader::Dst, false, Premultiply::None, true}, h),
                      ReadResult::BadHeader);
            EXPECT_EQ(log.count("DST Subtitle header validation failed"), 1u);
            EXPECT_FALSE(log.contains("MST"));
        }
        {
            LogCapture log;
            EXPECT_EQ(xsub::ReadHeader(p, static_cast<u32>(p.size()),
                                       {Reader::Mst, false, Premultiply::AllOfAlpha, false}, h),
                      ReadResult::BadHeader);
            EXPECT_EQ(log.count(row.mstLine), 1u) << log.text();
            EXPECT_EQ(log.count("MST Subtitle"), 1u) << log.text();
        }
    }
    // The largest values inside the limits pass.
    const std::vector<u8> p = Packet(kTimes, {1920, 1080, 1919, 1079, 1919, 1079, 7}, kRgb, {});
    XsubHeader h;
    EXPECT_EQ(
        xsub::ReadHeader(p, static_cast<u32>(p.size()), {Reader::Dst, false, Premultiply::None, true}, h),
        ReadResult::Ok);
}

TEST(XsubHeader, ShortPacketsOrderAndTimesOfAFailedHeader) {
    XsubHeader h;
    const XsubRules dst{Reader::Dst, true, Premultiply::None, true};
    // 56 bytes: the plain header fits, the alpha form's does not.
    std::vector<u8> p = Packet(kTimes, {}, kRgb, {}, 3);
    ASSERT_EQ(p.size(), 56u);
    {
        LogCapture log;
        EXPECT_EQ(xsub::ReadHeader(p, 56, dst, h), ReadResult::Short);
        EXPECT_EQ(log.count("DST Subtitle header validation failed"), 1u);
        EXPECT_EQ(xsub::ReadHeader(std::span<const u8>(p).first(20), 20,
                                   {Reader::Mst, false, Premultiply::AllOfAlpha, false}, h),
                  ReadResult::Short);
        EXPECT_TRUE(log.contains("MST Subtitle packet of 20 bytes is shorter than its header"));
    }
    // The plug-in reads a header copy of the first 53 bytes of a longer atom.
    p = Packet(kTimes, {16, 4, 0, 0, 15, 3, 100}, kRgb, {}, 200);
    EXPECT_EQ(xsub::ReadHeader(std::span<const u8>(p).first(53), static_cast<u32>(p.size()),
                               {Reader::Mst, false, Premultiply::AllOfAlpha, false}, h),
              ReadResult::Ok);
    EXPECT_EQ(h.bottomFieldOffset, 100);

    // End before start: the decoder refuses it unless immediate, the plug-in
    // takes it. A malformed end is 0, so it fails the order.
    for (const std::string text :
         {"[00:00:03.000-00:00:01.500]", "[00:00:01.500-00:00:01.500]", "[00:00:01.500-00:00:03,000]"}) {
        SCOPED_TRACE(text);
        p = Packet(text, {}, kRgb, {});
        LogCapture log;
        EXPECT_EQ(
            xsub::ReadHeader(p, static_cast<u32>(p.size()), {Reader::Dst, false, Premultiply::None, true}, h),
            ReadResult::BadOrder);
        EXPECT_EQ(log.count("DST Subtitle header validation failed"), 1u);
        EXPECT_EQ(xsub::ReadHeader(p, static_cast<u32>(p.size()),
                                   {Reader::Dst, false, Premultiply::None, false}, h),
                  ReadResult::Ok);
        EXPECT_EQ(xsub::ReadHeader(p, static_cast<u32>(p.size()),
                                   {Reader::Mst, false, Premultiply::AllOfAlpha, false}, h),
                  ReadResult::Ok);
    }
    // The decoder reads its times before the limits, the plug-in after.
    p = Packet("[00:00:01,500-00:00:03.000]", {1921}, kRgb, {});
    LogCapture log;
    (void)xsub::ReadHeader(p, static_cast<u32>(p.size()), {Reader::Dst, false, Premultiply::None, true}, h);
    (void)xsub::ReadHeader(p, static_cast<u32>(p.size()),
                           {Reader::Mst, false, Premultiply::AllOfAlpha, false}, h);
    EXPECT_EQ(log.count("DST Subtitle duration corrupted 8"), 1u);
    EXPECT_FALSE(log.contains("MST Subtitle duration corrupted"));
}

TEST(XsubPlacement, ScaledCentredRowsAndTheirClipping) {
    struct Row {
        const char* name;
        u32 vw, vh, width, height, top;
        xsub::Placement expected;
    } rows[] = {
        {"720 x 576 example", 720, 576, 640, 100, 400, {285, 900, 1350, 225}},
        {"1280 x 720", 1280, 720, 480, 72, 600, {480, 900, 960, 108}},
        {"1920 x 1080", 1920, 1080, 1440, 108, 972, {0, 972, 1920, 108}},
        {"0 x 0 as full size", 0, 0, 720, 54, 540, {480, 540, 960, 54}},
        {"width 0 only", 0, 576, 720, 54, 540, {480, 540, 960, 54}},
        {"wider than the layer", 720, 576, 1920, 40, 440, {-1065, 990, 4050, 90}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const xsub::Placement p = xsub::Place(row.vw, row.vh, row.width, row.height, row.top);
        EXPECT_EQ(p.x, row.expected.x);
        EXPECT_EQ(p.y, row.expected.y);
        EXPECT_EQ(p.w, row.expected.w);
        EXPECT_EQ(p.h, row.expected.h);
    }
    // Clipping keeps the destination in the layer and the source in step.
    xsub::Blit b = xsub::ClipToLayer(1920, 40, xsub::Place(720, 576, 1920, 40, 440));
    EXPECT_EQ(b.destination.x, 0);
    EXPECT_EQ(b.destination.w, 1920);
    EXPECT_EQ(b.destination.y, 990);
    EXPECT_EQ(b.destination.h, 90);
    EXPECT_EQ(b.source.x, 1065 * 1920 / 4050);
    EXPECT_LE(b.source.x + b.source.w, 1920);
    EXPECT_EQ(b.source.h, 40);
    // Bottom edge: 1079 of 1080 rows start inside; the source keeps its rows.
    b = xsub::ClipToLayer(100, 100, {10, 1000, 200, 200});
    EXPECT_EQ(b.destination.h, 80);
    EXPECT_EQ(b.source.h, 40);
    EXPECT_TRUE(xsub::ClipToLayer(100, 100, {10, 1080, 200, 200}).destination.empty());
    EXPECT_TRUE(xsub::ClipToLayer(100, 0, {10, 10, 200, 0}).destination.empty());
    // Unclipped: the whole bitmap to its placement.
    b = xsub::ClipToLayer(640, 80, xsub::Place(720, 576, 640, 80, 400));
    EXPECT_EQ(b.source.w, 640);
    EXPECT_EQ(b.source.h, 80);
    EXPECT_EQ(b.destination.x, 285);
    EXPECT_EQ(b.destination.h, 180);
}

}  // namespace
