// Entry points of the renderer, the loaders and the drawing whose modules
// are not built yet: each says so in the log ("<name>: not built yet") and
// answers the failure its callers test.
#include "ig_decode/ig_render.h"
#include "util/not_built.h"

u32 IGLoadICS(tag_IGInfo*, const u8*, u32, u32, u8, bool) {
    return NotBuiltYet("IGLoadICS", IG_STATUS_FAILURE);
}
u32 IGLoadObject(tag_IGInfo*, const u8*, u32, bool) { return NotBuiltYet("IGLoadObject", IG_STATUS_FAILURE); }

u32 IGGraphicsSetPalette(tag_IGInfo*, tag_Palette*) {
    return NotBuiltYet("IGGraphicsSetPalette", IG_STATUS_FAILURE);
}
u32 IGGraphicsClearButton(tag_IGInfo*, _tag_Button*, bool) {
    return NotBuiltYet("IGGraphicsClearButton", IG_STATUS_FAILURE);
}
u32 IGGraphicsSetFlipRegion(tag_IGInfo*, int, int, int, int) {
    return NotBuiltYet("IGGraphicsSetFlipRegion", IG_STATUS_FAILURE);
}
u32 IGGraphicsClearFlipRegion(tag_IGInfo*) {
    return NotBuiltYet("IGGraphicsClearFlipRegion", IG_STATUS_FAILURE);
}
u32 IGAddtoCleanupList(tag_IGInfo*, int, int, int, int, bool) {
    return NotBuiltYet("IGAddtoCleanupList", IG_STATUS_FAILURE);
}
u32 IGGraphicsCreateLUT8Surface(tag_IGInfo*, DFBSurfaceDescription*, tag_Object_Definition_Segment*, bool) {
    return NotBuiltYet("IGGraphicsCreateLUT8Surface", IG_STATUS_FAILURE);
}
u32 IGGraphicsRenderButton(tag_IGInfo*, _tag_Button*, int, bool) {
    return NotBuiltYet("IGGraphicsRenderButton", IG_STATUS_FAILURE);
}
u32 IGGraphicsDrawCompObj(tag_IGInfo*, tag_CompositionObject*, int, bool) {
    return NotBuiltYet("IGGraphicsDrawCompObj", IG_STATUS_FAILURE);
}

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

const float VideoFrameRates[16] = {};
u32 IGRenderEffectsSequence(tag_IGInfo*, IGEffectSequence*) {
    return NotBuiltYet("IGRenderEffectsSequence", IG_STATUS_FAILURE);
}
void IGStartAnimationTimer(tag_IGInfo*) { (void)NotBuiltYet("IGStartAnimationTimer", 0); }
