// The decoder's own state and the steps of its task and its layout, shared by
// the decoder's files (and its tests). One decoder exists at a time.
#pragma once

#include <atomic>

#include "textst/textst_decoder.h"

struct _IDirectFBFont;

inline constexpr u32 kTextSTBitmapBudget = 2097152;  // bytes of region bitmaps alive together
inline constexpr u8 kTextSTFontSlots = kTextSTMaxRegions;

struct tag_TextSTDecoderInfo {
    u32 task;
    std::atomic<u32> quit;
    std::atomic<u32> stop;
    u32 waitSemaphore;  // given by start, stop and delete; the task waits on it between ranges
    u32 syncSemaphore;  // given by the task when it leaves a range
    u32 currentDialog;
    u32 lastDialog;  // kTextSTNoDialog: up to the stream's last
    tag_TextSTFontSpec fontCache[kTextSTFontSlots];
    _IDirectFBFont* fonts[kTextSTFontSlots];
    _IDirectFBFont* borderFonts[kTextSTFontSlots];
};

// Null while no decoder exists. Written by create (before the task starts)
// and delete (after it ended) only.
extern tag_TextSTDecoderInfo* textstDecoderState;

u32 TextSTDecoderTask(void* info);

// Fills `comp` (zeroed) from dialog `index`, continuity included. 0 or -1.
int textstdecoderParseDPS(tag_TextSTInfo* info, u32 index, tag_TextSTCompInfo* comp);
// The offset of dialog `index`'s packet, kTextSTNoDialog past the count. 0, -1, -5.
int textstdecoderGetDPSOffset(tag_TextSTInfo* info, u32 index, u32* offset);
// 1 when dialog `index` runs on into the next one of the range; left alone
// when there is no next dialog. 0, -1, -5.
int textstdecoderIsDPSContinuous(tag_TextSTInfo* info, u32 index, u8* continuous);

// The region style a composition's region refers to, or null (logged) when
// the set has none by that reference.
const tag_TextSTRegionStyle* textstdecoderRegionStyle(const tag_TextSTInfo* info,
                                                      const tag_TextSTCompInfo* comp, u8 region,
                                                      const char* who);

int textstdecoderLoadFont(tag_TextSTInfo* info, tag_TextSTCompInfo* comp, u8 slot,
                          const tag_TextSTFontSpec& spec);
// Releases a slot's font and border font.
void textstdecoderReleaseFonts(u8 slot);
// Width in pixels of `count` bytes of UTF-8 in the slot's font; 0 on failure.
void textstdecoderGetStringWidth(tag_TextSTCompInfo* comp, u8 slot, const u8* text, u32 count, int* width);
// Ascender and descender (negative below the baseline) of the slot's font; 0 on failure.
void textstdecoderGetFontMetrics(u8 slot, int* ascender, int* descender);
int textstdecoderSetSurfaceColor(tag_TextSTInfo* info, tag_TextSTCompInfo* comp, u8 slot, u8 entry);
// Draws `count` bytes with their left end at x and their top at y.
int textstdecoderDrawString(tag_TextSTInfo* info, tag_TextSTCompInfo* comp, u8 slot, const u8* text,
                            u32 count, int x, int y);

// Bytes of the UTF-8 character at `text` (1 to 4), 0 when the byte does not
// start a well-formed character within `left` bytes.
u32 textstdecoderCharLength(const u8* text, u32 left);
// Puts the UTF-8 characters of the text in reverse order, in place.
void textstdecoderReverseString(u8* text, u32 count);
