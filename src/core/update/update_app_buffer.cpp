// The download buffer: the largest block heap 5 gives, and a video-memory
// surface over the rest, mapped back to back through the physical-memory
// device into one virtual range.
//
// The range is found by reserving it and stays reserved: both pieces are
// mapped over the reservation (MAP_FIXED replaces its pages), so no other
// thread's mapping can settle in the range between the search and the maps.
#include <directfb.h>
#include <sys/mman.h>

#include <cstdint>

#include "core/update/update_app_internal.h"
#include "decoder/bdvd_graphics.h"
#include "decoder/bmem.h"
#include "util/log.h"

namespace update {
namespace {

constexpr u32 kAlignBits = 15;
constexpr u32 kAlign = 1u << kAlignBits;  // 32 KiB
constexpr u32 kMiB = 1u << 20;
constexpr u32 kSurfaceRows = 1024;
constexpr u32 kPixelsPerMiBRow = 1024;

unsigned long Address(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

i32 UpdateAppNetworkAllocDownloadBuffer(UpdateAppHandle* h, u32 megabytes) {
    if (!h) {
        AppLog("%s::%s() NULL parameter\n", kLogPath, "UpdateAppNetworkAllocDownloadBuffer");
        return -3;
    }
    constexpr const char* kFn = "UpdateAppNetworkAllocDownloadBuffer";
    h->downloadBuffer = nullptr;
    h->downloadCapacity = 0;
    h->gfxSurface = nullptr;
    h->subBlock = nullptr;
    h->gfxMapping = nullptr;
    h->subMapping = nullptr;
    h->gfxMappingSize = 0;
    h->subMappingSize = 0;
    h->reservation = nullptr;
    h->reservationSize = 0;
    auto fail = [h](i32 code) {
        UpdateAppNetworkReleaseDownloadBuffer(h);
        return code;
    };

    BMEM_Heap_Handle sub = bdvd_bmem_get_heap_handle(bdvd_bmem_heap_sub);
    BMEM_Heap_Handle gfx = bdvd_bmem_get_heap_handle(bdvd_bmem_heap_graphics);
    const std::size_t largest = sub ? BMEM_Heap_GetLargestAvailableBlockSize(sub) : 0;
    AppLogBare("BMEM SUB has %d (%08x) available\n", static_cast<int>(largest),
               static_cast<unsigned>(largest));
    u32 request = static_cast<u32>(std::min<std::size_t>(largest, UINT32_MAX)) / kAlign * kAlign;
    AppLogBare("requesting %d (%08x)\n", static_cast<int>(request), request);
    void* block = nullptr;
    while (sub && request != 0) {
        block = BMEM_P_Heap_TagAllocAligned(sub, request, kAlignBits, 0, __FILE__, __LINE__);
        if (block) break;
        request -= kAlign;
    }
    if (!block) {
        AppLog("%s: BMEM_AllocAligned() failed \n", kFn);
        return fail(-13);
    }
    AppLogBare("BMEM SUB allocated %d (%08x)\n", static_cast<int>(request), request);
    h->subBlock = block;
    h->subMappingSize = request;

    if (bdvd_dfb_ext_defrag(0) != 0) {
        AppLog("%s: bdvd_dfb_ext_defrag() failed\n", kFn);
        return fail(-1);
    }

    // The graphics part covers what the block does not; a block that covers
    // the whole request alone needs no surface.
    const i64 g = static_cast<i64>(megabytes) + 1 - static_cast<i64>(request / kMiB);
    u32 gfxPhysical = 0;
    u8* gfxStart = nullptr;
    if (g > 0) {
        IDirectFB* dfb = bdvd_dfb_ext_get();
        DFBSurfaceDescription desc{};
        desc.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                             DSDESC_PIXELFORMAT);
        desc.caps = DSCAPS_VIDEOONLY;
        desc.width = static_cast<int>(kPixelsPerMiBRow * g);
        desc.height = kSurfaceRows;
        desc.pixelformat = DSPF_LUT8;
        IDirectFBSurface* surface = nullptr;
        if (!dfb || dfb->CreateSurface(dfb, &desc, &surface) != DFB_OK || !surface) {
            AppLog("%s: CreateSurface() failed\n", kFn);
            return fail(-13);
        }
        h->gfxSurface = surface;
        void* pixels = nullptr;
        int pitch = 0;
        if (surface->Lock(surface, static_cast<DFBSurfaceLockFlags>(DSLF_READ | DSLF_WRITE), &pixels,
                          &pitch) != DFB_OK ||
            !pixels) {
            AppLog("%s: Surface->Lock() failed \n", kFn);
            return fail(-13);
        }
        h->gfxPixels = pixels;
        gfxStart = reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(pixels) + kAlign) / kAlign * kAlign);
        h->gfxMappingSize = static_cast<u32>(g) * kMiB - 2 * kAlign;
        if (BMEM_Heap_ConvertVirtualToPhysical(gfx, gfxStart, &gfxPhysical) != 0) {
            AppLog("%s: BMEM_ConvertAddressToOffset(gfx) failed \n", kFn);
            return fail(-13);
        }
    }
    u32 subPhysical = 0;
    if (BMEM_Heap_ConvertVirtualToPhysical(sub, block, &subPhysical) != 0) {
        AppLog("%s: BMEM_ConvertAddressToOffset(sub) failed \n", kFn);
        return fail(-13);
    }

