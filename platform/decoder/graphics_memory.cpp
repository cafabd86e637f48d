// Graphics memory: surface managers that count their surfaces' bytes against
// a heap, the memory handles (back-buffer contexts) and their addresses, the
// hardware lock of a surface, the completion wait and the copy into memory
// the hardware reads.
#include <cstring>

#include "decoder/graphics_internal.h"

namespace standin::graphics {
namespace {

// Bytes of pixel memory a surface takes, counting its buffers. A double-buffered 1280x720 ARGB
// surface gives 5120 bytes per line * 720 lines * 2 = 7372800. DFB_PLANE_MULTIPLY adds the lines
// of the chroma planes for planar formats.
u64 BytesOf(IDirectFBSurface* real) {
    int w = 0, h = 0;
    DFBSurfacePixelFormat f = DSPF_UNKNOWN;
    u32 caps = 0;  // a surface may carry bits outside the enumeration
    real->GetSize(real, &w, &h);
    real->GetPixelFormat(real, &f);
    real->GetCapabilities(real, reinterpret_cast<DFBSurfaceCapabilities*>(&caps));
    // The triple bit is tested first, so a surface that reports both bits counts as three buffers.
    const u64 buffers = caps & DSCAPS_TRIPLE ? 3 : caps & DSCAPS_DOUBLE ? 2 : 1;
    return static_cast<u64>(DFB_BYTES_PER_LINE(f, w)) * static_cast<u64>(DFB_PLANE_MULTIPLY(f, h)) * buffers;
}

// Checks a caller's pointer against the live managers by address, without dereferencing it, and
// returns null if it is unknown. The caller must hold the Guard, since the map may change
// otherwise.
bdvd_dfb_surface_manager* Manager(State& s, bdvd_dfb_surface_manager* m) {
    return m && s.managers.count(m) ? m : nullptr;
}

// The map is keyed by surface, not by handle, so finding a handle takes a walk over the entries.
// As in Manager, h is compared but not dereferenced, and the caller holds the Guard.
bdvd_graphics_surface* Handle(State& s, bdvd_graphics_surface* h) {
    if (!h) return nullptr;
    for (const auto& [surface, handle] : s.handles)
        if (handle.get() == h) return h;
    return nullptr;
}

// The memory of a surface's back buffer, read through a surface of our own
// so that a lock the caller holds does not stand in the way.
DFBResult Measure(IDirectFBSurface* real, bdvd_graphics_surface& h) {
    IDirectFBSurface* sub = nullptr;
    DFBResult r = real->GetSubSurface(real, nullptr, &sub);
    if (r != DFB_OK) return r;
    void* pixels = nullptr;
    int pitch = 0;
    // The write flag makes DirectFB hand out the back buffer; a lock for reading alone would give
    // the front buffer.
    r = sub->Lock(sub, static_cast<DFBSurfaceLockFlags>(DSLF_READ | DSLF_WRITE), &pixels, &pitch);
    // If the lock fails, h stays as it was and the error goes to the caller; the sub-surface is
    // released on both paths.
    if (r == DFB_OK) {
        h.pixels = pixels;
        h.pitch = pitch;
        sub->GetSize(sub, &h.width, &h.height);
        sub->GetPixelFormat(sub, &h.format);
        sub->Unlock(sub);
    }
    sub->Release(sub);
    return r;
}

}  // namespace

// Returns copies taken under the Guard, so the result is a snapshot that stays usable after
// managers change or go away.
std::vector<SurfaceManagerRecord> SurfaceManagers() {
    Guard g;
    std::vector<SurfaceManagerRecord> out;
    for (const auto& [m, manager] : S().managers) out.push_back(manager->record);
    return out;
}

// True if the n bytes at p lie wholly inside one block: the buffer of one memory handle or the
// ring of one rle entry. A range that runs across two neighbouring blocks is refused. The caller
// holds the Guard.
bool InGraphicsMemory(State& s, const void* p, std::size_t n) {
    const auto* b = static_cast<const u8*>(p);
    for (const auto& [surface, h] : s.handles) {
        const auto* start = static_cast<const u8*>(h->pixels);
        const std::size_t size = static_cast<std::size_t>(h->pitch) *
                                 static_cast<std::size_t>(DFB_PLANE_MULTIPLY(h->format, h->height));
        // n <= size has to come before size - n, which would wrap around otherwise. With size 4096
        // and n 100, offset 3996 is the last one accepted.
        if (start && b >= start && n <= size && static_cast<std::size_t>(b - start) <= size - n) return true;
    }
    for (const auto& [c, rle] : s.rles) {
        const u8* start = rle->ring.get();
        const std::size_t size = rle->record.bufferSize;
        if (start && b >= start && n <= size && static_cast<std::size_t>(b - start) <= size - n) return true;
    }
    return false;
}

}  // namespace standin::graphics

