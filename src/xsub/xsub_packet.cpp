/*
 * Turns the head of one bitmap-subtitle packet into checked fields, colours and times, and works
 * out where the bitmap goes on the layer. ReadHeader fills the header, then checks limits, offsets
 * and time order in the sequence its reader expects. Place scales a bitmap from the video's
 * reference frame to the layer, and ClipToLayer takes that placement and cuts source and
 * destination together. Nothing is kept between calls.
 */
#include "xsub/xsub_packet.h"

#include <algorithm>
#include <cstring>

#include "util/byte_reader.h"
#include "util/log.h"

namespace xsub {
namespace {

constexpr u32 kFieldsAt = kTimeTextBytes;  // seven little-endian u16
// The times take bytes 1 to 12 and 14 to 25 of the 27-byte text; bytes 0, 13 and 26 are copied but
// not checked.
constexpr u32 kStartTextAt = 1;
constexpr u32 kEndTextAt = 14;

const char* Prefix(Reader reader) { return reader == Reader::Dst ? "DST" : "MST"; }

bool Digit(char c) { return c >= '0' && c <= '9'; }
// The caller must have checked that all `n` characters are digits.
u32 Number(const char* s, int n) {
    u32 v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + static_cast<u32>(s[i] - '0');
    return v;
}

// The plug-in has always named the first field out of its limit, the decoder
// only that the header failed.
bool FieldsInLimits(const XsubHeader& h, Reader reader) {
    struct Limit {
        u16 value;
        u32 bound;  // the largest value allowed
        const char* name;
    };
    // Sizes may equal the layer's, positions must stay one below. A size of 0 passes here, and
    // left is not compared with right, nor top with bottom.
    const Limit limits[] = {
        {h.width, kLayerWidth, "width"},
        {h.height, kLayerHeight, "height"},
        {h.left, kLayerWidth - 1, "left position"},
        {h.top, kLayerHeight - 1, "top position"},
        {h.right, kLayerWidth - 1, "right position"},
        {h.bottom, kLayerHeight - 1, "bottom position"},
    };
    for (const Limit& l : limits) {
        if (l.value <= l.bound) continue;
        if (reader == Reader::Mst)
            AppLog("MST Subtitle invalid %s %u\n", l.name, static_cast<unsigned>(l.value));
        return false;
    }
    return true;
}

}  // namespace

// "01:02:03.500" is 3723500 ms and gives 167557500 ticks.
u32 TimeTicks(const char* t, Reader reader) {
    const char* failed = nullptr;
    if (t[2] != ':')
        failed = "2";
    else if (t[5] != t[2])
        failed = "5";
    else if (t[8] != '.')
        failed = "8";
    else
        for (int i : {0, 1, 3, 4, 6, 7, 9, 10, 11})
            if (!Digit(t[i])) failed = "num";
    if (failed) {
        AppLog("%s Subtitle duration corrupted %s", Prefix(reader), failed);
        return 0;
    }
    // Minutes and seconds are taken as written, 99 included; 99 hours still
    // fit the 32-bit count.
    const u32 ms =
        Number(t, 2) * 3600000u + Number(t + 3, 2) * 60000u + Number(t + 6, 2) * 1000u + Number(t + 9, 3);
    return ms * kTicksPerMs;
}

ReadResult ReadHeader(std::span<const u8> bytes, u32 packetSize, const XsubRules& rules, XsubHeader& out) {
    // Cleared first, so a Short result leaves no values from an earlier packet.
    out = XsubHeader{};
    const u32 headerBytes = rules.alphaForm ? kBitmapStartAlpha : kBitmapStartPlain;
    const bool dst = rules.reader == Reader::Dst;
    if (bytes.size() < headerBytes || packetSize < headerBytes) {
        if (dst)
            AppLog("DST Subtitle header validation failed");
        else
            AppLog("MST Subtitle packet of %u bytes is shorter than its header\n", packetSize);
        return ReadResult::Short;
    }
    ByteReader r(bytes.first(headerBytes));
    std::memcpy(out.timeText, bytes.data(), kTimeTextBytes);
    r.skip(kFieldsAt);
    u16* const fields[] = {&out.width,  &out.height,           &out.left, &out.top, &out.right,
                           &out.bottom, &out.bottomFieldOffset};
    for (u16* f : fields) *f = r.le16();
    for (int i = 0; i < 4; ++i) {
        out.colours[i].r = r.be8();
        out.colours[i].g = r.be8();
        out.colours[i].b = r.be8();
        // Without alpha bytes, colour 0 is the transparent background and the other three are
        // opaque; the alpha form overwrites these values below.
        out.colours[i].a = i == 0 ? 0 : 255;
    }
    if (rules.alphaForm)
        for (XsubColour& c : out.colours) {
            c.a = r.be8();
            if (rules.premultiply == Premultiply::AllOfAlpha) {
                c.r = static_cast<u8>(c.r * c.a >> 8);
                c.g = static_cast<u8>(c.g * c.a >> 8);
                c.b = static_cast<u8>(c.b * c.a >> 8);
            }
        }
    out.bitmapStart = static_cast<u16>(headerBytes);

    // The decoder reads its times before it checks the header, the plug-in
    // after: each logs a corrupted time where it always did.
    if (dst) {
        out.start = TimeTicks(out.timeText + kStartTextAt, rules.reader);
        out.end = TimeTicks(out.timeText + kEndTextAt, rules.reader);
    }
    const bool fields_ok = FieldsInLimits(out, rules.reader);
    // Added in 32 bits, since 57 + 65535 would not fit the u16 fields. The bottom field must start
    // inside the packet: 53 + 100 is refused for 153 bytes and accepted for 154.
    const bool offsets_ok = u32{out.bitmapStart} + out.bottomFieldOffset < packetSize;
    const bool order_ok = !rules.startBeforeEnd || out.start < out.end;
    if (dst) {
        if (!fields_ok || !offsets_ok || !order_ok) {
            AppLog("DST Subtitle header validation failed");
            // BadOrder is reported only when the order is the sole failure.
            return fields_ok && offsets_ok ? ReadResult::BadOrder : ReadResult::BadHeader;
        }
        return ReadResult::Ok;
    }
    if (!fields_ok) return ReadResult::BadHeader;
    if (!offsets_ok) {
        AppLog("MST Subtitle invalid field offsets");
        return ReadResult::BadHeader;
    }
    // Reached only with good fields and offsets, so after BadHeader the plug-in's start and end
    // are still 0.
    out.start = TimeTicks(out.timeText + kStartTextAt, rules.reader);
    out.end = TimeTicks(out.timeText + kEndTextAt, rules.reader);
    // A malformed time counts as 0 here: a bad end is refused whenever the rule is on, a bad start
    // passes if the end is above 0.
    if (rules.startBeforeEnd && out.start >= out.end) return ReadResult::BadOrder;
    return ReadResult::Ok;
}

// Both dimensions must fit a step: 720 x 480 gives 640 x 480, but 720 x 600 already gives 960 x
// 720.
Frame ReferenceFrame(u32 w, u32 h) {
    if (w <= 720 && h <= 576) return {640, 480};
    if (w <= 1280 && h <= 720) return {960, 720};
    return {1440, 1080};
}

// For a 640 x 480 video the scale is min(3, 2.25) = 2.25, so the picture is 1440 x 1080. A 320 x
// 60 bitmap at top 400 becomes 720 x 135 at x 600, y 900. No vertical centring is added to y.
Placement Place(u32 videoWidth, u32 videoHeight, u32 width, u32 height, u32 top) {
    // A size of 0 would scale without bound; such a stream is taken as
    // full-size video, the frame its coordinates most likely are in.
    if (videoWidth == 0 || videoHeight == 0) {
        videoWidth = kLayerWidth;
        videoHeight = kLayerHeight;
    }
    // Single precision throughout, as the coordinates have always been
    // computed: 400 / 480 x 1080 lands on 900 in it.
    const float s = std::min(static_cast<float>(kLayerWidth) / static_cast<float>(videoWidth),
                             static_cast<float>(kLayerHeight) / static_cast<float>(videoHeight));
    const auto sw = static_cast<u32>(static_cast<float>(videoWidth) * s);
    const auto sh = static_cast<u32>(static_cast<float>(videoHeight) * s);
    const Frame ref = ReferenceFrame(videoWidth, videoHeight);
    Placement p;
    p.w = static_cast<u32>(static_cast<float>(sw) * (static_cast<float>(width) / static_cast<float>(ref.w)));
    p.h = static_cast<u32>(static_cast<float>(sh) * (static_cast<float>(height) / static_cast<float>(ref.h)));
    p.y = static_cast<i32>((static_cast<float>(top) / static_cast<float>(ref.h)) * static_cast<float>(sh));
    // Signed arithmetic, because a bitmap wider than the layer needs a negative x: a width of 3840
    // gives -960.
    p.x = (static_cast<i32>(kLayerWidth) - static_cast<i32>(p.w)) / 2;
    return p;
}

Blit ClipToLayer(u32 width, u32 height, const Placement& p) {
    Blit b;
    // Leaves both rectangles empty and keeps the divisions by p.w and p.h below from dividing by
    // zero.
    if (width == 0 || height == 0 || p.w == 0 || p.h == 0) return b;
    // 64-bit: a width up to 1920 scaled by up to 3 times the layer still
    // multiplies by a layer coordinate without wrapping.
    const i64 x0 = std::max<i64>(p.x, 0), y0 = std::max<i64>(p.y, 0);
    const i64 x1 = std::min<i64>(i64{p.x} + p.w, kLayerWidth),
              y1 = std::min<i64>(i64{p.y} + p.h, kLayerHeight);
    if (x1 <= x0 || y1 <= y0) return b;
    b.destination = {static_cast<i32>(x0), static_cast<i32>(y0), static_cast<i32>(x1 - x0),
                     static_cast<i32>(y1 - y0)};
    // Maps the visible edges back to bitmap pixels, the near edge rounded down and the far edge
    // up, so partly visible pixels are kept. A 1920-wide bitmap placed at x -960 with width 3840
    // shows its columns 480 to 1439. The minimum of 1 keeps the source from being empty.
    const i64 sx0 = (x0 - p.x) * width / p.w, sy0 = (y0 - p.y) * height / p.h;
    const i64 sx1 = ((x1 - p.x) * width + p.w - 1) / p.w, sy1 = ((y1 - p.y) * height + p.h - 1) / p.h;
    b.source = {static_cast<i32>(sx0), static_cast<i32>(sy0), static_cast<i32>(std::max<i64>(sx1 - sx0, 1)),
                static_cast<i32>(std::max<i64>(sy1 - sy0, 1))};
    return b;
}

// The shift divides by 256, not 255, so an opaque 255 would drop to 254; returning early avoids
// that. At alpha 128, a component of 200 becomes 100.
XsubColour PremultipliedBelowOpaque(XsubColour c) {
    if (c.a == 255) return c;
    return {c.a, static_cast<u8>(c.r * c.a >> 8), static_cast<u8>(c.g * c.a >> 8),
            static_cast<u8>(c.b * c.a >> 8)};
}

}  // namespace xsub
