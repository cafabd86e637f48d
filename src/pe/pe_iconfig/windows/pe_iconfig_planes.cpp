// Graphics planes, stereoscopic plane settings, 3D offset ids, clear
// rectangles, graphics memory lent out of DirectFB and capture buffers. The
// media-header helpers are in pe_iconfig_media_header.cpp.
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"

#include <directfb.h>

#include <algorithm>
#include <iterator>

#include "decoder/bdvd_graphics.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/log.h"

namespace {

constexpr tag_PE_PRESENTATION_PLANE kPlaneVideo = 0, kPlanePg = 1, kPlaneIg = 2;
constexpr u8 kNoOffset = 0xFF;
// Graphics modes in which stream control runs graphics decoders on planes 1 and 2.
constexpr _tagPE_ISTEAMCTRL_GRAPHICS_MODE kGraphicsModeA = 1, kGraphicsModeB = 2;
constexpr _tagPE_ISTEAMCTRL_GRAPHICS_MODE kGraphicsModeAdvanced = 4;

// The lent surface: 4096 ARGB pixels a line, so memory comes in 16 KiB lines.
constexpr u32 kMemoryWidth = 4096;
constexpr u32 kMemoryLineBytes = kMemoryWidth * 4;

// The configuration and stream-control handles, or null when either is missing.
tagICONFIGUREHANDLE* ConfigWithStreamCtrl(void* pe) {
    if (!pe || !static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl) return nullptr;
    return PeConfigOf(pe);
}

// Unlocks and releases the lent surface; the caller holds planeConfigMutex.
u32 ReleaseGraphicsMemoryLocked(tagICONFIGUREHANDLE* h) {
    static const char* const kName = "PEiConfigureReleaseGraphicsMemory";
    if (!h->graphicsMemorySurface) {
        AppLog("%s: Graphics Memory surface has not been allocated!\n", kName);
        return PE_INVALID_STATE;
    }
    AppLog("%s: Releasing DirectFB surface allocated for nonGraphics use\n", kName);
    IDirectFBSurface* surface = h->graphicsMemorySurface;
    u32 result = PE_SUCCESS;
    if (const DFBResult rc = surface->Unlock(surface); rc != DFB_OK)
        AppLog("%s: failed (%d) to unlock surface!\n", kName, int(rc));
    if (const int rc = surface->Release(surface); rc != DFB_OK) {
        AppLog("%s: failed (%d) to release DirectFB surface (%p)!\n", kName, int(rc),
               static_cast<void*>(surface));
        result = PE_FAILURE;
    }
    h->graphicsMemorySurface = nullptr;
    return result;
}

}  // namespace

