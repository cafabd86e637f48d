// The plain UTF-8 text plug-in (subtitle type 2): a duration and the text
// per packet, drawn as centred lines at the bottom of the picture.
#include <cstring>

#include "mst/mst_plugin.h"
#include "mst/mst_text.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// The head has to stay the first member: the manager holds only a pointer to it, and Of casts that
// pointer back to the whole record.
struct MkvUTF8Plugin {
    MST_DECODER_PLUGIN head;
    MST_TEXT_STATE text;
    DFBColor colours[kMstTextColours];
};

MkvUTF8Plugin* Of(MST_DECODER_PLUGIN* plugin) { return reinterpret_cast<MkvUTF8Plugin*>(plugin); }

// Releases the font this record owns before freeing the memory that holds its pointer. The
// DirectFB interface is not released here.
u32 DeleteSubtitle_MkvUTF8(MST_DECODER_PLUGIN* plugin) {
    if (!plugin) return MST_STATUS_OK;
    MkvUTF8Plugin* p = Of(plugin);
    if (p->text.font) p->text.font->Release(p->text.font);
    OS_MemFree(p);
    return MST_STATUS_OK;
}

u32 SetRenderAttribSubtitle_MkvUTF8(MST_DECODER_PLUGIN* plugin,
                                    const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* attributes) {
    MkvUTF8Plugin* p = Of(plugin);
    return MstTextSetRenderAttributes(plugin, &p->text, p->colours, attributes);
}

// A header record is skipped like any unknown one.
u32 ParseSubtitle_MkvUTF8(MST_DECODER_PLUGIN* plugin, batom_t frame) {
    return MstTextParse(plugin, frame, nullptr);
}

u32 RenderSubtitle_MkvUTF8(MST_DECODER_PLUGIN* plugin, IDirectFBSurface* surface, IDirectFBPalette* palette,
                           batom_t frame) {
    MkvUTF8Plugin* p = Of(plugin);
    batom_cursor text{};
    // This has to come first: it fills in the destination rectangle that the layout below is
    // given, and places the cursor on the text.
    const u32 r = MstTextRenderStart(plugin, &p->text, p->colours, surface, palette, frame,
                                     "RenderSubtitle_MkvUTF8", &text);
    if (r != MST_STATUS_OK) return r;
    return PrintStringToSurface(surface, p->text.font, &p->text.fontEntry, &plugin->destinationRect, &text);
}

}  // namespace

extern "C" MST_DECODER_PLUGIN* InitializeSubtitleDecoder_MkvUTF8(
    const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes, IDirectFB* dfb, u32) {
    auto* p = attributes ? static_cast<MkvUTF8Plugin*>(OS_MemAlloc(sizeof(MkvUTF8Plugin))) : nullptr;
    if (!p) {
        AppLog("MST Subtitle failed to allocate handle");
        return nullptr;
    }
    // Zeroing makes the font null, which Delete, the attribute call and the render start all test
    // for.
    std::memset(static_cast<void*>(p), 0, sizeof *p);
    p->head.Delete = DeleteSubtitle_MkvUTF8;
    p->head.SetRenderAttributes = SetRenderAttribSubtitle_MkvUTF8;
    p->head.Parse = ParseSubtitle_MkvUTF8;
    p->head.Render = RenderSubtitle_MkvUTF8;
    // Copied because the font key is read from it later, each time render attributes arrive.
    p->head.streamAttributes = *attributes;
    p->text.dfb = dfb;
    // DrawFrame creates the channel surface from this description when the first frame is drawn.
    DFBSurfaceDescription& d = p->head.surfaceDescription;
    d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                      DSDESC_PIXELFORMAT);
    d.caps = DSCAPS_VIDEOONLY;
    d.width = 1920;
    d.height = 1080;
    // Each pixel is a palette index, which the drawing by colour index and the four-entry palette
    // rely on.
    d.pixelformat = DSPF_LUT8;
    return &p->head;
}
