/*
 * Shared helpers that find a subtitle entry in the loaded image, copy its stamps and text into the
 * handle, and draw that text line by line from the bottom up. Searches go through Image, which
 * picks byte or UTF-16 routines from the handle's encoding, so DetectEncoding has to run before an
 * Image is built. The blank-line readers walk a local position and store it in pui8Data only once
 * the entry's text is copied, so a failed read leaves the position where it was. The handle owns
 * the text copy. Drawing lowers i32PosY as it goes, and RestorePosition puts it back.
 */
#include "externalst/Source/ExternalST_read.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>

#include "externalst/Source/ExternalST_render.h"
#include "externalst/Source/ExternalST_util.h"
#include "os/os.h"
#include "util/log.h"

namespace extst {
namespace {

bool Utf16(u32 encoding) { return encoding == EXTST_ENC_UTF16LE || encoding == EXTST_ENC_UTF16BE; }

// Takes u8 because tolower is undefined for negative values, which a plain char above 0x7F could
// give.
bool SameByte(u8 a, u8 b, bool fold) { return fold ? std::tolower(a) == std::tolower(b) : a == b; }

// Byte files: the pattern's bytes one after another, all before the end.
bool BytesAt(const u8* at, const u8* end, const char* pattern, bool fold) {
    for (const char* c = pattern; *c; ++c, ++at)
        if (at >= end || !SameByte(*at, static_cast<u8>(*c), fold)) return false;
    return true;
}

const u8* FindBytes(const u8* from, const u8* end, const char* pattern, bool fold) {
    if (!from || !end || from >= end) return nullptr;
    const std::size_t n = std::strlen(pattern);
    if (n == 0) return from;
    // memmem is bounded by length, so a zero byte inside the file does not end the search.
    if (!fold) {
        const void* hit = memmem(from, static_cast<std::size_t>(end - from), pattern, n);
        return static_cast<const u8*>(hit);
    }
    // Comparing the bytes left with n keeps every try inside the image; n is at least 1 here, so
    // the walk stops before it passes the end.
    for (const u8* at = from; static_cast<std::size_t>(end - at) >= n; ++at)
        if (BytesAt(at, end, pattern, true)) return at;
    return nullptr;
}

}  // namespace

Image::Image(const tagEXTERNALST_INFO* handle)
    : encoding(handle->ui32Encoding),
      unit(Utf16(handle->ui32Encoding) ? 2 : 1),
      end(ExternalSTDataEnd(handle)) {}

const u8* Image::find(const u8* from, const char* pattern) const {
    if (!from || !end || from >= end) return nullptr;
    if (utf16()) return ExternalSTSearchStringUTF16(encoding, from, pattern, end);
    return FindBytes(from, end, pattern, false);
}

const u8* Image::findCase(const u8* from, const char* pattern) const {
    if (!from || !end || from >= end) return nullptr;
    if (utf16()) return ExternalSTCaseSearchStringUTF16(encoding, from, pattern, end);
    return FindBytes(from, end, pattern, true);
}

// Unlike find, this accepts a position equal to the end; for byte files a non-empty pattern then
// simply does not match.
bool Image::startsWith(const u8* at, const char* pattern) const {
    if (!at || !end || at > end) return false;
    if (utf16()) return ExternalSTCmpNStringUTF16(encoding, at, pattern, end) == 0;
    return BytesAt(at, end, pattern, false);
}

bool Image::startsWithCase(const u8* at, const char* pattern) const {
    if (!at || !end || at > end) return false;
    if (utf16()) return ExternalSTCaseCmpNStringUTF16(encoding, at, pattern, end) == 0;
    return BytesAt(at, end, pattern, true);
}

// Gives null when fewer than the asked units remain, and may return the end itself. The size is
// compared before the pointer is moved, so no pointer past the end is ever formed.
const u8* Image::advance(const u8* at, std::size_t units) const {
    if (!at || !end || at > end || static_cast<std::size_t>(end - at) < bytes(units)) return nullptr;
    return at + bytes(units);
}

// Copies the units between two positions into a stamp field as plain bytes. A stamp of
// EXTST_STAMP_LEN units or more is refused rather than cut, and the field is then left untouched.
bool CopyStamp(const Image& image, const u8* from, const u8* to, char (&field)[EXTST_STAMP_LEN]) {
    if (!from || !to || to < from) return false;
    const std::size_t units = static_cast<std::size_t>(to - from) / image.unit;
    if (units >= EXTST_STAMP_LEN) return false;
    // Clearing the whole field first leaves no rest of a longer earlier stamp behind a shorter
    // one.
    std::memset(field, 0, sizeof field);
    ExternalSTGetBytesFromUTF16(image.encoding, from, reinterpret_cast<u8*>(field), static_cast<i32>(units));
    return true;
}

// Copies n raw bytes and adds one zero byte, so n of 0 gives an empty string. The caller frees the
// result with OS_MemFree; null means the allocation failed.
char* CopyOf(const void* bytes, std::size_t n) {
    char* copy = static_cast<char*>(OS_MemAlloc(static_cast<u32>(n + 1)));
    if (!copy) return nullptr;
    if (n) std::memcpy(copy, bytes, n);
    copy[n] = '\0';
    return copy;
}

void FreeText(tagEXTERNALST_INFO* handle) {
    if (handle->pui8Text) OS_MemFree(handle->pui8Text);
    handle->pui8Text = nullptr;
}

// The new copy is made before the old text is freed, so a failed allocation leaves the handle's
// text and length as they were. The length is in bytes, also for UTF-16, and leaves out the added
// zero.
bool ReplaceText(tagEXTERNALST_INFO* handle, const u8* from, const u8* to) {
    const std::size_t n = static_cast<std::size_t>(to - from);
    char* copy = CopyOf(from, n);
    if (!copy) return false;
    FreeText(handle);
    handle->pui8Text = reinterpret_cast<u8*>(copy);
    handle->ui32TextLen = static_cast<u32>(n);
    return true;
}

// Removes n characters at cut by sliding the tail down; the + 1 takes the terminator along. n is
// held to what is left, so cutting more than remains just ends the line at cut.
void CutOut(char* line, char* cut, std::size_t n) {
    const std::size_t left = std::strlen(cut);
    if (n > left) n = left;
    std::memmove(cut, cut + n, left - n + 1);
    (void)line;
}

// Reads two hex digits, high one first: "8A" gives 8 << 4 | 10 = 138. A character that is no hex
// digit counts as 0, so "G1" gives 1.
u8 HexPair(const char* two) {
    auto digit = [](char c) -> u8 {
        if (c >= '0' && c <= '9') return static_cast<u8>(c - '0');
        if (c >= 'a' && c <= 'f') return static_cast<u8>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') return static_cast<u8>(c - 'A' + 10);
        return 0;
    };
    return static_cast<u8>(digit(two[0]) << 4 | digit(two[1]));
}

void DetectEncoding(tagEXTERNALST_INFO* handle) {
    // The mark is looked for at the image's start: a parse-init that runs
    // again after a stop finds the read position further on, and the file
    // is still in the encoding its mark gives.
    const u8* end = ExternalSTDataEnd(handle);
    const u8* at = handle->pui8Data;
    // A read position outside the image is taken as its own start, so the mark is then looked for
    // right there.
    const bool inImage = gpui8ExtSTImage && at && at >= gpui8ExtSTImage && at <= end;
    const u8* start = inImage ? gpui8ExtSTImage : at;
    const std::size_t left = start && end > start ? static_cast<std::size_t>(end - start) : 0;
    auto marked = [&](std::initializer_list<u8> mark) {
        return left >= mark.size() && std::equal(mark.begin(), mark.end(), start);
    };
    std::size_t markBytes = 0;
    if (marked({0xFF, 0xFE})) {
        handle->ui32Encoding = EXTST_ENC_UTF16LE;
        markBytes = 2;
    } else if (marked({0xFE, 0xFF})) {
        handle->ui32Encoding = EXTST_ENC_UTF16BE;
        markBytes = 2;
    } else if (marked({0xEF, 0xBB, 0xBF})) {
        handle->ui32Encoding = EXTST_ENC_UTF8;
        markBytes = 3;
    } else {
        handle->ui32Encoding = EXTST_ENC_BYTES;
    }
    // The mark is stepped over only when reading stands at the start; a position further on is
    // already past it and must not move.
    if (at == start) handle->pui8Data += markBytes;
}

// UTF-16 text needs the Unicode font table and block lookup, whose creation can fail; other text
// uses the format font set, and its creation is not reported here.
i32 CreateFontsFor(tagEXTERNALST_INFO* handle) {
    if (Utf16(handle->ui32Encoding)) return ExternalCreateUniTables() == 0 ? 0 : -1;
    ExternalSTCreateFontSet();
    return 0;
}

bool IsUtf16(const tagEXTERNALST_INFO* handle) {
    return handle->ui32Encoding == EXTST_ENC_UTF16LE || handle->ui32Encoding == EXTST_ENC_UTF16BE;
}

i32 Refuse(const tagEXTERNALST_INFO* handle, const char* function, bool needText) {
    if (!handle) {
        AppLog("%s: Null pointer!\n", function);
        return -5;
    }
    if (!handle->pui8Data || (needText && !handle->pui8Text)) {
        AppLog("%s: Invalid SPB!\n", function);
        return -1;
    }
    return 0;
}

// Reads one entry: readTimes moves the position past the times, and the text runs from there to
// the next blank line. An entry without a closing blank line is not taken and gives -1; a failed
// text copy gives -5.
i32 ReadBlankEndedEntry(tagEXTERNALST_INFO* handle, ReadTimesAt readTimes) {
    const Image image(handle);
    const u8* at = handle->pui8Data;  // moved only when the whole entry is read
    if (!readTimes(handle, image, at)) return -1;
    const u8* blank = image.find(at, "\r\n\r\n");
    if (!blank) return -1;
    if (!ReplaceText(handle, at, blank)) return -5;
    // Four units cover the two line ends: 4 bytes in a byte file, 8 in UTF-16.
    handle->pui8Data = image.advance(blank, 4);
    return 0;
}

// Moves on to the first entry that ends after the given time. With entries ending at 50, 90 and
// 140 and a time of 90, the first two are passed, since an end equal to the time counts as over,
// and the third is loaded.
i32 SkipBlankEndedEntries(tagEXTERNALST_INFO* handle, u32 time, ReadTimesAt readTimes) {
    handle->ui32ParseState = EXTST_PARSE_NEXT;
    // The entry already held has not ended yet, so its text and the read position stay and it only
    // waits to be drawn.
    if (time < handle->ui32EndTime) {
        handle->ui32ParseState = EXTST_PARSE_WAITING;
        return 0;
    }
    const Image image(handle);
    const u8* at = handle->pui8Data;
    for (;;) {
        // A failure from here on leaves the state at EXTST_PARSE_NEXT and pui8Data unmoved.
        if (!readTimes(handle, image, at)) return -1;
        if (time < handle->ui32EndTime) break;
        const u8* blank = image.find(at, "\r\n\r\n");
        if (!blank) return -1;
        at = image.advance(blank, 4);
    }
    const u8* blank = image.find(at, "\r\n\r\n");
    if (!blank) return -1;
    if (!ReplaceText(handle, at, blank)) return -5;
    handle->ui32StartTime = ExternalST_DurationTo45Khz(handle->acStartTime);
    handle->pui8Data = image.advance(blank, 4);
    handle->ui32ParseState = EXTST_PARSE_WAITING;
    return 0;
}

// Puts the handle back to its defaults: no text, white, default size, no styles. The read
// position, encoding and parse state are not touched.
void CommonUnInit(tagEXTERNALST_INFO* handle) {
    ExternalSTReleaseFormatFonts();
    FreeText(handle);
    handle->ui32TextLen = 0;
    handle->aui8Color[0] = handle->aui8Color[1] = handle->aui8Color[2] = 255;
    handle->ui32FontSize = EXTST_DEFAULT_FONT_SIZE;
    handle->bParseInit = 0;
    handle->bItalic = handle->bBold = handle->bUnderline = 0;
    handle->bMultiLine = 0;
    handle->bSurfaceCleared = 0;
}

// Both line-drawing functions leave i32PosY 50 lower for each break they drew, so without this the
// next entry would start higher on the screen.
void RestorePosition(tagEXTERNALST_INFO* handle) {
    handle->i32PosX = EXTST_DEFAULT_POS_X;
    handle->i32PosY = EXTST_DEFAULT_POS_Y;
    handle->bItalic = handle->bBold = handle->bUnderline = 0;
}

// Draws UTF-16 text from its last line to its first. With 40 bytes and a 4-byte separator at 16,
// bytes 20 to 39 are drawn first, then the position drops by 50 and bytes 0 to 15 follow. While
// drawing, ui32TextLen holds the current line's byte length.
i32 DrawUnicodeLines(tagEXTERNALST_INFO* handle, const char* separator, const char* fallback) {
    const u8* text = handle->pui8Text;
    const u32 whole = handle->ui32TextLen;
    const u32 encoding = handle->ui32Encoding;
    // The last separator inside `length` bytes, else the last fallback.
    auto lastBreak = [&](u32 length, u32* breakBytes) {
        const u8* at = ExternalSTSearchStringRevUTF16(encoding, text, length, separator);
        *breakBytes = static_cast<u32>(std::strlen(separator)) * 2;
        // The fallback counts only when no separator is left in the remaining text, so a fallback
        // break behind the last separator stays inside its line.
        if (!at && fallback) {
            at = ExternalSTSearchStringRevUTF16(encoding, text, length, fallback);
            *breakBytes = static_cast<u32>(std::strlen(fallback)) * 2;
        }
        return at;
    };
    u32 length = whole, breakBytes = 0;
    const u8* split = lastBreak(length, &breakBytes);
    handle->bMultiLine = split ? 1 : 0;
    i32 result = 0;
    while (split) {
        const u32 at = static_cast<u32>(split - text);
        const u32 lineStart = at + breakBytes < length ? at + breakBytes : length;
        char* line = CopyOf(text + lineStart, length - lineStart);
        if (!line) {
            result = -5;
            break;
        }
        handle->ui32TextLen = length - lineStart;
        ExternalSTRenderDraw(handle, reinterpret_cast<const u8*>(line));
        OS_MemFree(line);
        handle->i32PosY -= 50;
        length = at;
        split = lastBreak(length, &breakBytes);
    }
    if (result == 0) {
        if (char* first = CopyOf(text, length)) {
            handle->ui32TextLen = length;
            ExternalSTRenderDraw(handle, reinterpret_cast<const u8*>(first));
            OS_MemFree(first);
        } else {
            result = -5;
        }
    }
    // Restored on failure too, so the same entry can be drawn again with its full length.
    handle->ui32TextLen = whole;
    return result;
}

}  // namespace extst

