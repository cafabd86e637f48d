// The multi-language drawing: the Unicode font table, the module's Unicode
// tables and the glyph-by-glyph drawing of a line.
#include "externalst/Source/ExternalST_multilang.h"

#include <cstdlib>
#include <cstring>

#include "externalst/Source/ExternalST_api.h"
#include "externalst/Source/ExternalST_render_internal.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "util/log.h"

namespace {

// The table's fireflysung font, which draws what no block font covers.
IDirectFBFont* fallbackFont = nullptr;

constexpr u32 kUnitBufferBytes = 1920;  // at most 1919 bytes of UTF-16 a call
constexpr u32 kDefaultWord = 8;         // a descriptor's size or line height of 0

// Where a glyph stands against its pen position. This DirectFB draws a
// glyph only from its left end (centred and right-aligned glyphs come out
// empty), so those are placed by their advance; the top and bottom anchors
// are its own. The platform's value 16 has no meaning here (it asks for an
// outline this DirectFB refuses): such glyphs stand on the baseline.
struct GlyphAnchor {
    DFBSurfaceTextFlags vertical = DSTF_LEFT;
    int advanceShare = 0;  // 0 left end at x, 1 centred, 2 right end at x
};

GlyphAnchor Anchor(u32 alignment) {
    switch (alignment) {
        case 1:
            return {DSTF_LEFT, 1};
        case 2:
            return {DSTF_TOP, 0};
        case 3:
            return {DSTF_BOTTOM, 0};
        case 4:
            return {DSTF_LEFT, 0};
        default:
            return {DSTF_LEFT, 2};
    }
}

// One character of the text: its code point, or a pair of UTF-16 units for
// the block lookup to join.
struct Character {
    u32 unit1 = 0;
    u32 unit2 = 0;
};

// The fallback font of one call when the table has none: fireflysung at the
// descriptor's size.
IDirectFBFont* MakeCallFont(const _tag_GUI_DISPLAY_STRING_DESC_ST& desc) {
    const char* path = nullptr;
    (void)gui_GetMLFontFilePath(GUI_ML_FONT_FIREFLYSUNG, &path);
    AppLog("%s:%d CreateFont file>%s< \n", "gui_MLDrawString", __LINE__, path);
    DFBFontDescription d = extst_render::Description(DFDESC_HEIGHT | DFDESC_WIDTH, 0);
    d.height = static_cast<int>(desc.ui32LineHeight ? desc.ui32LineHeight : kDefaultWord);
    d.width = static_cast<int>(desc.ui32Size ? desc.ui32Size : kDefaultWord);
    return extst_render::MakeFont(gpstExtSubFB ? gpstExtSubFB : pDfb, path, d);
}

void ReleaseCallFont(IDirectFBFont*& font) {
    if (!font) return;
    EXTST_DFB(font->Release(font));
    font = nullptr;
    AppLog("%s:%d local font file released \n", "gui_MLDrawString", __LINE__);
}

}  // namespace

IDirectFBFont* gui_ML_FallbackFont() { return fallbackFont; }

