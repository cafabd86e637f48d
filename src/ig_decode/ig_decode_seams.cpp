#include "ig_decode/ig_decode.h"
#include "util/not_built.h"

extern "C" {
u32 IGReset(tag_IGInfo*) { return NotBuiltYet("IGReset", IG_STATUS_FAILURE); }
u32 IGIsButtonSelected(tag_IGInfo*) { return NotBuiltYet("IGIsButtonSelected", 0); }
u32 IGIsPopupOn(tag_IGInfo*) { return NotBuiltYet("IGIsPopupOn", 0); }
u32 IGGetStreamAndUIModel(tag_IGInfo*, u8*) {
    return NotBuiltYet("IGGetStreamAndUIModel", IG_STATUS_FAILURE);
}
}  // extern "C"
