// A page's in-effect or out-effect sequence: timed frames of composition
// objects, played while the caller holds the ICS and Blit locks.
#include <algorithm>

#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// The dependent view's frame of `effect`: the effect of the same index in the
// same sequence of the dependent composition's page with the same id.
const IGEffect* TwinEffect(const tag_IGInfo* info, const IGEffect& effect) {
    const tag_InteractiveCompositionSegment* dependent = info->current[1];
    if (!dependent || !dependent->pages) return nullptr;
    for (u32 p = 0; p < dependent->pageCount; ++p) {
        const IGPage& page = dependent->pages[p];
        if (page.pageId != effect.pageId) continue;
        const IGEffectSequence& twins = effect.inEffect ? page.inEffects : page.outEffects;
        return effect.index < twins.effectCount ? &twins.effects[effect.index] : nullptr;
    }
    return nullptr;
}

void DrawObjects(tag_IGInfo* info, const IGEffect& effect, bool dependent) {
    for (u32 o = 0; o < effect.objectCount && o < kIgCompositionObjects && !info->stopEffects; ++o) {
        tag_CompositionObject object = effect.objects[o];
        (void)IGGraphicsDrawCompObj(info, &object, 0, dependent);
    }
}

void DrawFrame(tag_IGInfo* info, const IGEffect& effect) {
    if (IGGraphicsSetPalette(info, &info->palettes[effect.paletteId]) != IG_STATUS_OK) {
        AppLog("IGRenderEffect(): failed to set palette");
        return;
    }
    DrawObjects(info, effect, false);
    if (!info->stereoscopic) return;
    const IGEffect* twin = TwinEffect(info, effect);
    if (!twin) {
        AppLog("IGRenderButton: NULL Effect!");
        return;
    }
    DrawObjects(info, *twin, true);
}

// Sleeps until `end` or until the sequence is aborted, never past `end`.
// The Blit lock is let go while asleep: the flip timer's callback waits for
// it on the one timer thread, and would hold back every other timer for the
// rest of the sequence. Nothing else draws meanwhile, since the ICS lock
// stays held.
void WaitFrameEnd(tag_IGInfo* info, u64 end) {
    const u64 step = OS_GetTickRate() / 25;
    for (u64 now = OS_GetTicks64(); now < end && !info->stopEffects; now = OS_GetTicks64()) {
        OS_SemGive(info->blitLock);
        OS_TaskDelay(static_cast<u32>(std::min(step, end - now)));
        IGTakeLock(info->blitLock);
    }
}

}  // namespace

u32 IGRenderEffectsSequence(tag_IGInfo* info, IGEffectSequence* sequence) {
    if (!sequence || sequence->effectCount == 0) return IG_STATUS_OK;
    // Refused before the user time-out is paused, so that nothing is left
    // paused by a sequence that never plays.
    if (sequence->windowCount > kIgWindows) {
        AppLog("IGRenderEffectsSequence(): effects sequence has too many windows!");
        return IG_STATUS_FAILURE;
    }
    IGPauseUserTimeout(info, "IGRenderEffectsSequence(): failed to get UserTimeRemaining");
    const u64 tickRate = OS_GetTickRate();
    u64 end = OS_GetTicks64();
    const u32 count = std::min<u32>(sequence->effectCount, kIgEffects);
    for (u32 i = 0; i < count && !info->stopEffects; ++i) {
        const IGEffect& effect = sequence->effects[i];
        // Exact in 64 bits: a quotient of ticks per 90 kHz unit taken first
        // would be 0 below 90,000 ticks per second, and short above it.
        end += static_cast<u64>(effect.duration) * tickRate / 90000;
        if (sequence->windowCount > 0 && effect.objectCount > 0) {
            DrawFrame(info, effect);
            (void)IGGraphicsFlip(info, true);
            if (i + 1 < count) (void)IGGraphicsClearFlipRegion(info);
        }
        WaitFrameEnd(info, end);
    }
    (void)IGGraphicsClearScreen(info);
    IGResumeUserTimeout(info);
    return IG_STATUS_OK;
}
