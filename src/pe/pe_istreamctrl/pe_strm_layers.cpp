// The display-layer operations of stream control: clear and flip a layer,
// change a layer's source resolution, and place its source and screen
// rectangles for a graphics aspect ratio.
//
// The sub-picture layer's surface is also the renderer's: its drawing task
// and flip timer use it under the renderer's blit lock, so work on that layer
// holds the same lock (and a reconfiguration cannot replace the surface's
// memory while the renderer writes into it).
#include <directfb.h>

#include "decoder/bdvd_graphics.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "spu/spu_render/spu_render.h"
#include "util/log.h"

namespace {

constexpr int kClearWidth = 1920, kClearHeight = 1080;
constexpr unsigned int kClearIndex = 255;
constexpr u32 kLeftView = 1, kRightView = 2;
constexpr int kHiddenLevel = -1;

// Holds the renderer's blit lock for its scope when the layer is the
// sub-picture layer and the renderer is set up.
class SubpictureLayerHold {
public:
    explicit SubpictureLayerHold(bdvd_dfb_ext_layer* platformLayer)
        : held_{platformLayer == dfb_spu_graphics_layer && SPURenderHoldLayer()} {}
    ~SubpictureLayerHold() {
        if (held_) SPURenderReleaseLayer();
    }
    SubpictureLayerHold(const SubpictureLayerHold&) = delete;
    SubpictureLayerHold& operator=(const SubpictureLayerHold&) = delete;

private:
    bool held_;
};

void Release(IDirectFBSurface*& surface) {
    if (surface) surface->Release(surface);
    surface = nullptr;
}

// Clears one surface of the layer to transparent: palette entry 255 made
// transparent black and filled in on an indexed layer, a plain clear on ARGB.
// Other formats are left as they are.
u32 ClearSurface(IDirectFBSurface* surface, DFBSurfacePixelFormat format) {
    static const char* const kName = "peiStrmRefreshDisplayLayer";
    u32 result = PE_SUCCESS;
    if (format == DSPF_LUT8) {
        IDirectFBPalette* palette = nullptr;
        if (surface->GetPalette(surface, &palette) != DFB_OK) {
            AppLog("%s: Failed to get palette!\n", kName);
            result = PE_FAILURE;
            palette = nullptr;
        } else {
            const DFBColor transparent{0, 0, 0, 0};
            if (palette->SetEntries(palette, &transparent, 1, kClearIndex) != DFB_OK) {
                AppLog("%s: Failed to set transparent palette entry!\n", kName);
                result = PE_FAILURE;
            }
        }
        if (surface->SetColorIndex(surface, kClearIndex) != DFB_OK) {
            AppLog("%s: Failed to set color index!\n", kName);
            result = PE_FAILURE;
        }
        if (surface->FillRectangle(surface, 0, 0, kClearWidth, kClearHeight) != DFB_OK) {
            AppLog("%s: Failed to clear surface!\n", kName);
            result = PE_FAILURE;
        }
        if (palette) palette->Release(palette);
    } else if (format == DSPF_ARGB) {
        if (surface->Clear(surface, 0, 0, 0, 0) != DFB_OK) {
            AppLog("%s: Failed to clear surface!\n", kName);
            result = PE_FAILURE;
        }
    }
    return result;
}

// The DirectFB layer behind a platform layer handle, at the administrative
// cooperative level the configuration calls need. Logs with `prefix` and
// answers PE_FAILURE when the layer cannot be had; the layer is then null.
u32 OpenLayer(const char* prefix, bdvd_dfb_ext_layer* platformLayer, IDirectFBDisplayLayer** layer) {
    *layer = nullptr;
    bdvd_dfb_ext_layer_info info{};
    if (bdvd_dfb_ext_layer_get(platformLayer, &info) != bdvd_ok) {
        AppLog("%sFailed call to bdvd_dfb_ext_layer_get ig", prefix);
        return PE_FAILURE;
    }
    IDirectFB* dfb = pDfb;
    if (!dfb || dfb->GetDisplayLayer(dfb, info.layer_id, layer) != DFB_OK || !*layer) {
        AppLog("%sFailed to set GetDisplayLayer", prefix);
        *layer = nullptr;
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

}  // namespace

u32 peiStrmRefreshDisplayLayer(_IDirectFBDisplayLayer* layer, bool clear) {
    static const char* const kName = "peiStrmRefreshDisplayLayer";
    DFBDisplayLayerConfig config{};
    if (!layer || layer->GetConfiguration(layer, &config) != DFB_OK) {
        AppLog("%s: Failed to GetConfiguration\n", kName);
        return PE_FAILURE;
    }
    u32 result = PE_SUCCESS;
    IDirectFBSurface* surfaces[2] = {nullptr, nullptr};
    if (config.options & DLOP_STEREO) {
        if (bdvd_dfb_ext_layer_get_view_surface(layer, kLeftView, &surfaces[0]) != DFB_OK) {
            AppLog("%s: Failed to get left surface\n", kName);
            surfaces[0] = nullptr;
            result = PE_FAILURE;
        }
        if (bdvd_dfb_ext_layer_get_view_surface(layer, kRightView, &surfaces[1]) != DFB_OK) {
            AppLog("%s: Failed to get right surface\n", kName);
            surfaces[1] = nullptr;
            result = PE_FAILURE;
        }
    } else if (layer->GetSurface(layer, &surfaces[0]) != DFB_OK) {
        AppLog("%s: Failed to get surface\n", kName);
        surfaces[0] = nullptr;
        result = PE_FAILURE;
    }
    for (IDirectFBSurface*& surface : surfaces) {
        if (!surface) continue;
        if (clear && ClearSurface(surface, config.pixelformat) != PE_SUCCESS) result = PE_FAILURE;
        // A failed flip leaves the previous picture up: worth a line, not a failure.
        if (surface->Flip(surface, nullptr, DSFLIP_NONE) != DFB_OK)
            AppLog("%s: Failed to flip the surface\n", kName);
        Release(surface);
    }
    return result;
}

u32 peiStrmSetGraphicsSrcResolution(void* pe, bdvd_dfb_ext_layer** platformLayer, u32 width, u32 height) {
    static const char* const kPrefix = "peiStrmSetGraphicsSrcResolution: ";
    if (!platformLayer || !*platformLayer) {
        AppLog("%sLayer handle is null", kPrefix);
        return PE_NULL_POINTER;
    }
    const SubpictureLayerHold hold(*platformLayer);
    IDirectFBDisplayLayer* layer = nullptr;
    if (OpenLayer(kPrefix, *platformLayer, &layer) != PE_SUCCESS) return PE_FAILURE;

    u32 result = PE_FAILURE;
    int savedLevel = kHiddenLevel;
    DFBDisplayLayerConfig config{};
    if (layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE) != DFB_OK) {
        AppLog("%sFailed to set coop level", kPrefix);
    } else if (layer->GetConfiguration(layer, &config) != DFB_OK) {
        AppLog("%sFailed to GetConfiguration", kPrefix);
    } else if (static_cast<u32>(config.width) == width && static_cast<u32>(config.height) == height) {
        result = PE_SUCCESS;
    } else {
        config.flags = static_cast<DFBDisplayLayerConfigFlags>(DLCONF_WIDTH | DLCONF_HEIGHT);
        config.width = static_cast<int>(width);
        config.height = static_cast<int>(height);
        int level = kHiddenLevel;
        if (layer->GetLevel(layer, &level) != DFB_OK) {
            AppLog("%sFailed to get display level", kPrefix);
        } else if (savedLevel = level; layer->SetLevel(layer, kHiddenLevel) != DFB_OK) {
            AppLog("%sFailed to set the level to -1", kPrefix);
        } else if (PEiConfigureSetPlaneConfiguration(pe, layer, &config) != PE_SUCCESS) {
            AppLog("%s: Failed to SetConfiguration\n", "peiStrmSetGraphicsSrcResolution");
        } else {
            result = peiStrmRefreshDisplayLayer(layer, true);
        }
    }
    if (savedLevel != kHiddenLevel && layer->SetLevel(layer, savedLevel) != DFB_OK)
        AppLog("%srestore level Failed!", kPrefix);
    layer->Release(layer);
    return result;
}

u32 peiStrmSetGraphicsAspectRatio(void* pe, bdvd_dfb_ext_layer** platformLayer, u32 aspect) {
    static const char* const kPrefix = "peiStrmSetGraphicsAspectRatio: ";
    if (!platformLayer || !*platformLayer) {
        AppLog("%sLayer handle is null", kPrefix);
        return PE_NULL_POINTER;
    }
    const SubpictureLayerHold hold(*platformLayer);
    IDirectFBDisplayLayer* layer = nullptr;
    if (OpenLayer(kPrefix, *platformLayer, &layer) != PE_SUCCESS) return PE_FAILURE;

    // Failures up to the rectangles are logged only: the layer is refreshed
    // whatever happened, and that refresh is the answer.
    if (layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE) != DFB_OK)
        AppLog("%sFailed to set coop level", kPrefix);
    DFBDisplayLayerConfig config{};
    const bool configured = layer->GetConfiguration(layer, &config) == DFB_OK;
    if (!configured) AppLog("%sFailed to GetConfiguration", kPrefix);
    IDirectFBSurface* surface = nullptr;
    if (layer->GetSurface(layer, &surface) != DFB_OK) {
        AppLog("%sFailed to GetConfiguration", kPrefix);
        surface = nullptr;
    }
    int width = 0, height = 0;
    const bool sized = surface && surface->GetSize(surface, &width, &height) == DFB_OK;
    if (surface && !sized) AppLog("%sFailed to get surface size", kPrefix);

