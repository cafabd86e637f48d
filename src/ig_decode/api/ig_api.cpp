// Creation and deletion of the IG decoder. A failed creation tears down what
// exists in the order of a deletion, so nothing outlives it.
#include <cstdlib>
#include <limits>
#include <new>

#include "ig_decode/api/ig_info.h"
#include "os/os.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr u32 kMessengerPriority = 128;
constexpr u32 kMessengerStack = 8192;
constexpr u32 kMessengerDepth = 10;
constexpr u32 kRenderPriority = 128;
constexpr u32 kRenderStack = 16384;
constexpr u32 kSurfaceManagerAux = 1024;

void ReadSwitches(tag_IGInfo* info) {
    if (const auto value = EnvGet("MISAUTHORED"))
        info->misauthored = static_cast<u32>(std::strtoul(value->c_str(), nullptr, 10));
    if (EnvIsSet("HDMV_GRFX_PROFILE")) {
        info->profile.enabled = 1;
        AppLogBare("(*) IG Profiling Enabled\n");
    }
    AppLogBare("(*) IG HW RLE Decode\n");
    info->hwRle = 1;
    info->depGraphicsOnBase = EnvIsSet("dep_grfx_on_base") ? 1 : 0;
}

// The MiB count shifted by 20 overflows 32 bits from 4096 on, hence size_t;
// a heap the platform cannot take (more than 32 bits) falls back to the
// default.
size_t HeapBytes(const std::optional<std::string>& heapSetting) {
    size_t heap = kIgDefaultHeapBytes;
    if (heapSetting) heap = static_cast<size_t>(std::strtoull(heapSetting->c_str(), nullptr, 10)) << 20;
    heap += kIgRingBytes;
    if (heap > std::numeric_limits<u32>::max()) {
        AppLog("IGCreate(): player_ig_heap_size too large, using the default");
        heap = kIgDefaultHeapBytes + kIgRingBytes;
    }
    return heap;
}

bool CreatePlane(tag_IGInfo* info, u32 view) {
    void* memory = OS_MemAlloc(sizeof(tag_IGPlane));
    if (!memory) {
        AppLog("IGCreate: Failed to allocate the plane");
        return false;
    }
    tag_IGPlane* plane = new (memory) tag_IGPlane{};
    info->planes[view] = plane;
    if (bdvd_dfb_ext_layer_get_view_surface(info->layer, view + 1, &plane->surface) != 0 || !plane->surface) {
        plane->surface = nullptr;
        AppLog("IGCreate: Failed to get surface");
        return false;
    }
    if (bdvd_dfb_ext_create_surface_manager(info->dfb, static_cast<u32>(info->heapBytes), kSurfaceManagerAux,
                                            0, &plane->surfaceManager) != 0 ||
        !plane->surfaceManager) {
        plane->surfaceManager = nullptr;
        AppLog("IGCreate: Failed to create surface manager");
        return false;
    }
    return true;
}

void DeletePlane(tag_IGInfo* info, u32 view) {
    tag_IGPlane* plane = info->planes[view];
    if (!plane) return;
    if (plane->surface) {
        bdvd_dfb_ext_surface_complete(plane->surface);
        plane->surface->Release(plane->surface);
    }
    if (plane->surfaceManager) bdvd_dfb_surface_manager_release(plane->surfaceManager);
    plane->~tag_IGPlane();
    OS_MemFree(plane);
    info->planes[view] = nullptr;
}

bool CreateMessenger(tag_IGInfo* info) {
    info->messenger = new (std::nothrow) CommandMessenger<u32>;
    if (info->messenger && MessengerStart(info->messenger, "IGMessengerTask", kMessengerPriority,
                                          kMessengerStack, kMessengerDepth) == 0)
        return true;
    AppLog("IGCreate(): Failed to create the messenger");
    delete info->messenger;
    info->messenger = nullptr;
    return false;
}

