#include "ig_decode/ig_decode.h"
#include "util/not_built.h"

extern "C" {
// When an operation gets its real definition, its line here has to go, or the linker finds the
// symbol twice.
u32 IGPopupOn(tag_IGInfo*) { return NotBuiltYet("IGPopupOn", IG_STATUS_FAILURE); }
u32 IGPopupOff(tag_IGInfo*) { return NotBuiltYet("IGPopupOff", IG_STATUS_FAILURE); }
u32 IGButtonUp(tag_IGInfo*) { return NotBuiltYet("IGButtonUp", IG_STATUS_FAILURE); }
u32 IGButtonDown(tag_IGInfo*) { return NotBuiltYet("IGButtonDown", IG_STATUS_FAILURE); }
u32 IGButtonLeft(tag_IGInfo*) { return NotBuiltYet("IGButtonLeft", IG_STATUS_FAILURE); }
u32 IGButtonRight(tag_IGInfo*) { return NotBuiltYet("IGButtonRight", IG_STATUS_FAILURE); }
u32 IGButtonActivate(tag_IGInfo*) { return NotBuiltYet("IGButtonActivate", IG_STATUS_FAILURE); }
u32 IGResetUserTimeout(tag_IGInfo*) { return NotBuiltYet("IGResetUserTimeout", IG_STATUS_FAILURE); }
u32 IGButtonDisable(tag_IGInfo*, u32) { return NotBuiltYet("IGButtonDisable", IG_STATUS_FAILURE); }
u32 IGButtonEnable(tag_IGInfo*, u32) { return NotBuiltYet("IGButtonEnable", IG_STATUS_FAILURE); }
u32 IGButtonSelect(tag_IGInfo*, u32, u32) { return NotBuiltYet("IGButtonSelect", IG_STATUS_FAILURE); }
u32 IGSetButtonPage(tag_IGInfo*, u32, i32, u32) { return NotBuiltYet("IGSetButtonPage", IG_STATUS_FAILURE); }
u32 IGButtonActivateComplete(tag_IGInfo*, IGActivation*) {
    return NotBuiltYet("IGButtonActivateComplete", IG_STATUS_FAILURE);
}
u32 IGAnimateActivatedButton(tag_IGInfo*, IGActivation*) {
    return NotBuiltYet("IGAnimateActivatedButton", IG_STATUS_FAILURE);
}
}  // extern "C"
