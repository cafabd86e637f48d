// The configuration of a graphics plane with its display layer, and the
// interactive-graphics commands and events, which are not built yet: each
// logs "<name>: not built yet" and fails.
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/not_built.h"

u32 peConfigGraphics(void*, tag_PE_PRESENTATION_PLANE, bool, bool, tag_PE_SS_CONFIG*, unsigned char) {
    return NotBuiltYet("peConfigGraphics", PE_FAILURE);
}
u32 peiStrmCreateDisplayLayer(void*, bdvd_dfb_ext_layer*, _IDirectFBDisplayLayer** out) {
    if (out) *out = nullptr;
    return NotBuiltYet("peiStrmCreateDisplayLayer", PE_FAILURE);
}
u32 peiStrmSendIGCmd(tag_IGInfo*, u32, u32, u32, u8) { return NotBuiltYet("peiStrmSendIGCmd", PE_FAILURE); }
// IG status 0x70001: failure.
u32 peiStrmGraphicsEvent_cb(void*, u32, void*) { return NotBuiltYet("peiStrmGraphicsEvent_cb", 0x70001); }
