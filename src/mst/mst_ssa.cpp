// The SSA/ASS plug-in (subtitle types 3 and 4): the track's script header
// kept as a parsed tree, each packet's event line read in the columns of
// the header's event "Format:" line and its text drawn as plain centred
// lines. Styles, positions and override codes are not applied.
#include <cstring>
#include <new>

#include "mst/mst_plugin.h"
#include "mst/mst_ssa_parser.h"
#include "mst/mst_ssa_script.h"
#include "mst/mst_text.h"
#include "os/os.h"
#include "util/log.h"

namespace {

struct MkvSSAPlugin {
    MST_DECODER_PLUGIN head;
    MST_TEXT_STATE text;
    // The header's values lie in the packet that brought it, which goes
    // when its frame ends: only the tree's shape (objects, columns) is read
    // afterwards, never a header value.
    SSAObject* script;
    DFBColor colours[kMstTextColours];
};

MkvSSAPlugin* Of(MST_DECODER_PLUGIN* plugin) { return reinterpret_cast<MkvSSAPlugin*>(plugin); }

u32 DeleteSubtitle_MkvSSA(MST_DECODER_PLUGIN* plugin) {
    if (!plugin) return MST_STATUS_OK;
    MkvSSAPlugin* p = Of(plugin);
    if (p->text.font) p->text.font->Release(p->text.font);
    delete p->script;
    OS_MemFree(p);
    return MST_STATUS_OK;
}

u32 SetRenderAttribSubtitle_MkvSSA(MST_DECODER_PLUGIN* plugin,
                                   const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* attributes) {
    MkvSSAPlugin* p = Of(plugin);
    return MstTextSetRenderAttributes(plugin, &p->text, p->colours, attributes);
}

void TakeHeader(MST_DECODER_PLUGIN* plugin, batom_cursor* cursor, unsigned length) {
    (void)SSATakeHeader(Of(plugin)->script, cursor, length);
}

u32 ParseSubtitle_MkvSSA(MST_DECODER_PLUGIN* plugin, batom_t frame) {
    return MstTextParse(plugin, frame, TakeHeader);
}

u32 RenderSubtitle_MkvSSA(MST_DECODER_PLUGIN* plugin, IDirectFBSurface* surface, IDirectFBPalette* palette,
                          batom_t frame) {
    MkvSSAPlugin* p = Of(plugin);
    batom_cursor line{};
    const u32 r = MstTextRenderStart(plugin, &p->text, p->colours, surface, palette, frame,
                                     "RenderSubtitle_MkvSSA", &line);
    if (r != MST_STATUS_OK) return r;
    const u32 rest = static_cast<u32>(batom_len(frame)) - MstFrameRecord(frame)->pluginWord;
    batom_cursor text{};
    // No event list, no event format line or no text: an empty frame, shown
    // as such for its time.
    if (!SSAEventText(p->script, &line, rest, &text)) return MST_STATUS_OK;
    return PrintStringToSurface(surface, p->text.font, &p->text.fontEntry, &plugin->destinationRect, &text);
}

}  // namespace

extern "C" MST_DECODER_PLUGIN* InitializeSubtitleDecoder_MkvSSA(
    const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes, IDirectFB* dfb, u32) {
    auto* p = attributes ? static_cast<MkvSSAPlugin*>(OS_MemAlloc(sizeof(MkvSSAPlugin))) : nullptr;
    SSAObject* script = p ? new (std::nothrow) SSAObject() : nullptr;
    if (!script) {
        if (p) OS_MemFree(p);
        AppLog("MST Subtitle failed to allocate handle");
        return nullptr;
    }
    std::memset(static_cast<void*>(p), 0, sizeof *p);
    p->head.Delete = DeleteSubtitle_MkvSSA;
    p->head.SetRenderAttributes = SetRenderAttribSubtitle_MkvSSA;
    p->head.Parse = ParseSubtitle_MkvSSA;
    p->head.Render = RenderSubtitle_MkvSSA;
    p->head.streamAttributes = *attributes;
    p->text.dfb = dfb;
    p->script = script;
    DFBSurfaceDescription& d = p->head.surfaceDescription;
    d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                      DSDESC_PIXELFORMAT);
    d.caps = DSCAPS_VIDEOONLY;
    d.width = 1920;
    d.height = 1080;
    d.pixelformat = DSPF_LUT8;
    return &p->head;
}
