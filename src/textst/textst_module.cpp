// Creation and deletion of the text-subtitle module. The preload buffer and
// the pool's area are module-wide, so only one module may exist at a time; a
// failed creation tears down what exists as a deletion does.
#include "textst/textst_module.h"

#include <directfb.h>

#include <atomic>
#include <cstddef>
#include <new>

#include "decoder/bdvd_graphics.h"
#include "textst/textst.h"
#include "textst/textst_decoder.h"
#include "textst/textst_presctrl.h"
#include "util/log.h"

namespace {

// Builds the module's record and all that hangs on it, and takes it apart again. TextSTCreate
// claims gModuleExists, constructs the record, then lets MakeEverything add surfaces, palette,
// pool, locks and finally the two tasks. Tasks notes which of them started, and TearDown reads
// that and the non-null fields to undo a partial creation as well as a full one. TextSTDelete
// first stops a running module and gives back converter, fonts and the shown composition, while
// the tasks and locks these steps need still exist.
u8 gStreamBuffer[kTextSTBufferBytes];
// A plain byte array may start at any address, but structures are placed in this area, hence the
// strict alignment.
alignas(std::max_align_t) u8 gPoolArea[kTextSTPoolBytes];
// A second module would share the buffer and carve a second pool over the
// area of the first.
std::atomic<bool> gModuleExists{false};

// TearDown deletes a task only if its flag is set, so a creation that failed between the two
// removes the decoder alone.
struct Tasks {
    bool decoder = false;
    bool controller = false;
};

void ReleaseSurface(IDirectFBSurface*& surface) {
    if (surface) surface->Release(surface);
    surface = nullptr;
}

// Everything that creation may have made, in the reverse order.
void TearDown(tag_TextSTInfo* info, Tasks tasks) {
    // The tasks end first because they work with the pool, locks and surfaces reached through
    // info.
    if (tasks.controller) (void)TextSTPresCtrlDelete();
    if (tasks.decoder) (void)TextSTDecoderDelete();
    // Returning the set takes poolLock and frees into the pool, so it comes before both are
    // deleted. With no set loaded it touches neither, which a creation that failed early relies
    // on.
    textstFreeDSS(info);
    if (info->drawLock) OS_SemDelete(info->drawLock);
    if (info->poolLock) OS_SemDelete(info->poolLock);
    if (info->pool) (void)OS_DeleteMemPool(info->pool);
    if (info->palette) info->palette->Release(info->palette);
    ReleaseSurface(info->secondView);
    ReleaseSurface(info->firstView);
    // The record was made by placement new, so its destructor is called by hand before the raw
    // memory is freed.
    info->~tag_TextSTInfo();
    OS_MemFree(info);
    // Given up last: from here another creation may reuse the stream buffer and the pool area.
    gModuleExists = false;
}

// Creation from the view surfaces on; a failure has logged its line.
bool MakeEverything(tag_TextSTInfo* info, u8 stereoscopic, u8 swapViews, Tasks& tasks) {
    // Views are numbered 1 and 2, and 3 - first names the other one: swapped gives 2 then 1,
    // otherwise 1 then 2. Without stereoscopic output the swap is ignored and secondView stays
    // null.
    const u32 first = stereoscopic && swapViews ? 2 : 1;
    if (bdvd_dfb_ext_layer_get_view_surface(info->layer, first, &info->firstView) != 0 || !info->firstView ||
        (stereoscopic &&
         (bdvd_dfb_ext_layer_get_view_surface(info->layer, 3 - first, &info->secondView) != 0 ||
          !info->secondView))) {
        AppLog("TextSTCreate: Failed to get surface");
        return false;
    }
    info->stereoscopic = stereoscopic;
    info->userStyle = kTextSTNoUserStyle;
    DFBColor transparent[kTextSTPaletteEntries] = {};
    DFBPaletteDescription description{};
    description.flags = static_cast<DFBPaletteDescriptionFlags>(DPDESC_SIZE | DPDESC_ENTRIES);
    description.size = kTextSTPaletteEntries;
    description.entries = transparent;
    if (info->dfb->CreatePalette(info->dfb, &description, &info->palette) != DFB_OK) {
        // TearDown releases any palette pointer that is not null, so a failed call must leave null
        // behind.
        info->palette = nullptr;
        AppLog("TextSTCreate: Failed to create palette!");
        return false;
    }
    info->pool = OS_CreateMemPool(gPoolArea, sizeof gPoolArea, sizeof(tag_TextSTCompInfo));
    if (!info->pool) {
        AppLog("TextSTCreate: Failure creating DCB memory pool!");
        return false;
    }
    info->poolLock = OS_SemBCreate(0, 1);
    info->drawLock = info->poolLock ? OS_SemBCreate(0, 1) : 0;
    if (!info->poolLock || !info->drawLock) {
        AppLog("TextSTCreate: Failure creating DCB semaphore!");
        return false;
    }
    tasks.decoder = TextSTDecoderCreate(info) == 0;
    if (!tasks.decoder) {
        AppLog("TextSTCreate: Failure creating TextST Decoder!");
        return false;
    }
    tasks.controller = TextSTPresCtrlCreate(info) == 0;
    if (!tasks.controller) {
        AppLog("TextSTCreate: Failure creating TextST Presentation Controller!");
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

int TextSTCreate(void** out, u32 width, u32 height, struct _IDirectFB* dfb,
                 struct _IDirectFBDisplayLayer* layer, u8 stereoscopic, u8 swapViews) {
    if (!out || !dfb || !layer) {
        AppLog("TextSTCreate: NULL Pointer!");
        return -5;
    }
    *out = nullptr;
    // Test and claim are one atomic step, so of two simultaneous callers just one goes on.
    if (gModuleExists.exchange(true)) {
        AppLog("TextSTCreate: A TextST module exists already!");
        return -1;
    }
    void* memory = OS_MemAlloc(sizeof(tag_TextSTInfo));
    if (!memory) {
        // TearDown cannot run without a record, so the claim is undone here.
        gModuleExists = false;
        AppLog("TextSTCreate: Failure creating handle!");
        return -1;
    }
    // Value initialisation zeroes the pointers and handles, which is how TearDown tells what was
    // made.
    tag_TextSTInfo* info = new (memory) tag_TextSTInfo{};
    info->streamBuffer = gStreamBuffer;
    // Zero is a valid time, so the zeroed time fields need the explicit marker for none.
    info->currentTime = kTextSTNoTime;
    info->nextDialogStart = kTextSTNoTime;
    info->shownDialogEnd = kTextSTNoTime;
    info->timeBase = kTextSTNoTime;
    info->dfb = dfb;
    info->layer = layer;
    info->planeWidth = width;
    info->planeHeight = height;
    if (layer->SetLevel(layer, 1) != DFB_OK) {
        AppLog("TextSTCreate: Failed to set the level to 1");
        TearDown(info, {});
        return -1;
    }
    Tasks tasks;
    if (!MakeEverything(info, stereoscopic, swapViews, tasks)) {
        TearDown(info, tasks);
        return -1;
    }
    info->state = TEXTST_STATE_STOPPED;
    *out = info;
    return 0;
}

int TextSTDelete(void* handle) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTDelete: TextST Module not created!");
        return -2;
    }
    // A running module still has compositions queued and drawn; its stop
    // returns them before the tasks end.
    if (info->state == TEXTST_STATE_RUNNING) (void)TextSTStop(info);
    (void)textstCloseConverter(info);
    // This also unloads the decoder's font objects, so it must precede the deletion of the
    // decoder.
    textstFreeFonts(info);
    {
        // The inner scope gives the lock back before TearDown deletes its semaphore.
        TextSTDrawLock lock(info, __FILE__, __LINE__);
        textstReleaseShown(info);
    }
    TearDown(info, {true, true});
    return 0;
}

u32 TextSTGetState(void* handle) {
    const tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTGetState: TextST Module not initialized!");
        return 0;
    }
    return info->state;
}

}  // extern "C"

void textstReleaseShown(tag_TextSTInfo* info) {
    tag_TextSTCompInfo* shown = info->shownComposition;
    info->shownComposition = nullptr;
    (void)TextSTPresCtrlReleaseCompInfo(shown);
}

int textstRefuseOutside(const tag_TextSTInfo* info, u32 state, const char* name) {
    if (!info) {
        AppLog("%s: TextST Module not initialized!", name);
        return -2;
    }
    if (info->state != state) {
        AppLog("%s: Must be in %s state!", name, state == TEXTST_STATE_STOPPED ? "stop" : "running");
        return -2;
    }
    return 0;
}
