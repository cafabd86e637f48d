// The consumers' event hook, the graphics-mode switch and the deletion of a
// graphics plane's decoders.
#include <directfb.h>

#include "dst/dst.h"
#include "ig_decode/api/ig_decode.h"
#include "mst/mst.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe/pe_istreamctrl/pe_strm_handlers_internal.h"
#include "pg_decode/pg_decode.h"
#include "spu/spu.h"
#include "textst/textst.h"
#include "util/log.h"

namespace {

constexpr _tagPE_ISTEAMCTRL_GRAPHICS_MODE kNoGraphics = 10;
constexpr tag_PE_PRESENTATION_PLANE kPlanePg = 1, kPlaneIg = 2;
constexpr u8 kNoOffsetId = 255;
constexpr u32 kMstWidth = 1920, kMstHeight = 1080;

void ReleaseLayer(_IDirectFBDisplayLayer*& layer) {
    if (layer) layer->Release(layer);
    layer = nullptr;
}

u32 Failed(const char* what) {
    AppLog("peiStrmSetGraphicsMode -- %s", what);
    return PE_FAILURE;
}

u32 CreateSpu(tagISTREAMCTRLHANDLE& h, tag_SPU_MODE spuMode) {
    // A decoder that an earlier deletion could not free (its consumer still
    // had a stream bound) serves again: a second one would share the
    // renderer's module-wide layer and surfaces with it.
    if (h.GraphicsMode != kNoGraphics || h.hSPUDecoder) return PE_SUCCESS;
    void* spu = nullptr;
    if (SPUCreate(&spu, spuMode) != 0) return Failed("failed to create spu decoder!");
    h.hSPUDecoder = spu;
    return PE_SUCCESS;
}

u32 ConfigureBdPlanes(tagISTREAMCTRLHANDLE& h, _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode) {
    const _tagPE_ISTEAMCTRL_GRAPHICS_MODE current = h.GraphicsMode;
    if (current == 1 && mode == 2) {
        (void)peiStrmRemoveIG(&h);
        (void)peiStrmDeleteGraphicsDecoders(&h, kPlaneIg);
        return PE_SUCCESS;
    }
    if (current == 1 && mode == 1) return PE_SUCCESS;
    if (current == kNoGraphics && pe_strm::ConfigurePlaneFromOutput(&h, kPlanePg) != PE_SUCCESS)
        return Failed("failed to config pg/textst graphics!");
    if (mode == 1 && pe_strm::ConfigurePlaneFromOutput(&h, kPlaneIg) != PE_SUCCESS)
        return Failed("failed to config ig graphics!");
    return PE_SUCCESS;
}

u32 CreateMst(tagISTREAMCTRLHANDLE& h, _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode) {
    cPEConsumer* main = h.consumer[PE_ISTREAMCTRL_INPUT_MAIN];
    if (!main) return PE_SUCCESS;
    // A second switch to 9 hands the manager made by the first over again: a
    // new one would leave the first, and its task, behind.
    if (!h.hMSTDecoder) {
        void* mst = nullptr;
        if (MSTCreate(&mst, kMstWidth, kMstHeight, pDfb) != MST_STATUS_OK)
            return Failed("failed to create Media container subtitle decoder!");
        (void)PublishGraphicsDecoder(h, h.hMSTDecoder, mst);
    }
    if (main->SetGraphicsDecoder(h.hMSTDecoder, mode) != 0)
        return Failed("failed to send the media container subtitle decoder to the consumer!");
    return PE_SUCCESS;
}

// The decoders of the new mode; the mode itself is stored by the caller.
u32 CreateDecoders(tagISTREAMCTRLHANDLE& h, _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode) {
    switch (mode) {
        case 0:
            return CreateSpu(h, SPU_MODE_0);
        case 1:
        case 2:
            return ConfigureBdPlanes(h, mode);
        case 3:
        case 4:
            return CreateSpu(h, SPU_MODE_1);
        case 5:
        case 6:
        case 7:
            if (h.GraphicsMode == kNoGraphics && DSTCreate(&h.hDSTDecoder) != 0)
                return Failed("failed to create dst decoder!");
            return PE_SUCCESS;
        case 8:
            if (peConfigGraphics(h.hPE, kPlanePg, false, false, nullptr, kNoOffsetId) != PE_SUCCESS)
                return Failed("failed to config pg graphics!");
            return PE_SUCCESS;
        default:  // 9
            return CreateMst(h, mode);
    }
}

void DeleteAllDecoders(tagISTREAMCTRLHANDLE& h, _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode) {
    // With a stream still bound the decoder frees nothing: the handle is kept
    // so that a later switch to no graphics, once the consumer has detached,
    // deletes it.
    if (h.hSPUDecoder) {
        if (const int rc = SPUDelete(h.hSPUDecoder.load()); rc == 0)
            h.hSPUDecoder = nullptr;
        else
            AppLog("peiStrmSetGraphicsMode -- spu decoder not deleted (%d), kept", rc);
    }
    if (h.hDSTDecoder) {
        (void)DSTDelete(h.hDSTDecoder);
        h.hDSTDecoder = nullptr;
    }
    if (void* mst = DetachGraphicsDecoder(h, h.hMSTDecoder)) {
        if (cPEConsumer* main = h.consumer[PE_ISTREAMCTRL_INPUT_MAIN])
            (void)main->SetGraphicsDecoder(nullptr, mode);
        (void)MSTStop(mst);
        (void)MSTDelete(mst);
    }
    (void)peiStrmDeleteGraphicsDecoders(&h, kPlanePg);
    (void)peiStrmDeleteGraphicsDecoders(&h, kPlaneIg);
}

}  // namespace

