// SSA/ASS side files (type 1): the parse-init walks the script information
// and the first style of a byte file and stops at "[Events]"; each parse reads
// the next "Dialogue:" line. Byte lines split at "\N" or "\n" and take a
// small set of override codes; UTF-16 lines are drawn without them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "externalst/Source/ExternalST_formats.h"
#include "externalst/Source/ExternalST_read.h"
#include "externalst/Source/ExternalST_readers.h"
#include "externalst/Source/ExternalST_render.h"
#include "externalst/Source/ExternalST_util.h"
#include "os/os.h"
#include "util/dfb_check.h"
#include "util/log.h"

#define EXTST_SSA_DFB(call) DFB_CHECKED("src/externalst/Source/ExternalST_ssa", call)

namespace {

using extst::Image;

// Moves `at` past the next comma; false when there is none.
bool PassComma(const Image& image, const u8*& at) {
    const u8* comma = image.find(at, ",");
    if (!comma) return false;
    at = image.advance(comma, 1);
    return true;
}

// A stamp from `at` to the next comma into `field`; `at` ends past the comma.
bool ReadStamp(const Image& image, const u8*& at, char (&field)[EXTST_STAMP_LEN]) {
    const u8* comma = image.find(at, ",");
    if (!comma || !extst::CopyStamp(image, at, comma, field)) return false;
    at = image.advance(comma, 1);
    return true;
}

// Fields 1 to 9 of an event line from just past "Dialogue:" (or the line's
// start, for the skip); `at` ends at the text. False at the first comma
// missing or a stamp too long.
bool ReadEventFields(tagEXTERNALST_INFO* handle, const Image& image, const u8*& at) {
    if (!PassComma(image, at)) return false;
    if (!ReadStamp(image, at, handle->acStartTime)) return false;
    handle->ui32StartTime = SSA_DurationTo45Khz(handle->acStartTime);
    if (!ReadStamp(image, at, handle->acEndTime)) return false;
    handle->ui32EndTime = SSA_DurationTo45Khz(handle->acEndTime);
    for (int field = 4; field <= 9; ++field)
        if (!PassComma(image, at)) return false;
    return true;
}

i32 ReadEvent(tagEXTERNALST_INFO* handle) {
    const Image image(handle);
    const u8* dialogue = image.find(handle->pui8Data, "Dialogue:");
    if (!dialogue) return -1;
    // Moved only when the whole event is read: a malformed event stops the
    // events there.
    const u8* at = image.advance(dialogue, 9);
    if (!ReadEventFields(handle, image, at)) return -1;
    const u8* lineEnd = image.find(at, "\r\n");
    if (!lineEnd) return -1;
    if (!extst::ReplaceText(handle, at, lineEnd)) return -5;
    handle->pui8Data = image.advance(lineEnd, 2);
    return 0;
}

i32 SkipEvents(tagEXTERNALST_INFO* handle, u32 time) {
    const Image image(handle);
    const u8* at = handle->pui8Data;
    for (;;) {
        const u8* line = at;
        if (!PassComma(image, at) || !ReadStamp(image, at, handle->acStartTime) ||
            !ReadStamp(image, at, handle->acEndTime))
            return -1;
        handle->ui32EndTime = SSA_DurationTo45Khz(handle->acEndTime);
        if (time < handle->ui32EndTime) {
            at = line;
            break;
        }
        const u8* lineEnd = image.find(at, "\r\n");
        if (!lineEnd) return -1;
        at = image.advance(lineEnd, 2);
    }
    if (!ReadEventFields(handle, image, at)) return -1;
    const u8* lineEnd = image.find(at, "\r\n");
    if (!lineEnd) return -1;
    if (!extst::ReplaceText(handle, at, lineEnd)) return -5;
    handle->pui8Data = image.advance(lineEnd, 2);
    handle->ui32ParseState = EXTST_PARSE_WAITING;
    return 0;
}

// "\N" before "\n": the split point is the last "\N" while the copy holds
// one, and only then the last "\n".
extst::Break LastSsaBreak(char* text) {
    if (char* at = extst::LastOf(text, "\\N", false)) return {at, 2};
    return {extst::LastOf(text, "\\n", false), 2};
}

// The entry being drawn: the word drawing is chosen by the whole entry's
// text for lines of a multi-line entry.
thread_local const u8* tEntryText = nullptr;

i32 DrawSsaLine(tagEXTERNALST_INFO* handle, char* line) {
    ExternalSTCheckFontSSA(handle, line);
    const bool words = handle->bMultiLine == 1
                           ? std::strstr(reinterpret_cast<const char*>(tEntryText), "{\\") != nullptr
                           : std::strstr(line, "{\\") != nullptr;
    if (words) {
        handle->ui32Alignment = 1;
        const i32 result = ExternalSTDrawWord(handle, line);
        return result;
    }
    const i32 result = ExternalSTRenderDraw(handle, reinterpret_cast<const u8*>(line));
    // Only a one-line entry fails with the renderer.
    return handle->bMultiLine == 1 ? 0 : result;
}

// The ink width of `text` in `font` (GetStringExtents), 0 when it cannot be
// measured.
int InkWidth(IDirectFBFont* font, const char* i8Str) {
    if (!font) return 0;
    DFBRectangle stfontlogicalrect{}, stfontinkrect{};
    if (!EXTST_SSA_DFB(font->GetStringExtents(font, i8Str, -1, &stfontlogicalrect, &stfontinkrect))) return 0;
    return stfontinkrect.w;
}

int StringWidth(IDirectFBFont* font, const char* i8Str) {
    if (!font) return 0;
    int i32StringWidth = 0;
    if (!EXTST_SSA_DFB(font->GetStringWidth(font, i8Str, -1, &i32StringWidth))) return 0;
    return i32StringWidth;
}

// Draws a segment with its left end at the handle's i32PosX: the word
// drawing's lines are right-aligned (ui32Alignment 1), so the renderer gets
// the segment's right end.
void DrawSegment(tagEXTERNALST_INFO* handle, const char* segment, int width) {
    const i32 left = handle->i32PosX;
    handle->i32PosX = left + width;
    ExternalSTRenderDraw(handle, reinterpret_cast<const u8*>(segment));
    handle->i32PosX = left;
}

// One pair of codes ({\i1}...{\i0} or {\b1}...{\b0}): the text before the
// opening code with the flag at 0, the span with it at 1. -5 when the closing
// code stands first, 1 when the line holds no such pair, 0 when the pair was
// drawn and cut off the line.
i32 DrawPair(tagEXTERNALST_INFO* handle, char* line, const char* open, const char* close, u32* flag,
             bool bold) {
    char* opening = std::strstr(line, open);
    char* closing = std::strstr(line, close);
    if (!opening || !closing) return 1;
    if (closing < opening) return -5;
    char* before = extst::CopyOf(line, static_cast<std::size_t>(opening - line));
    char* span = extst::CopyOf(opening + 5, static_cast<std::size_t>(closing - opening - 5));
    if (!before || !span) {
        if (before) OS_MemFree(before);
        if (span) OS_MemFree(span);
        return -5;
    }
    if (*before) {
        *flag = 0;
        const int width = bold ? StringWidth(gpstRegFonts, before) : InkWidth(gpstRegFonts, before);
        DrawSegment(handle, before, width);
        handle->i32PosX += width + 15;
    }
    *flag = 1;
    const int width = bold ? StringWidth(gpstRegFontsBd, span) : InkWidth(gpstRegFonts, span);
    DrawSegment(handle, span, width);
    *flag = 0;
    handle->i32PosX += width + 15;
    OS_MemFree(before);
    OS_MemFree(span);
    extst::CutOut(line, line, static_cast<std::size_t>(closing + 5 - line));
    return 0;
}

// Every complete override block ("{\" to the next '}') cut out of the line;
// a "{\" without its '}' stays.
void StripBlocks(char* line) {
    while (char* open = std::strstr(line, "{\\")) {
        char* close = std::strchr(open, '}');
        if (!close) break;
        extst::CutOut(line, open, static_cast<std::size_t>(close + 1 - open));
    }
}

// Unsigned 32-bit arithmetic of a stamp's parts, in 45 kHz ticks.
u32 Ticks(u32 hours, u32 minutes, u32 seconds, u32 hundredths) {
    return (hours * 3600000u + minutes * 60000u + seconds * 1000u + hundredths * 10u) * 45u;
}

}  // namespace