namespace extst {

char* LastOf(char* line, const char* pattern, bool fold) {
    if (!line || !pattern) return nullptr;
    if (!fold) return const_cast<char*>(CL_Strrstr(line, pattern));
    const std::size_t n = std::strlen(pattern), len = std::strlen(line);
    if (n == 0 || n > len) return n == 0 ? line : nullptr;
    // The decrement happens in the test, so the body sees len - n down to 0 without the unsigned
    // index wrapping. A line of 10 and a pattern of 3 try 7 first.
    for (std::size_t at = len - n + 1; at-- > 0;)
        if (strncasecmp(line + at, pattern, n) == 0) return line + at;
    return nullptr;
}

// Turns markup into handle settings and cuts it from the line in place. Only the first of each
// style tag is handled, in lower case, and nothing here switches a style off again;
// RestorePosition and CommonUnInit do that.
void TagMarkup(tagEXTERNALST_INFO* handle, char* line, bool paragraphs) {
    const std::pair<const char*, u32*> styles[] = {
        {"<b>", &handle->bBold}, {"<i>", &handle->bItalic}, {"<u>", &handle->bUnderline}};
    for (const auto& [tag, word] : styles) {
        if (char* at = std::strstr(line, tag)) {
            *word = 1;
            CutOut(line, at, 3);
        }
    }
    static constexpr char kColour[] = "<font color=";
    if (char* at = std::strstr(line, kColour)) {
        char* value = at + sizeof kColour - 1;
        if (char* close = std::strchr(value, '>')) {
            // Only a bare six-digit value sets the colour: FF8000 gives 255, 128, 0. A value of
            // another length is cut out and the colour stays.
            if (close - value == 6) {
                handle->aui8Color[0] = HexPair(value);
                handle->aui8Color[1] = HexPair(value + 2);
                handle->aui8Color[2] = HexPair(value + 4);
            }
            CutOut(line, at, static_cast<std::size_t>(close + 1 - at));
        } else {
            CutOut(line, at, sizeof kColour);
        }
    }
    if (paragraphs) {
        // The form with the line break is tried first, so that the break goes away with the tag.
        char* at = strcasestr(line, "\r\n<P Class");
        if (!at) at = strcasestr(line, "<P Class");
        if (at) {
            if (char* close = std::strchr(at, '>'))
                CutOut(line, at, static_cast<std::size_t>(close + 1 - at));
        }
    }
    while (char* at = std::strstr(line, "</")) {
        char* close = std::strchr(at + 2, '>');
        // An unclosed tag would be found again on every pass, so the loop has to end here.
        if (!close) break;
        CutOut(line, at, static_cast<std::size_t>(close + 1 - at));
    }
}

// Draws zero-terminated byte text from its last line to its first. It works on a private copy,
// because breaks are overwritten and drawLine gets a writable line; the handle's own text stays
// whole for a redraw. The first failing drawLine ends the drawing and its result is returned.
i32 DrawBottomUp(tagEXTERNALST_INFO* handle, const u8* text, FindBreak findBreak, DrawLine drawLine) {
    char* copy = CopyOf(text, std::strlen(reinterpret_cast<const char*>(text)));
    if (!copy) return -5;
    Break at = findBreak(copy);
    handle->bMultiLine = at.at ? 1 : 0;
    i32 result = 0;
    while (at.at && result == 0) {
        result = drawLine(handle, at.at + at.length);
        if (result != 0) break;
        handle->i32PosY -= 50;
        *at.at = '\0';
        // The zero just written hides the drawn line, so the search now finds the break before it.
        at = findBreak(copy);
    }
    if (result == 0) result = drawLine(handle, copy);
    OS_MemFree(copy);
    return result;
}

}  // namespace extst