namespace pe_strm {

u32 ConfigurePlaneFromOutput(const tagISTREAMCTRLHANDLE* h, tag_PE_PRESENTATION_PLANE plane) {
    const tagICONFIGUREHANDLE* config = h->hPE ? h->hPE->hIConfigure : nullptr;
    if (!config) return peConfigGraphics(h->hPE, plane, false, false, nullptr, kNoOffsetId);
    tag_PE_SS_CONFIG ss = PeSsConfigOf(*config, plane);
    if (config->ssPlaneForce2D[plane]) ss.presentationType = 0;
    return peConfigGraphics(h->hPE, plane, false, config->ssMode != 0, &ss, config->metadataOffsetId[plane]);
}

}  // namespace pe_strm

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
    u32 result = PE_SUCCESS;
    if (mode == kNoGraphics) {
        handle->GraphicsMode = kNoGraphics;
    } else {
        result = CreateDecoders(*handle, mode);
        if (result == PE_SUCCESS) handle->GraphicsMode = mode;
    }
    // A failed switch keeps the previous mode but none of its decoders.
    if (mode == kNoGraphics || result != PE_SUCCESS) DeleteAllDecoders(*handle, mode);
    return result;
}

u32 peiStrmDeleteGraphicsDecoders(tagISTREAMCTRLHANDLE* handle, tag_PE_PRESENTATION_PLANE plane) {
    if (plane == kPlanePg) {
        if (tag_PGInfo* pg = DetachGraphicsDecoder(*handle, handle->hPGDecoder)) {
            (void)PGStop(pg);
            (void)PGDelete(pg);
        }
        if (void* textst = DetachGraphicsDecoder(*handle, handle->hTextSTDecoder)) {
            (void)TextSTStop(textst);
            (void)TextSTDelete(textst);
        }
        ReleaseLayer(handle->pPGLayer);
    } else if (plane == kPlaneIg) {
        if (tag_IGInfo* ig = DetachGraphicsDecoder(*handle, handle->hIGDecoder)) {
            (void)IGStop(ig);
            (void)IGDetachEvent(ig);
            (void)IGDelete(ig);
        }
        ReleaseLayer(handle->pIGLayer);
    }
    return PE_SUCCESS;
}
