/*
 * Turns a text packet into a timed frame and later draws it, in steps that the plug-ins call
 * separately. Parsing walks the packet's records, sets the end time and leaves the text's offset
 * in the frame record, where the start of rendering picks it up. The font and colours come from
 * the render attributes, which have to be applied before a render can succeed. Rendering then
 * loads the palette and hands the cursor to the layout, which splits the text into lines and draws
 * them from the bottom up.
 */
#include "mst/mst_text.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "decoder/bdvd_graphics.h"
#include "decoder/graphics_dfb_map.h"
#include "sys/sys.h"
#include "util/log.h"
#include "util/utf8.h"

namespace {

constexpr int kCR = 13, kLF = 10;
constexpr std::size_t kRecordHead = 8;  // 4 unused bytes, a 24-bit length, the tag
constexpr u32 kTicksPerMs = 45;

// A line is a cursor into the packet and a byte count; its bytes are copied only when it is drawn.
struct Line {
    batom_cursor start;
    u32 length;
};

// The lines of a text as the layout keeps them; false for "too many".
u32 SplitLines(batom_cursor* text, Line (&lines)[kMstTextMaxLines]) {
    u32 count = 0;
    batom_cursor start = *text;
    u32 length = 0;
    bool backslash = false;  // an unpaired backslash just before
    for (;;) {
        const int b = batom_cursor_next(text);
        bool ends = false, keepEmpty = false, last = false;
        u32 lineLength = length;
        if (b == BATOM_EOF || b == 0) {
            ends = last = true;
        } else if (b == kCR || b == kLF) {
            // A CR LF pair needs no special case: CR ends the line, then LF ends an empty one,
            // which is dropped. Blank lines made of real line feeds vanish in the same way.
            ends = true;
        } else if ((b == 'n' || b == 'N') && backslash) {
            // A written-out break keeps its empty line: a\N\Nb gives "a", an empty line and "b",
            // while two line feeds in the same place give only "a" and "b".
            ends = keepEmpty = true;
            lineLength = length - 1;  // the backslash is the terminator's
        }
        if (ends) {
            if (lineLength > 0 || keepEmpty) {
                lines[count++] = {start, lineLength};
                // The array is full, so the rest of the text is left unread and the lines found so
                // far are still drawn.
                if (count == kMstTextMaxLines) {
                    AppLog("MST Subtitle too many line feeds!");
                    return count;
                }
            }
            if (last) return count;
            start = *text;
            length = 0;
            backslash = false;
            continue;
        }
        // Two backslashes cancel out, so the n in \\n is an ordinary letter; both backslashes stay
        // in the line.
        backslash = b == '\\' ? !backslash : false;
        ++length;
    }
}

}  // namespace

void MstTextStreamKey(const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES& attributes, u32 (&key)[2]) {
    static_assert(sizeof key == PE_MEDIA_SUBTITLE_FONT_KEY_BYTES);
    std::memcpy(key, attributes.subtitleSetup, sizeof key);
}

u32 MstTextParse(MST_DECODER_PLUGIN* plugin, batom_t frame, MstTextHeaderReader header) {
    MST_FRAME_RECORD* record = MstFrameRecord(frame);
    batom_cursor c{};
    batom_cursor_from_atom(&c, frame);
    while (batom_cursor_size(&c) >= kRecordHead) {
        batom_cursor_skip(&c, 4);
        const u32 length = static_cast<u32>(batom_cursor_next(&c)) << 16 | batom_cursor_uint16_be(&c);
        const int tag = batom_cursor_next(&c);
        // An empty record ends the walk whatever its tag, with the cursor just past its head.
        if (length == 0) {
            if (tag != kMstTextRecordText) AppLog("Error: expected the payload tag for a 0 length!");
            break;
        }
        // The text record ends the walk, so a duration placed after it is not seen. Its length is
        // not compared with the frame, because the text is read up to the end of the data.
        if (tag == kMstTextRecordText) break;
        if (length > batom_cursor_size(&c)) {
            AppLog("MST text record %d of %u bytes runs past the frame's end", tag, length);
            break;
        }
        if (tag == kMstTextRecordDuration && length >= 4) {
            const u32 ms = batom_cursor_uint32_be(&c);
            // A duration of 2000 ms puts the end 90000 ticks after the start.
            record->end = record->start + kTicksPerMs * ms;
            // Any bytes after the 4-byte value are passed over, so that the next turn starts on a
            // record head.
            batom_cursor_skip(&c, length - 4);
        } else if (tag == kMstTextRecordHeader && header) {
            header(plugin, &c, length);
        } else {
            if (tag == kMstTextRecordDuration) AppLog("MST duration record of %u bytes ignored", length);
            batom_cursor_skip(&c, length);
        }
    }
    // With one 4-byte duration record in front, the text starts at 12 + 8 = 20. MstTextRenderStart
    // skips this many bytes from the frame's start.
    record->pluginWord = static_cast<u32>(batom_cursor_pos(&c));
    return MST_STATUS_OK;
}

