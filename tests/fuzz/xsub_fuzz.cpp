// XSUB packets through their readers, onto off-screen surfaces. Byte 0
// chooses: its low bit 1 the container-subtitle manager's plug-in (0 is
// kept for the DivX subtitle decoder); the rest of the byte is the reader's
// own choice (the plug-in's: the alpha form and the video size). The rest of
// the input is one packet. Seeds: xsub_fuzz_seeds.cpp.
#include <directfb.h>

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "bd_graphics_input.h"
#include "decoder/batom.h"
#include "decoder/standin_graphics.h"
#include "directfb_leaks.h"
#include "mst/mst_plugin.h"
#include "mst/mst_xsub.h"
#include "quiet_log.h"

namespace {

// ---- the container-subtitle manager's XSUB plug-in ----

// The plug-in as the manager drives it: a fresh plug-in per input (its
// header is per packet), the packet as one frame atom, parsed, then drawn
// into a channel surface of the plug-in's own description and stretch-blitted
// onto the layer with the plug-in's rectangles and flags.
struct PluginShared {
    IDirectFB* dfb = nullptr;
    IDirectFBSurface* layerSurface = nullptr;
    IDirectFBSurface* channel = nullptr;
    IDirectFBPalette* palette = nullptr;
    batom_factory* factory = nullptr;
};

PluginShared& Plugin() {
    static PluginShared s = [] {
        PluginShared x;
        const fuzz::GraphicsLayer g =
            fuzz::OpenGraphicsLayer(bdvd_dfb_ext_layer_subpicture, standin::graphics::kSubpictureLayerId);
        x.dfb = g.dfb;
        if (g.layer->GetSurface(g.layer, &x.layerSurface) != DFB_OK) __builtin_trap();
        const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES stream{};
        MST_DECODER_PLUGIN* p = InitializeSubtitleHeader_Divx(&stream, x.dfb, 0);
        if (!p || x.dfb->CreateSurface(x.dfb, &p->surfaceDescription, &x.channel) != DFB_OK) __builtin_trap();
        p->Delete(p);
        if (x.dfb->CreatePalette(x.dfb, nullptr, &x.palette) != DFB_OK) __builtin_trap();
        x.factory = batom_factory_create(&bkni_alloc, 4);
        if (!x.factory) __builtin_trap();
        return x;
    }();
    return s;
}

// The video sizes the placement distinguishes, 0 x 0 and one past each frame.
constexpr u32 kVideoSizes[][2] = {{720, 576},   {640, 480}, {721, 576}, {1280, 720}, {1281, 720},
                                  {1920, 1080}, {0, 0},     {1, 1},     {65535, 1},  {1, 65535}};

// choice: bit 0 the alpha form (type 0), the rest the video size.
void FuzzPlugin(u8 choice, const uint8_t* data, size_t size) {
    PluginShared& s = Plugin();
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES stream{};
    stream.subtitleType = choice & 1 ? kMstXsubWithAlpha : kMstXsubWithoutAlpha;
    const u32(&video)[2] = kVideoSizes[(choice >> 1) % std::size(kVideoSizes)];
    stream.subtitleValueA = video[0];
    stream.subtitleValueB = video[1];
    MST_DECODER_PLUGIN* plugin = InitializeSubtitleHeader_Divx(&stream, s.dfb, 0);
    if (!plugin) __builtin_trap();

    MST_FRAME_RECORD record{};
    record.start = MST_NO_TIME;
    record.end = MST_NO_TIME;
    const batom_user user{nullptr, sizeof record};
    batom_t frame = batom_from_range(s.factory, data, size, &user, &record);
    if (!frame) __builtin_trap();
    if (plugin->Parse(plugin, frame) == MST_STATUS_OK) {
        // A parsed packet's bitmap begins inside it.
        if (MstFrameRecord(frame)->pluginWord >= size) __builtin_trap();
        s.channel->Clear(s.channel, 0, 0, 0, 0);
        if (plugin->Render(plugin, s.channel, s.palette, frame) == MST_STATUS_OK) {
            s.layerSurface->Clear(s.layerSurface, 0, 0, 0, 0);
            s.layerSurface->SetBlittingFlags(s.layerSurface, plugin->blittingFlags);
            s.layerSurface->StretchBlit(s.layerSurface, s.channel, &plugin->sourceRect,
                                        &plugin->destinationRect);
        }
    }
    batom_release(frame);
    plugin->Delete(plugin);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 1) return 0;
    if (data[0] & 1) FuzzPlugin(data[0] >> 1, data + 1, size - 1);
    return 0;
}
