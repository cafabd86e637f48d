// The XSUB bitmap plug-in (subtitle types 0 and 1): one packet per frame
// atom, its time text and header parsed into the frame record and the
// plug-in, its two-field run-length bitmap decoded into the channel surface
// when the frame is due, placed scaled and centred on the 1920 x 1080 layer.
#include "mst/mst_xsub.h"

#include <cstring>
#include <span>

#include "mst/mst_plugin.h"
#include "os/os.h"
#include "util/log.h"
#include "xsub/xsub_packet.h"

namespace {

constexpr u32 kColours = 4;

struct DivxPlugin {
    MST_DECODER_PLUGIN head;
    xsub::XsubHeader header;  // of the packet parsed last: the head of the pipe
    DFBColor colours[kColours];
};

DivxPlugin* Of(MST_DECODER_PLUGIN* plugin) { return reinterpret_cast<DivxPlugin*>(plugin); }

bool WithAlpha(const MST_DECODER_PLUGIN* plugin) {
    return plugin->streamAttributes.subtitleType == kMstXsubWithAlpha;
}

u32 ParseSubtitle_Divx(MST_DECODER_PLUGIN* plugin, batom_t frame) {
    DivxPlugin* p = Of(plugin);
    MST_FRAME_RECORD* record = MstFrameRecord(frame);
    // The header is copied out of the atom, as far as the atom goes; the
    // reader refuses a packet too short for it.
    u8 bytes[xsub::kBitmapStartAlpha];
    batom_cursor c{};
    batom_cursor_from_atom(&c, frame);
    const auto length = static_cast<u32>(batom_cursor_size(&c));
    const size_t copied = batom_cursor_copy(&c, bytes, sizeof bytes);
    // Premultiplied at reading, all four and opaque ones too (255 and 255
    // give 254): the manager's blit blends them as they stand.
    const xsub::XsubRules rules{xsub::Reader::Mst, WithAlpha(plugin), xsub::Premultiply::AllOfAlpha, false};
    if (xsub::ReadHeader(std::span<const u8>(bytes, copied), length, rules, p->header) !=
        xsub::ReadResult::Ok)
        return MST_STATUS_REFUSED;
    for (u32 i = 0; i < kColours; ++i) {
        const xsub::XsubColour& from = p->header.colours[i];
        p->colours[i] = DFBColor{from.a, from.r, from.g, from.b};
    }
    record->pluginWord = p->header.bitmapStart;
    record->start = p->header.start;
    record->end = p->header.end;
    return MST_STATUS_OK;
}

u32 RenderSubtitle_Divx(MST_DECODER_PLUGIN* plugin, IDirectFBSurface* surface, IDirectFBPalette* palette,
                        batom_t frame) {
    DivxPlugin* p = Of(plugin);
    const xsub::XsubHeader& h = p->header;
    batom_cursor top{};
    batom_cursor_from_atom(&top, frame);
    batom_cursor_skip(&top, MstFrameRecord(frame)->pluginWord);
    batom_cursor bottom = top;
    batom_cursor_skip(&bottom, h.bottomFieldOffset);

    const u32 width = h.width, height = h.height;
    plugin->sourceRect = {0, 0, static_cast<int>(width), static_cast<int>(height)};
    // Left as placed, off the layer's edges too: the manager's stretch-blit
    // clips to the layer and keeps the scale exact.
    const xsub::Placement at =
        xsub::Place(plugin->streamAttributes.subtitleValueA & 0xFFFF,
                    plugin->streamAttributes.subtitleValueB & 0xFFFF, width, height, h.top);
    plugin->destinationRect = {at.x, at.y, static_cast<int>(at.w), static_cast<int>(at.h)};
    if (!DecodeDVDRLE(&top, &bottom, surface, width, height)) {
        AppLog("%s[%u]: Failed to decode RLE image!\n", "RenderSubtitle_Divx", __LINE__);
        surface->Clear(surface, 0, 0, 0, 0);
        return MST_STATUS_REFUSED;
    }
    if (palette->SetEntries(palette, p->colours, kColours, 0) != DFB_OK ||
        surface->SetPalette(surface, palette) != DFB_OK) {
        AppLog("%s[%u]: error in surface SetEntries!\n", "RenderSubtitle_Divx", __LINE__);
        return MST_STATUS_REFUSED;
    }
    plugin->blittingFlags = WithAlpha(plugin) ? DSBLIT_BLEND_ALPHACHANNEL : DSBLIT_NOFX;
    return MST_STATUS_OK;
}

u32 SetRenderAttribSubtitle_Divx(MST_DECODER_PLUGIN*, const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES*) {
    return MST_STATUS_OK;
}

u32 DeleteSubtitle_Divx(MST_DECODER_PLUGIN* plugin) {
    OS_MemFree(plugin);
    return MST_STATUS_OK;
}

// One field's run-length reader. Past its cursor's end it reads zeros, which
// is the fill code in colour 0: a field cut short leaves the rest of its
// lines transparent.
class FieldReader {
public:
    explicit FieldReader(batom_cursor* cursor) { batom_bitstream_init(&bits_, cursor); }