// The caller owns the font returned and has to release it. The entry itself is not changed: the
// description is worked on in a local copy.
IDirectFBFont* CreateFont(IDirectFB* dfb, const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES* entry) {
    if (!dfb || !entry) return nullptr;
    dfbmap::FontDescriptionField field{};
    std::memcpy(field.bytes, entry->fontDescription, sizeof field.bytes);
    DFBFontDescription description = field.description;
    // The attribute bits mean something only when the flag says they are set, so they are mapped
    // only then.
    if (description.flags & DFDESC_ATTRIBUTES)
        description.attributes = dfbmap::FontAttributes(static_cast<u32>(description.attributes));
    IDirectFBFont* font = nullptr;
    switch (entry->fontType) {
        case PE_ICONFIGURE_SUBTITLE_FONT_FILE: {
            if (!entry->fontLocation) return nullptr;
            const std::string path = SysMappedPath(static_cast<const char*>(entry->fontLocation));
            if (dfb->CreateFont(dfb, path.c_str(), &description, &font) != DFB_OK) {
                AppLog("MST CreateFont Failed!");
                return nullptr;
            }
            return font;
        }
        case PE_ICONFIGURE_SUBTITLE_FONT_IN_MEMORY:
            if (!entry->fontLocation || entry->fontDataSize == 0) return nullptr;
            if (bdvd_dfb_ext_create_memory_font(dfb, entry->fontLocation, entry->fontDataSize, &description,
                                                &font) != DFB_OK) {
                AppLog("MST CreateMemoryFont Failed!");
                return nullptr;
            }
            return font;
        default:
            AppLog("MST CreateFont unknown type %u!\n", entry->fontType);
            return nullptr;
    }
}

// Picks the first entry that carries the stream's key and whose font can be created. If entries 2
// and 5 match and the font of 2 fails, 5 is used.
u32 MstTextSetRenderAttributes(MST_DECODER_PLUGIN* plugin, MST_TEXT_STATE* text,
                               DFBColor (&colours)[kMstTextColours],
                               const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* attributes) {
    if (!plugin || !text || !attributes || attributes->count == 0) {
        // Both text plug-ins log the UTF-8 one's name.
        AppLog("MST SetRenderAttribSubtitle_MkvUTF8 Failed!");
        return MST_STATUS_REFUSED;
    }
    u32 count = attributes->count;
    if (count > PE_ICONFIGURE_SUBTITLE_FONT_ENTRIES) {
        AppLog("MST render attributes name %u font entries; the first %u are used", count,
               PE_ICONFIGURE_SUBTITLE_FONT_ENTRIES);
        count = PE_ICONFIGURE_SUBTITLE_FONT_ENTRIES;
    }
    u32 key[2];
    MstTextStreamKey(plugin->streamAttributes, key);
    // The old font is released only once its successor exists, so a failed creation leaves the
    // earlier font in use. The entry is stored with it, so font, colours and padding stay
    // together.
    const auto take = [text](IDirectFBFont* font, const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& entry) {
        if (text->font) text->font->Release(text->font);
        text->font = font;
        text->fontEntry = entry;
    };
    for (u32 i = 0; i < count; ++i) {
        const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& entry = attributes->fonts[i];
        if (entry.key[0] != key[0] || entry.key[1] != key[1]) continue;
        if (IDirectFBFont* font = CreateFont(text->dfb, &entry)) {
            take(font, entry);
            break;
        }
        AppLog("MST Creating ID font failed!");
    }
    // The first entry serves as the default only while there is no font at all; a font kept from
    // an earlier call is preferred to it.
    if (!text->font) {
        if (IDirectFBFont* font = CreateFont(text->dfb, &attributes->fonts[0]))
            take(font, attributes->fonts[0]);
        else
            AppLog("MST Creating default font failed!");
    }
    const auto colour = [](const u8(&argb)[4]) { return DFBColor{argb[0], argb[1], argb[2], argb[3]}; };
    colours[kMstTextTransparent] = DFBColor{0, 0, 0, 0};
    // The colours come from the stored entry, not from the one last tried, so they match the font
    // in use.
    colours[kMstTextInk] = colour(text->fontEntry.textColour);
    colours[kMstTextUnused] = DFBColor{0, 0, 0, 0};
    colours[kMstTextBox] = colour(text->fontEntry.boxColour);
    return MST_STATUS_OK;
}

