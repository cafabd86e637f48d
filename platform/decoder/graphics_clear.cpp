// Clear rectangles: the request is taken at once and carried out by the
// graphics task "bdvd_gfx", which clears the rectangles on the layer's view
// surfaces and then calls the requester back, as the platform's hardware
// would when it has finished.
#include <algorithm>

#include "decoder/graphics_internal.h"
#include "os/os.h"

namespace standin::graphics {
namespace {

// Work and wake-ups travel separately: the pending list in the shared state holds the requests,
// while the OS message queue carries only "look again" and "exit". The entry point at the end
// checks a request, appends it to the list along with a record of the same sequence number, and
// posts a wake-up; the task then drains the list through RunOne. Drawing and the requester's
// callback run without the area's guard, so the surfaces are pinned by references first. A request
// is accepted only between StartCompletionTask and StopCompletionTask, and the latter drops what
// has not begun.
constexpr u32 kQueueDepth = 64;
constexpr u32 kTaskPriority = 100;
constexpr u32 kTaskStack = 64 * 1024;
constexpr u32 kWork = 1;
constexpr u32 kExit = 2;

// Request and record are tied by number, not by pointer, because the vector may move its records
// when it grows. Call with the guard held and do not keep the result beyond it; null means the
// record is gone, as after Init clears the list.
ClearRecord* RecordOf(State& s, u64 sequence) {
    for (ClearRecord& r : s.clears)
        if (r.sequence == sequence) return &r;
    return nullptr;
}

// Clears one request's rectangles on the real surfaces of the layer's views.
void Clear(const bdvd_dfb_clear_rects& request, const std::vector<IDirectFBSurface*>& surfaces) {
    for (IDirectFBSurface* real : surfaces) {
        // A surface of its own, so that the engine's colour, clip and flags stay as it set them.
        IDirectFBSurface* surface = nullptr;
        const DFBResult s = real->GetSubSurface(real, nullptr, &surface);
        if (s != DFB_OK) {
            Log("bdvd_dfb_ext_set_clear_rects: GetSubSurface failed: %s", DfbError(s));
            // One surface's failure does not stop the others from being cleared.
            continue;
        }
        int width = 0, height = 0;
        DFBSurfacePixelFormat format = DSPF_UNKNOWN;
        surface->GetSize(surface, &width, &height);
        surface->GetPixelFormat(surface, &format);
        surface->SetDrawingFlags(surface, DSDRAW_NOFX);
        surface->SetClip(surface, nullptr);
        // Transparency: the layer's clear index on an indexed layer, zero elsewhere.
        const DFBResult c = DFB_PIXELFORMAT_IS_INDEXED(format) ? surface->SetColorIndex(surface, 0xFF)
                                                               : surface->SetColor(surface, 0, 0, 0, 0);
        if (c != DFB_OK)
            Log("bdvd_dfb_ext_set_clear_rects: setting the clear colour failed: %s", DfbError(c));
        for (u32 i = 0; i < request.count; ++i) {
            const bdvd_dfb_clear_rect& r = request.rects[i];
            // The origin is tested before the subtractions below, which are unsigned and would
            // wrap to a huge size for a rectangle that starts outside the surface.
            if (!r.enabled || r.x >= static_cast<u32>(width) || r.y >= static_cast<u32>(height)) continue;
            // Cuts the rectangle at the surface's edge: with a width of 1920, x = 1900 and a
            // requested width of 100, 20 columns remain.
            const int w = static_cast<int>(std::min<u32>(r.width, static_cast<u32>(width) - r.x));
            const int h = static_cast<int>(std::min<u32>(r.height, static_cast<u32>(height) - r.y));
            if (w <= 0 || h <= 0) continue;
            const DFBResult f =
                surface->FillRectangle(surface, static_cast<int>(r.x), static_cast<int>(r.y), w, h);
            if (f != DFB_OK) Log("bdvd_dfb_ext_set_clear_rects: FillRectangle failed: %s", DfbError(f));
        }
        surface->Release(surface);
        // Mode 1 also flips, so that the cleared back buffer of a flipping surface is shown; only
        // a flip that succeeded is counted.
        if (request.update_mode == 1) {
            u32 caps = 0;  // a surface may carry bits outside the enumeration
            real->GetCapabilities(real, reinterpret_cast<DFBSurfaceCapabilities*>(&caps));
            if ((caps & DSCAPS_FLIPPING) && real->Flip(real, nullptr, DSFLIP_NONE) == DFB_OK)
                CountLayerFlip(real);
        }
    }
}

// One queued request, or false when none is left.
bool RunOne() {
    ClearRequest job;
    std::vector<IDirectFBSurface*> surfaces;
    {
        Guard g;
        State& s = S();
        if (s.pending.empty()) return false;
        job = s.pending.front();
        s.pending.pop_front();
        // The layer is dereferenced here, so it must outlive its pending requests;
        // DropClearRequests takes them out of the list.
        for (Proxy* p : job.layer->views)
            if (p && p->real) {
                // This reference keeps the surface alive while Clear draws on it without the
                // guard.
                p->real->AddRef(p->real);
                surfaces.push_back(p->real);
            }
    }
    Clear(job.request, surfaces);
    for (IDirectFBSurface* surface : surfaces) ReleaseReal(surface);
    {
        Guard g;
        // Marked done before the callback, so a requester that reads Clears() from inside it finds
        // its request finished.
        if (ClearRecord* r = RecordOf(S(), job.sequence)) r->done = true;
    }
    // Called with the guard let go, so the callback may queue another request; the loop in Task
    // then picks it up.
    if (job.request.done) job.request.done(job.request.context);
    return true;
}

u32 Task(void*) {
    for (;;) {
        u32 message = 0;
        u32 queue = 0;
        {
            Guard g;
            queue = S().queue;
        }
        // A failed receive ends the task just as the exit message does.
        if (OS_MsgQReceive(queue, &message, sizeof message, OS_WAIT_FOREVER) != 0 || message == kExit) break;
        // Drains the whole list for each wake-up, since a wake-up that found the queue full was
        // not sent. One that finds the list empty does no harm.
        while (RunOne()) {
        }
    }
    return 0;
}

}  // namespace

// The queue is stored in the state before the task is spawned, because the task reads it from
// there at once. On failure the state is put back to zero and the queue deleted, so nothing needs
// stopping.
bool StartCompletionTask() {
    const u32 queue = OS_MsgQCreate(kQueueDepth, sizeof(u32), 0);
    if (queue == 0) return false;
    {
        Guard g;
        S().queue = queue;
    }
    const u32 task = OS_TaskSpawnParam("bdvd_gfx", kTaskPriority, kTaskStack, Task, nullptr, 0);
    if (task == 0 || task == OS_INVALID_HANDLE) {
        {
            Guard g;
            S().queue = 0;
        }
        OS_MsgQDelete(queue);
        return false;
    }
    Guard g;
    S().task = task;
    return true;
}

// Call without the guard: the task needs it to finish the request in hand, and the join would wait
// for ever. For the same reason it must not be called from a requester's callback, which runs on
// the task being joined.
void StopCompletionTask() {
    u32 task = 0, queue = 0;
    {
        Guard g;
        State& s = S();
        task = s.task;
        queue = s.queue;
        // What the task has not started is dropped: its requester is going away.
        for (const ClearRequest& job : s.pending)
            if (ClearRecord* r = RecordOf(s, job.sequence)) r->dropped = true;
        s.pending.clear();
    }
    if (task) {
        const u32 exit = kExit;
        // Urgent puts the exit ahead of waiting wake-ups, and unlike a wake-up it waits for room,
        // as the join below depends on its arrival.
        OS_MsgQSend(queue, &exit, sizeof exit, OS_WAIT_FOREVER, OS_MSG_PRI_URGENT);
        OS_TaskJoin(task);
        OS_TaskDelete(task);
    }
    // Deleted only after the join, when the task can no longer be receiving from it.
    if (queue) OS_MsgQDelete(queue);
    Guard g;
    S().task = 0;
    S().queue = 0;
}

// The caller holds the guard. A dropped request keeps its record, marked as such, but its callback
// is never called.
void DropClearRequests(State& s, bdvd_dfb_ext_layer* layer) {
    std::erase_if(s.pending, [&](const ClearRequest& job) {
        if (job.layer != layer) return false;
        if (ClearRecord* r = RecordOf(s, job.sequence)) r->dropped = true;
        return true;
    });
}

std::vector<ClearRecord> Clears() {
    Guard g;
    return S().clears;
}

}  // namespace standin::graphics