extern "C" {

u32 SSA_DurationTo45Khz(const char* stamp) {
    if (!stamp) return 0;
    const std::size_t length = strnlen(stamp, EXTST_STAMP_LEN);
    auto at = [&](std::size_t i) { return i < length ? stamp[i] : '\0'; };
    auto digit = [&](std::size_t i) { return static_cast<u32>(at(i) - '0'); };
    auto isDigit = [&](std::size_t i) { return at(i) >= '0' && at(i) <= '9'; };
    // h:mm:ss.cc shifts every position after the hour one to the left.
    const bool twoDigitHours = at(2) == ':';
    if (!twoDigitHours && at(1) != ':') {
        AppLog("EXTST Subtitle duration corrupted 2 p[2] %c\n", at(2));
        return 0;
    }
    const std::size_t shift = twoDigitHours ? 0 : 1;
    if (at(5 - shift) != ':') {
        AppLog("EXTST Subtitle duration corrupted 5\n");
        return 0;
    }
    if (at(8 - shift) != '.') {
        AppLog("EXTST Subtitle duration corrupted 8\n");
        return 0;
    }
    const std::size_t two[] = {0, 1, 3, 4, 6, 7, 9, 10};
    const std::size_t one[] = {0, 2, 3, 5, 6, 8, 9};
    const bool digits = twoDigitHours ? std::all_of(std::begin(two), std::end(two), isDigit)
                                      : std::all_of(std::begin(one), std::end(one), isDigit);
    if (!digits) {
        AppLog("EXTST Subtitle duration corrupted num\n");
        return 0;
    }
    const u32 hours = twoDigitHours ? digit(0) * 10 + digit(1) : digit(0);
    const std::size_t m = 3 - shift;
    return Ticks(hours, digit(m) * 10 + digit(m + 1), digit(m + 3) * 10 + digit(m + 4),
                 digit(m + 6) * 10 + digit(m + 7));
}

i32 ExtST_ParseSSAScriptInfo(tagEXTERNALST_INFO* handle) {
    const Image image(handle);
    static constexpr const char* kKeys[] = {
        "Title:", "Original Script:", "ScriptType:", "Collisions:", "PlayResY:", "PlayDepth:", "Timer:"};
    for (const char* key : kKeys) {
        const u8* found = image.find(handle->pui8Data, key);
        if (!found) continue;
        handle->pui8Data = image.advance(found, std::strlen(key));
        // The last key's value ends the section, at the blank line after it.
        const bool last = std::strcmp(key, "Timer:") == 0;
        const char* lineEnd = last ? "\r\n\r\n" : "\r\n";
        if (const u8* end = image.find(handle->pui8Data, lineEnd))
            handle->pui8Data = image.advance(end, std::strlen(lineEnd));
    }
    return 0;
}

i32 ExtST_ParseSSAStyles(tagEXTERNALST_INFO* handle) {
    const Image image(handle);
    if (!image.startsWith(handle->pui8Data, "Format:")) return -1;
    const u8* style = image.find(handle->pui8Data, "Style:");
    if (!style) return -1;
    handle->pui8Data = image.advance(style, 7);  // the key and one blank
    if (!handle->pui8Data) {
        handle->pui8Data = image.end;
        return -1;
    }
    const u8* at = handle->pui8Data;
    // Name, Fontname, Fontsize, then the four colours: passed, but a size or
    // colour of 256 characters or more stops the walk.
    for (int field = 1; field <= 7; ++field) {
        const u8* comma = image.find(at, ",");
        if (!comma) return -1;
        std::size_t length = static_cast<std::size_t>(comma - at);
        if (field >= 4 && image.startsWith(at, "&H")) length -= 2;
        if (field >= 3 && length >= 256) return -1;
        at = image.advance(comma, 1);
    }
    auto field = [&](std::string_view* value) {
        const u8* comma = image.find(at, ",");
        if (!comma) return false;
        *value = std::string_view(reinterpret_cast<const char*>(at), static_cast<std::size_t>(comma - at));
        at = image.advance(comma, 1);
        return true;
    };
    std::string_view bold, italic;
    if (!field(&bold)) return -1;
    if (bold.size() < 4) {
        handle->bBold = bold == "-1" ? 1 : 0;
        if (!field(&italic)) return -1;
        if (italic.size() < 4) handle->bItalic = italic == "-1" ? 1 : 0;
    }
    if (const u8* blank = image.find(at, "\r\n\r\n")) handle->pui8Data = image.advance(blank, 4);
    return 0;
}

i32 ExtST_ParseSSAEvents(tagEXTERNALST_INFO* handle) { return ReadEvent(handle); }
i32 ExtST_ParseSSAEventsUnicode(tagEXTERNALST_INFO* handle) { return ReadEvent(handle); }

i32 ExternalSTParseSSA_Init(tagEXTERNALST_INFO* handle) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    extst::DetectEncoding(handle);
    const Image image(handle);
    if (!extst::IsUtf16(handle)) {
        if (image.startsWith(handle->pui8Data, "[Script Info]")) ExtST_ParseSSAScriptInfo(handle);
        const u8* styles = nullptr;
        if (image.startsWith(handle->pui8Data, "[V4 Styles]"))
            styles = image.advance(handle->pui8Data, 13);
        else if (image.startsWith(handle->pui8Data, "[V4+ Styles]"))
            styles = image.advance(handle->pui8Data, 14);
        if (styles) {
            handle->pui8Data = styles;
            ExtST_ParseSSAStyles(handle);
        }
    }
    const u8* events = image.find(handle->pui8Data, "[Events]");
    if (!events) {
        AppLog("%s: ERROR - [Events] Not present in Subtitle File\n", "ExternalSTParseSSA_Init");
        return -1;
    }
    handle->pui8Data = events;
    if (extst::CreateFontsFor(handle) != 0) return -1;
    handle->bParseInit = 1;
    handle->i32PosX = EXTST_DEFAULT_POS_X;
    handle->i32PosY = EXTST_DEFAULT_POS_Y;
    return 0;
}

