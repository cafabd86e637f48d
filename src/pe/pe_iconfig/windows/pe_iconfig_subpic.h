// Sub-picture state of the output configuration, and subtitle requests
// handed to whichever decoder stream control made for the current stream
// type: show, hide, forced subtitles, the sub-picture palette, the text
// subtitles' user styles and the file subtitles' render attributes. The
// engine object asks for the state before it zooms or changes the video
// output format.
//
// Decisions recorded here:
// - The navigators read the state word by the names below: the DVD
//   navigator names 0x10 "forced display" but tests the bit as forced
//   sub-pictures switched off, which is what the decoder's status bit behind
//   it means.
// - The render-attribute record keeps the field order of the file-subtitle
//   manager's; its font location is a pointer, so the record is 1592 bytes
//   only with 4-byte pointers (1736 here). Nobody outside the process sees it.
// - A null render-attribute record given to the setter is refused with
//   PE_NULL_POINTER before the manager is asked.
#pragma once

#include "util/types.h"

// Bits of the sub-picture state word.
enum : u32 {
    PE_SUBPIC_STATE_VALID = 0x1,        // always set when the state could be read
    PE_SUBPIC_STATE_SHOWN = 0x4,        // the sub-picture is shown
    PE_SUBPIC_STATE_HIGHLIGHT = 0x8,    // a button highlight is active
    PE_SUBPIC_STATE_FORCED_OFF = 0x10,  // forced sub-pictures are switched off
};

extern "C" {

enum : u32 {
    PE_ICONFIGURE_SUBTITLE_FONT_ENTRIES = 18,
    PE_ICONFIGURE_SUBTITLE_FONT_DESCRIPTION_BYTES = 48,
};
// Font types of a font entry.
enum : u32 { PE_ICONFIGURE_SUBTITLE_FONT_IN_MEMORY = 1, PE_ICONFIGURE_SUBTITLE_FONT_FILE = 2 };

// One font of the file subtitles.
struct PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES {
    u32 key[2];        // matched against words 4 and 5 of a stream's subtitle attributes
    u8 textColour[4];  // alpha, red, green, blue
    u32 reserved;
    // A DirectFB font description, handed to DirectFB unchanged.
    alignas(4) u8 fontDescription[PE_ICONFIGURE_SUBTITLE_FONT_DESCRIPTION_BYTES];
    u8 boxColour[4];           // alpha, red, green, blue: the box behind each line
    u32 boxVerticalPadding;    // pixels
    u32 boxHorizontalPadding;  // pixels
    u32 fontType;              // PE_ICONFIGURE_SUBTITLE_FONT_*
    const void* fontLocation;  // the path of a font file, or the font data
    u32 fontDataSize;          // font data in memory only
};

// The file subtitles' render attributes: the first entry is the default font.
struct PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES {
    u32 count;  // valid entries, 1 to 18; 0 in the defaults
    u32 reserved;
    PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES fonts[PE_ICONFIGURE_SUBTITLE_FONT_ENTRIES];
};
static_assert(sizeof(PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES) == (sizeof(void*) == 4 ? 1592 : 1736));

// PE_INVALID_HANDLE, PE_NULL_POINTER, PE_FAILURE when the sub-picture decoder
// cannot tell; state 0 with success while no stream control exists.
u32 PEiConfigureGetSubPicState(void* pe, u32* state);

// 0 when the decoder did it; PE_INVALID_HANDLE for a null PE handle;
// PE_INVALID_STATE without stream control, for a stream type no decoder
// serves, and on BDAV while its graphics decoder is not running;
// PE_FAILURE when the decoder refused.
u32 PEiConfigureShowSubPic(void* pe);
u32 PEiConfigureHideSubPic(void* pe);
// As hide, with forced subtitles hidden too; BDAV is not served
// (PE_INVALID_STATE).
u32 PEiConfigureDisableForcedSubPics(void* pe);

// Sub-picture stream types only (others PE_INVALID_STATE); PE_FAILURE when the
// decoder refused. palette: 3 bytes an entry (Y, Cr, Cb), count bytes.
u32 PEiConfigureEnableForcedSubPics(void* pe);
u32 PEiConfigureSetSubPicPalette(void* pe, const u8* palette, u32 count);

// File-subtitle stream types only (others PE_INVALID_STATE); PE_FAILURE when
// the manager refused.
u32 PEiConfigureSetSubtitleRenderAttributes(void* pe,
                                            const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* attributes);
// Zeroes the record; PE_INVALID_HANDLE for a null one.
u32 PEiConfigureGetDefaultSubtitleRenderAttributes(PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* attributes);

// BD-ROM text subtitles only: another stream type or no text-subtitle decoder
// gives PE_FAILURE; a null out pointer PE_NULL_POINTER. The getters answer
// what the decoder says (style counted from 1, 0 for none).
u32 PEiConfigureSetTextSTUserStyle(void* pe, u32 style);
u32 PEiConfigureGetTextSTUserStyle(void* pe, u32* style);
u32 PEiConfigureGetTextSTNumberOfUserStyles(void* pe, u32* count);

}  // extern "C"