extern "C" {

// ---- display-layer reconfiguration --------------------------------------------

u32 PEiConfigureSetPlaneConfiguration(void* pe, struct _IDirectFBDisplayLayer* layer, const void* config) {
    tagICONFIGUREHANDLE* h = ConfigWithStreamCtrl(pe);
    if (!h) {
        AppLog("%s(): Invalid handle\n", __func__);
        return PE_INVALID_HANDLE;
    }
    if (!layer || !config) {
        AppLog("%s(): Invalid parameter!\n", __func__);
        return PE_INVALID_PARAM;
    }
    PeConfigLock lock(h->planeConfigMutex);
    const DFBResult rc = layer->SetConfiguration(layer, static_cast<const DFBDisplayLayerConfig*>(config));
    if (rc != DFB_OK) {
        AppLog("%s: Failed to SetConfiguration\n", __func__);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

// ---- stereoscopic plane configuration -------------------------------------------

u32 PEiConfigureSetSSConfiguration(void* pe, tag_PE_PRESENTATION_PLANE plane,
                                   const tag_PE_SS_CONFIG* config) {
    tagICONFIGUREHANDLE* h = ConfigWithStreamCtrl(pe);
    if (!h) {
        AppLog("%s(): Invalid handle\n", __func__);
        return PE_INVALID_HANDLE;
    }
    if (plane >= PE_PRESENTATION_PLANE_COUNT) {
        AppLog("%s(): Invalid plane specified\n", __func__);
        return PE_INVALID_PARAM;
    }
    if (!config) {
        AppLog("%s(): NULL pointer\n", __func__);
        return PE_NULL_POINTER;
    }
    if (!h->ssMode) {
        AppLog("%s(): Invalid SS mode - must be in 3D mode\n", __func__);
        return PE_INVALID_STATE;
    }
    if (plane == kPlanePg || plane == kPlaneIg) {
        const _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode =
            static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl.load()->GraphicsMode;
        if (mode == kGraphicsModeA || mode == kGraphicsModeB) {
            // A plane whose stream was added as 2D keeps a flat presentation;
            // the stored entry keeps what the caller asked for.
            tag_PE_SS_CONFIG given = *config;
            if (h->ssPlaneForce2D[plane]) given.presentationType = 0;
            const u32 rc = peConfigGraphics(pe, plane, false, true, &given, h->metadataOffsetId[plane]);
            if (rc != PE_SUCCESS) return rc;
        }
    } else if (plane == kPlaneVideo) {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        bdvd_display_settings display{};
        if (bdvd_display_get(WexaDisplay, &display) == bdvd_ok) {
            display.stereo_plane0 = config->presentationType != 1 ? 1 : 0;
            (void)bdvd_display_set(WexaDisplay, &display);
        }
    }
    PeSetSsConfig(*h, plane, *config);
    return PE_SUCCESS;
}

u32 PEiConfigureGetSSConfiguration(void* pe, tag_PE_PRESENTATION_PLANE plane, tag_PE_SS_CONFIG* config) {
    if (!config) {
        AppLog("%s(): NULL pointer\n", __func__);
        return PE_NULL_POINTER;
    }
    tagICONFIGUREHANDLE* h = ConfigWithStreamCtrl(pe);
    if (!h) {
        AppLog("%s(): Invalid handle\n", __func__);
        return PE_INVALID_HANDLE;
    }
    if (plane >= PE_PRESENTATION_PLANE_COUNT) {
        AppLog("%s(): Invalid plane specified\n", __func__);
        return PE_INVALID_PARAM;
    }
    *config = PeSsConfigOf(*h, plane);
    return PE_SUCCESS;
}

// ---- 3D offset sequence ids ------------------------------------------------------

u32 PEiConfigureSetMetadataOffsetId(void* pe, tag_PE_PRESENTATION_PLANE plane, u8 id) {
    tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h) return PE_SUCCESS;
    // The window record is shared with the scaling and the plane visibility,
    // which change it under the platform mutex from other tasks.
    PeConfigLock lock(PeBdvdMutexOf(pe));
    bdvd_decode_window* window = WexaDecodeWindow.load();
    bdvd_decode_window_settings settings{};
    const bool read = bdvd_decode_window_get(window, &settings) == bdvd_ok;
    if (plane < PE_PRESENTATION_PLANE_COUNT) h->metadataOffsetId[plane] = id;
    const u8 apply = h->metadataOffsetIdLocked ? kNoOffset : id;
    if (plane == kPlanePg) {
        settings.pg_offset_id = apply;
    } else if (plane == kPlaneIg) {
        settings.ig_offset_id = apply;
    } else {
        settings.pg_offset_id = kNoOffset;
        settings.ig_offset_id = kNoOffset;
    }
    // A record that could not be read is not written back over the window.
    if (read) (void)bdvd_decode_window_set(window, &settings);
    return PE_SUCCESS;
}

u32 PEiConfigureGetMetadataOffsetId(tag_PE_PRESENTATION_PLANE plane, u8* id) {
    if (!id) {
        AppLog("%s: ERROR! - NULL pointer passed in\n", __func__);
        return PE_NULL_POINTER;
    }
    bdvd_decode_window_settings settings{};
    settings.pg_offset_id = kNoOffset;
    settings.ig_offset_id = kNoOffset;
    {
        // No PE handle here: the engine's copy of its platform mutex.
        PeConfigLock lock(g_bdvdMutex);
        (void)bdvd_decode_window_get(WexaDecodeWindow.load(), &settings);
    }
    *id = plane == kPlanePg ? settings.pg_offset_id : plane == kPlaneIg ? settings.ig_offset_id : kNoOffset;
    return PE_SUCCESS;
}

u32 PEiConfigureLockMetadataOffsetId(void* pe) {
    if (tagICONFIGUREHANDLE* h = PeConfigOf(pe)) {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        h->metadataOffsetIdLocked = 1;
    }
    return PE_SUCCESS;
}

u32 PEiConfigureUnlockMetadataOffsetId(void* pe) {
    tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h) return PE_SUCCESS;
    u8 remembered[PE_PRESENTATION_PLANE_COUNT];
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        h->metadataOffsetIdLocked = 0;
        std::copy(std::begin(h->metadataOffsetId), std::end(h->metadataOffsetId), remembered);
    }
    // Plane 0 first: it resets both ids, which planes 1 and 2 then set again.
    for (tag_PE_PRESENTATION_PLANE plane : {kPlaneVideo, kPlanePg, kPlaneIg})
        (void)PEiConfigureSetMetadataOffsetId(pe, plane, remembered[plane]);
    return PE_SUCCESS;
}

