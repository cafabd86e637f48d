// Entry points of the renderer, the loaders and the drawing whose modules
// are not built yet: each says so in the log ("<name>: not built yet") and
// answers the failure its callers test.
#include "ig_decode/ig_render.h"
#include "util/not_built.h"

void IGICSReset(tag_IGInfo*) { (void)NotBuiltYet("IGICSReset", 0); }
u32 RenderICS(tag_IGInfo*, IGRenderMessage*) { return NotBuiltYet("RenderICS", IG_STATUS_FAILURE); }
u32 IGRenderHelper(tag_IGInfo*, IGPage*, bool) { return NotBuiltYet("IGRenderHelper", IG_STATUS_FAILURE); }
u32 IGUpdateOverOldPAGE(IGPage*, IGPage*) { return NotBuiltYet("IGUpdateOverOldPAGE", IG_STATUS_FAILURE); }
u16 IGSendActivatePage(tag_IGInfo*, IGPage*) { return NotBuiltYet<u16>("IGSendActivatePage", kIgNoButton); }

u32 IGRenderPopupOn(tag_IGInfo*) { return NotBuiltYet("IGRenderPopupOn", IG_STATUS_FAILURE); }
u32 IGRenderPopupOff(tag_IGInfo*) { return NotBuiltYet("IGRenderPopupOff", IG_STATUS_FAILURE); }
u32 IGRenderAnimateActivatedButton(tag_IGInfo*, IGActivation*) {
    return NotBuiltYet("IGRenderAnimateActivatedButton", IG_STATUS_FAILURE);
}
u32 IGRenderResetUserTimeout(tag_IGInfo*) {
    return NotBuiltYet("IGRenderResetUserTimeout", IG_STATUS_FAILURE);
}

const float VideoFrameRates[16] = {};
u32 IGRenderEffectsSequence(tag_IGInfo*, IGEffectSequence*) {
    return NotBuiltYet("IGRenderEffectsSequence", IG_STATUS_FAILURE);
}
void IGStartAnimationTimer(tag_IGInfo*) { (void)NotBuiltYet("IGStartAnimationTimer", 0); }

u32 IGOnCompSelTimeout(tag_IGInfo*, u32) { return NotBuiltYet("IGOnCompSelTimeout", IG_STATUS_FAILURE); }
void IGStartUserTimeout(tag_IGInfo*) { (void)NotBuiltYet("IGStartUserTimeout", 0); }
void IGPauseUserTimeout(tag_IGInfo*, const char*) { (void)NotBuiltYet("IGPauseUserTimeout", 0); }
void IGResumeUserTimeout(tag_IGInfo*) { (void)NotBuiltYet("IGResumeUserTimeout", 0); }
