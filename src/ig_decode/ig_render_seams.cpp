// Entry points of the renderer, the loaders and the drawing whose modules
// are not built yet: each says so in the log ("<name>: not built yet") and
// answers the failure its callers test.
#include "ig_decode/ig_render.h"
#include "util/not_built.h"

u32 IGRenderPopupOn(tag_IGInfo*) { return NotBuiltYet("IGRenderPopupOn", IG_STATUS_FAILURE); }
u32 IGRenderPopupOff(tag_IGInfo*) { return NotBuiltYet("IGRenderPopupOff", IG_STATUS_FAILURE); }
u32 IGRenderAnimateActivatedButton(tag_IGInfo*, IGActivation*) {
    return NotBuiltYet("IGRenderAnimateActivatedButton", IG_STATUS_FAILURE);
}

const float VideoFrameRates[16] = {};
u32 IGRenderEffectsSequence(tag_IGInfo*, IGEffectSequence*) {
    return NotBuiltYet("IGRenderEffectsSequence", IG_STATUS_FAILURE);
}
void IGStartAnimationTimer(tag_IGInfo*) { (void)NotBuiltYet("IGStartAnimationTimer", 0); }
