// The presentation controller is not built yet.
#include "textst/textst_presctrl.h"
#include "util/not_built.h"

// Answers the presentation controller's calls by passing the function's own name and -1 to
// NotBuiltYet and returning its result, with the arguments left unused. MakeEverything takes 0
// from TextSTPresCtrlCreate as a running controller; any other value ends the creation.
int TextSTPresCtrlCreate(tag_TextSTInfo*) { return NotBuiltYet("TextSTPresCtrlCreate", -1); }
int TextSTPresCtrlDelete() { return NotBuiltYet("TextSTPresCtrlDelete", -1); }
int TextSTPresCtrlAddDPS(tag_TextSTCompInfo*) { return NotBuiltYet("TextSTPresCtrlAddDPS", -1); }
int TextSTPresCtrlFlushCompQ() { return NotBuiltYet("TextSTPresCtrlFlushCompQ", -1); }
int TextSTPresCtrlPresentNextDPS() { return NotBuiltYet("TextSTPresCtrlPresentNextDPS", -1); }
int TextSTPresCtrlSuspend() { return NotBuiltYet("TextSTPresCtrlSuspend", -1); }
int TextSTPresCtrlResume() { return NotBuiltYet("TextSTPresCtrlResume", -1); }
int TextSTPresCtrlErase(u32) { return NotBuiltYet("TextSTPresCtrlErase", -1); }
int TextSTPresCtrlFlip() { return NotBuiltYet("TextSTPresCtrlFlip", -1); }
int TextSTPresCtrlDisplayDPS(tag_TextSTCompInfo*) { return NotBuiltYet("TextSTPresCtrlDisplayDPS", -1); }
int TextSTPresCtrlReleaseCompInfo(tag_TextSTCompInfo*) {
    return NotBuiltYet("TextSTPresCtrlReleaseCompInfo", -1);
}
int TextSTPresCtrlSetPalette(_IDirectFBPalette*) { return NotBuiltYet("TextSTPresCtrlSetPalette", -1); }
// TextSTLoad gives up on any result but 0, after the style set is already loaded and kept.
int TextSTPresCtrlLoadPalette(const tag_TextSTPaletteDef*, _IDirectFBPalette*) {
    return NotBuiltYet("TextSTPresCtrlLoadPalette", -1);
}