namespace extst {
namespace {

// Copies what stands between the next opening and closing bracket and moves the position behind
// the closing one; on failure the position stays. Each bracket is stepped over as one unit, so
// both must be single characters.
bool ReadFrame(const Image& image, const Brackets& b, const u8*& at, char (&field)[EXTST_STAMP_LEN]) {
    const u8* open = image.find(at, b.open);
    if (!open) return false;
    const u8* number = image.advance(open, 1);
    const u8* close = image.find(number, b.close);
    if (!close || !CopyStamp(image, number, close, field)) return false;
    at = image.advance(close, 1);
    return true;
}

}  // namespace

// Reads the start frame, then the end frame, and converts both with the handle's frame rate, which
// must be set before. If the second one fails, the start time and the position have already
// changed, so a caller should pass a local position.
bool ReadFrames(tagEXTERNALST_INFO* handle, const Image& image, const Brackets& b, const u8*& at) {
    if (!ReadFrame(image, b, at, handle->acStartTime)) return false;
    handle->ui32StartTime = FrameTo45khz(handle->acStartTime, handle->ui32FrameRate);
    if (!ReadFrame(image, b, at, handle->acEndTime)) return false;
    handle->ui32EndTime = FrameTo45khz(handle->acEndTime, handle->ui32FrameRate);
    return true;
}

}  // namespace extst
