// The side-file renderer: the sub-picture layer and its surfaces, the box's
// fonts, and the drawing and erasing of one line.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>

#include "decoder/bdvd_graphics.h"
#include "decoder/graphics_dfb_map.h"
#include "externalst/Source/ExternalST_multilang.h"
#include "externalst/Source/ExternalST_render_internal.h"
#include "pe/pe_app/pe_app.h"
#include "sys/sys.h"
#include "util/log.h"
#include "util/utf8.h"

// These three are set by ExternalSTRenderInit and are null again after ExternalSTRenderUninit.
// WexaSPSurface belongs to the layer and is the one flipped; WexaSPSurface1 is off screen and
// takes the measuring pass of UTF-16 lines.
IDirectFBDisplayLayer* WexaSPLayer = nullptr;
IDirectFBSurface* WexaSPSurface = nullptr;
IDirectFBSurface* WexaSPSurface1 = nullptr;

namespace extst_render {

namespace {

constexpr int kLayerWidth = 1920;
constexpr int kLayerHeight = 1080;
constexpr int kFontHeight = 55;
constexpr int kFontWidth = 40;
constexpr u32 kPlatformItalic = 16;  // the platform's italic attribute
constexpr const char* kSerifFont = "/usr/local/share/fonts/TimesNewRoman.ttf";
constexpr const char* kBoldFont = "/usr/local/share/fonts/arialbd.ttf";

// UTF-16 lines: measured from x 100 up to the layer's last column.
constexpr u32 kMeasureX = 100;
constexpr u32 kMeasureLimit = 1919;
constexpr u32 kUnicodeSize = 40;
constexpr u32 kUnicodeLineHeight = 55;

constexpr int kUnderlineGap = 2;
constexpr int kUnderlineHeight = 4;

template <class T>
void Release(T*& object) {
    // The pointer is taken by reference and nulled, so releasing it again does nothing and later
    // null checks see that the object is gone.
    if (object) EXTST_DFB(object->Release(object));
    object = nullptr;
}

// The whole of a surface made transparent, the blitting flags cleared.
void Clear(IDirectFBSurface* surface) {
    // Either surface may be null after a partly failed init. Nothing is flipped here: the cleared
    // picture waits for the Flip that ends a draw.
    if (!surface) return;
    EXTST_DFB(surface->SetColor(surface, 0, 0, 0, 0));
    EXTST_DFB(surface->FillRectangle(surface, 0, 0, kLayerWidth, kLayerHeight));
    EXTST_DFB(surface->SetBlittingFlags(surface, DSBLIT_NOFX));
}

// A Windows-1252 line as UTF-8. The five bytes the code page leaves
// undefined become U+FFFD.
std::string FromWindows1252(std::span<const u8> line) {
    std::string out;
    const iconv_t converter = iconv_open("UTF-8", "WINDOWS-1252");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        AppLog("ExternalSTRenderDraw: Failed to initialize iconv for encoding 'WINDOWS-1252'!\n");
        // Without a converter the line still has to reach DirectFB as well-formed UTF-8, so it is
        // repaired instead of converted.
        return Utf8Repair(line);
    }
    out.resize(3 * line.size());  // every character of the code page fits in three bytes
    char* in = reinterpret_cast<char*>(const_cast<u8*>(line.data()));
    size_t inLeft = line.size();
    char* to = out.data();
    size_t toLeft = out.size();
    // Each pass converts up to the next undefined byte, which is then replaced by hand. For 41 81
    // 42 the buffer has 9 bytes: "A" leaves 8, the replacement 5, "B" 4, so the result is cut to 5
    // bytes. An empty line skips the loop.
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1)) break;
        // Any other error ends the loop, and what was converted so far is kept.
        if (errno != EILSEQ && errno != EINVAL) break;
        // toLeft still holds three bytes for the byte that failed.
        std::memcpy(to, "\xEF\xBF\xBD", 3);
        to += 3;
        toLeft -= 3;
        ++in;
        --inLeft;
    }
    out.resize(out.size() - toLeft);
    iconv_close(converter);
    return out;
}

// The text DirectFB is given: always well-formed UTF-8. A single-byte line
// that already is UTF-8 stays as it is; any other is read as Windows-1252.
std::string DrawableText(const tagEXTERNALST_INFO& handle, const u8* text) {
    const std::span<const u8> line(text, std::strlen(reinterpret_cast<const char*>(text)));
    // The byte E9 alone is not valid UTF-8 and is read as Windows-1252, giving C3 A9; a line that
    // already holds C3 A9 passes unchanged. Plain ASCII is valid UTF-8 and takes the first way
    // too.
    if (handle.ui32Encoding == EXTST_ENC_UTF8 || Utf8Valid(line)) return Utf8Repair(line);
    return FromWindows1252(line);
}