i32 ExternalSTParseSSA_UnInit(tagEXTERNALST_INFO* handle) {
    if (!handle) return -5;
    extst::CommonUnInit(handle);
    return 0;
}

i32 ExternalSTParseSSA(tagEXTERNALST_INFO* handle) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    return extst::IsUtf16(handle) ? ExtST_ParseSSAEventsUnicode(handle) : ExtST_ParseSSAEvents(handle);
}

i32 ExternalSTRenderSSA(tagEXTERNALST_INFO* handle) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    if (!handle->pui8Text) {
        AppLog("%s: Invalid bString!\n", __func__);
        return -1;
    }
    if (extst::IsUtf16(handle)) {
        const i32 result = ExternalSTRenderSSAUnicode(handle);
        if (result != 0) return result;
    } else {
        tEntryText = handle->pui8Text;
        const i32 result = extst::DrawBottomUp(handle, handle->pui8Text, LastSsaBreak, DrawSsaLine);
        tEntryText = nullptr;
        // A draw that fails part-way keeps the position and style it reached.
        if (result != 0) return result;
    }
    extst::RestorePosition(handle);
    handle->ui32Alignment = 0;
    return 0;
}

i32 ExternalSTRenderSSAUnicode(tagEXTERNALST_INFO* handle) {
    if (!handle || !handle->pui8Text) return -1;
    return extst::DrawUnicodeLines(handle, "\\N", "\\n");
}