struct SemaphoreStep {
    u32 tag_IGInfo::*field;
    u32 initial;
    const char* failure;
};
constexpr SemaphoreStep kSemaphores[] = {
    {&tag_IGInfo::icsLock, 1, "IGCreate(): Failed to create ICS lock semaphore"},
    {&tag_IGInfo::blitLock, 1, "IGCreate(): Failed to create Blit lock semaphore"},
    {&tag_IGInfo::stateLock, 1, "IGCreate(): Failed to create State lock semaphore"},
    {&tag_IGInfo::icsWait, 0, "IGCreate(): Failed to create ICS Wait semaphore"},
    {&tag_IGInfo::icsMutex, 1, "IGCreate(): Failed to create ICS mutex semaphore"},
    {&tag_IGInfo::renderWait, 0, "IGCreate(): Failed to create Renderwait semaphore"},
};
// Deletion's order.
constexpr u32 tag_IGInfo::*kSemaphoresDeleted[] = {&tag_IGInfo::icsMutex, &tag_IGInfo::icsWait,
                                                   &tag_IGInfo::blitLock, &tag_IGInfo::stateLock,
                                                   &tag_IGInfo::icsLock,  &tag_IGInfo::renderWait};

bool CreateSemaphores(tag_IGInfo* info) {
    for (const SemaphoreStep& step : kSemaphores) {
        info->*(step.field) = OS_SemBCreate(0, step.initial);
        if (!(info->*(step.field))) {
            AppLog("%s", step.failure);
            return false;
        }
    }
    return true;
}

bool CreateRenderQueue(tag_IGInfo* info) {
    info->renderQueueBlock = static_cast<u8*>(OS_MemAlloc(kIgRenderQueueDepth * sizeof(IGRenderMessage)));
    info->renderQueue = info->renderQueueBlock ? new cStream : nullptr;
    if (!info->renderQueue) {
        AppLog("IGCreate(): Unable to create the render queue");
        return false;
    }
    // A queue that cannot make its parts logs that itself and leaves the
    // decoder standing.
    (void)info->renderQueue->Initialize(info->renderQueueBlock, sizeof(IGRenderMessage), kIgRenderQueueDepth,
                                        "IG_RENDER_Q");
    return true;
}

struct TimerStep {
    u32 tag_IGInfo::*field;
    u32 (*callback)(void*);
    const char* failure;
};
constexpr TimerStep kTimers[] = {
    {&tag_IGInfo::timerUserSelection, IGOnUserTimeoutTimer,
     "IGCreate(): Unable to create the Timer User Selection"},
    {&tag_IGInfo::timerAnimation, IGOnAnimation, "IGCreate(): Unable to create the Timer Animation"},
    {&tag_IGInfo::flipTimer, IGGraphicsFlipCb, "IGCreate(): Unable to create the Flip Timer"},
    {&tag_IGInfo::timerAnimateActivated, IGOnAnimateActivatedTimer,
     "IGCreate(): Unable to create the Animate Activated Button timer"},
};
constexpr u32 tag_IGInfo::*kTimersDeleted[] = {&tag_IGInfo::timerAnimateActivated, &tag_IGInfo::flipTimer,
                                               &tag_IGInfo::timerUserSelection, &tag_IGInfo::timerAnimation};

bool CreateTimers(tag_IGInfo* info) {
    for (const TimerStep& step : kTimers) {
        if (OS_TimerCreateParam(&(info->*(step.field)), step.callback, info) != 0) {
            info->*(step.field) = 0;
            AppLog("%s", step.failure);
            return false;
        }
    }
    return true;
}

bool SpawnRenderTask(tag_IGInfo* info) {
    const u32 task = OS_TaskSpawnParam("IG Render Task", kRenderPriority, kRenderStack, IGRender, info);
    if (task != 0 && task != 0xFFFFFFFF) {
        info->renderTask = task;
        return true;
    }
    AppLog("IGCreate(): Unable to create IG Render thread!");
    return false;
}

void EndRenderTask(tag_IGInfo* info) {
    if (!info->renderTask) return;
    IGSendEmptyMessageToStream(info->renderQueue);
    OS_TaskJoin(info->renderTask);
}

// What follows the parse contexts and the render task's end in a deletion.
void ReleaseTheRest(tag_IGInfo* info) {
    if (info->renderTask) OS_TaskDelete(info->renderTask);
    for (u32 tag_IGInfo::*timer : kTimersDeleted)
        if (info->*timer) OS_TimerDelete(info->*timer);
    // What is still queued on the messenger (an activated animation, a user
    // operation that did not wait) runs now, while the locks it takes exist.
    MessengerStop(info->messenger);
    info->messenger = nullptr;
    StreamTearDown(info->renderQueue, info->renderQueueBlock);
    for (u32 tag_IGInfo::*semaphore : kSemaphoresDeleted)
        if (info->*semaphore) OS_SemDelete(info->*semaphore);
}

