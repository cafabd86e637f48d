// Creation and deletion of the PG decoder. A failed creation tears down what
// exists in the same order as a deletion, so nothing outlives it.
#include <cstdlib>
#include <iterator>
#include <new>

#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "util/env.h"
#include "util/log.h"

namespace {

// "MemoryMode256MB" counts only when it is exactly "y".
bool InSmallMemoryMode() {
    const auto value = EnvGet("MemoryMode256MB");
    return value && *value == "y";
}

void ReadSwitches(tag_PGInfo* info) {
    if (EnvIsSet("HDMV_GRFX_FRAME_DROPPING")) {
        info->frameDropping = 1;
        AppLogBare("(*) PG Frame Dropping Enabled\n");
    }
    if (EnvIsSet("HDMV_GRFX_PROFILE")) {
        info->profile.enabled = 1;
        AppLogBare("(*) PG Profiling Enabled\n");
    }
    if (EnvIsSet("pg_sw")) {
        info->hwRle = 0;
        AppLogBare("(*) PG Software RLE Decode\n");
    } else {
        info->hwRle = 1;
        AppLogBare("(*) PG HW RLE Decode\n");
    }
    // Read as the platform's configuration asks; the rings and the surface
    // pool keep their fixed sizes (see docs/modules/pg_decode.md).
    if (const auto heap = EnvGet("player_pg_heap_size")) (void)std::strtoul(heap->c_str(), nullptr, 10);
}

struct SemaphoreStep {
    u32 tag_PGInfo::*field;
    u32 initial;
    const char* failure;
};
// In the order of creation; deletion goes the other way round.
constexpr SemaphoreStep kSemaphores[] = {
    {&tag_PGInfo::renderLock, 1, "PGCreate: Failed to create RenderLock semaphore"},
    {&tag_PGInfo::blitLock, 1, "PGCreate: Failed to create BlitLock semaphore"},
    {&tag_PGInfo::stateLock, 1, "PGCreate: Failed to create StateLock semaphore"},
    {&tag_PGInfo::renderWait, 0, "PGCreate: Failed to create Renderwait semaphore"},
    {&tag_PGInfo::pcsWait, 0, "PGCreate: Failed to create PCS Wait semaphore"},
    {&tag_PGInfo::pcsMutex, 1, "PGCreate: Failed to create PCS mutex"},
};

// Everything but the palettes, the level and the plane's last flip.
void TearDown(tag_PGInfo* info) {
    info->parserControl = PG_PARSER_END;
    PGDeleteParser(info, 0);
    PGDeleteParser(info, 1);
    if (info->flipTimer) OS_TimerDelete(info->flipTimer);
    for (auto it = std::rbegin(kSemaphores); it != std::rend(kSemaphores); ++it)
        if (info->*(it->field)) OS_SemDelete(info->*(it->field));
    PGGraphicsDeletePlane(info, 0);
    PGGraphicsDeletePlane(info, 1);
    info->~tag_PGInfo();
    OS_MemFree(info);
}

}  // namespace

extern "C" {

u32 PGCreate(tag_PGInfo** out, u32 width, u32 height, struct _IDirectFB* dfb,
             struct _IDirectFBDisplayLayer* layer, u32 directFlip, struct bdvd_dfb_ext_layer* extLayer,
             u8 twoPlane) {
    if (!dfb || !layer) {
        AppLog("PGCreate: NULL pointer");
        return PG_STATUS_FAILURE;
    }
    void* memory = OS_MemAlloc(sizeof(tag_PGInfo));
    if (!memory) {
        AppLog("PGCreate: Failed to allocate the decoder");
        return PG_STATUS_FAILURE;
    }
    tag_PGInfo* info = new (memory) tag_PGInfo{};
    info->state = PG_STATE_CREATING;
    info->showMode = PG_HIDE;
    info->width = width;
    info->height = height;
    info->dfb = dfb;
    info->layer = layer;
    info->extLayer = extLayer;
    info->directFlip = InSmallMemoryMode() ? 0 : directFlip;
    info->parserControl = PG_PARSER_CREATED;
    ReadSwitches(info);

    bool ok = true;
    if (PGGraphicsCreateAllPalettes(info) != PG_STATUS_OK) {
        AppLog("PG: Failed to create all palettes");
        ok = false;
    }
    if (ok && layer->SetLevel(layer, 1) != DFB_OK) {
        AppLog("PGCreate: Failed to set the level to 1");
        ok = false;
    }
    for (u8 view = 0; ok && view < (twoPlane ? 2 : 1); ++view) {
        if (PGCreateParser(info, view) != PG_STATUS_OK) {
            AppLog("PGCreate(): Failed to created parser");
            ok = false;
        } else {
            ok = PGGraphicsCreatePlane(info, view) == PG_STATUS_OK;
        }
    }
    for (const SemaphoreStep& step : kSemaphores) {
        if (!ok) break;
        info->*(step.field) = OS_SemBCreate(0, step.initial);
        if (!(info->*(step.field))) {
            AppLog("%s", step.failure);
            ok = false;
        }
    }
    if (ok && OS_TimerCreateParam(&info->flipTimer, PGGraphicsFlipCb, info) != 0) {
        AppLog("PGCreate: Failed to create the flip timer");
        info->flipTimer = 0;
        ok = false;
    }
    if (!ok) {
        (void)PGGraphicsDeleteAllPalettes(info);
        TearDown(info);
        return PG_STATUS_FAILURE;
    }
    *out = info;
    info->showMode = PG_HIDE;
    info->state = PG_STATE_CREATED;
    return PG_STATUS_OK;
}

u32 PGDelete(tag_PGInfo* info) {
    if (!info) return PG_STATUS_INVALID_HANDLE;
    if (info->state != PG_STATE_CREATED && info->state != PG_STATE_STOPPED) return PG_STATUS_DELETE_RUNNING;
    info->parserControl = PG_PARSER_END;
    PGDeleteParser(info, 0);
    PGDeleteParser(info, 1);
    (void)PGGraphicsClearBuffer(info, nullptr, 0);
    if (info->layer->SetLevel(info->layer, -1) != DFB_OK) AppLog("PGDelete: Failed to hide the layer");
    (void)PGGraphicsFlip(info);
    (void)PGGraphicsDeleteAllPalettes(info);
    TearDown(info);
    return PG_STATUS_OK;
}

}  // extern "C"