i32 DrawUnicode(tagEXTERNALST_INFO& handle, const u8* text) {
    // An empty line counts as drawn: nothing is measured or flipped.
    if (handle.ui32TextLen == 0) return 0;
    // ExternalSTRenderDraw has checked only WexaSPSurface; the measuring surface can be null on
    // its own when its creation failed.
    if (!WexaSPSurface1) return -1;
    _tag_GUI_DISPLAY_STRING_DESC_ST desc{};
    desc.ui32Size = kUnicodeSize;
    desc.ui32LineHeight = kUnicodeLineHeight;
    desc.ui8Red = handle.aui8Color[0];
    desc.ui8Green = handle.aui8Color[1];
    desc.ui8Blue = handle.aui8Color[2];
    desc.ui8Alpha = 255;
    // The handle's 1 becomes 0 and every other value becomes 1. DrawBytes reads the same 1 as
    // right-aligned.
    desc.ui32Alignment = handle.ui32Alignment != 1 ? 1 : 0;
    const _tag_GUI_TEXT_ENC_EN encoding =
        handle.ui32Encoding == EXTST_ENC_UTF16LE ? GUI_TEXT_ENC_UTF16LE : GUI_TEXT_ENC_UTF16BE;
    const u32 y = static_cast<u32>(handle.i32PosY);
    // The drawing routine takes the length by address, so it gets a local copy and
    // handle.ui32TextLen stays as the caller set it.
    u32 length = handle.ui32TextLen;
    (void)gui_MLDrawString(text, &length, encoding, WexaSPSurface1, &desc, kMeasureLimit, kMeasureX, y,
                           gpaui8LangLookup, gpstUnicodeFonts);
    // A line wider than 1,720 pixels would start left of the layer: it starts at 0.
    const long centred = (static_cast<long>(kLayerWidth) - static_cast<long>(desc.ui32DrawnWidth)) / 2;
    // The first pass drew off screen only to learn ui32DrawnWidth. A width of 800 gives centred
    // 560 and x 460; a width of 1800 gives 60 - 100 = -40, raised to 0. The arithmetic is signed
    // because an unsigned difference would wrap to a huge x.
    const u32 x = static_cast<u32>(std::max(0L, centred - static_cast<long>(kMeasureX)));
    (void)gui_MLDrawString(text, &length, encoding, WexaSPSurface, &desc, kMeasureLimit, x, y,
                           gpaui8LangLookup, gpstUnicodeFonts);
    EXTST_DFB(WexaSPSurface->Flip(WexaSPSurface, NULL, DSFLIP_NONE));
    return 0;
}

i32 DrawBytes(tagEXTERNALST_INFO& handle, const u8* text) {
    // Both pointers are null after ExternalSTReleaseFormatFonts, or when creating the font failed;
    // the line is then refused with -1.
    IDirectFBFont* const font = handle.bItalic == 1 ? gpstItalicFonts : gpstRegFonts;
    if (!font) return -1;
    const std::string line = DrawableText(handle, text);
    const bool right = handle.ui32Alignment == 1;
    const int bytes = static_cast<int>(line.size());
    EXTST_DFB(WexaSPSurface->SetFont(WexaSPSurface, font));
    EXTST_DFB(WexaSPSurface->SetColor(WexaSPSurface, handle.aui8Color[0], handle.aui8Color[1],
                                      handle.aui8Color[2], 255));
    // The count is in UTF-8 bytes, not characters. Without DSTF_TOP, DirectFB takes i32PosY as the
    // text's baseline, not its upper edge.
    if (!EXTST_DFB(WexaSPSurface->DrawString(WexaSPSurface, line.c_str(), bytes, handle.i32PosX,
                                             handle.i32PosY, right ? DSTF_RIGHT : DSTF_CENTER)))
        AppLogBare("DSTST - DrawString Failed: ");
    if (handle.bUnderline == 1) {
        int width = 0;
        EXTST_DFB(font->GetStringWidth(font, line.c_str(), bytes, &width));
        // The bar lies under the text: right-aligned text ends at x.
        const int x = right ? handle.i32PosX - width : handle.i32PosX - width / 2;
        EXTST_DFB(WexaSPSurface->SetColor(WexaSPSurface, 255, 255, 255, 255));
        // As y is the baseline, the bar sits just below it: for i32PosY 900 it fills rows 902 to
        // 905. It is white whatever the text colour.
        EXTST_DFB(WexaSPSurface->FillRectangle(WexaSPSurface, x, handle.i32PosY + kUnderlineGap, width,
                                               kUnderlineHeight));
    }
    EXTST_DFB(WexaSPSurface->Flip(WexaSPSurface, NULL, DSFLIP_NONE));
    // A failed DrawString is only logged, so it does not stop a caller that ends at the first
    // failing line.
    return 0;
}

