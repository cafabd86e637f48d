// The XSUB bitmap plug-in (subtitle types 0 and 1): one packet per frame
// atom, its time text and header parsed into the frame record and the
// plug-in, its two-field run-length bitmap decoded into the channel surface
// when the frame is due, placed scaled and centred on the 1920 x 1080 layer.
#include "mst/mst_xsub.h"

#include <algorithm>
#include <cstring>

#include "mst/mst_plugin.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kTimeText = 27;
constexpr u32 kColours = 4;
constexpr u32 kHeaderWithoutAlpha = kTimeText + 7 * 2 + kColours * 3;  // 53
constexpr u32 kHeaderWithAlpha = kHeaderWithoutAlpha + kColours;       // 57
constexpr int kLayerWidth = 1920, kLayerHeight = 1080;
constexpr u32 kTicksPerMs = 45;

enum Field : u32 { kWidth, kHeight, kLeft, kTop, kRight, kBottom, kBottomFieldOffset, kFields };

struct DivxPlugin {
    MST_DECODER_PLUGIN head;
    u16 header[kFields];
    DFBColor colours[kColours];  // {a, r, g, b}, as the palette takes them
};

DivxPlugin* Of(MST_DECODER_PLUGIN* plugin) { return reinterpret_cast<DivxPlugin*>(plugin); }

bool WithAlpha(const MST_DECODER_PLUGIN* plugin) {
    return plugin->streamAttributes.subtitleType == kMstXsubWithAlpha;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }
u32 Number(const char* s, int count) {
    u32 v = 0;
    for (int i = 0; i < count; ++i) v = v * 10 + static_cast<u32>(s[i] - '0');
    return v;
}

// hh:mm:ss.xxx in 45 kHz ticks; a malformed time is 0, logged by the first
// check it fails.
u32 TimeTicks(const char* t) {
    const char* failed = nullptr;
    if (t[2] != ':') {
        failed = "2";
    } else if (t[5] != t[2]) {
        failed = "5";
    } else if (t[8] != '.') {
        failed = "8";
    } else {
        for (int i : {0, 1, 3, 4, 6, 7, 9, 10, 11})
            if (!Digit(t[i])) failed = "num";
    }
    if (failed) {
        AppLog("MST Subtitle duration corrupted %s", failed);
        return 0;
    }
    const u32 ms = Number(t, 2) * 3600000u + Number(t + 3, 2) * 60000u + Number(t + 6, 2) * 1000u +
                   Number(t + 9, 3);
    return ms * kTicksPerMs;
}

// Each field is checked as it is read, so the first one out of its limit
// is the one logged.
bool HeaderFieldFits(Field field, u16 value) {
    switch (field) {
        case kWidth:
            if (value <= kLayerWidth) return true;
            AppLog("MST Subtitle invalid width %u\n", value);
            return false;
        case kHeight:
            if (value <= kLayerHeight) return true;
            AppLog("MST Subtitle invalid height %u\n", value);
            return false;
        case kLeft:
            if (value < kLayerWidth) return true;
            AppLog("MST Subtitle invalid left position %u\n", value);
            return false;
        case kTop:
            if (value < kLayerHeight) return true;
            AppLog("MST Subtitle invalid top position %u\n", value);
            return false;
        case kRight:
            if (value < kLayerWidth) return true;
            AppLog("MST Subtitle invalid right position %u\n", value);
            return false;
        case kBottom:
            if (value < kLayerHeight) return true;
            AppLog("MST Subtitle invalid bottom position %u\n", value);
            return false;
        default:
            return true;
    }
}

