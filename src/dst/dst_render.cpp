// The decoder's drawing: its own DirectFB objects on the sub-picture layer,
// one packet's two fields decoded into an indexed surface and stretched,
// scaled and centred, onto the 1920 x 1080 layer. Task "divx_subtitle" only.
#include <directfb.h>

#include <algorithm>
#include <cstring>

#include "decoder/bdvd_graphics.h"
#include "dst/dst_internal.h"
#include "util/dfb_check.h"
#include "util/log.h"

namespace dst_render {

IDirectFBPalette* dstpalette = nullptr;

namespace {

constexpr const char* kFile = "src/dst/dst_render";
#define DST_DFB(call) DFB_CHECKED(kFile, call)

constexpr u32 kLayerWidth = xsub::kLayerWidth;
constexpr u32 kLayerHeight = xsub::kLayerHeight;
constexpr u32 kSurfaceBytes = kLayerWidth * kLayerHeight;
constexpr u32 kPaletteEntries = 256;
constexpr u32 DST_COLOR_MAX = 4;
constexpr u8 kUndecoded = 255;  // what the bitmap holds where decoding did not reach

IDirectFBDisplayLayer* WexaSPLayer = nullptr;
IDirectFBSurface* WexaSPSurface = nullptr;
bdvd_dfb_surface_manager* SPURLESurfaceManager = nullptr;
IDirectFBSurface* SPURLESurface = nullptr;

template <class T>
void ReleaseInterface(T*& object) {
    if (object) object->Release(object);
    object = nullptr;
}

void ReleaseAll() {
    ReleaseInterface(dstpalette);
    ReleaseInterface(SPURLESurface);
    ReleaseInterface(WexaSPSurface);
    ReleaseInterface(WexaSPLayer);
    if (SPURLESurfaceManager) (void)bdvd_dfb_surface_manager_release(SPURLESurfaceManager);
    SPURLESurfaceManager = nullptr;
}

bool SetUp(IDirectFB* dfb, u32 layerId) {
    if (!DST_DFB(dfb->GetDisplayLayer(dfb, layerId, &WexaSPLayer))) return false;
    if (!DST_DFB(WexaSPLayer->SetCooperativeLevel(WexaSPLayer, DLSCL_ADMINISTRATIVE))) return false;
    if (!DST_DFB(WexaSPLayer->SetBackgroundColor(WexaSPLayer, 0, 0, 0, 0))) return false;
    if (!DST_DFB(WexaSPLayer->SetBackgroundMode(WexaSPLayer, DLBM_COLOR))) return false;
    DFBDisplayLayerConfig config{};
    config.flags = static_cast<DFBDisplayLayerConfigFlags>(DLCONF_WIDTH | DLCONF_HEIGHT | DLCONF_PIXELFORMAT);
    config.width = static_cast<int>(kLayerWidth);
    config.height = static_cast<int>(kLayerHeight);
    config.pixelformat = DSPF_ARGB;
    if (!DST_DFB(WexaSPLayer->SetConfiguration(WexaSPLayer, &config))) return false;
    if (!DST_DFB(WexaSPLayer->GetSurface(WexaSPLayer, &WexaSPSurface))) return false;
    if (!DST_DFB(WexaSPSurface->Clear(WexaSPSurface, 0, 0, 0, 0))) return false;
    if (!DST_DFB(WexaSPLayer->SetLevel(WexaSPLayer, 1))) return false;
    if (!DST_DFB(bdvd_dfb_ext_create_surface_manager(dfb, kSurfaceBytes, kSurfaceBytes,
                                                     DSMT_SURFACEMANAGER_FIRSTFIT, &SPURLESurfaceManager)))
        return false;
    DFBSurfaceDescription desc{};
    desc.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                         DSDESC_PIXELFORMAT);
    desc.caps = static_cast<DFBSurfaceCapabilities>(DSCAPS_VIDEOONLY | DSCAPS_PREMULTIPLIED);
    desc.width = static_cast<int>(kLayerWidth);
    desc.height = static_cast<int>(kLayerHeight);
    desc.pixelformat = DSPF_LUT8;
    if (!DST_DFB(bdvd_dfb_surface_manager_create_surface(SPURLESurfaceManager, &desc, &SPURLESurface)))
        return false;
    // Every entry starts transparent, and the decoder sets only 0 to 3: what
    // decoding did not reach (index 255) shows nothing.
    static DFBColor cleared[kPaletteEntries]{};
    DFBPaletteDescription palette{};
    palette.flags = static_cast<DFBPaletteDescriptionFlags>(DPDESC_SIZE | DPDESC_ENTRIES);
    palette.size = kPaletteEntries;
    palette.entries = cleared;
    return DST_DFB(dfb->CreatePalette(dfb, &palette, &dstpalette));
}

// The indexed surface keeps the palette it was made with, loaded with
// dstpalette's entries; see the sub-picture renderer for why a released
// surface must not be attached to a palette that another call sets.
bool LoadPalette(const DST_CONTEXT* ctx) {
    DFBColor palette_colors[DST_COLOR_MAX];
    for (u32 i = 0; i < DST_COLOR_MAX; ++i) {
        const xsub::XsubColour c = xsub::PremultipliedBelowOpaque(ctx->decode.header.colours[i]);
        palette_colors[i] = DFBColor{c.a, c.r, c.g, c.b};
    }
    if (!DST_DFB(dstpalette->SetEntries(dstpalette, palette_colors, DST_COLOR_MAX, 0))) return false;
    DFBColor entries[kPaletteEntries];
    if (!DST_DFB(dstpalette->GetEntries(dstpalette, entries, kPaletteEntries, 0))) return false;
    IDirectFBPalette* own = nullptr;
    if (!DST_DFB(SPURLESurface->GetPalette(SPURLESurface, &own))) return false;
    const bool loaded = DST_DFB(own->SetEntries(own, entries, kPaletteEntries, 0));
    own->Release(own);
    return loaded;
}

}  // namespace
}  // namespace dst_render