// Makes one font of the set in place of what the pointer held.
bool Remake(IDirectFBFont*& font, const char* path, u32 flags, u32 attributes) {
    // The old font goes first; if the new one cannot be made, the pointer ends up null rather than
    // pointing at a released font.
    Release(font);
    font = MakeFont(gpstExtSubFB, path, Description(flags, attributes));
    return font != nullptr;
}

}  // namespace

// DirectFB reads only the fields named in `flags`. With DFDESC_HEIGHT alone, the attributes and
// width filled in here have no effect.
DFBFontDescription Description(u32 flags, u32 platformAttributes) {
    DFBFontDescription d{};
    d.flags = static_cast<DFBFontDescriptionFlags>(flags);
    d.attributes = dfbmap::FontAttributes(platformAttributes);
    d.height = kFontHeight;
    d.width = kFontWidth;
    return d;
}

// The caller owns the returned font and must release it. Null stands for a missing argument as
// well as for a failed creation.
IDirectFBFont* MakeFont(IDirectFB* dfb, const char* playerPath, DFBFontDescription description) {
    if (!dfb || !playerPath) return nullptr;
    const std::string path = SysMappedPath(playerPath);
    IDirectFBFont* font = nullptr;
    if (!EXTST_DFB(dfb->CreateFont(dfb, path.c_str(), &description, &font))) return nullptr;
    return font;
}

}  // namespace extst_render

using namespace extst_render;

