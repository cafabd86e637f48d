// One parse context per view: its ring in video memory, the platform's
// run-length decoder, its two semaphores, its queue and its task. A context
// that failed half-way is freed by the same code as a whole one.
#include <cstring>
#include <new>

#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kParseTaskPriority = 116;
constexpr u32 kParseTaskStack = 16384;

bool AllocateRing(tag_IGInfo* info, tag_IGPARSE* parser) {
    tag_IGPlane* plane = info->planes[parser->view];
    if (!plane || !plane->surfaceManager) {
        AppLog("IGAllocateParseBuffer(): SurfaceManager is NULL");
        return false;
    }
    DFBSurfaceDescription description{};
    description.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                                DSDESC_PIXELFORMAT);
    description.caps = DSCAPS_VIDEOONLY;
    description.width = kIgRingSurfaceWidth;
    description.height = kIgRingSurfaceHeight;
    description.pixelformat = DSPF_LUT8;
    if (bdvd_dfb_surface_manager_create_surface(plane->surfaceManager, &description, &plane->ringSurface) !=
            0 ||
        !plane->ringSurface) {
        plane->ringSurface = nullptr;
        AppLog("IGAllocateParseBuffer(): Failed to allocate input buffer");
        return false;
    }
    bdvd_graphics_surface* memory = nullptr;
    if (bdvd_dfb_ext_surface_get_back_buffer_context(plane->ringSurface, &memory) != 0 || !memory) {
        AppLog("IGAllocateParseBuffer(): GetBackBufferContext failed");
        plane->ringSurface->Release(plane->ringSurface);
        plane->ringSurface = nullptr;
        return false;
    }
    void* uncached = nullptr;
    void* cached = nullptr;
    if (bdvd_graphics_get_surface_address(memory, &uncached, &cached) != 0 || !cached) {
        AppLog("IGAllocateParseBuffer(): bdvd_graphics_get_surface_address failed");
        return false;
    }
    parser->ring = static_cast<u8*>(cached);
    return true;
}

void ReleaseRing(tag_IGInfo* info, tag_IGPARSE* parser) {
    if (parser->rleChannel) bdvd_rle_close(parser->rleChannel);
    tag_IGPlane* plane = info->planes[parser->view];
    if (!plane || !plane->ringSurface) {
        if (!parser->ring) return;
        AppLog("IGFreeParseBuffer(): IGParseBufferSurface is NULL");
        AppLogBare("\n\n\nerror error error 1\n");
        return;
    }
    if (plane->ringSurface->Release(plane->ringSurface) != DR_OK) {
        AppLog("IGFreeParseBuffer(): Release failed");
        AppLogBare("\n\n\nerror error error 2\n");
    }
    plane->ringSurface = nullptr;
}

bool OpenQueue(tag_IGPARSE* parser) {
    parser->queueBlock = static_cast<u8*>(OS_MemAlloc(kIgParseQueueDepth * sizeof(IGParseMessage)));
    parser->queue = parser->queueBlock ? new cStream : nullptr;
    if (!parser->queue) {
        AppLog("IGCreateParser: Unable to create IG Parse Q!");
        return false;
    }
    (void)parser->queue->Initialize(parser->queueBlock, sizeof(IGParseMessage), kIgParseQueueDepth,
                                    "IG_PARSE_Q");
    return true;
}

bool SpawnTask(tag_IGPARSE* parser) {
    const u32 task =
        OS_TaskSpawnParam("IG Parse Task", kParseTaskPriority, kParseTaskStack, IGParseTask, parser);
    if (task != 0 && task != 0xFFFFFFFF) {
        parser->task = task;
        return true;
    }
    AppLog("IGCreateParser:  Unable to create IG Parse thread!");
    return false;
}

}  // namespace

u32 IGCreateParser(tag_IGInfo* info, u8 view) {
    void* memory = OS_MemAlloc(sizeof(tag_IGPARSE));
    if (!memory) {
        AppLog("IGCreateParser(): Could not alloc ParseBuffer");
        return IG_STATUS_FAILURE;
    }
    tag_IGPARSE* parser = new (memory) tag_IGPARSE{};
    parser->view = view;
    parser->info = info;
    info->parsers[view] = parser;
    if (AllocateRing(info, parser)) {
        const bdvd_rle_settings settings{view == 0 ? 2u : 3u, 0, 1};
        if (bdvd_rle_open(&settings, &parser->rleChannel, nullptr) != 0) parser->rleChannel = nullptr;
    }
    if (!parser->ring) {
        AppLog("IGCreateParser(): Could not alloc ParseBuffer");
        return IG_STATUS_FAILURE;
    }
    parser->parseLock = OS_SemBCreate(0, 1);
    if (!parser->parseLock) {
        AppLog("IGCreateParser(): Failed to create Parse lock semaphore");
        return IG_STATUS_FAILURE;
    }
    parser->parseWait = OS_SemBCreate(0, 0);
    if (!parser->parseWait) {
        AppLog("IGCreateParser: Failed to create Parsewait semaphore");
        return IG_STATUS_FAILURE;
    }
    if (!OpenQueue(parser) || !SpawnTask(parser)) return IG_STATUS_FAILURE;
    return IG_STATUS_OK;
}

u32 IGFreeParseBuffer(tag_IGInfo* info, bool dependent) {
    const u32 view = dependent ? 1 : 0;
    tag_IGPARSE* parser = info->parsers[view];
    if (!parser) return IG_STATUS_OK;
    if (parser->task) {
        IGSendEmptyMessageToStream(parser->queue);
        OS_TaskJoin(parser->task);
        OS_TaskDelete(parser->task);
    }
    StreamTearDown(parser->queue, parser->queueBlock);
    if (parser->parseWait) OS_SemDelete(parser->parseWait);
    if (parser->parseLock) OS_SemDelete(parser->parseLock);
    // Objects live until the decoder goes: their surfaces go with it, and
    // so does a composition whose display set never ended.
    IGFreeObjects(info, view);
    IGFreeICS(parser->building);
    ReleaseRing(info, parser);
    parser->~tag_IGPARSE();
    OS_MemFree(parser);
    info->parsers[view] = nullptr;
    return IG_STATUS_OK;
}

void IGSendEmptyMessageToStream(cStream* queue) {
    if (!queue) {
        AppLog("IGSendEmptyMessageToStream(): invalid stream type");
        return;
    }
    u8* message = queue->GetMsg(OS_WAIT_FOREVER);
    if (!message) {
        AppLog("IGSendEmptyMessageToStream(): Failed to get message");
        return;
    }
    std::memset(message, 0, queue->MessageSize());
    if (queue->SendMsg(message, OS_WAIT_FOREVER) != 0) {
        AppLog("IGSendEmptyMessageToStream(): Failed to write blank message");
        queue->ReleaseMsg(message);
    }
}