i32 ExternalSTCheckFontSSA(tagEXTERNALST_INFO* handle, char* line) {
    if (!line || std::strncmp(line, "{\\", 2) != 0) return 0;
    char* close = std::strchr(line, '}');
    if (!close) return 0;
    static constexpr std::size_t kLongestCode = 10;
    const std::size_t codeLength = static_cast<std::size_t>(close - line - 2);
    if (codeLength > kLongestCode) return -1;
    char code[kLongestCode + 1] = {};
    std::memcpy(code, line + 2, codeLength);
    const std::size_t closeAt = codeLength + 2;  // the '}' in the line
    if (std::strncmp(code, "fs", 2) == 0) {
        handle->ui32FontSize = static_cast<u32>(std::atoi(code + 2));
    } else if (std::strncmp(code, "c&H", 3) == 0) {
        // Line positions: '{' 0, '\' 1, 'c' 2, '&' 3, 'H' 4, the digits from 5.
        const char* amp = std::strchr(code + 3, '&');
        if (amp) {
            const std::size_t ampAt = static_cast<std::size_t>(amp - code) + 2;
            char digits[7] = {'0', '0', '0', '0', '0', '0', '\0'};
            for (std::size_t i = 0; i < 6 && 5 + i < closeAt; ++i) digits[i] = line[5 + i];
            // A pair cut by the closing '&' reads '0' in its place.
            for (std::size_t i = 0; i < 6; ++i)
                if (5 + i >= ampAt) digits[i] = '0';
            const u8 blue = extst::HexPair(digits);
            const u8 green = ampAt >= 8 ? extst::HexPair(digits + 2) : blue;
            const u8 red = ampAt >= 10 ? extst::HexPair(digits + 4) : green;
            handle->aui8Color[0] = red;
            handle->aui8Color[1] = green;
            handle->aui8Color[2] = blue;
        }
    } else if (code[0] == 'a') {
        // Alignment codes are taken out without effect.
    } else if (std::strncmp(code, "pos(", 4) == 0) {
        if (const char* comma = std::strchr(code + 4, ',')) {
            handle->i32PosX = std::atoi(code + 4);
            if (std::strchr(comma, ')')) handle->i32PosY = std::atoi(comma + 1);
        }
    }
    extst::CutOut(line, line, closeAt + 1);
    return 0;
}

