// XSUB packets from AVI and media-container files, through both readers.
// As the DivX subtitle decoder's tick takes them: the header read with the
// decoder's rules, then both fields decoded into an indexed surface's memory
// of the layer's size. As the container-subtitle manager's plug-in takes
// them: parsed from a frame atom, drawn into a channel surface and blitted
// onto the layer. Nothing may read past the packet or write past a surface.
//
// Input: byte 0: bit 0 the alpha form (both readers), bit 1 immediate mode
// (the decoder: start need not precede end), bits 2 to 7 the video size (the
// plug-in); the rest is one packet.
#include <directfb.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "bd_graphics_input.h"
#include "decoder/batom.h"
#include "decoder/standin_graphics.h"
#include "directfb_leaks.h"
#include "dst/dst_internal.h"
#include "mst/mst_plugin.h"
#include "mst/mst_xsub.h"
#include "quiet_log.h"
#include "xsub/xsub_packet.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

constexpr u32 kPitch = 1920, kRows = 1080;

// The decoder's half: the tick's parse and the drawing's field decoding. A
// guard band after the surface catches a write past its last row.
void ThroughTheDecoder(const u8* packet, u32 size, u8 flags) {
    static std::vector<u8> surface(static_cast<size_t>(kPitch) * kRows + 64);
    xsub::XsubRules rules;
    rules.reader = xsub::Reader::Dst;
    rules.alphaForm = flags & 1;
    rules.startBeforeEnd = !(flags & 2);
    xsub::XsubHeader header;
    if (xsub::ReadHeader({packet, size}, size, rules, header) != xsub::ReadResult::Ok) return;
    Check(header.width <= 1920 && header.height <= 1080);
    Check(u32{header.bitmapStart} + header.bottomFieldOffset < size);
    for (size_t i = static_cast<size_t>(kPitch) * kRows; i < surface.size(); ++i) surface[i] = 0xA5;
    (void)DSTRenderDecodeFields(packet, size, header, surface.data(), kPitch, kRows);
    for (size_t i = static_cast<size_t>(kPitch) * kRows; i < surface.size(); ++i) Check(surface[i] == 0xA5);
    const xsub::Blit blit = xsub::ClipToLayer(header.width, header.height,
                                              xsub::Place(720, 576, header.width, header.height, header.top));
    if (!blit.destination.empty()) {
        Check(blit.destination.x >= 0 && blit.destination.y >= 0);
        Check(blit.destination.x + blit.destination.w <= 1920 &&
              blit.destination.y + blit.destination.h <= 1080);
        Check(blit.source.x + blit.source.w <= header.width &&
              blit.source.y + blit.source.h <= header.height);
    }
}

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

// flags: bit 0 the alpha form (type 0), bits 2 to 7 the video size.
void ThroughThePlugin(const u8* data, size_t size, u8 flags) {
    PluginShared& s = Plugin();
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES stream{};
    stream.subtitleType = flags & 1 ? kMstXsubWithAlpha : kMstXsubWithoutAlpha;
    const u32(&video)[2] = kVideoSizes[(flags >> 2) % std::size(kVideoSizes)];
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
    if (size < 1 || size > 0x40000 + 1) return 0;
    // A copy of exactly the packet's bytes, so that the sanitizer sees any
    // read past them.
    const std::vector<u8> packet(data + 1, data + size);
    ThroughTheDecoder(packet.data(), static_cast<u32>(packet.size()), data[0]);
    ThroughThePlugin(packet.data(), packet.size(), data[0]);
    return 0;
}