u32 MstTextRenderStart(MST_DECODER_PLUGIN* plugin, MST_TEXT_STATE* text,
                       const DFBColor (&colours)[kMstTextColours], IDirectFBSurface* surface,
                       IDirectFBPalette* palette, batom_t frame, const char* name, batom_cursor* cursor) {
    batom_cursor_from_atom(cursor, frame);
    batom_cursor_skip(cursor, MstFrameRecord(frame)->pluginWord);
    // Without a font the render is refused, and DrawFrame's caller then drops the frame.
    if (!text->font) {
        AppLog("MST a font must be provided for text subtitles!");
        return MST_STATUS_REFUSED;
    }
    if (surface->SetFont(surface, text->font) != DFB_OK) {
        AppLog("MST failed to set font!");
        return MST_STATUS_REFUSED;
    }
    // ProcessDisplay uses these rectangles and flags for its blit, and the UTF-8 plug-in also lays
    // its text out in the destination rectangle.
    plugin->sourceRect = {0, 0, 1920, 1080};
    plugin->destinationRect = {0, 0, 1920, 1080};
    plugin->blittingFlags = DSBLIT_BLEND_ALPHACHANNEL;
    if (palette->SetEntries(palette, colours, kMstTextColours, 0) != DFB_OK ||
        surface->SetPalette(surface, palette) != DFB_OK) {
        AppLog("%s[%u]: error in surface SetEntries!\n", name, __LINE__);
        return MST_STATUS_REFUSED;
    }
    return MST_STATUS_OK;
}

// Places the last line first and works upwards, since only the bottom edge is fixed. A refusal
// part way leaves the lower lines on the surface.
u32 PrintStringToSurface(IDirectFBSurface* surface, IDirectFBFont* font,
                         const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES* entry, const DFBRectangle* rect,
                         batom_cursor* text) {
    if (!surface || !font || !entry || !rect || !text) return MST_STATUS_REFUSED;
    Line lines[kMstTextMaxLines];
    const u32 count = SplitLines(text, lines);
    const u32 vertical = entry->boxVerticalPadding, horizontal = entry->boxHorizontalPadding;
    // For a height of 1080 this is 945.
    int bottom = rect->h * 7 / 8;
    u8 raw[kMstTextMaxLineBytes];
    u8 repaired[Utf8RepairedBound(kMstTextMaxLineBytes)];
    for (u32 i = count; i-- > 0;) {
        const Line& line = lines[i];
        // Tested before the copy, because raw holds exactly this many bytes.
        if (line.length > kMstTextMaxLineBytes) {
            AppLog("MST Single line of length %u exceeds maximum length of size %u!\n", line.length,
                   kMstTextMaxLineBytes);
            return MST_STATUS_REFUSED;
        }
        batom_cursor at = line.start;
        const std::size_t got = batom_cursor_copy(&at, raw, line.length);
        const int bytes = static_cast<int>(Utf8Repair(std::span<const u8>(raw, got), repaired));
        const char* chars = reinterpret_cast<const char*>(repaired);
        // Stays zero for an empty line, which gets a box of the padding's size and no string.
        DFBRectangle ink{0, 0, 0, 0};
        if (bytes > 0 && dfbmap::InkExtents(font, chars, bytes, &ink) != DFB_OK) {
            AppLog("MST GetStringExtents failed on a line of %d bytes", bytes);
            return MST_STATUS_REFUSED;
        }
        const int x = (rect->w - ink.w) / 2;
        // Puts the lowest ink on bottom, with ink.y measured from the baseline. With bottom 945,
        // ink.h 40 and ink.y -32 the baseline is 937 and the ink covers 905 to 945.
        const int baseline = bottom - ink.h - ink.y;
        surface->SetColorIndex(surface, kMstTextBox);
        surface->FillRectangle(surface, x + ink.x - static_cast<int>(horizontal / 2),
                               baseline + ink.y - static_cast<int>(vertical / 2),
                               ink.w + static_cast<int>(horizontal), ink.h + static_cast<int>(vertical));
        surface->SetColorIndex(surface, kMstTextInk);
        if (bytes > 0 &&
            surface->DrawString(surface, chars, bytes, x, baseline,
                                dfbmap::TextFlags(dfbmap::kPlatformTextLeftBaseline)) != DFB_OK) {
            AppLog("MST DrawString failed on a line of %d bytes", bytes);
            return MST_STATUS_REFUSED;
        }
        // The next line's ink ends one full vertical padding above this ink, so neighbouring boxes
        // meet without overlapping. With a padding of 8 in the example above, this box starts at
        // 901, the next bottom is 897 and its box ends at 901.
        bottom = baseline + ink.y - static_cast<int>(vertical);
    }
    return MST_STATUS_OK;
}