extern "C" {

i32 ExternalSTCreateFontSet(void) {
    bool made = Remake(gpstItalicFonts, kSerifFont, DFDESC_ATTRIBUTES | DFDESC_HEIGHT, kPlatformItalic);
    // Remake stands left of && so that it runs even when an earlier font failed; the other way
    // round, one failure would skip the rest. A result of -1 can therefore leave some of the fonts
    // usable.
    made = Remake(gpstRegFonts, kSerifFont, DFDESC_HEIGHT, 0) && made;
    made = Remake(gpstItalicFontsBd, kBoldFont, DFDESC_ATTRIBUTES | DFDESC_HEIGHT, kPlatformItalic) && made;
    made = Remake(gpstRegFontsBd, kBoldFont, DFDESC_HEIGHT, 0) && made;
    return made ? 0 : -1;
}

// gpstRegFontsBd is not released here: it lives until ExternalSTRenderUninit, or until
// ExternalSTCreateFontSet replaces it.
void ExternalSTReleaseFormatFonts(void) {
    Release(gpstItalicFonts);
    Release(gpstRegFonts);
    Release(gpstItalicFontsBd);
}

// Only a missing DirectFB object or layer query gives -1. Later failures leave the pointer
// concerned null and still return 0; they show when a draw returns -1.
i32 ExternalSTRenderInit(tagEXTERNALST_INFO* handle) {
    IDirectFB* const dfb = gpstExtSubFB;
    if (!dfb) {
        AppLogBare("ERROR: Subpic surface not created!");
        return -1;
    }
    bdvd_dfb_ext_layer_info info{};
    if (bdvd_dfb_ext_layer_get(dfb_spu_graphics_layer, &info) != bdvd_ok) {
        AppLogBare("ERROR: Subpiclayer get failed!");
        return -1;
    }
    const u32 layer_id = info.layer_id;
    if (EXTST_DFB(gpstExtSubFB->GetDisplayLayer(gpstExtSubFB, layer_id, &WexaSPLayer))) {
        // DirectFB lets a layer's background and configuration be changed only at a cooperative
        // level above shared, so this comes before those calls.
        EXTST_DFB(WexaSPLayer->SetCooperativeLevel(WexaSPLayer, DLSCL_ADMINISTRATIVE));
        EXTST_DFB(WexaSPLayer->SetBackgroundColor(WexaSPLayer, 0, 0, 0, 0));
        EXTST_DFB(WexaSPLayer->SetBackgroundMode(WexaSPLayer, DLBM_COLOR));
    } else {
        WexaSPLayer = nullptr;
    }
    DFBSurfaceDescription surface{};
    surface.flags =
        static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
    surface.width = kLayerWidth;
    surface.height = kLayerHeight;
    surface.pixelformat = DSPF_ARGB;
    // As large as the layer, so that a line measured up to column 1919 fits on it.
    if (!EXTST_DFB(gpstExtSubFB->CreateSurface(gpstExtSubFB, &surface, &WexaSPSurface1)))
        WexaSPSurface1 = nullptr;
    if (WexaSPLayer) {
        DFBDisplayLayerConfig config{};
        config.flags =
            static_cast<DFBDisplayLayerConfigFlags>(DLCONF_WIDTH | DLCONF_HEIGHT | DLCONF_PIXELFORMAT);
        config.width = kLayerWidth;
        config.height = kLayerHeight;
        config.pixelformat = DSPF_ARGB;
        // The configuration is set before GetSurface, so that the surface fetched has the layer's
        // final size and pixel format.
        EXTST_DFB(WexaSPLayer->SetConfiguration(WexaSPLayer, &config));
        if (!EXTST_DFB(WexaSPLayer->GetSurface(WexaSPLayer, &WexaSPSurface))) WexaSPSurface = nullptr;
    }
    // A fresh surface's colour is not said to be transparent: both start clear.
    for (IDirectFBSurface* s : {WexaSPSurface, WexaSPSurface1}) {
        if (!s) continue;
        int width = 0;
        int height = 0;
        EXTST_DFB(s->GetSize(s, &width, &height));
        EXTST_DFB(s->SetColor(s, 0, 0, 0, 0));
        EXTST_DFB(s->FillRectangle(s, 0, 0, width, height));
    }
    if (WexaSPLayer) EXTST_DFB(WexaSPLayer->SetLevel(WexaSPLayer, 1));
    // A null handle is accepted: the surfaces are set up and only the text defaults are left out.
    // With bSurfaceCleared at 0, the first draw clears both surfaces.
    if (handle) {
        handle->aui8Color[0] = handle->aui8Color[1] = handle->aui8Color[2] = 255;
        handle->ui32FontSize = EXTST_DEFAULT_FONT_SIZE;
        handle->bItalic = handle->bBold = handle->bUnderline = handle->bMultiLine = handle->bSurfaceCleared =
            0;
        handle->ui32Alignment = 0;
        std::memset(handle->acFontName, 0, sizeof handle->acFontName);
        std::strcpy(handle->acFontName, "arial");
    }
    return 0;
}

// The order matters: erasing needs the surface, and the surfaces must drop their font before the
// fonts are released. A second call finds null pointers and changes nothing.
i32 ExternalSTRenderUninit(void) {
    (void)ExternalSTRenderErase();
    // The layer's surface outlives this renderer: it must not keep a font.
    for (IDirectFBSurface* s : {WexaSPSurface, WexaSPSurface1})
        if (s) EXTST_DFB(s->SetFont(s, NULL));
    Release(WexaSPSurface);
    Release(WexaSPSurface1);
    Release(WexaSPLayer);
    Release(gpstItalicFonts);
    Release(gpstRegFonts);
    Release(gpstItalicFontsBd);
    Release(gpstRegFontsBd);
    return 0;
}

// Unlike Clear, this flips at once, so the text leaves the screen. It takes no handle and so
// leaves bSurfaceCleared as it is.
i32 ExternalSTRenderErase(void) {
    if (!WexaSPSurface) return -1;
    EXTST_DFB(WexaSPSurface->SetColor(WexaSPSurface, 0, 0, 0, 0));
    EXTST_DFB(WexaSPSurface->FillRectangle(WexaSPSurface, 0, 0, kLayerWidth, kLayerHeight));
    EXTST_DFB(WexaSPSurface->Flip(WexaSPSurface, NULL, DSFLIP_NONE));
    return 0;
}

i32 ExternalSTRenderDraw(tagEXTERNALST_INFO* handle, const u8* text) {
    if (!handle || !text || !WexaSPSurface) return -1;
    // A single line clears on every call. In a multi-line entry only the first call does: with
    // bMultiLine 1 and the flag at 0, line one clears and sets it, and lines two and three are
    // added to the picture. The flag must be back at 0 before the next such entry.
    if (handle->bMultiLine != 1 || handle->bSurfaceCleared != 1) {
        Clear(WexaSPSurface);
        Clear(WexaSPSurface1);
        handle->bSurfaceCleared = 1;
    }
    // UTF-16 text is measured by ui32TextLen, while byte text must end in a zero, as DrawableText
    // uses strlen.
    if (handle->ui32Encoding == EXTST_ENC_UTF16LE || handle->ui32Encoding == EXTST_ENC_UTF16BE)
        return DrawUnicode(*handle, text);
    return DrawBytes(*handle, text);
}

}  // extern "C"