void FreeHandle(tag_IGInfo* info) {
    (void)IGGraphicsDeleteAllPalettes(info);
    DeletePlane(info, 0);
    DeletePlane(info, 1);
    info->state = IG_STATE_DELETED;
    info->~tag_IGInfo();
    OS_MemFree(info);
}

u32 Unwind(tag_IGInfo* info) {
    info->taskControl = IG_TASKS_END;
    (void)IGFreeParseBuffer(info, false);
    (void)IGFreeParseBuffer(info, true);
    EndRenderTask(info);
    ReleaseTheRest(info);
    FreeHandle(info);
    return IG_STATUS_FAILURE;
}

}  // namespace

extern "C" {

u32 IGCreate(tag_IGInfo** out, u32 width, u32 height, struct _IDirectFB* dfb,
             struct _IDirectFBDisplayLayer* layer, bool twoPlanes) {
    const auto heapSetting = EnvGet("player_ig_heap_size");
    if (!out) {
        AppLog("IGCreate(): Invalid handle\n");
        return IG_STATUS_INVALID_HANDLE;
    }
    if (!dfb || !layer) {
        AppLog("IGCreate(): NULL pointer");
        return IG_STATUS_NO_INTERFACE;
    }
    void* memory = OS_MemAlloc(sizeof(tag_IGInfo));
    if (!memory) {
        AppLog("IGCreate(): Failed to allocate the decoder");
        return IG_STATUS_FAILURE;
    }
    tag_IGInfo* info = new (memory) tag_IGInfo{};
    info->taskControl = IG_TASKS_CREATED;
    info->dfb = dfb;
    info->layer = layer;
    info->width = width;
    info->height = height;
    ReadSwitches(info);
    info->heapBytes = HeapBytes(heapSetting);

    if (IGGraphicsCreateAllPalettes(info) != IG_STATUS_OK) {
        AppLog("IGCreate(): Failed to create all palettes");
        (void)IGGraphicsDeleteAllPalettes(info);
        FreeHandle(info);
        return IG_STATUS_FAILURE;
    }
    if (layer->SetLevel(layer, -1) != DFB_OK) {
        AppLog("IGCreate(): Failed to set the level to -1");
        FreeHandle(info);
        return IG_STATUS_FAILURE;
    }
    for (u8 view = 0; view < (twoPlanes ? 2 : 1); ++view) {
        if (!CreatePlane(info, view)) return Unwind(info);
        if (IGCreateParser(info, view) != IG_STATUS_OK) {
            AppLog("IGCreate(): Failed to create parser");
            return Unwind(info);
        }
    }
    if (!CreateMessenger(info) || !CreateSemaphores(info) || !CreateRenderQueue(info) ||
        !CreateTimers(info) || !SpawnRenderTask(info))
        return Unwind(info);
    info->state = IG_STATE_CREATED;
    *out = info;
    return IG_STATUS_OK;
}

u32 IGDelete(tag_IGInfo* info) {
    if (IGInvalidHandle(info, "IGDelete")) return IG_STATUS_INVALID_HANDLE;
    if (info->state != IG_STATE_CREATED && info->state != IG_STATE_STOPPED) {
        AppLog("IGDelete(): IG_STATUS_NOT_STOPPED");
        return IG_STATUS_NOT_STOPPED;
    }
    info->taskControl = IG_TASKS_END;
    (void)IGFreeParseBuffer(info, false);
    (void)IGFreeParseBuffer(info, true);
    EndRenderTask(info);
    (void)IGGraphicsClearBuffer(info, nullptr, 0);
    if (info->layer->SetLevel(info->layer, -1) != DFB_OK) AppLog("IGDelete(): Failed to set the level to -1");
    IGTakeLock(info->blitLock);
    (void)IGGraphicsFlip(info, false);
    OS_SemGive(info->blitLock);
    ReleaseTheRest(info);
    FreeHandle(info);
    return IG_STATUS_OK;
}

}  // extern "C"
