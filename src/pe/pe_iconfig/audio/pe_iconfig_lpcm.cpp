// LPCM sound buffers: a DirectFB surface of graphics memory holding a BD-J
// sound's samples, or ordinary memory when no surface can be had.
#include "pe/pe_iconfig/audio/pe_iconfig_lpcm.h"

#include <directfb.h>

#include "decoder/bdvd_graphics.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "util/log.h"

namespace {

constexpr int kRowPixels = 4096;
// The platform's caps for sound memory; this DirectFB reads 12 as video-only
// memory a GL accelerator can reach.
constexpr u32 kSoundSurfaceCaps = 12;
constexpr auto kLockFlags = static_cast<DFBSurfaceLockFlags>(DSLF_READ | DSLF_WRITE);

// The surface's two addresses through the platform's memory handle.
bool SurfaceAddresses(IDirectFBSurface* surface, void** address, void** dataAddress) {
    bdvd_graphics_surface* memory = nullptr;
    return bdvd_dfb_ext_surface_get_back_buffer_context(surface, &memory) == 0 && memory &&
           bdvd_graphics_get_surface_address(memory, address, dataAddress) == bdvd_ok;
}

// A locked-and-unlocked surface's addresses, or null with the line of the
// step that failed; the surface is released on failure.
tagLPCM_BUFFER* FillFromSurface(tagLPCM_BUFFER* record, IDirectFBSurface* surface, u32 rows, const char* fn) {
    void* pixels = nullptr;
    int pitch = 0;
    void* address = nullptr;
    void* dataAddress = nullptr;
    const char* failure = nullptr;
    if (surface->Lock(surface, kLockFlags, &pixels, &pitch) != DFB_OK) {
        failure = "%s: failed to lock new surface just created!\n";
    } else {
        if (!SurfaceAddresses(surface, &address, &dataAddress)) {
            failure = "%s: failed to get new surface virtual address!\n";
        } else {
            AppLog("%s: Allocated memory (%d Mb) at %p\n", fn, int(u64{rows} * kRowPixels / 262144), address);
        }
        if (surface->Unlock(surface) != DFB_OK && !failure)
            failure = "%s: failed to unlock new surface just created!\n";
    }
    if (failure) {
        AppLog(failure, fn);
        surface->Release(surface);
        OS_MemFree(record);
        return nullptr;
    }
    *record = {surface, address, dataAddress};
    return record;
}

}  // namespace

extern "C" {

tagLPCM_BUFFER* PEiAllocateLPCMBuffer(void* pe, u32 size) {
    if (!pe || size == 0) return nullptr;
    auto* record = static_cast<tagLPCM_BUFFER*>(OS_MemAlloc(sizeof(tagLPCM_BUFFER)));
    if (!record) {
        AppLog("%s: Could not allocate memory for buffer_data handle!\n", __func__);
        return nullptr;
    }
    const u32 rows = PeLpcmRows(size);
    DFBSurfaceDescription desc{};
    desc.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                         DSDESC_PIXELFORMAT);
    desc.caps = static_cast<DFBSurfaceCapabilities>(kSoundSurfaceCaps);
    desc.width = kRowPixels;
    desc.height = static_cast<int>(rows);
    desc.pixelformat = DSPF_ARGB;
    IDirectFBSurface* surface = nullptr;
    // Whether a surface came back decides, not the result code.
    if (pDfb) (void)pDfb->CreateSurface(pDfb, &desc, &surface);
    if (surface) return FillFromSurface(record, surface, rows, __func__);

    void* block = OS_MemAlloc(size);
    *record = {nullptr, block, block};
    return record;
}

void PEiFreeLPCMBuffer(void*, tagLPCM_BUFFER* buffer) {
    if (!buffer) return;
    if (buffer->surface) {
        buffer->surface->Release(buffer->surface);
        *buffer = {nullptr, nullptr, nullptr};
    } else {
        if (buffer->dataAddress) OS_MemFree(buffer->dataAddress);
        buffer->address = nullptr;
        buffer->dataAddress = nullptr;
    }
    OS_MemFree(buffer);
}

void PEiLockRefreshLPCMBuffer(void*, tagLPCM_BUFFER* buffer) {
    if (!buffer || !buffer->surface) return;
    IDirectFBSurface* surface = buffer->surface;
    void* pixels = nullptr;
    int pitch = 0;
    (void)surface->Lock(surface, kLockFlags, &pixels, &pitch);
    void* address = nullptr;
    void* dataAddress = nullptr;
    if (SurfaceAddresses(surface, &address, &dataAddress)) {
        buffer->address = address;
        buffer->dataAddress = dataAddress;
    }
}

int PEiUnlockLPCMBuffer(void*, tagLPCM_BUFFER* buffer) {
    if (!buffer) return DFB_INVARG;
    if (!buffer->surface) return DFB_OK;
    return buffer->surface->Unlock(buffer->surface);
}

}  // extern "C"
