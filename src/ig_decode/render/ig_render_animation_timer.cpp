// The frame rates of the composition's frame rate codes, and the animation
// timer of the page on screen.
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

// A rate of 0 marks a code that has no rate: nothing animates under it.
const float VideoFrameRates[16] = {0.0F, 23.976F, 24.0F, 25.0F, 29.97F, 0.0F, 50.0F, 59.94F,
                                   0.0F, 0.0F,    0.0F,  0.0F,  0.0F,   0.0F, 0.0F,  0.0F};

u32 IGFrameTicks(const tag_InteractiveCompositionSegment* ics, const IGPage* page) {
    if (!ics || !page || page->animationFrameRateCode == 0) return 0;
    const float rate = VideoFrameRates[ics->frameRateCode & 0xF];
    if (rate == 0.0F) return 0;
    const auto frame = static_cast<u32>(static_cast<float>(OS_GetTickRate()) / rate);
    return frame * page->animationFrameRateCode;
}

void IGStartAnimationTimer(tag_IGInfo* info) {
    const u32 period = IGFrameTicks(info->current[0], info->activePage);
    if (period != 0 && OS_TimerSetRepeat(info->timerAnimation, period) != 0)
        AppLog("IGStartAnimationTimer(): Failed to start the Timer Animation");
}