// ---- clear rectangles -----------------------------------------------------------

void peiConfigClearRectDone_cb(void* context) {
    if (tagICONFIGUREHANDLE* h = PeConfigOf(context)) OS_SemGive(h->clearRectSem);
}

u32 PEiConfigureClearRect(void* pe, const _tagPE_ICONFIGURE_CLEAR_RECTS* rects, i32 timeoutMs) {
    if (!pe) return PE_INVALID_HANDLE;
    tagICONFIGUREHANDLE* h = ConfigWithStreamCtrl(pe);
    if (!h) return PE_INVALID_STATE;
    if (!rects) return PE_NULL_POINTER;
    if (static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl.load()->GraphicsMode != kGraphicsModeAdvanced) {
        AppLog("%s: Graphics mode is not HD DVD Advanced!\n", __func__);
        return PE_FAILURE;
    }
    // The record is the caller's: what was checked is what is copied.
    const u32 count = rects->count;
    const u32 updateMode = rects->updateMode;
    if (count > PE_ICONFIGURE_CLEAR_RECTS_MAX) {
        AppLog("%s: Too many rectangles! %d\n", __func__, int(count));
        return PE_FAILURE;
    }
    if (updateMode > 1) {
        AppLog("%s: Invalid update mode!\n", __func__);
        return PE_FAILURE;
    }
    static_assert(PE_ICONFIGURE_CLEAR_RECTS_MAX == BDVD_DFB_CLEAR_RECTS_MAX);
    bdvd_dfb_clear_rects request{};
    request.count = count;
    for (u32 i = 0; i < count; ++i) {
        const _tagPE_ICONFIGURE_CLEAR_RECT& r = rects->rects[i];
        request.rects[i] = {r.flag == 1 ? 1u : 0u, r.x, r.y, r.width, r.height};
    }
    request.update_mode = updateMode;
    request.done = peiConfigClearRectDone_cb;
    request.context = pe;

    // One request in flight: the semaphore comes back with the completion.
    const int taken = timeoutMs == -1
                          ? OS_SemTakeTrack(h->clearRectSem, OS_WAIT_FOREVER, kPeIconfigSource, __LINE__)
                          : OS_SemTakeMsec(h->clearRectSem, timeoutMs);
    if (taken == OS_TIMEOUT) return PE_TIMEOUT;
    if (taken != 0) return PE_FAILURE;
    if (bdvd_dfb_ext_set_clear_rects(static_cast<tagPEHANDLE*>(pe)->pSPULayer, &request) != bdvd_ok) {
        // No completion will come for a refused request.
        OS_SemGive(h->clearRectSem);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

// ---- graphics memory --------------------------------------------------------------

void* PEiConfigureAllocateGraphicsMemory(void* pe, u32* size, u32 cached) {
    tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h || !size) return nullptr;
    // Stream control and the file player ask from their own tasks: the check,
    // the creation and the store are one step. Not under the platform mutex,
    // which stream control already holds when it asks.
    PeConfigLock lock(h->planeConfigMutex);
    if (h->graphicsMemorySurface) {
        AppLog("%s: Graphics Memory surface already allocated!\n", __func__);
        *size = 0;
        return nullptr;
    }
    const u64 lines = (u64{*size} + kMemoryLineBytes - 1) / kMemoryLineBytes;
    *size = 0;
    DFBSurfaceDescription desc{};
    desc.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                         DSDESC_PIXELFORMAT);
    desc.caps = DSCAPS_VIDEOONLY;
    desc.width = kMemoryWidth;
    desc.height = static_cast<int>(lines);
    desc.pixelformat = DSPF_ARGB;
    IDirectFBSurface* surface = nullptr;
    if (!pDfb || lines > 0x7FFFFFFF || pDfb->CreateSurface(pDfb, &desc, &surface) != DFB_OK || !surface) {
        AppLog("%s: failed to create DirectFB surface!\n", __func__);
        return nullptr;
    }
    h->graphicsMemorySurface = surface;

    void* pixels = nullptr;
    int pitch = 0;
    if (surface->Lock(surface, static_cast<DFBSurfaceLockFlags>(DSLF_READ | DSLF_WRITE), &pixels, &pitch) !=
        DFB_OK) {
        AppLog("%s: failed to lock new surface just created!\n", __func__);
        (void)ReleaseGraphicsMemoryLocked(h);
        return nullptr;
    }
    bdvd_graphics_surface* memory = nullptr;
    void* uncachedAddress = nullptr;
    void* cachedAddress = nullptr;
    if (bdvd_dfb_ext_surface_get_back_buffer_context(surface, &memory) != 0 || !memory ||
        bdvd_graphics_get_surface_address(memory, &uncachedAddress, &cachedAddress) != bdvd_ok) {
        AppLog("%s: failed to get new surface virtual address!\n", __func__);
        (void)ReleaseGraphicsMemoryLocked(h);
        return nullptr;
    }
    void* address = cached ? cachedAddress : uncachedAddress;
    if (!address) {
        (void)ReleaseGraphicsMemoryLocked(h);
        return nullptr;
    }
    *size = static_cast<u32>(lines * kMemoryLineBytes);
    AppLog("%s: Allocating %s memory (%d Mb) at %p\n", __func__, cached ? "cached" : "non-cached",
           int(*size >> 20), address);
    return address;
}