    // One line into row[0, width); false when a run passes the line's end.
    bool line(u8* row, u32 width) {
        u32 x = 0;
        while (x < width) {
            u32 run = bits(2);
            if (run == 0) {
                run = bits(4);
                if (run < 4) {
                    run = run << 4 | bits(4);
                    if (run < 16) {
                        run = run << 4 | bits(4);
                        if (run == 0) run = width - x;  // to the end of the line
                    }
                }
            }
            const u8 index = static_cast<u8>(bits(2));
            if (run > width - x) return false;
            std::memset(row + x, index, run);
            x += run;
        }
        batom_bitstream_align(&bits_);
        return true;
    }

private:
    u32 bits(unsigned count) { return batom_bitstream_bits(&bits_, count); }
    batom_bitstream bits_{};
};

}  // namespace

int DecodeDVDRLE(batom_cursor* top, batom_cursor* bottom, IDirectFBSurface* surface, u32 width, u32 height) {
    // Whatever the header says, nothing is written outside the surface.
    int surfaceWidth = 0, surfaceHeight = 0;
    DFBSurfacePixelFormat format = DSPF_UNKNOWN;
    if (!surface || surface->GetSize(surface, &surfaceWidth, &surfaceHeight) != DFB_OK ||
        surface->GetPixelFormat(surface, &format) != DFB_OK || format != DSPF_LUT8 ||
        width > static_cast<u32>(surfaceWidth) || height > static_cast<u32>(surfaceHeight)) {
        AppLog("%s[%u]: a %u x %u bitmap does not fit the surface\n", "DecodeDVDRLE", __LINE__, width,
               height);
        return 0;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (surface->Lock(surface, DSLF_WRITE, &pixels, &pitch) != DFB_OK) {
        AppLog("%s[%u]: error in surface Lock!\n", "DecodeDVDRLE", __LINE__);
        return 0;
    }
    FieldReader fields[2] = {FieldReader(top), FieldReader(bottom)};
    bool decoded = true;
    for (u32 y = 0; y < height && decoded; ++y)
        decoded =
            fields[y % 2].line(static_cast<u8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch, width);
    if (surface->Unlock(surface) != DFB_OK) {
        AppLog("%s[%u]: error in surface Unlock!\n", "DecodeDVDRLE", __LINE__);
        return 0;
    }
    return decoded ? 1 : 0;
}

extern "C" MST_DECODER_PLUGIN* InitializeSubtitleHeader_Divx(
    const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes, IDirectFB*, u32) {
    auto* p = attributes ? static_cast<DivxPlugin*>(OS_MemAlloc(sizeof(DivxPlugin))) : nullptr;
    if (!p) {
        AppLog("MST Subtitle failed to allocate handle");
        return nullptr;
    }
    std::memset(static_cast<void*>(p), 0, sizeof *p);
    p->head.Delete = DeleteSubtitle_Divx;
    p->head.SetRenderAttributes = SetRenderAttribSubtitle_Divx;
    p->head.Parse = ParseSubtitle_Divx;
    p->head.Render = RenderSubtitle_Divx;
    p->head.streamAttributes = *attributes;
    DFBSurfaceDescription& d = p->head.surfaceDescription;
    d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                      DSDESC_PIXELFORMAT);
    d.caps = static_cast<DFBSurfaceCapabilities>(DSCAPS_VIDEOONLY | DSCAPS_PREMULTIPLIED);
    d.width = xsub::kLayerWidth;
    d.height = xsub::kLayerHeight;
    d.pixelformat = DSPF_LUT8;
    return &p->head;
}
