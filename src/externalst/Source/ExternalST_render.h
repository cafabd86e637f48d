// The side-file subtitle renderer: the sub-picture layer while a side file is
// presented, one line at a time at the handle's position and style, and the
// multi-language drawing of UTF-16 text glyph by glyph, each glyph in the font
// of its Unicode block. Everything here is called from the parser task, except
// the Unicode tables, which the caller builds and frees while the task waits.
#pragma once

#include <directfb.h>

#include "externalst/Source/ExternalST_api.h"
#include "util/types.h"

extern "C" {

// ---- renderer ---------------------------------------------------------------

// The layer, its surface and the off-screen measuring surface.
extern IDirectFBDisplayLayer* WexaSPLayer;
extern IDirectFBSurface* WexaSPSurface;
extern IDirectFBSurface* WexaSPSurface1;

// Opens the layer and the surfaces and sets the handle's default style; 0 or -1.
i32 ExternalSTRenderInit(tagEXTERNALST_INFO* handle);
// Erases, then releases the surfaces, the layer and the standard font set.
i32 ExternalSTRenderUninit(void);
// Clears the whole layer and shows it. Without an opened layer it touches nothing.
i32 ExternalSTRenderErase(void);
// Draws one line in the handle's style; 0, or -1 when the style has no font.
i32 ExternalSTRenderDraw(tagEXTERNALST_INFO* handle, const u8* text);

// The standard font set of single-byte and UTF-8 files, for the formats'
// parse-init: the italic and the regular font from TimesNewRoman.ttf, the
// bold italic and the bold regular font from arialbd.ttf. A font of the set
// still there from an earlier file is released first. 0, or -1 when a font
// cannot be made (it stays null, and the drawing refuses its style).
i32 ExternalSTCreateFontSet(void);
// What a format's uninit releases: the italic, regular and bold italic
// fonts. The bold regular font stays until the renderer's teardown or the
// next font set.
void ExternalSTReleaseFormatFonts(void);

// ---- multi-language drawing ---------------------------------------------------

constexpr u32 GUI_ML_BLOCK_RANGES = 184;   // ranges of the block table
constexpr u32 GUI_ML_BLOCK_NONE = 184;     // outside every range, or a bad argument
constexpr u32 GUI_ML_BLOCK_NONCHAR = 185;  // a non-character or a lone high surrogate
constexpr u32 GUI_ML_LOOKUP_SIZE = 0x110000;
constexpr u32 GUI_ML_FONT_TABLE_SIZE = 5;  // entry 4 always null

// The font files of the multi-language drawing.
typedef enum _tag_GUI_ML_FONTFILES_EN {
    GUI_ML_FONT_ARIAL = 0,
    GUI_ML_FONT_FIREFLYSUNG = 1,
    GUI_ML_FONT_TIMES = 2,
    GUI_ML_FONT_MANGAL = 3,
    GUI_ML_FONT_NONE = 4,
} _tag_GUI_ML_FONTFILES_EN;

// The text encoding of gui_MLDrawString.
typedef enum _tag_GUI_TEXT_ENC_EN {
    GUI_TEXT_ENC_BYTES = 0,
    GUI_TEXT_ENC_UTF8 = 1,
    GUI_TEXT_ENC_UTF16_MARKED = 2,  // order from a leading FE FF; else little-endian
    GUI_TEXT_ENC_UTF16BE = 3,
    GUI_TEXT_ENC_UTF16LE = 4,
} _tag_GUI_TEXT_ENC_EN;

// The drawing descriptor: the fields the drawing uses, in order.
typedef struct _tag_GUI_DISPLAY_STRING_DESC_ST {
    u32 ui32Size;        // right margin and the fallback font's width; 8 when 0
    u32 ui32LineHeight;  // the fallback font's height; 8 when 0
    u8 ui8Red;
    u8 ui8Green;
    u8 ui8Blue;
    u8 ui8Alpha;
    u32 ui32Alignment;   // 1 centred, 2 top, 3 bottom, 4 the value 16, else right-aligned
    u32 ui32DrawnWidth;  // out: the x reached minus the start x
} _tag_GUI_DISPLAY_STRING_DESC_ST;

// Results of gui_MLDrawString.
enum : u32 { GUI_ML_DONE = 1, GUI_ML_NULL_ARGUMENT = 3, GUI_ML_NO_FONT = 4 };

i32 gui_ML_CreateUniTables(void);
void gui_ML_DeleteUniTables(void);
void gui_ML_CreateDfbFontTable(DFBFontDescription* description, IDirectFBFont*** table);
void gui_ML_DeleteDfbFontTable(IDirectFBFont*** table);
u8* gui_ML_CreateUnic510LookupTable(void);
void gui_ML_DeleteUnic510LookupTable(u8* table);
u32 gui_ML_GetCharScriptFont(const char** fontFile, u32 unit1, u32 unit2, const u8* lookup, IDirectFBFont** fonts,
                             u32* unitsUsed, u32* codePoint, IDirectFBFont** font);
// With a null `path` only answers whether the index has a file (1) or not (0).
i32 gui_GetMLFontFilePath(u32 index, const char** path);
u32 gui_GetUTF8NumTrailingBytes(u8 byte);
u8 gui_GetUTF8FirstByteMaskValue(u32 trailing);
u32 gui_MLDrawString(const u8* text, u32* length, _tag_GUI_TEXT_ENC_EN encoding, IDirectFBSurface* surface,
                     _tag_GUI_DISPLAY_STRING_DESC_ST* desc, u32 maxX, u32 x, u32 y, const u8* lookup,
                     IDirectFBFont** fonts);

}  // extern "C"
