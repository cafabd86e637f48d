// The BD graphics planes: the display layer behind each plane and the
// configuration of a plane for 2D or stereoscopic output, with the creation of
// the decoders that draw on it (PG and, on BD-ROM, TextST on the presentation
// plane; IG on the interactive plane).
//
// No lock is taken here: the layer configuration is serialised by the output
// configuration's display mutex inside PEiConfigureSetPlaneConfiguration, and
// the offset-id hand-over takes the platform mutex itself.
#include <directfb.h>

#include "decoder/bdvd_graphics.h"
#include "ig_decode/api/ig_decode.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pg_decode/pg_decode.h"
#include "textst/textst.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr tag_PE_PRESENTATION_PLANE kPlanePg = 1, kPlaneIg = 2;
constexpr u32 kPlaneWidth = 1920, kPlaneHeight = 1080;
constexpr u32 kLeftEye = 1, kRightEye = 2;
constexpr u8 kNoOffsetId = 255;
constexpr u32 kFollowOffsetSequence = 0xFFFFF;
constexpr const char* kConfig = "peConfigGraphics";

u32 ConfigFailed(const char* format) {
    AppLog(format, kConfig);
    return PE_FAILURE;
}

// Buffering of the presentation-graphics layer: triple unless the platform
// runs a single graphics feeder, which in the 256 MB memory mode has room for
// the front buffer only.
bool PgBufferMode(DFBDisplayLayerBufferMode* mode) {
    if (!EnvIsSet("no_multi_gfxfeeder")) {
        *mode = DLBM_TRIPLE;
        return true;
    }
    if (fMemoryMode256MB.load() == 1) {
        *mode = DLBM_FRONTONLY;
        return true;
    }
    return false;
}

// A recreate: the plane's decoders go (their streams
// removed from the consumers first); its display layer stays. A decoder the
// removal left running (no consumer had its stream, or the engine refused
// the removal) refuses to be deleted: it is stopped and deleted then, so that
// no running decoder is lost with its tasks still drawing on the layer.
void TearDownPlane(tagISTREAMCTRLHANDLE& h, tag_PE_PRESENTATION_PLANE plane) {
    if (plane == kPlanePg) {
        if (h.hPGDecoder) {
            (void)peiStrmRemovePG(&h);
            tag_PGInfo* pg = DetachGraphicsDecoder(h, h.hPGDecoder);
            if (PGDelete(pg) != PG_STATUS_OK) {
                (void)PGStop(pg);
                (void)PGDelete(pg);
            }
        }
        if (h.hTextSTDecoder) {
            (void)peiStrmRemoveST(&h);
            (void)TextSTDelete(DetachGraphicsDecoder(h, h.hTextSTDecoder));  // stops a running module itself
        }
    } else if (h.hIGDecoder) {
        (void)peiStrmRemoveIG(&h);
        tag_IGInfo* ig = DetachGraphicsDecoder(h, h.hIGDecoder);
        (void)IGDetachEvent(ig);
        if (IGDelete(ig) != IG_STATUS_OK) {
            (void)IGStop(ig);
            (void)IGDelete(ig);
        }
    }
}

// The layer's options carry the stereo bit exactly when the plane is
// stereoscopic.
u32 ApplyLayerOptions(void* pe, _IDirectFBDisplayLayer* layer, bool stereo) {
    DFBDisplayLayerConfig config{};
    if (layer->GetConfiguration(layer, &config) != DFB_OK)
        return ConfigFailed("%s: Failed call to GetConfiguration\n");
    config.flags = static_cast<DFBDisplayLayerConfigFlags>(config.flags | DLCONF_OPTIONS);
    config.options = static_cast<DFBDisplayLayerOptions>(stereo ? (config.options | DLOP_STEREO)
                                                                : (config.options & ~DLOP_STEREO));
    if (PEiConfigureSetPlaneConfiguration(pe, layer, &config) != PE_SUCCESS)
        return ConfigFailed("%s: Failed to SetConfiguration\n");
    return PE_SUCCESS;
}