using namespace standin::graphics;

extern "C" {

// Sets up the accounting for a heap and allocates no pixel memory: heap_size is a budget that
// bdvd_dfb_surface_manager_create_surface charges against. The strategy is range-checked and
// recorded, but has no effect on that charging.
int bdvd_dfb_ext_create_surface_manager(struct _IDirectFB* dfb, u32 heap_size, u32 aux_size,
                                        bdvd_dfb_surface_manager_strategy strategy,
                                        bdvd_dfb_surface_manager** manager) {
    Guard g;
    State& s = S();
    if (!dfb || dfb != s.dfb || !manager || heap_size == 0 || strategy > DSMT_SURFACEMANAGER_FIRSTFIT) {
        g.log("bdvd_dfb_ext_create_surface_manager: %s", !dfb || dfb != s.dfb
                                                             ? "not the open DirectFB interface"
                                                         : !manager       ? "no result pointer"
                                                         : heap_size == 0 ? "heap size 0"
                                                                          : "unknown strategy");
        return DFB_INVARG;
    }
    auto m = std::make_unique<bdvd_dfb_surface_manager>();
    m->record.heapSize = heap_size;
    m->record.auxSize = aux_size;
    m->record.strategy = strategy;
    *manager = m.get();
    // The map owns the manager, and its address is both the key and the caller's handle. m.get()
    // is still valid as an argument here because std::move is just a cast; ownership passes inside
    // emplace.
    s.managers.emplace(m.get(), std::move(m));
    return DFB_OK;
}

// Creates the surface first and charges it afterwards, because its true size is known only once
// DirectFB has made it. The Guard is dropped around the DirectFB calls, so the work falls into a
// checked setup, the creation, and a second locked part that rechecks the manager.
int bdvd_dfb_surface_manager_create_surface(bdvd_dfb_surface_manager* manager, const void* description,
                                            struct _IDirectFBSurface** surface) {
    DFBResult (*create)(IDirectFB*, const DFBSurfaceDescription*, IDirectFBSurface**) = nullptr;
    IDirectFB* dfb = nullptr;
    {
        Guard g;
        State& s = S();
        if (!Manager(s, manager) || !description || !surface) {
            g.log("bdvd_dfb_surface_manager_create_surface: %s", !Manager(s, manager)
                                                                     ? "not a surface manager"
                                                                 : !description ? "no description"
                                                                                : "no result pointer");
            return DFB_INVARG;
        }
        if (!s.dfb) {
            g.log("bdvd_dfb_surface_manager_create_surface: DirectFB is not open");
            return DFB_DEAD;
        }
        // The function pointer and the interface are copied out under the Guard so that the call
        // below can run without it.
        create = s.original.CreateSurface;
        dfb = s.dfb;
    }
    IDirectFBSurface* real = nullptr;
    const DFBResult r = create(dfb, static_cast<const DFBSurfaceDescription*>(description), &real);
    if (r != DFB_OK) {
        Log("bdvd_dfb_surface_manager_create_surface: CreateSurface failed: %s", DfbError(r));
        return r;
    }
    // Measured from the created surface rather than from the description, which may leave fields
    // out.
    const u64 bytes = BytesOf(real);
    Guard g;
    State& s = S();
    if (!Manager(s, manager)) {  // released meanwhile
        // The Guard is given up before the DirectFB call, and the message then goes through Log
        // instead of g.log.
        g.release();
        real->Release(real);
        Log("bdvd_dfb_surface_manager_create_surface: the surface manager was released");
        return DFB_DEAD;
    }
    SurfaceManagerRecord& m = manager->record;
    // bytes is 64 bits wide, so the sum does not wrap at 4 GB. An exact fit is accepted. With a
    // heap of 8000000 bytes, one surface of 7372800 fits and a second is refused, since 14745600
    // is over the limit.
    if (m.usedBytes + bytes > m.heapSize) {
        ++m.refused;
        g.log("bdvd_dfb_surface_manager_create_surface: %llu bytes do not fit: %llu of %u heap bytes in use",
              static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(m.usedBytes),
              m.heapSize);
        g.release();
        real->Release(real);
        return DFB_NOVIDEOMEMORY;
    }
    Proxy* p = MakeProxy(s, real, Origin::Manager);
    // The proxy remembers its manager and its charge, tying the surface to the heap it was counted
    // against. bdvd_dfb_surface_manager_release clears the manager link when the heap goes first.
    p->manager = manager;
    p->bytes = bytes;
    m.usedBytes += bytes;
    m.peakBytes = std::max(m.peakBytes, m.usedBytes);
    ++m.liveSurfaces;
    ++m.created;
    *surface = &p->iface;
    return DFB_OK;
}

int bdvd_dfb_surface_manager_release(bdvd_dfb_surface_manager* manager) {
    Guard g;
    State& s = S();
    if (!Manager(s, manager)) {
        g.log("bdvd_dfb_surface_manager_release: not a surface manager");
        return DFB_INVARG;
    }
    if (manager->record.liveSurfaces) {
        // They stay valid until released; only their heap goes.
        g.log("bdvd_dfb_surface_manager_release: %u surfaces still held", manager->record.liveSurfaces);
        s.leaks.surfaces += manager->record.liveSurfaces;
        // Must run before the erase below, which destroys the manager: a proxy still pointing at
        // it would be left with a dangling pointer.
        for (auto& [surface, p] : s.proxies)
            if (p->manager == manager) p->manager = nullptr;
    }
    s.managers.erase(manager);
    return DFB_OK;
}

// Creates or refreshes the memory handle of a surface. The handle is keyed by the caller's surface
// pointer, so a repeated call returns the same handle with its fields measured again.
int bdvd_dfb_ext_surface_get_back_buffer_context(struct _IDirectFBSurface* surface,
                                                 bdvd_graphics_surface** handle) {
    if (!surface || !handle) {
        Log("bdvd_dfb_ext_surface_get_back_buffer_context: %s", surface ? "no result pointer" : "no surface");
        return DFB_INVARG;
    }
    IDirectFBSurface* real = AcquireReal(surface);
    if (!real) {
        Log("bdvd_dfb_ext_surface_get_back_buffer_context: the surface is gone");
        return DFB_DEAD;
    }
    // Measured into a local without the Guard, then copied into the shared handle under it, so a
    // failed lock leaves an existing handle untouched.
    bdvd_graphics_surface measured;
    const DFBResult r = Measure(real, measured);
    ReleaseReal(real);
    if (r != DFB_OK) {
        Log("bdvd_dfb_ext_surface_get_back_buffer_context: Lock failed: %s", DfbError(r));
        return r;
    }
    Guard g;
    State& s = S();
    std::unique_ptr<bdvd_graphics_surface>& h = s.handles[surface];
    if (!h) h = std::make_unique<bdvd_graphics_surface>();
    // The assignment below replaces the whole struct. The hardware lock is saved and put back, or
    // bdvd_dfb_ext_surface_hw_unlock could no longer find the sub-surface to unlock.
    IDirectFBSurface* hw = h->hwLock;
    *h = measured;
    h->surface = surface;
    h->hwLock = hw;
    *handle = h.get();
    return DFB_OK;
}

int bdvd_dfb_ext_surface_hw_lock(struct _IDirectFBSurface* surface) {
    // Callers lock before or after taking the memory handle; either way the
    // lock gives the surface a handle that describes it to the hardware.
    {
        Guard g;
        State& s = S();
        const auto it = s.handles.find(surface);
        if (!surface || (it != s.handles.end() && it->second->hwLock)) {
            g.log("bdvd_dfb_ext_surface_hw_lock: %s",
                  surface ? "the surface is already locked for the hardware" : "no surface");
            return DFB_INVARG;
        }
    }
    IDirectFBSurface* real = AcquireReal(surface);
    if (!real) {
        Log("bdvd_dfb_ext_surface_hw_lock: the surface is gone");
        return DFB_DEAD;
    }
    IDirectFBSurface* sub = nullptr;
    DFBResult r = real->GetSubSurface(real, nullptr, &sub);
    ReleaseReal(real);
    void* pixels = nullptr;
    int pitch = 0;
    if (r == DFB_OK)
        r = sub->Lock(sub, static_cast<DFBSurfaceLockFlags>(DSLF_READ | DSLF_WRITE), &pixels, &pitch);
    if (r != DFB_OK) {
        // sub is null if GetSubSurface failed and set if the Lock failed, so it needs releasing
        // only in the second case.
        if (sub) sub->Release(sub);
        Log("bdvd_dfb_ext_surface_hw_lock: Lock failed: %s", DfbError(r));
        return r;
    }
    Guard g;
    State& s = S();
    std::unique_ptr<bdvd_graphics_surface>& h = s.handles[surface];
    if (!h) h = std::make_unique<bdvd_graphics_surface>();
    // The first check was made before the Guard was dropped, so it is repeated here. The later
    // caller undoes its own lock and gets DFB_LOCKED, while a lock already seen at entry gives
    // DFB_INVARG.
    if (h->hwLock) {  // another caller locked it meanwhile
        g.release();
        sub->Unlock(sub);
        sub->Release(sub);
        Log("bdvd_dfb_ext_surface_hw_lock: the surface is already locked for the hardware");
        return DFB_LOCKED;
    }
    h->surface = surface;
    // The handle takes over both the lock and the reference on sub; bdvd_dfb_ext_surface_hw_unlock
    // gives them back.
    h->hwLock = sub;
    h->pixels = pixels;
    h->pitch = pitch;
    sub->GetSize(sub, &h->width, &h->height);
    sub->GetPixelFormat(sub, &h->format);
    return DFB_OK;
}

int bdvd_dfb_ext_surface_hw_unlock(struct _IDirectFBSurface* surface) {
    IDirectFBSurface* sub = nullptr;
    {
        Guard g;
        State& s = S();
        const auto it = s.handles.find(surface);
        if (!surface || it == s.handles.end() || !it->second->hwLock) {
            g.log("bdvd_dfb_ext_surface_hw_unlock: the surface is not locked for the hardware");
            return DFB_INVARG;
        }
        sub = it->second->hwLock;
        // Cleared under the Guard, so of two concurrent unlocks one gets the sub-surface and the
        // other is refused. The handle itself stays in the map with its address and size.
        it->second->hwLock = nullptr;
    }
    sub->Unlock(sub);
    sub->Release(sub);
    return DFB_OK;
}

// Waits for the whole DirectFB interface to go idle, not just for this surface, which is merely
// tested for null.
int bdvd_dfb_ext_surface_complete(struct _IDirectFBSurface* surface) {
    DFBResult (*waitIdle)(IDirectFB*) = nullptr;
    IDirectFB* dfb = nullptr;
    {
        Guard g;
        State& s = S();
        if (!surface || !s.dfb) {
            g.log("bdvd_dfb_ext_surface_complete: %s", surface ? "DirectFB is not open" : "no surface");
            return DFB_INVARG;
        }
        waitIdle = s.original.WaitIdle;
        dfb = s.dfb;
        // Counted before the wait, so a wait that fails is included.
        ++s.completes;
    }
    // The software renderer is the only hardware: idle means every blit is done.
    const DFBResult r = waitIdle(dfb);
    if (r != DFB_OK) Log("bdvd_dfb_ext_surface_complete: WaitIdle failed: %s", DfbError(r));
    return r;
}

// Both results are the same address: there is one mapping of the pixels, so writes through either
// pointer are seen through the other.
bdvd_result bdvd_graphics_get_surface_address(bdvd_graphics_surface* handle, void** uncached, void** cached) {
    Guard g;
    if (!Handle(S(), handle) || !uncached || !cached) {
        g.log("bdvd_graphics_get_surface_address: %s",
              !Handle(S(), handle) ? "not a memory handle" : "no result pointer");
        return bdvd_err_failed;
    }
    *uncached = handle->pixels;
    *cached = handle->pixels;
    return bdvd_ok;
}

bdvd_result bdvd_graphics_memcpy(void* destination, const void* source, u32 count) {
    // An empty copy succeeds before the pointers are looked at, even if they are null.
    if (count == 0) return bdvd_ok;
    {
        Guard g;
        if (!destination || !source || !InGraphicsMemory(S(), destination, count)) {
            g.log("bdvd_graphics_memcpy: %u bytes to %p are not in graphics memory", count, destination);
            return bdvd_err_failed;
        }
    }
    // memmove, because source and destination may overlap when both lie in the same surface.
    std::memmove(destination, source, count);
    return bdvd_ok;
}

}  // extern "C"