    const std::size_t total = std::size_t{h->subMappingSize} + h->gfxMappingSize;
    void* range =
        mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) {
        AppLog("%s: mmap(sub+gfx) failed \n", kFn);
        return fail(-13);
    }
    h->reservation = range;
    h->reservationSize = total;
    u8* start = static_cast<u8*>(range);
    AppLogBare("Found virtual address range %08lx - %08lx (size %08lx)\n", Address(start),
               Address(start + total), static_cast<unsigned long>(total));
    AppLogBare("Trying to map SUB phys %08x at virt %08lx size %08x\n", subPhysical, Address(start),
               h->subMappingSize);
    if (mmap(start, h->subMappingSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED | MAP_NORESERVE,
             Base.memFd, static_cast<off_t>(subPhysical)) == MAP_FAILED) {
        AppLog("%s: mmap(sub) failed \n", kFn);
        return fail(-13);
    }
    h->subMapping = start;
    if (h->gfxMappingSize != 0) {
        u8* at = start + h->subMappingSize;
        AppLogBare("Trying to map GFX phys %08x at virt %08lx size %08x\n", gfxPhysical, Address(at),
                   h->gfxMappingSize);
        if (mmap(at, h->gfxMappingSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED | MAP_NORESERVE,
                 Base.memFd, static_cast<off_t>(gfxPhysical)) == MAP_FAILED) {
            AppLog("%s: mmap(gfx) failed \n", kFn);
            return fail(-13);
        }
        h->gfxMapping = at;
    }
    h->downloadBuffer = start;
    h->downloadCapacity = megabytes * kMiB;
    return 0;
}

void UpdateAppNetworkReleaseDownloadBuffer(UpdateAppHandle* h) {
    if (!h) return;
    auto* surface = h->gfxSurface;
    if ((h->downloadBuffer || h->gfxPixels) && surface) (void)surface->Unlock(surface);
    h->gfxPixels = nullptr;
    h->downloadBuffer = nullptr;
    h->downloadCapacity = 0;
    h->downloadFill = 0;
    if (surface) (void)surface->Release(surface);
    h->gfxSurface = nullptr;
    if (h->subBlock) BMEM_Heap_Free(bdvd_bmem_get_heap_handle(bdvd_bmem_heap_sub), h->subBlock);
    h->subBlock = nullptr;
    // Both mappings lie in the reservation: one unmap takes all three.
    if (h->reservation) (void)munmap(h->reservation, h->reservationSize);
    h->reservation = nullptr;
    h->reservationSize = 0;
    h->gfxMapping = nullptr;
    h->subMapping = nullptr;
    h->gfxMappingSize = 0;
    h->subMappingSize = 0;
    // The walk's entries pointed into the buffer.
    for (u32 i = 0; i < h->fileList.count && i < UPE_MAX_FILES; ++i)
        if (h->fileList.entries[i].kind == UPE_FILE_MEMORY) h->fileList.entries[i] = UpdateAppFileEntry{};
    if (h->updateMedium.type == kUpdateMediumNetwork) h->fileList.count = 0;
}

}  // namespace update
