// One XSUB bitmap-subtitle packet as both of its readers take it: the DivX
// subtitle decoder (AVI packets, src/dst) and the container-subtitle
// manager's XSUB plug-in (src/mst). The time text, the seven header fields,
// the four colours and the placement on the 1920 x 1080 layer are read here
// once; what the two readers do differently is said by XsubRules, not by a
// second copy of the reading. The run-length decoders stay with their
// readers: they walk the code differently and fail differently.
#pragma once

#include <cstddef>
#include <span>

#include "util/types.h"

namespace xsub {

inline constexpr u32 kLayerWidth = 1920;
inline constexpr u32 kLayerHeight = 1080;
inline constexpr u32 kTimeTextBytes = 27;
inline constexpr u32 kBitmapStartPlain = 53;  // text, seven fields, 4 x RGB
inline constexpr u32 kBitmapStartAlpha = 57;  // and four alpha bytes
inline constexpr u32 kTicksPerMs = 45;        // times are 45 kHz ticks

// Which reader is reading: it chooses the log lines' opening ("DST ..." or
// "MST ...") and how a header failure is reported (one line for the decoder,
// one per field for the plug-in, as each has always logged).
enum class Reader : u8 { Dst, Mst };

// When RGB is multiplied by alpha.
enum class Premultiply : u8 {
    None,        // the packet's colours as they are (the decoder does it at drawing)
    AllOfAlpha,  // at reading, all four colours of the alpha form, alpha 255 too
};

struct XsubRules {
    Reader reader = Reader::Dst;
    bool alphaForm = false;  // the packet carries four alpha bytes after its palette
    Premultiply premultiply = Premultiply::None;
    bool startBeforeEnd = false;  // a packet whose start is not below its end is refused
};

// One colour in the order of a DirectFB palette entry.
struct XsubColour {
    u8 a = 0;
    u8 r = 0;
    u8 g = 0;
    u8 b = 0;
};

struct XsubHeader {
    char timeText[kTimeTextBytes] = {};
    u16 width = 0;
    u16 height = 0;
    u16 left = 0;
    u16 top = 0;
    u16 right = 0;
    u16 bottom = 0;
    u16 bottomFieldOffset = 0;  // from the start of the coded bitmap
    XsubColour colours[4];
    u32 start = 0;  // 45 kHz ticks; 0 when its text is malformed
    u32 end = 0;
    u16 bitmapStart = 0;  // 53 or 57: where the top field's code begins
};

enum class ReadResult : u8 {
    Ok,
    Short,      // fewer bytes than the header takes
    BadHeader,  // a field outside its limit, or the bottom field outside the packet
    BadOrder,   // start not below end, where the rules ask for it
};

// Reads a packet's header from `bytes` (at least the header's bytes; the rest
// of the packet need not be there) of a packet of `packetSize` bytes, and
// logs each failure with the reader's lines. Nothing is read past `bytes`.
ReadResult ReadHeader(std::span<const u8> bytes, u32 packetSize, const XsubRules& rules, XsubHeader& out);

// One 12-character time "hh:mm:ss.xxx" in 45 kHz ticks; a malformed one logs
// the reader's "Subtitle duration corrupted" line for the first check that
// failed and gives 0.
u32 TimeTicks(const char* text, Reader reader);

// Where a bitmap lands on the layer. x and y may lie outside it (a bitmap
// wider than the layer centres to a negative x); Clip gives the part inside.
struct Placement {
    i32 x = 0;
    i32 y = 0;
    u32 w = 0;
    u32 h = 0;
};

// Scaled to the video's size on the layer and centred across it; a video
// width or height of 0 is placed as a 1920 x 1080 video.
Placement Place(u32 videoWidth, u32 videoHeight, u32 width, u32 height, u32 top);

// The reference frame a video size's coordinates are given in.
struct Frame {
    u32 w = 0;
    u32 h = 0;
};
Frame ReferenceFrame(u32 videoWidth, u32 videoHeight);

// A source and a destination rectangle cut so that the destination lies in
// the layer; the source keeps the same proportion of the bitmap. Empty when
// nothing of the bitmap is on the layer.
struct Rect {
    i32 x = 0;
    i32 y = 0;
    i32 w = 0;
    i32 h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};
struct Blit {
    Rect source;
    Rect destination;
};
Blit ClipToLayer(u32 width, u32 height, const Placement& placement);

// The decoder's drawing colour: RGB multiplied by alpha only below 255.
XsubColour PremultipliedBelowOpaque(XsubColour c);

}  // namespace xsub