    if (configured && config.pixelformat != DSPF_LUT8 && config.pixelformat != DSPF_ARGB) {
        Release(surface);
        layer->Release(layer);
        return PE_SUCCESS;
    }
    if (sized) {
        float src[4] = {0, 0, 1, 1}, scr[4] = {0, 0, 1, 1};
        if (PEiConfigureGetGraphicsRects(pe, aspect, src, scr) != PE_SUCCESS) {
            AppLog("%sPEiConfigureGetGraphicsRects failed", kPrefix);
        } else {
            // Single-precision products, truncated toward zero.
            const float w = static_cast<float>(width), h = static_cast<float>(height);
            (void)layer->SetSourceRectangle(layer, static_cast<int>(w * src[0]), static_cast<int>(h * src[1]),
                                            static_cast<int>(w * src[2]), static_cast<int>(h * src[3]));
            // The output configuration gives the screen rectangle as fractions of the screen.
            (void)layer->SetScreenLocation(layer, scr[0], scr[1], scr[2], scr[3]);
        }
    }
    const u32 result = peiStrmRefreshDisplayLayer(layer, false);
    if (surface) {
        (void)surface->Flip(surface, nullptr, DSFLIP_NONE);
        Release(surface);
    }
    layer->Release(layer);
    return result;
}