u32 PEiConfigureReleaseGraphicsMemory(void* pe) {
    if (!pe) return PE_INVALID_HANDLE;
    tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h) {
        AppLog("%s: Graphics Memory surface has not been allocated!\n", __func__);
        return PE_INVALID_STATE;
    }
    PeConfigLock lock(h->planeConfigMutex);
    return ReleaseGraphicsMemoryLocked(h);
}

// ---- capture buffers ------------------------------------------------------------

u32 PEiConfigureCaptureBufferAcquire(void* pe, u32 argA, u32 argB, u32 argC, bdvd_capture_buffer** buffer) {
    if (!pe) return PE_INVALID_HANDLE;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    return bdvd_acquire_capture_buffer(WexaDecodeWindow.load(), argA, argB, argC, buffer) == bdvd_ok
               ? PE_SUCCESS
               : PE_FAILURE;
}

u32 PEiConfigureCaptureBufferRelease(void* pe, bdvd_capture_buffer* buffer) {
    if (!pe) return PE_INVALID_HANDLE;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    return bdvd_release_capture_buffer(WexaDecodeWindow.load(), buffer) == bdvd_ok ? PE_SUCCESS : PE_FAILURE;
}

u32 PEiConfigureCaptureBufferConvertToCVF(void* pe, bdvd_capture_buffer* buffer, i32 argument) {
    if (!pe) return PE_INVALID_HANDLE;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    return bdvd_convert_capture_buffer_to_cvf(buffer, argument) == bdvd_ok ? PE_SUCCESS : PE_FAILURE;
}

// ---- primary display -----------------------------------------------------------

u32 PEiConfigureGetPrimaryDisplay(void* pe, u32* primary) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    if (!primary) return PE_NULL_POINTER;
    AppLog("PEiConfigureGetPrimaryDisplay: this is a deprecated PE API function");
    *primary = h->primaryDisplay ? 1 : 0;
    return PE_SUCCESS;
}

}  // extern "C"