i32 ExternalSTDrawWord(tagEXTERNALST_INFO* handle, char* line) {
    if (!handle || !line) return -1;
    handle->bMultiLine = 1;
    handle->i32PosX = (1920 - InkWidth(gpstRegFonts, line)) / 2;
    while (std::strstr(line, "{\\")) {
        bool changed = false;
        i32 italic = DrawPair(handle, line, "{\\i1}", "{\\i0}", &handle->bItalic, false);
        if (italic < 0) return italic;
        changed = italic == 0;
        i32 bold = DrawPair(handle, line, "{\\b1}", "{\\b0}", &handle->bBold, true);
        if (bold < 0) return bold;
        changed = changed || bold == 0;
        // A pass that finds no pair would find none again: the loop ends and
        // the rest is drawn as plain text. The blocks left in it (a closing
        // code whose opening code was the leading block, a code too long to
        // apply, a kind this drawing does not know) are taken out rather
        // than shown to the viewer.
        if (!changed) {
            StripBlocks(line);
            break;
        }
    }
    handle->bItalic = 0;
    handle->bBold = 0;
    DrawSegment(handle, line, InkWidth(gpstRegFonts, line));
    return 0;
}

i32 ExternalSTSkipSSAInit(tagEXTERNALST_INFO* handle) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    const Image image(handle);
    const u8* dialogue = image.find(handle->pui8Data, "Dialogue");
    if (!dialogue) return -1;
    handle->pui8Data = dialogue;
    return 0;
}

i32 ExternalSTSkipSSA(tagEXTERNALST_INFO* handle, u32 time45k) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    handle->ui32ParseState = EXTST_PARSE_NEXT;
    if (time45k < handle->ui32EndTime) {
        handle->ui32ParseState = EXTST_PARSE_WAITING;
        return 0;
    }
    if (extst::IsUtf16(handle)) return ExternalSTSkipSSAUnicode(handle, time45k);
    return SkipEvents(handle, time45k);
}

i32 ExternalSTSkipSSAUnicode(tagEXTERNALST_INFO* handle, u32 time45k) {
    if (!handle) return -5;
    if (!handle->pui8Data) return -1;
    if (time45k < handle->ui32EndTime) {
        handle->ui32ParseState = EXTST_PARSE_WAITING;
        return 0;
    }
    return SkipEvents(handle, time45k);
}

}  // extern "C"
