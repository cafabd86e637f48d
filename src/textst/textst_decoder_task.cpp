// "TextSTDecoderTask": decodes a range of dialogs into compositions with their
// region bitmaps drawn, ahead of their times, and queues them for the
// presentation controller.
#include <directfb.h>

#include <new>

#include "decoder/graphics_dfb_map.h"
#include "os/os.h"
#include "textst/textst_decoder_internal.h"
#include "textst/textst_presctrl.h"
#include "util/log.h"

namespace {

constexpr u32 kPoolRetryMsec = 20;
constexpr u32 kBudgetRetryMsec = 50;

void TakePoolLock(tag_TextSTInfo* info) {
    OS_SemTakeTrack(info->poolLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
}

tag_TextSTCompInfo* TakeBlock(tag_TextSTInfo* info) {
    TakePoolLock(info);
    void* block = OS_MemPoolAlloc(info->pool, sizeof(tag_TextSTCompInfo));
    OS_SemGive(info->poolLock);
    return block ? new (block) tag_TextSTCompInfo{} : nullptr;
}

void Return(tag_TextSTCompInfo* comp) { (void)TextSTPresCtrlReleaseCompInfo(comp); }

enum class Budget { Fits, Full };

// Counts the bytes in when they fit the budget.
Budget Reserve(tag_TextSTInfo* info, u32 size) {
    TakePoolLock(info);
    const bool fits = size + info->bitmapBytes < kTextSTBitmapBudget;
    if (fits) info->bitmapBytes += size;
    OS_SemGive(info->poolLock);
    return fits ? Budget::Fits : Budget::Full;
}

void Unreserve(tag_TextSTInfo* info, u32 size) {
    TakePoolLock(info);
    info->bitmapBytes -= size;
    OS_SemGive(info->poolLock);
}

// false when the composition has failed; a stop leaves it without a bitmap.
bool CreateBitmap(tag_TextSTInfo* info, tag_TextSTDecoderInfo* d, tag_TextSTCompInfo* comp, u8 r) {
    const tag_TextSTRegionStyle* rs = textstdecoderRegionStyle(info, comp, r, "TextSTDecoderTask");
    if (!rs) return false;
    const u32 size = u32{rs->regionWidth} * rs->regionHeight;
    // A region as large as the whole budget could never fit it.
    if (size == 0 || size >= kTextSTBitmapBudget) {
        AppLog("TextSTDecoderTask: Bitmap Size Invalid! DPS=%lu, Size=%u\n",
               static_cast<unsigned long>(comp->dialogIndex), size);
        return false;
    }
    while (Reserve(info, size) == Budget::Full) {
        if (d->stop) return true;
        OS_TaskDelayMsec(kBudgetRetryMsec);
    }
    DFBSurfaceDescription desc{};
    desc.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                         DSDESC_PIXELFORMAT);
    desc.caps = dfbmap::SurfaceCaps(dfbmap::kPlatformCapsRegionBitmap);
    desc.width = rs->regionWidth;
    desc.height = rs->regionHeight;
    desc.pixelformat = DSPF_LUT8;
    IDirectFBSurface* bitmap = nullptr;
    if (info->dfb->CreateSurface(info->dfb, &desc, &bitmap) != DFB_OK || !bitmap) {
        AppLog("TextSTDecoderTask: Failed to create surface!");
        Unreserve(info, size);
        return false;
    }
    bitmap->Clear(bitmap, 0, 0, 0, 0);
    // Released with the composition, which subtracts its size again.
    comp->regionBitmaps[r] = bitmap;
    return true;
}

void Decode(tag_TextSTInfo* info, tag_TextSTDecoderInfo* d, tag_TextSTCompInfo* comp, u32& firstAfterStart) {
    if (textstdecoderParseDPS(info, d->currentDialog, comp) != 0) {
        AppLog("TextSTDecoderTask: Failed to parse DPS!");
        Return(comp);
        return;
    }
    bool failed = false;
    if (comp->numberOfRegions > kTextSTMaxRegions) {
        AppLog("TextSTDecoderTask: Invalid number of regions!");
        failed = true;
    }
    for (u8 r = 0; !failed && !d->stop && r < comp->numberOfRegions; ++r)
        failed = !CreateBitmap(info, d, comp, r);
    if (failed || d->stop) {
        Return(comp);
        return;
    }
    comp->firstAfterStart = firstAfterStart;
    firstAfterStart = 0;
    if (TextSTDecoderDPSRender(info, comp) != 0) {
        AppLog("TextSTDecoderTask: failed to render dps");
        Return(comp);
    } else if (TextSTPresCtrlAddDPS(comp) != 0) {
        AppLog("TextSTDecoderTask: Failed to Add DPS to presentation queue");
        Return(comp);
    }
}

void DecodeRange(tag_TextSTInfo* info, tag_TextSTDecoderInfo* d) {
    u32 firstAfterStart = 1;
    while (!d->stop) {
        tag_TextSTCompInfo* comp = TakeBlock(info);
        if (!comp) {
            OS_TaskDelayMsec(kPoolRetryMsec);
            continue;
        }
        Decode(info, d, comp, firstAfterStart);
        if (d->stop) return;
        ++d->currentDialog;
        // Unsigned: a last of all ones never ends the range early. A first
        // beyond the count ends it too rather than failing for ever.
        if (d->currentDialog >= info->numberOfDialogs || d->currentDialog > d->lastDialog) return;
    }
}

}  // namespace

u32 TextSTDecoderTask(void* argument) {
    auto* info = static_cast<tag_TextSTInfo*>(argument);
    tag_TextSTDecoderInfo* d = textstDecoderState;
    while (!d->quit) {
        OS_SemTakeTrack(d->waitSemaphore, OS_WAIT_FOREVER, __FILE__, __LINE__);
        if (d->quit) break;
        DecodeRange(info, d);
        OS_SemGive(d->syncSemaphore);
    }
    return 0;
}
