// The decoder task and the presentation controller are not built yet.
#include "textst/textst_decoder.h"
#include "textst/textst_presctrl.h"
#include "util/not_built.h"

int TextSTDecoderCreate(tag_TextSTInfo*) { return NotBuiltYet("TextSTDecoderCreate", -1); }
int TextSTDecoderDelete() { return NotBuiltYet("TextSTDecoderDelete", -1); }
int TextSTDecoderStart(u32, u32) { return NotBuiltYet("TextSTDecoderStart", -1); }
int TextSTDecoderStop() { return NotBuiltYet("TextSTDecoderStop", -1); }
int TextSTDecoderUnloadFonts() { return NotBuiltYet("TextSTDecoderUnloadFonts", -2); }
int TextSTDecoderFlush() { return NotBuiltYet("TextSTDecoderFlush", -6); }
int TextSTDecoderDPSRender(tag_TextSTInfo*, tag_TextSTCompInfo*) {
    return NotBuiltYet("TextSTDecoderDPSRender", -1);
}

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
int TextSTPresCtrlLoadPalette(const tag_TextSTPaletteDef*, _IDirectFBPalette*) {
    return NotBuiltYet("TextSTPresCtrlLoadPalette", -1);
}
