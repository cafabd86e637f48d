// The text-subtitle module's preload, load and dialog decoding. Byte 0
// chooses the stream's character code (its value modulo 8, 0 for text copied
// without a converter); byte 1 how the rest arrives: with its low bit 0 as
// source packets through TextSTAddDataTS in pieces of (byte >> 1) + 1
// packets (a tail that is no whole packet included), with it 1 as PES data
// through TextSTAddData in pieces of (byte >> 1) + 1 bytes. The collected
// stream is loaded, every dialog the count names is parsed as the decoder
// parses it, and the dialog search runs at the start and the end of time.
// The set's and every dialog's palette must lie inside the collected bytes.
#include <directfb.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "bd_graphics_input.h"
#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"
#include "directfb_leaks.h"
#include "quiet_log.h"
#include "textst/textst.h"
#include "textst/textst_decoder_internal.h"
#include "textst/textst_module.h"

namespace {

// One module for the whole run: creating it starts the decoder and the
// controller tasks, which stay idle because the module is never run.
tag_TextSTInfo* Module() {
    static tag_TextSTInfo* module = [] {
        const fuzz::GraphicsLayer g =
            fuzz::OpenGraphicsLayer(bdvd_dfb_ext_layer_pg, standin::graphics::kPgLayerId);
        void* handle = nullptr;
        if (TextSTCreate(&handle, 1920, 1080, g.dfb, g.layer, 0, 0) != 0) __builtin_trap();
        return static_cast<tag_TextSTInfo*>(handle);
    }();
    return module;
}

void checkInside(const tag_TextSTPaletteDef& palette, const tag_TextSTInfo* info) {
    if (palette.length == 0) return;
    const u8* begin = info->streamBuffer;
    if (palette.entries < begin || palette.entries + palette.length > begin + info->collectedBytes)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 2) return 0;
    tag_TextSTInfo* info = Module();
    if (TextSTFlush(info) != 0 || TextSTSetClipTime(info, 0, 0x7FFFFFFF) != 0) __builtin_trap();
    if (TextSTSetEncoding(info, data[0] % 8) != 0) (void)TextSTSetEncoding(info, 0);
    const bool pes = data[1] & 1;
    const std::size_t piece = ((data[1] >> 1) + 1u) * (pes ? 1 : 192);
    fuzz::FeedInPieces(data, size, 2, piece, [&](const u8* bytes, u32 n) {
        return (pes ? TextSTAddData(info, bytes, n) : TextSTAddDataTS(info, bytes, n)) == 0;
    });
    if (info->collectedBytes > kTextSTBufferBytes) __builtin_trap();
    if (info->collectedBytes == 0 || TextSTLoad(info) != 0) return 0;
    checkInside(info->dss->palette, info);
    auto comp = std::make_unique<tag_TextSTCompInfo>();
    for (u32 i = 0; i < info->numberOfDialogs; ++i) {
        // Dialogs are found by walking from the first: once one cannot be
        // found, none after it can, and a damaged count of 65,535 would
        // otherwise cost a walk and a log line for each.
        u32 at = 0;
        if (textstdecoderGetDPSOffset(info, i, &at) != 0 || at == kTextSTNoDialog) break;
        *comp = {};
        if (textstdecoderParseDPS(info, i, comp.get()) != 0) continue;
        checkInside(comp->palette, info);
        if (comp->numberOfRegions > kTextSTMaxRegions) continue;
        for (u8 r = 0; r < comp->numberOfRegions; ++r) {
            if (comp->region[r].textLength > kTextSTRegionBytes) __builtin_trap();
            if (comp->regionStyle[r] >= info->dss->numberOfRegionStyles) __builtin_trap();
        }
    }
    for (const u32 time : {0u, kTextSTNoTime - 1}) {
        const int found = textstGetNextDPS(info, time);
        if (found >= static_cast<int>(info->numberOfDialogs)) __builtin_trap();
    }
    return 0;
}
