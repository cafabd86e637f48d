// What the BD graphics and text-subtitle targets (ig_fuzz, pg_fuzz,
// textst_fuzz) share: the stand-in's DirectFB and the graphics layer their
// decoder draws on, and the input handed to the decoder in pieces.
#pragma once

#include <directfb.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "decoder/bdvd_graphics.h"
#include "util/types.h"

namespace fuzz {

struct GraphicsLayer {
    IDirectFB* dfb = nullptr;
    bdvd_dfb_ext_layer* ext = nullptr;
    IDirectFBDisplayLayer* layer = nullptr;
};

// The layer of `kind` (the stand-in's id `layerId`) at the administrative
// level; a failure is a crash, as the target could test nothing.
inline GraphicsLayer OpenGraphicsLayer(bdvd_dfb_ext_layer_kind kind, u32 layerId) {
    GraphicsLayer g;
    g.dfb = bdvd_dfb_ext_open(256);
    g.ext = g.dfb ? bdvd_dfb_ext_layer_open(kind) : nullptr;
    if (!g.ext || g.dfb->GetDisplayLayer(g.dfb, layerId, &g.layer) != DFB_OK) __builtin_trap();
    g.layer->SetCooperativeLevel(g.layer, DLSCL_ADMINISTRATIVE);
    return g;
}

// `add(bytes, n)` for each piece of `piece` bytes (the last may be shorter)
// from `at`; a false answer ends the feeding.
template <class Add>
void FeedInPieces(const uint8_t* data, std::size_t size, std::size_t at, std::size_t piece, Add add) {
    for (; at < size; at += piece) {
        const u32 n = static_cast<u32>(std::min(piece, size - at));
        if (!add(data + at, n)) return;
    }
}

}  // namespace fuzz