using namespace standin::graphics;

extern "C" bdvd_result bdvd_dfb_ext_set_clear_rects(bdvd_dfb_ext_layer* layer,
                                                    const bdvd_dfb_clear_rects* request) {
    u32 queue = 0;
    {
        Guard g;
        State& s = S();
        bool open = false;
        // The pointer is only compared with the open layers, so one that is not open is refused
        // without being read.
        for (const auto& l : s.layers) open = open || (l && l.get() == layer);
        if (!open || !request) {
            g.log("bdvd_dfb_ext_set_clear_rects: %s", open ? "no request" : "not an open layer");
            return bdvd_err_failed;
        }
        // The count is checked before the loop below uses it to read the rectangles.
        if (request->count > BDVD_DFB_CLEAR_RECTS_MAX || request->update_mode > 1) {
            g.log("bdvd_dfb_ext_set_clear_rects: %s", request->count > BDVD_DFB_CLEAR_RECTS_MAX
                                                          ? "more than 32 rectangles"
                                                          : "update mode must be 0 or 1");
            return bdvd_err_failed;
        }
        u32 enabled = 0;
        for (u32 i = 0; i < request->count; ++i) {
            if (request->rects[i].enabled > 1) {
                g.log("bdvd_dfb_ext_set_clear_rects: rectangle %u has flag %u", i, request->rects[i].enabled);
                return bdvd_err_failed;
            }
            enabled += request->rects[i].enabled;
        }
        if (!s.task) {
            g.log("bdvd_dfb_ext_set_clear_rects: the graphics task is not running");
            return bdvd_err_failed;
        }
        ClearRequest job;
        job.sequence = s.nextSequence++;
        job.layer = layer;
        // The task works on this copy, made before the call returns.
        job.request = *request;
        s.pending.push_back(job);
        s.clears.push_back(
            {job.sequence, layer->kind, request->count, enabled, request->update_mode, false, false});
        queue = s.queue;
    }
    const u32 work = kWork;
    // A full queue already holds a wake-up that will find this request too.
    OS_MsgQSend(queue, &work, sizeof work, OS_NO_WAIT, OS_MSG_PRI_NORMAL);
    return bdvd_ok;
}