extern "C" {

void gui_ML_CreateDfbFontTable(DFBFontDescription* description, IDirectFBFont*** table) {
    if (!gpstExtSubFB) gpstExtSubFB = pDfb;
    if (!table) return;
    if (!description) {
        *table = nullptr;
        return;
    }
    auto* fonts = static_cast<IDirectFBFont**>(OS_MemAlloc(GUI_ML_FONT_TABLE_SIZE * sizeof(IDirectFBFont*)));
    *table = fonts;
    if (!fonts) return;
    for (u32 i = 0; i < GUI_ML_FONT_TABLE_SIZE; ++i) fonts[i] = nullptr;
    for (u32 i = 0; i < GUI_ML_FONT_NONE; ++i) {
        const char* path = nullptr;
        (void)gui_GetMLFontFilePath(i, &path);
        AppLog("%s:%d CreateFont file>%s< \n", __func__, __LINE__, path);
        fonts[i] = gpstExtSubFB ? extst_render::MakeFont(gpstExtSubFB, path, *description) : nullptr;
        if (!fonts[i]) AppLog("%s:%d Font Creation Failed %d\n", __func__, __LINE__, static_cast<int>(i));
    }
    fallbackFont = fonts[GUI_ML_FONT_FIREFLYSUNG];
}

void gui_ML_DeleteDfbFontTable(IDirectFBFont*** table) {
    if (!table || !*table) return;
    IDirectFBFont** fonts = *table;
    for (u32 i = 0; i < GUI_ML_FONT_TABLE_SIZE; ++i)
        if (IDirectFBFont* f = fonts[i]) EXTST_DFB(f->Release(f));
    if (fallbackFont == fonts[GUI_ML_FONT_FIREFLYSUNG]) fallbackFont = nullptr;
    OS_MemFree(fonts);
    *table = nullptr;
}

i32 gui_ML_CreateUniTables(void) {
    if (!gpstUnicodeFonts) {
        DFBFontDescription d = extst_render::Description(DFDESC_ATTRIBUTES | DFDESC_HEIGHT, 0);
        gui_ML_CreateDfbFontTable(&d, &gpstUnicodeFonts);
        if (!gpstUnicodeFonts) return -1;
    }
    if (!gpaui8LangLookup) {
        gpaui8LangLookup = gui_ML_CreateUnic510LookupTable();
        if (!gpaui8LangLookup) return -1;
    }
    return 0;
}

void gui_ML_DeleteUniTables(void) {
    gui_ML_DeleteUnic510LookupTable(gpaui8LangLookup);
    gpaui8LangLookup = nullptr;
    gui_ML_DeleteDfbFontTable(&gpstUnicodeFonts);
}

i32 ExternalCreateUniTables(void) { return gui_ML_CreateUniTables(); }
i32 ExternalDeleteUniTables(void) {
    gui_ML_DeleteUniTables();
    return 0;
}

u32 gui_MLDrawString(const u8* text, u32* length, _tag_GUI_TEXT_ENC_EN encoding, IDirectFBSurface* surface,
                     _tag_GUI_DISPLAY_STRING_DESC_ST* desc, u32 maxX, u32 x, u32 y, const u8* lookup,
                     IDirectFBFont** fonts) {
    if (!text || !length || !surface || !desc || !lookup || !fonts) return GUI_ML_NULL_ARGUMENT;
    const GlyphAnchor anchor = Anchor(desc->ui32Alignment);
    const u32 margin = desc->ui32Size ? desc->ui32Size : kDefaultWord;
    const u32 startX = x;
    IDirectFBFont* callFont = nullptr;

    const bool utf16 = encoding == GUI_TEXT_ENC_UTF16_MARKED || encoding == GUI_TEXT_ENC_UTF16BE ||
                       encoding == GUI_TEXT_ENC_UTF16LE;
    u8 units[kUnitBufferBytes] = {};
    u32 total = *length;
    if (utf16) {
        total = total < kUnitBufferBytes - 1 ? total : kUnitBufferBytes - 1;
        const bool bigEndian =
            encoding == GUI_TEXT_ENC_UTF16BE ||
            (encoding == GUI_TEXT_ENC_UTF16_MARKED && total >= 2 && text[0] == 0xFE && text[1] == 0xFF);
        for (u32 i = 0; i < total; ++i) {
            const u32 from = bigEndian ? (i ^ 1) : i;
            units[i] = from < total ? text[from] : 0;  // an odd tail has no partner
        }
    }
    const auto unitAt = [&](u32 at) {
        return at + 2 <= total ? u32{units[at]} | u32{units[at + 1]} << 8 : 0u;
    };

    u32 pos = 0;
    while (utf16 ? pos + 2 <= total : pos < total) {
        Character c;
        u32 bytes = 1;
        if (utf16) {
            c.unit1 = unitAt(pos);
            c.unit2 = unitAt(pos + 2);
        } else if (encoding == GUI_TEXT_ENC_UTF8) {
            const u32 trailing = gui_GetUTF8NumTrailingBytes(text[pos]);
            if (trailing >= total - pos) {
                *length = pos;
                break;
            }
            c.unit1 = text[pos] & gui_GetUTF8FirstByteMaskValue(trailing);
            for (u32 i = 1; i <= trailing; ++i) c.unit1 = c.unit1 << 6 | (text[pos + i] & 0x3F);
            bytes = 1 + trailing;
        } else {
            c.unit1 = text[pos];
        }

        const char* file = nullptr;
        u32 used = 1;
        u32 codePoint = c.unit1;
        IDirectFBFont* font = nullptr;
        const u32 block =
            gui_ML_GetCharScriptFont(&file, c.unit1, c.unit2, lookup, fonts, &used, &codePoint, &font);
        if (utf16) bytes = 2 * used;
        if (block == GUI_ML_BLOCK_NONCHAR) {
            pos += bytes;
            continue;
        }
        if (block == GUI_ML_BLOCK_NONE || !file) {
            font = fallbackFont;
            if (!font) {
                if (!callFont) callFont = MakeCallFont(*desc);
                font = callFont;
            }
        }
        if (!font) {
            AppLog("%s:%d Font Creation Failed\n", __func__, __LINE__);
            ReleaseCallFont(callFont);
            return GUI_ML_NO_FONT;
        }
        EXTST_DFB(surface->SetFont(surface, font));
        EXTST_DFB(surface->SetColor(surface, desc->ui8Red, desc->ui8Green, desc->ui8Blue, desc->ui8Alpha));
        int advance = 0;
        EXTST_DFB(font->GetGlyphExtents(font, codePoint, NULL, &advance));
        advance = std::abs(advance);
        const int left = static_cast<int>(x) - advance * anchor.advanceShare / 2;
        EXTST_DFB(surface->DrawGlyph(surface, codePoint, left, static_cast<int>(y), anchor.vertical));
        x += static_cast<u32>(advance);
        pos += bytes;
        if (x + margin >= maxX) {
            *length = pos;
            break;
        }
    }
    desc->ui32DrawnWidth = x - startX;
    ReleaseCallFont(callFont);
    return GUI_ML_DONE;
}

}  // extern "C"