// The stereo presentation type and the depth offset of both eyes.
u32 ApplyDepthOffset(void* pe, const tagICONFIGUREHANDLE& output, tag_PE_PRESENTATION_PLANE plane,
                     _IDirectFBDisplayLayer* layer, const tag_PE_SS_CONFIG& ss, u8 offsetId) {
    if (bdvd_dfb_ext_layer_set_stereo_presentation_type(layer, ss.presentationType == 1 ? 1 : 2) != 0)
        return ConfigFailed("%s: Failed to SetStereoPresentationType\n");
    // The eyes shift apart; which way depends on the view order and the
    // configuration's own direction.
    const bool flip = (output.ssDisplayFlag != 0) != (ss.offsetDirection != 0);
    i32 direction[2] = {flip ? 1 : -1, flip ? -1 : 1};
    u32 value = 0;
    if (ss.offsetGiven) {
        value = ss.offsetValue;
    } else if (offsetId != kNoOffsetId) {
        if (PEiConfigureSetMetadataOffsetId(pe, plane, offsetId) != PE_SUCCESS)
            return ConfigFailed("%s: Failed to Set metadata offset Id\n");
        value = kFollowOffsetSequence;
        direction[0] = direction[1] = 0;
    }
    for (const u32 eye : {kLeftEye, kRightEye}) {
        IDirectFBSurface* surface = nullptr;
        if (bdvd_dfb_ext_layer_get_view_surface(layer, eye, &surface) != 0 || !surface)
            return ConfigFailed("%s: Failed to get left surface\n");
        const int rc = bdvd_dfb_ext_surface_set_offset(surface, direction[eye - 1], value);
        surface->Release(surface);
        if (rc != 0) return ConfigFailed("%s: Failed to set offset\n");
    }
    return PE_SUCCESS;
}

// The decoders the plane lacks.
u32 CreatePlaneDecoders(tagISTREAMCTRLHANDLE& h, const tagICONFIGUREHANDLE& output,
                        tag_PE_PRESENTATION_PLANE plane, bool stereo, const tag_PE_SS_CONFIG* ss) {
    tagPEHANDLE* pe = h.hPE;
    if (plane == kPlaneIg) {
        if (h.hIGDecoder) return PE_SUCCESS;
        tag_IGInfo* ig = nullptr;
        if (IGCreate(&ig, kPlaneWidth, kPlaneHeight, pDfb, h.pIGLayer, stereo) != IG_STATUS_OK)
            return ConfigFailed("%s -- failed to create ig decoder!\n");
        (void)IGAttachEvent(ig, pe, &peiStrmGraphicsEvent_cb);
        (void)PublishGraphicsDecoder(h, h.hIGDecoder, ig);
        return PE_SUCCESS;
    }
    if (!h.hPGDecoder) {
        tag_PGInfo* pg = nullptr;
        if (PGCreate(&pg, kPlaneWidth, kPlaneHeight, pDfb, h.pPGLayer, 0, pe->pPGLayer, stereo) != PG_STATUS_OK)
            return ConfigFailed("%s -- failed to create pg decoder!\n");
        (void)PublishGraphicsDecoder(h, h.hPGDecoder, pg);
    }
    if (h.StreamType != PE_ISTREAMCTRL_STREAM_TYPE_BDROM) return PE_SUCCESS;
    if (!h.hTextSTDecoder) {
        void* textst = nullptr;
        if (TextSTCreate(&textst, kPlaneWidth, kPlaneHeight, pDfb, h.pPGLayer, stereo, output.ssDisplayFlag) != 0)
            return ConfigFailed("%s -- failed to create textst decoder!\n");
        (void)PublishGraphicsDecoder(h, h.hTextSTDecoder, textst);
    }
    if (TextSTSetRegionOffsetValid(h.hTextSTDecoder, ss && ss->presentationType != 0) != 0)
        return ConfigFailed("%s couldn't update dialog region offset valid flag!\n");
    return PE_SUCCESS;
}

}  // namespace

