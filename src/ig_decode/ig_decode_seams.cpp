#include "ig_decode/ig_decode.h"
#include "util/log.h"

namespace {
u32 NotBuilt(const char* name, u32 result) {
    AppLog("%s: not built yet", name);
    return result;
}
}  // namespace

extern "C" {
u32 IGCreate(tag_IGInfo** out, u32, u32, struct _IDirectFB*, struct _IDirectFBDisplayLayer*, bool) {
    if (out) *out = nullptr;
    return NotBuilt("IGCreate", IG_STATUS_FAILURE);
}
u32 IGDelete(tag_IGInfo*) { return NotBuilt("IGDelete", IG_STATUS_FAILURE); }
u32 IGAttachEvent(tag_IGInfo*, void*, IG_EVENT_CALLBACK) {
    return NotBuilt("IGAttachEvent", IG_STATUS_FAILURE);
}
u32 IGDetachEvent(tag_IGInfo*) { return NotBuilt("IGDetachEvent", IG_STATUS_FAILURE); }
u32 IGAddData(tag_IGInfo*, const u8*, u32, u32) { return NotBuilt("IGAddData", IG_STATUS_FAILURE); }
u32 IGRun(tag_IGInfo*, bool) { return NotBuilt("IGRun", IG_STATUS_FAILURE); }
u32 IGStop(tag_IGInfo*) { return NotBuilt("IGStop", IG_STATUS_FAILURE); }
u32 IGSynchronize(tag_IGInfo*, u32) { return NotBuilt("IGSynchronize", IG_STATUS_FAILURE); }
u32 IGUpdateTimeStamp(tag_IGInfo*, u32, u32) { return NotBuilt("IGUpdateTimeStamp", IG_STATUS_FAILURE); }
u32 IGPopupOn(tag_IGInfo*) { return NotBuilt("IGPopupOn", IG_STATUS_FAILURE); }
u32 IGPopupOff(tag_IGInfo*) { return NotBuilt("IGPopupOff", IG_STATUS_FAILURE); }
u32 IGButtonUp(tag_IGInfo*) { return NotBuilt("IGButtonUp", IG_STATUS_FAILURE); }
u32 IGButtonDown(tag_IGInfo*) { return NotBuilt("IGButtonDown", IG_STATUS_FAILURE); }
u32 IGButtonLeft(tag_IGInfo*) { return NotBuilt("IGButtonLeft", IG_STATUS_FAILURE); }
u32 IGButtonRight(tag_IGInfo*) { return NotBuilt("IGButtonRight", IG_STATUS_FAILURE); }
u32 IGButtonActivate(tag_IGInfo*) { return NotBuilt("IGButtonActivate", IG_STATUS_FAILURE); }
u32 IGResetUserTimeout(tag_IGInfo*) { return NotBuilt("IGResetUserTimeout", IG_STATUS_FAILURE); }
u32 IGReset(tag_IGInfo*) { return NotBuilt("IGReset", IG_STATUS_FAILURE); }
u32 IGButtonDisable(tag_IGInfo*, u16) { return NotBuilt("IGButtonDisable", IG_STATUS_FAILURE); }
u32 IGButtonEnable(tag_IGInfo*, u16) { return NotBuilt("IGButtonEnable", IG_STATUS_FAILURE); }
u32 IGButtonSelect(tag_IGInfo*, u16, u32) { return NotBuilt("IGButtonSelect", IG_STATUS_FAILURE); }
u32 IGSetButtonPage(tag_IGInfo*, u32, u32, u8) { return NotBuilt("IGSetButtonPage", IG_STATUS_FAILURE); }
u32 IGButtonActivateComplete(tag_IGInfo*, u32) {
    return NotBuilt("IGButtonActivateComplete", IG_STATUS_FAILURE);
}
u32 IGAnimateActivatedButton(tag_IGInfo*, u32) {
    return NotBuilt("IGAnimateActivatedButton", IG_STATUS_FAILURE);
}
u32 IGShowHide(tag_IGInfo*, u32, u32, u8) { return NotBuilt("IGShowHide", IG_STATUS_FAILURE); }
u32 IGIsButtonSelected(tag_IGInfo*) { return NotBuilt("IGIsButtonSelected", 0); }
u32 IGIsPopupOn(tag_IGInfo*) { return NotBuilt("IGIsPopupOn", 0); }
u32 IGGetStreamAndUIModel(tag_IGInfo*, u8*) { return NotBuilt("IGGetStreamAndUIModel", IG_STATUS_FAILURE); }
u32 IGSetColorSpace(tag_IGInfo*, u32) { return NotBuilt("IGSetColorSpace", IG_STATUS_FAILURE); }
}  // extern "C"
