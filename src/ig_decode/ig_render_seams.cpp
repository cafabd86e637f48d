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

u32 IGRenderButton(tag_IGInfo*, _tag_Button*, int) {
    return NotBuiltYet("IGRenderButton", IG_STATUS_FAILURE);
}
void IGDisableBog(tag_IGInfo*, IGButtonOverlapGroup*, u32, u16) { (void)NotBuiltYet("IGDisableBog", 0); }
u32 IGDoButtonSelection(tag_IGInfo*, IGPage*, u16) {
    return NotBuiltYet("IGDoButtonSelection", IG_STATUS_FAILURE);
}
u32 IGToPEButtonSelect(tag_IGInfo*, _tag_Button*, bool) {
    return NotBuiltYet("IGToPEButtonSelect", IG_STATUS_OK);
}
u32 IGToPEButtonActivate(tag_IGInfo*, _tag_Button*, IGActivation*) {
    return NotBuiltYet("IGToPEButtonActivate", IG_STATUS_FAILURE);
}

u32 IGRenderButtonSelect(tag_IGInfo*, u16, u32) {
    return NotBuiltYet("IGRenderButtonSelect", IG_STATUS_FAILURE);
}
u32 IGButtonSelectAndActivate(tag_IGInfo*, u16, u32) {
    return NotBuiltYet("IGButtonSelectAndActivate", IG_STATUS_FAILURE);
}
u32 IGRenderButtonMove(tag_IGInfo*, u32) { return NotBuiltYet("IGRenderButtonMove", IG_STATUS_FAILURE); }
u32 IGRenderButtonActivate(tag_IGInfo*) { return NotBuiltYet("IGRenderButtonActivate", IG_STATUS_FAILURE); }
u32 IGRenderButtonActivateComplete(tag_IGInfo*, IGActivation*) {
    return NotBuiltYet("IGRenderButtonActivateComplete", IG_STATUS_FAILURE);
}
u32 IGRenderButtonEnable(tag_IGInfo*, u16) { return NotBuiltYet("IGRenderButtonEnable", IG_STATUS_FAILURE); }
u32 IGRenderButtonDisable(tag_IGInfo*, u16) {
    return NotBuiltYet("IGRenderButtonDisable", IG_STATUS_FAILURE);
}
u32 IGRenderSetButtonPage(tag_IGInfo*, u16, i32, i8) {
    return NotBuiltYet("IGRenderSetButtonPage", IG_STATUS_FAILURE);
}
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