u32 peiStrmCreateDisplayLayer(void* pe, bdvd_dfb_ext_layer* platformLayer, _IDirectFBDisplayLayer** out) {
    static const char* const kName = "peiStrmCreateDisplayLayer";
    *out = nullptr;
    bdvd_dfb_ext_layer_info info{};
    if (!platformLayer || bdvd_dfb_ext_layer_get(platformLayer, &info) != bdvd_ok) {
        AppLog("%s: Failed call to bdvd_dfb_ext_layer_get\n", kName);
        return PE_FAILURE;
    }
    IDirectFB* dfb = pDfb;
    IDirectFBDisplayLayer* layer = nullptr;
    if (!dfb || dfb->GetDisplayLayer(dfb, info.layer_id, &layer) != DFB_OK || !layer) {
        AppLog("%s: Failed to set GetDisplayLayer\n", kName);
        return PE_FAILURE;
    }
    const char* failure = nullptr;
    DFBDisplayLayerConfig config{};
    config.flags = static_cast<DFBDisplayLayerConfigFlags>(DLCONF_WIDTH | DLCONF_HEIGHT | DLCONF_PIXELFORMAT |
                                                           DLCONF_SURFACE_CAPS);
    config.width = kPlaneWidth;
    config.height = kPlaneHeight;
    config.pixelformat = DSPF_LUT8;
    config.surface_caps = DSCAPS_PREMULTIPLIED;
    if (info.kind == bdvd_dfb_ext_layer_pg && PgBufferMode(&config.buffermode))
        config.flags = static_cast<DFBDisplayLayerConfigFlags>(config.flags | DLCONF_BUFFERMODE);
    if (layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE) != DFB_OK)
        failure = "%s: Failed to set coop level\n";
    else if (layer->SetBackgroundColor(layer, 0, 0, 0, 0) != DFB_OK)
        failure = "%s: Failed to set background color\n";
    else if (PEiConfigureSetPlaneConfiguration(pe, layer, &config) != PE_SUCCESS)
        failure = "%s: Failed to SetConfiguration\n";
    if (failure) {
        // A layer left half set up would be taken as configured by the
        // plane's next configuration: it goes, and the next one starts over.
        AppLog(failure, kName);
        layer->Release(layer);
        return PE_FAILURE;
    }
    *out = layer;
    return PE_SUCCESS;
}

u32 peConfigGraphics(void* pe, tag_PE_PRESENTATION_PLANE plane, bool recreate, bool stereo,
                     tag_PE_SS_CONFIG* ss, unsigned char offsetId) {
    auto* engine = static_cast<tagPEHANDLE*>(pe);
    tagICONFIGUREHANDLE* output = engine ? engine->hIConfigure : nullptr;
    tagISTREAMCTRLHANDLE* h = engine ? engine->hIStreamCtrl.load() : nullptr;
    if (!output || !h || (stereo && !ss)) {
        AppLog("%s: NULL pointer\n", kConfig);
        return PE_NULL_POINTER;
    }
    if (plane != kPlanePg && plane != kPlaneIg) {
        AppLog("%s: invalid plane specified\n", kConfig);
        return PE_INVALID_PARAM;
    }
    if (stereo && !EnvIsSet("stereo_graphics")) {
        AppLog("\n!!! %s: In SSMode but stereo graphics not enabled, forcing 2D !!!\n\n", kConfig);
        stereo = false;
        recreate = false;
    }
    if (recreate) TearDownPlane(*h, plane);

    _IDirectFBDisplayLayer*& layer = plane == kPlanePg ? h->pPGLayer : h->pIGLayer;
    bool configure = recreate;
    if (!layer) {
        if (peiStrmCreateDisplayLayer(pe, plane == kPlanePg ? engine->pPGLayer : engine->pIGLayer, &layer) !=
            PE_SUCCESS)
            return ConfigFailed("%s: Failed to create display layer\n");
        configure = true;
    }
    if (configure) {
        if (const u32 rc = ApplyLayerOptions(pe, layer, stereo); rc != PE_SUCCESS) return rc;
    }
    if (stereo) {
        if (const u32 rc = ApplyDepthOffset(pe, *output, plane, layer, *ss, offsetId); rc != PE_SUCCESS)
            return rc;
    }
    if (configure || stereo) {
        if (const u32 rc = peiStrmRefreshDisplayLayer(layer, configure); rc != PE_SUCCESS) {
            AppLog("%s(): failed to refresh display layer!\n", kConfig);
            return rc;
        }
    }
    return CreatePlaneDecoders(*h, *output, plane, stereo, ss);
}
