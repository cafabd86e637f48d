// The text plug-ins' record walk, event lines and layout, drawn onto an
// off-screen channel surface as the file-subtitle manager has them draw.
// Byte 0 chooses the plug-in (low bit 0 UTF-8, 1 SSA/ASS) and the paddings
// of its font entry (the other bits); the rest is one frame's payload, a
// sequence of text records. A fresh plug-in takes each input, so that a
// header record in it builds the SSA tree anew; its font comes from the
// file each time.
#include <directfb.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "bd_graphics_input.h"
#include "decoder/batom.h"
#include "decoder/graphics_dfb_map.h"
#include "decoder/standin_graphics.h"
#include "directfb_leaks.h"
#include "mst/mst_plugin.h"
#include "mst/mst_text.h"
#include "quiet_log.h"

namespace {

struct Shared {
    IDirectFB* dfb = nullptr;
    IDirectFBSurface* channel = nullptr;
    IDirectFBPalette* palette = nullptr;
    batom_factory* factory = nullptr;
};

// fonts-dejavu-core; the platform's root is not set, so the path is used as it stands.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Shared& Get() {
    static Shared s = [] {
        Shared x;
        const fuzz::GraphicsLayer g =
            fuzz::OpenGraphicsLayer(bdvd_dfb_ext_layer_subpicture, standin::graphics::kSubpictureLayerId);
        x.dfb = g.dfb;
        DFBSurfaceDescription d{};
        d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                          DSDESC_PIXELFORMAT);
        d.caps = DSCAPS_VIDEOONLY;
        d.width = 1920;
        d.height = 1080;
        d.pixelformat = DSPF_LUT8;
        if (x.dfb->CreateSurface(x.dfb, &d, &x.channel) != DFB_OK) __builtin_trap();
        if (x.dfb->CreatePalette(x.dfb, nullptr, &x.palette) != DFB_OK) __builtin_trap();
        x.factory = batom_factory_create(&bkni_alloc, 4);
        if (!x.factory || !std::ifstream(kFont)) __builtin_trap();
        return x;
    }();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 1) return 0;
    Shared& s = Get();
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES stream{};
    stream.subtitleType = data[0] & 1 ? 4 : 2;
    MST_DECODER_PLUGIN* plugin = data[0] & 1 ? InitializeSubtitleDecoder_MkvSSA(&stream, s.dfb, 0)
                                             : InitializeSubtitleDecoder_MkvUTF8(&stream, s.dfb, 0);
    if (!plugin) __builtin_trap();

    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES attributes{};
    attributes.count = 1;
    PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& e = attributes.fonts[0];
    dfbmap::FontDescriptionField d{};
    d.description.flags = static_cast<DFBFontDescriptionFlags>(DFDESC_HEIGHT | DFDESC_ATTRIBUTES);
    d.description.height = 24;
    d.description.attributes = static_cast<DFBFontAttributes>(dfbmap::kPlatformFontMonochrome);
    std::memcpy(e.fontDescription, d.bytes, sizeof d.bytes);
    e.textColour[0] = e.boxColour[0] = 255;
    e.boxVerticalPadding = (data[0] >> 1) & 7;
    e.boxHorizontalPadding = data[0] >> 4;
    e.fontType = PE_ICONFIGURE_SUBTITLE_FONT_FILE;
    e.fontLocation = kFont;
    if (plugin->SetRenderAttributes(plugin, &attributes) != MST_STATUS_OK) __builtin_trap();

    MST_FRAME_RECORD record{};
    record.start = 1000;
    record.end = MST_NO_TIME;
    const batom_user user{nullptr, sizeof record};
    batom_t frame = batom_from_range(s.factory, data + 1, size - 1, &user, &record);
    if (!frame) __builtin_trap();
    if (plugin->Parse(plugin, frame) != MST_STATUS_OK) __builtin_trap();
    if (MstFrameRecord(frame)->pluginWord > size - 1) __builtin_trap();
    s.channel->Clear(s.channel, 0, 0, 0, 0);
    (void)plugin->Render(plugin, s.channel, s.palette, frame);
    batom_release(frame);
    plugin->Delete(plugin);
    return 0;
}
