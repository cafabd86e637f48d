// The platform's build of DirectFB and Debian's DirectFB 1.7 give some
// constants different values, and a few records a different shape. The
// engine's graphics code names the platform's values; this header is the one
// place that turns each of them into the DirectFB in use, by meaning. Values
// that both builds share (pixel formats, layer configuration flags, buffer
// modes, cooperative levels, palette description flags, lock flags, font
// description flags) need no mapping and are not repeated here.
#pragma once

#include <directfb.h>

#include <cstddef>
#include <cstdint>

namespace dfbmap {

// ---- text flags of DrawString ------------------------------------------------
// The platform's 10 anchors the left end of the text at x and its top at y;
// its 0 puts the left end at x and the baseline at y.
inline constexpr std::uint32_t kPlatformTextLeftTop = 10;
inline constexpr std::uint32_t kPlatformTextLeftBaseline = 0;

constexpr DFBSurfaceTextFlags TextFlags(std::uint32_t platform) {
    return platform == kPlatformTextLeftTop ? DSTF_TOPLEFT : DSTF_LEFT;
}

// The platform draws a border font's outline with the ordinary flags; this
// DirectFB draws an outlined font's outline only when the flags ask for it.
constexpr DFBSurfaceTextFlags BorderTextFlags(std::uint32_t platform) {
    return static_cast<DFBSurfaceTextFlags>(TextFlags(platform) | DSTF_OUTLINE);
}

// ---- Porter-Duff rules --------------------------------------------------------
// The platform's rule 0 is "source over destination"; here 0 means "no rule".
inline constexpr std::uint32_t kPlatformPorterDuffSrcOver = 0;

constexpr DFBSurfacePorterDuffRule PorterDuff(std::uint32_t platform) {
    return platform == kPlatformPorterDuffSrcOver ? DSPD_SRC_OVER : DSPD_NONE;
}

// ---- font attributes -----------------------------------------------------------
// Text is drawn into 8-bit indexed regions, where anti-aliased glyph edges
// have no colour to blend to: the platform's base attribute 0x4 is "no
// anti-aliasing", which this DirectFB spells the same. Italic, outline (the
// border font) and bold are bits of their own on the platform.
inline constexpr std::uint32_t kPlatformFontMonochrome = 0x4;
inline constexpr std::uint32_t kPlatformFontItalic = 0x10;
inline constexpr std::uint32_t kPlatformFontOutline = 0x400;
inline constexpr std::uint32_t kPlatformFontBold = 0x800;

constexpr DFBFontAttributes FontAttributes(std::uint32_t platform) {
    std::uint32_t a = DFFA_NONE;
    if (platform & kPlatformFontMonochrome) a |= DFFA_MONOCHROME;
    if (platform & kPlatformFontItalic) a |= DFFA_STYLE_ITALIC;
    if (platform & kPlatformFontOutline) a |= DFFA_OUTLINED;
    if (platform & kPlatformFontBold) a |= DFFA_STYLE_BOLD;
    return static_cast<DFBFontAttributes>(a);
}

// The platform's border width in pixels is this DirectFB's outline width, a
// 16.16 fixed-point value that counts only with its description flag.
inline void SetBorderWidth(DFBFontDescription& description, int pixels) {
    description.flags = static_cast<DFBFontDescriptionFlags>(description.flags | DFDESC_OUTLINE_WIDTH);
    description.outline_width = pixels << 16;
}

// Records that carry a platform font description reserve 48 bytes for it;
// this DirectFB's description is smaller and sits at the start of the field.
inline constexpr std::size_t kPlatformFontDescriptionBytes = 48;
static_assert(sizeof(DFBFontDescription) <= kPlatformFontDescriptionBytes);
union FontDescriptionField {
    DFBFontDescription description;
    unsigned char bytes[kPlatformFontDescriptionBytes];
};
static_assert(sizeof(FontDescriptionField) == kPlatformFontDescriptionBytes);

// ---- string extents ------------------------------------------------------------
// The platform's GetStringExtents gives the ink rectangle relative to the pen
// on the baseline; this DirectFB measures its y from the top of the line, the
// font's ascender above the baseline. Text laid out from the ink's place asks
// here.
inline DFBResult InkExtents(IDirectFBFont* font, const char* text, int bytes, DFBRectangle* ink) {
    int ascender = 0;
    DFBResult r = font->GetAscender(font, &ascender);
    if (r == DFB_OK) r = font->GetStringExtents(font, text, bytes, nullptr, ink);
    if (r == DFB_OK) ink->y -= ascender;
    return r;
}

// ---- surface capabilities ----------------------------------------------------
// Object and region surfaces carry a platform bit (0x10000000 or 0x40000000)
// beside video memory (0x4) and premultiplied alpha (0x1000). This DirectFB
// keeps bits it does not know on the surface, where they mean nothing and
// give GetCapabilities a value outside its enumeration; its video-memory
// surface is the equivalent, so the platform bits are dropped.
inline constexpr std::uint32_t kPlatformCapsRegionBitmap = 0x10001004;
inline constexpr std::uint32_t kPlatformCapsObject = 0x40001004;
inline constexpr std::uint32_t kPlatformCapsOwnBits = 0x10000000 | 0x40000000;

constexpr DFBSurfaceCapabilities SurfaceCaps(std::uint32_t platform) {
    return static_cast<DFBSurfaceCapabilities>(platform & ~kPlatformCapsOwnBits & DSCAPS_ALL);
}

// ---- surface descriptions ----------------------------------------------------
// The platform's description flag 0x40 marks an extra field holding a palette
// object; this DirectFB's 0x40 is the colour space, and its palette field
// holds entries. The description flags the engine quotes as 0x4F therefore
// become caps, size, pixel format and palette here, with the entries read from
// the palette object (SetDescriptionPalette).
inline constexpr std::uint32_t kPlatformDescPalette = 0x40;

constexpr DFBSurfaceDescriptionFlags DescriptionFlags(std::uint32_t platform) {
    std::uint32_t f = platform & (DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
    if (platform & kPlatformDescPalette) f |= DSDESC_PALETTE;
    return static_cast<DFBSurfaceDescriptionFlags>(f);
}

// Fills the description's palette from a palette object; `entries` must
// outlive the surface creation. The palette's result on failure.
inline DFBResult SetDescriptionPalette(DFBSurfaceDescription& description, IDirectFBPalette* palette,
                                       DFBColor (&entries)[256]) {
    if (!palette) return DFB_INVARG;
    unsigned int size = 0;
    DFBResult r = palette->GetSize(palette, &size);
    if (r != DFB_OK) return r;
    if (size > 256) size = 256;
    r = palette->GetEntries(palette, entries, size, 0);
    if (r != DFB_OK) return r;
    description.flags = static_cast<DFBSurfaceDescriptionFlags>(description.flags | DSDESC_PALETTE);
    description.palette.entries = entries;
    description.palette.size = size;
    return DFB_OK;
}

// ---- display layer options -------------------------------------------------
// The platform's option 0x100 gives a layer two eye surfaces; that is this
// DirectFB's DLOP_STEREO (its 0x100 is one surface with a stereo depth).
inline constexpr std::uint32_t kPlatformLayerStereo = 0x100;

constexpr DFBDisplayLayerOptions LayerOptions(std::uint32_t platform) {
    return static_cast<DFBDisplayLayerOptions>(platform & kPlatformLayerStereo ? DLOP_STEREO : DLOP_NONE);
}

}  // namespace dfbmap
