// The text-subtitle presentation controller: "TextSTPresCtrlTask" shows the
// decoder's compositions at their start times and the module erases them at
// their ends; the palette conversion and loading live here too. Results: 0
// success, negative failure (one log line each).
#pragma once

#include "textst/textst_info.h"

int TextSTPresCtrlCreate(tag_TextSTInfo* info);
int TextSTPresCtrlDelete();
int TextSTPresCtrlAddDPS(tag_TextSTCompInfo* comp);
int TextSTPresCtrlFlushCompQ();
// The waiting composition's start time has come.
int TextSTPresCtrlPresentNextDPS();
int TextSTPresCtrlSuspend();
int TextSTPresCtrlResume();
// flip 1: flip the plane afterwards.
int TextSTPresCtrlErase(u32 flip);
int TextSTPresCtrlFlip();
int TextSTPresCtrlDisplayDPS(tag_TextSTCompInfo* comp);
// Returns a composition and its bitmaps to the module's pool; null is fine.
int TextSTPresCtrlReleaseCompInfo(tag_TextSTCompInfo* comp);
int TextSTPresCtrlSetPalette(_IDirectFBPalette* palette);
// Converts the definition's entries into `palette` by the module's colour space.
int TextSTPresCtrlLoadPalette(const tag_TextSTPaletteDef* def, _IDirectFBPalette* palette);
