// The text-subtitle decoder: "TextSTDecoderTask" turns a range of dialogs
// into compositions with their region bitmaps drawn, ahead of their times,
// and queues them for the presentation controller. Results: 0 success,
// negative failure (one log line each).
#pragma once

#include "textst/textst_info.h"

struct _IDirectFBFont;

// The font selection a region slot's fonts were made for.
struct tag_TextSTFontSpec {
    u8 fontId;
    u8 fontStyle;
    u8 fontSize;
    u8 textPaletteEntry;
    u8 outlinePaletteEntry;
    u8 outlineThickness;
    u8 backgroundPaletteEntry;
};

int TextSTDecoderCreate(tag_TextSTInfo* info);
int TextSTDecoderDelete();
// Decodes dialogs first to last (last kTextSTNoDialog: to the stream's last).
int TextSTDecoderStart(u32 first, u32 last);
// Abandons the range and returns once the task has left it.
int TextSTDecoderStop();
int TextSTDecoderUnloadFonts();
int TextSTDecoderFlush();
// Lays out and draws the regions of a parsed composition into its bitmaps.
int TextSTDecoderDPSRender(tag_TextSTInfo* info, tag_TextSTCompInfo* comp);
