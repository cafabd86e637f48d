// The consumers' event hook, the graphics-mode switch (only the switch to no
// graphics is built) and the deletion of a graphics plane's decoders.
#include <directfb.h>

#include "dst/dst.h"
#include "ig_decode/ig_decode.h"
#include "mst/mst.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pg_decode/pg_decode.h"
#include "spu/spu.h"
#include "textst/textst.h"
#include "util/log.h"

namespace {

constexpr _tagPE_ISTEAMCTRL_GRAPHICS_MODE kNoGraphics = 10;

void ReleaseLayer(_IDirectFBDisplayLayer*& layer) {
    if (layer) layer->Release(layer);
    layer = nullptr;
}

}  // namespace

u32 peiStrmConsumerEvent_cb(void* context, u64 event, void* data, _tagPE_ISTREAMCTRL_INPUT) {
    return peSendEvent(context, event, data);
}

u32 peiStrmSetGraphicsMode(tagISTREAMCTRLHANDLE* handle, _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode) {
    if (handle->EngineState <= PE_ENGINE_STATE_NOT_CONFIGURED) {
        AppLog("peiStrmSetGraphicsMode -- PE_INVALID_STATE");
        return PE_INVALID_STATE;
    }
    if (mode < 0 || mode > kNoGraphics) {
        AppLog("peiStrmSetGraphicsMode -- invalid graphics mode!");
        return PE_INVALID_PARAM;
    }
    if (mode != kNoGraphics) {
        AppLog("peiStrmSetGraphicsMode: not built yet");
        return PE_NOT_SUPPORTED;
    }
    handle->GraphicsMode = kNoGraphics;
    if (handle->hSPUDecoder) {
        (void)SPUDelete(handle->hSPUDecoder);
        handle->hSPUDecoder = nullptr;
    }
    if (handle->hDSTDecoder) {
        (void)DSTDelete(handle->hDSTDecoder);
        handle->hDSTDecoder = nullptr;
    }
    if (void* mst = handle->hMSTDecoder) {
        if (cPEConsumer* main = handle->consumer[PE_ISTREAMCTRL_INPUT_MAIN])
            (void)main->SetGraphicsDecoder(nullptr, mode);
        (void)MSTStop(mst);
        (void)MSTDelete(mst);
        handle->hMSTDecoder = nullptr;
    }
    (void)peiStrmDeleteGraphicsDecoders(handle, 1);
    (void)peiStrmDeleteGraphicsDecoders(handle, 2);
    return PE_SUCCESS;
}

u32 peiStrmDeleteGraphicsDecoders(tagISTREAMCTRLHANDLE* handle, tag_PE_PRESENTATION_PLANE plane) {
    if (plane == 1) {
        if (tag_PGInfo* pg = handle->hPGDecoder) {
            (void)PGStop(pg);
            (void)PGDelete(pg);
            handle->hPGDecoder = nullptr;
        }
        if (void* textst = handle->hTextSTDecoder) {
            (void)TextSTStop(textst);
            (void)TextSTDelete(textst);
            handle->hTextSTDecoder = nullptr;
        }
        ReleaseLayer(handle->pPGLayer);
    } else if (plane == 2) {
        if (tag_IGInfo* ig = handle->hIGDecoder) {
            (void)IGStop(ig);
            (void)IGDetachEvent(ig);
            (void)IGDelete(ig);
            handle->hIGDecoder = nullptr;
        }
        ReleaseLayer(handle->pIGLayer);
    }
    return PE_SUCCESS;
}