u32 ParseSubtitle_Divx(MST_DECODER_PLUGIN* plugin, batom_t frame) {
    DivxPlugin* p = Of(plugin);
    MST_FRAME_RECORD* record = MstFrameRecord(frame);
    const bool alpha = WithAlpha(plugin);
    const u32 headerSize = alpha ? kHeaderWithAlpha : kHeaderWithoutAlpha;
    batom_cursor c{};
    batom_cursor_from_atom(&c, frame);
    const size_t length = batom_cursor_size(&c);
    // The cursor would give zeros past the atom: a packet too short for its
    // header is refused before any of it is taken for a field.
    if (length < headerSize) {
        AppLog("MST Subtitle packet of %u bytes cannot hold its %u-byte header", static_cast<u32>(length),
               headerSize);
        return MST_STATUS_REFUSED;
    }
    char times[kTimeText];
    batom_cursor_copy(&c, times, sizeof times);
    for (u32 f = 0; f < kFields; ++f) {
        const u16 v = batom_cursor_uint16_le(&c);
        if (!HeaderFieldFits(static_cast<Field>(f), v)) return MST_STATUS_REFUSED;
        p->header[f] = v;
    }
    for (u32 i = 0; i < kColours; ++i) {
        DFBColor& colour = p->colours[i];
        colour.r = static_cast<u8>(batom_cursor_next(&c));
        colour.g = static_cast<u8>(batom_cursor_next(&c));
        colour.b = static_cast<u8>(batom_cursor_next(&c));
        colour.a = i == 0 ? 0 : 255;
    }
    if (alpha) {
        // Premultiplied here, all four and opaque ones too (255 and 255
        // give 254): the manager's blit blends them as they stand.
        for (DFBColor& colour : p->colours) {
            colour.a = static_cast<u8>(batom_cursor_next(&c));
            colour.r = static_cast<u8>(colour.r * colour.a >> 8);
            colour.g = static_cast<u8>(colour.g * colour.a >> 8);
            colour.b = static_cast<u8>(colour.b * colour.a >> 8);
        }
    }
    record->pluginWord = headerSize;
    if (headerSize + u32{p->header[kBottomFieldOffset]} >= length) {
        AppLog("MST Subtitle invalid field offsets");
        return MST_STATUS_REFUSED;
    }
    // Bytes 1-12 and 14-25: the bracket and the dash are not looked at.
    record->start = TimeTicks(times + 1);
    record->end = TimeTicks(times + 14);
    return MST_STATUS_OK;
}

// Scaled to fit the layer with the video's aspect, in the reference frame
// the video's size implies, centred across. Signed: a bitmap wider than the
// layer gets a negative x, and the blit clips it to the layer.
DFBRectangle Placement(u32 videoWidth, u32 videoHeight, u32 width, u32 height, u32 top) {
    // A size of 0 would make the scale infinite.
    if (videoWidth == 0 || videoHeight == 0) {
        videoWidth = kLayerWidth;
        videoHeight = kLayerHeight;
    }
    const float s = std::min(static_cast<float>(kLayerWidth) / static_cast<float>(videoWidth),
                             static_cast<float>(kLayerHeight) / static_cast<float>(videoHeight));
    const auto sw = static_cast<float>(static_cast<u32>(static_cast<float>(videoWidth) * s));
    const auto sh = static_cast<float>(static_cast<u32>(static_cast<float>(videoHeight) * s));
    float refW = 1440, refH = 1080;
    if (videoWidth <= 720 && videoHeight <= 576) {
        refW = 640;
        refH = 480;
    } else if (videoWidth <= 1280 && videoHeight <= 720) {
        refW = 960;
        refH = 720;
    }
    DFBRectangle d{};
    d.w = static_cast<int>(sw * (static_cast<float>(width) / refW));
    d.h = static_cast<int>(sh * (static_cast<float>(height) / refH));
    d.y = static_cast<int>(static_cast<float>(top) / refH * sh);
    d.x = (kLayerWidth - d.w) / 2;
    return d;
}

u32 RenderSubtitle_Divx(MST_DECODER_PLUGIN* plugin, IDirectFBSurface* surface, IDirectFBPalette* palette,
                        batom_t frame) {
    DivxPlugin* p = Of(plugin);
    const MST_FRAME_RECORD* record = MstFrameRecord(frame);
    batom_cursor top{};
    batom_cursor_from_atom(&top, frame);
    batom_cursor_skip(&top, record->pluginWord);
    batom_cursor bottom = top;
    batom_cursor_skip(&bottom, p->header[kBottomFieldOffset]);

    const u32 width = p->header[kWidth], height = p->header[kHeight];
    plugin->sourceRect = {0, 0, static_cast<int>(width), static_cast<int>(height)};
    plugin->destinationRect = Placement(plugin->streamAttributes.subtitleValueA & 0xFFFF,
                                        plugin->streamAttributes.subtitleValueB & 0xFFFF, width, height,
                                        p->header[kTop]);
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
        AppLog("%s[%u]: a %u x %u bitmap does not fit the surface\n", "DecodeDVDRLE", __LINE__, width, height);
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
        decoded = fields[y % 2].line(static_cast<u8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch, width);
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
    d.width = kLayerWidth;
    d.height = kLayerHeight;
    d.pixelformat = DSPF_LUT8;
    return &p->head;
}