using namespace dst_render;

// Bits of the packet from a bit position; bits past the packet read 0, and
// the caller checks that a code it takes lies inside.
namespace {
u32 Peek16(const u8* p, u32 size, u64 bit) {
    u32 v = 0;
    for (int i = 0; i < 3; ++i) {
        const u64 at = bit / 8 + static_cast<u64>(i);
        v = (v << 8) | (at < size ? p[at] : 0u);
    }
    return (v >> (8 - bit % 8)) & 0xFFFF;
}
}  // namespace

int DSTRenderDecodeRLE(const u8* packet, u32 packetSize, u32 start, u8* surface, u32 surfacePitch,
                       u32 surfaceRows, u32 firstRow, u32 width, u32 lines) {
    u64 bit = u64{start} * 8;
    const u64 endBit = u64{packetSize} * 8;
    const u32 columns = std::min(width, surfacePitch);
    for (u32 line = 0; line < lines; ++line) {
        const u32 row = firstRow + 2 * line;
        if (row >= surfaceRows) return 1;
        u8* out = surface + static_cast<size_t>(row) * surfacePitch;
        u32 x = 0;
        while (x < width) {
            const u32 v = Peek16(packet, packetSize, bit);
            u32 bits = 16, run = 0;
            if (v & 0xC000) {
                bits = 4;
                run = v >> 14;
            } else if (v & 0xF000) {
                bits = 8;
                run = (v >> 10) & 0x0F;
            } else if (v & 0xFC00) {
                bits = 12;
                run = (v >> 6) & 0x3F;
            } else {
                run = (v >> 2) & 0xFF;
            }
            if (bit + bits > endBit) {
                // The code runs past the packet: nothing beyond its bytes is read.
                AppLog("RLE decode exceeded input data %d %d\n", static_cast<int>(packetSize),
                       static_cast<int>((bit + bits + 7) / 8));
                return 1;
            }
            const u8 colour = static_cast<u8>((v >> (16 - bits)) & 0x3);
            bit += bits;
            // The 16-bit form's runs below 64 belong to the shorter codes: the
            // decoder takes them, 0 included, as the fill to the line's end.
            if (bits == 16 && run < 64) run = width - x;
            const u32 fits = std::min(run, width - x);
            if (x < columns) std::memset(out + x, colour, std::min(fits, columns - x));
            x += fits;
            if (fits < run) return 1;  // cut at the line end: the field fails
        }
        bit = (bit + 7) & ~u64{7};
    }
    return 0;
}

int DSTRenderDecodeFields(const u8* packet, u32 packetSize, const xsub::XsubHeader& header, u8* surface,
                          u32 pitch, u32 rows) {
    const u32 height = header.height;
    std::memset(surface, kUndecoded, static_cast<size_t>(pitch) * std::min(height, rows));
    const u32 start = header.bitmapStart;
    if (DSTRenderDecodeRLE(packet, packetSize, start, surface, pitch, rows, 0, header.width,
                           (height + 1) / 2) != 0) {
        AppLog("RLE decode error field top");
        return 1;
    }
    if (DSTRenderDecodeRLE(packet, packetSize, start + header.bottomFieldOffset, surface, pitch, rows, 1,
                           header.width, height / 2) != 0) {
        AppLog("RLE decode error field bottom");
        return 1;
    }
    return 0;
}

int DSTRenderInit(void) {
    IDirectFB* const dfb = bdvd_dfb_ext_get();
    if (!dfb) {
        AppLogBare("ERROR: Subpic surface not created!");
        return -1;
    }
    bdvd_dfb_ext_layer_info info{};
    if (bdvd_dfb_ext_layer_get(bdvd_dfb_ext_layer_find(bdvd_dfb_ext_layer_subpicture), &info) != bdvd_ok) {
        AppLogBare("ERROR: Subpiclayer get failed!");
        return -1;
    }
    if (!SetUp(dfb, info.layer_id)) {
        ReleaseAll();
        return -1;
    }
    return 0;
}

int DSTRenderUninit(void) {
    if (WexaSPSurface) (void)DSTRenderErase(nullptr);
    ReleaseAll();
    return 0;
}

int DSTRenderErase(const DST_CONTEXT*) {
    if (!WexaSPSurface) return 0;
    if (DST_DFB(WexaSPSurface->Clear(WexaSPSurface, 0, 0, 0, 0)))
        (void)DST_DFB(WexaSPSurface->Flip(WexaSPSurface, NULL, DSFLIP_NONE));
    return 0;
}

int DSTRenderDraw(const DST_CONTEXT* ctx) {
    if (!ctx || !ctx->decode.slot || !WexaSPSurface || !SPURLESurface || !dstpalette) return 0;
    const DST_DECODE_STATE& d = ctx->decode;
    const xsub::Placement placed =
        xsub::Place(ctx->settings.videoWidth, ctx->settings.videoHeight, d.width, d.height, d.top);
    const xsub::Blit blit = xsub::ClipToLayer(d.width, d.height, placed);
    if (!DST_DFB(WexaSPSurface->Clear(WexaSPSurface, 0, 0, 0, 0))) return 0;
    void* psurface_data = nullptr;
    int pitch = 0;
    if (!DST_DFB(SPURLESurface->Lock(SPURLESurface, DSLF_WRITE, &psurface_data, &pitch))) return 0;
    // What decoded is shown, also when a field failed.
    (void)DSTRenderDecodeFields(d.slot->data, d.slot->size, d.header, static_cast<u8*>(psurface_data),
                                static_cast<u32>(pitch), kLayerHeight);
    (void)DST_DFB(SPURLESurface->Unlock(SPURLESurface));
    if (!LoadPalette(ctx)) return 0;
    const DFBSurfaceBlittingFlags flags =
        ctx->settings.alphaForm == 1 ? DSBLIT_BLEND_ALPHACHANNEL : DSBLIT_NOFX;
    if (!DST_DFB(WexaSPSurface->SetBlittingFlags(WexaSPSurface, flags))) return 0;
    // The whole bitmap to its whole placement, cut by the layer surface's
    // clip: a source cut to match would change the scale by its rounding.
    if (!blit.destination.empty()) {
        const DFBRectangle rect{0, 0, static_cast<int>(d.width), static_cast<int>(d.height)};
        const DFBRectangle rect_dest{placed.x, placed.y, static_cast<int>(placed.w),
                                     static_cast<int>(placed.h)};
        const DFBRegion layer{0, 0, static_cast<int>(kLayerWidth) - 1, static_cast<int>(kLayerHeight) - 1};
        if (!DST_DFB(WexaSPSurface->SetClip(WexaSPSurface, &layer))) return 0;
        if (!DST_DFB(WexaSPSurface->StretchBlit(WexaSPSurface, SPURLESurface, &rect, &rect_dest))) return 0;
    }
    (void)DST_DFB(WexaSPSurface->Flip(WexaSPSurface, NULL, DSFLIP_NONE));
    return 0;
}
