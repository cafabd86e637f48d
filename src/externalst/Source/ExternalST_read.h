// What the six side-file readers share: reading the image in the file's own
// code units without passing its end, the entry text copies, the parse-init's
// byte-order mark and standard font set, and the common uninit.
//
// The image is the caller's read-only mapping without a terminator: every
// search and comparison here stops at ExternalSTDataEnd, and the end counts
// as "not found". Byte files (encodings 0 and 3) are read byte by byte; UTF-16
// files through the ASCII-in-UTF-16 routines, two bytes a code unit.
#pragma once

#include <cstddef>

#include "externalst/Source/ExternalST_api.h"
#include "util/types.h"

namespace extst {

// The image from the handle's read position to its end, in code units of the
// handle's encoding.
struct Image {
    explicit Image(const tagEXTERNALST_INFO* handle);
    bool utf16() const { return unit == 2; }
    // First whole match of the ASCII pattern at or after `from`, or null.
    const u8* find(const u8* from, const char* pattern) const;
    // The same with ASCII letters folded.
    const u8* findCase(const u8* from, const char* pattern) const;
    // Whether the text at `at` begins with the pattern, all of it in the image.
    bool startsWith(const u8* at, const char* pattern) const;
    bool startsWithCase(const u8* at, const char* pattern) const;
    // `at` moved by `units` code units, or null when that passes the end.
    const u8* advance(const u8* at, std::size_t units) const;
    // Bytes of `n` code units.
    std::size_t bytes(std::size_t n) const { return n * unit; }

    u32 encoding;
    std::size_t unit;  // bytes per code unit: 1 or 2
    const u8* end;
};

// A stamp or frame number from `from` to `to` into its 27-byte field,
// narrowed from UTF-16 when the image is UTF-16: false, leaving the field as
// it was, when it is 27 code units or longer.
bool CopyStamp(const Image& image, const u8* from, const u8* to, char (&field)[EXTST_STAMP_LEN]);

// The handle's entry text replaced by the bytes [from, to) and one zero
// byte; false (the old text kept) when the heap is exhausted.
bool ReplaceText(tagEXTERNALST_INFO* handle, const u8* from, const u8* to);
void FreeText(tagEXTERNALST_INFO* handle);

// A zero-terminated heap copy of `n` bytes (OS_MemAlloc), or null.
char* CopyOf(const void* bytes, std::size_t n);

// The line `line` with [cut, cut + n) taken out, in place.
void CutOut(char* line, char* cut, std::size_t n);

// Two hexadecimal digits as a byte; a character that is no digit counts 0.
u8 HexPair(const char* two);

// Whether the handle's text is UTF-16 (encoding 1 or 2).
bool IsUtf16(const tagEXTERNALST_INFO* handle);

// The refusals every reader's entry point shares: -5 with "Null pointer!"
// for a null handle, -1 with "Invalid SPB!" without a read position (or,
// with `needText`, without an entry text), else 0.
i32 Refuse(const tagEXTERNALST_INFO* handle, const char* function, bool needText = false);

// A reader whose entries end at a blank line (CR LF CR LF) after their text:
// `readTimes` reads the entry's stamps from `at` and leaves `at` at its text.
using ReadTimesAt = bool (*)(tagEXTERNALST_INFO* handle, const Image& image, const u8*& at);
// The next such entry: 0, -1 with the read position where the entry began
// (so every later try fails the same way), -5 when the text cannot be copied.
i32 ReadBlankEndedEntry(tagEXTERNALST_INFO* handle, ReadTimesAt readTimes);
// The skip of such files: the first entry whose end lies after `time` made
// the current one, waiting for its start.
i32 SkipBlankEndedEntries(tagEXTERNALST_INFO* handle, u32 time, ReadTimesAt readTimes);

// The byte-order mark at the start of the handle's image sets ui32Encoding;
// a read position at that start moves past it.
void DetectEncoding(tagEXTERNALST_INFO* handle);

// The fonts of byte files, or the Unicode tables of UTF-16 files; -1 when
// the tables cannot be made.
i32 CreateFontsFor(tagEXTERNALST_INFO* handle);

// What every format's uninit does: the three fonts, the text, the defaults.
void CommonUnInit(tagEXTERNALST_INFO* handle);

// The position and style words every entry's drawing restores.
void RestorePosition(tagEXTERNALST_INFO* handle);

// Draws the lines of a UTF-16 entry bottom up, split at the last `separator`
// (ASCII, compared with case) inside ui32TextLen, or where the entry holds
// none, at the last `fallback` when one is given; each line goes to the
// renderer as its own copy with ui32TextLen set to it. The entry's text and
// length are as before afterwards, so a redraw draws it whole. 0, or -5 when
// a line copy cannot be allocated.
i32 DrawUnicodeLines(tagEXTERNALST_INFO* handle, const char* separator, const char* fallback = nullptr);

}  // namespace extst

namespace extst {

// The markup tags of SRT, SubViewer 2 and SAMI lines, taken out of `line` in
// place: the first "<b>", "<i>" and "<u>" set their style words, the first
// "<font color=" with exactly six hexadecimal digits sets the colour, and
// closing tags are cut out. `paragraphs` (SAMI) also cuts the first
// paragraph tag.
void TagMarkup(tagEXTERNALST_INFO* handle, char* line, bool paragraphs);

// A line break found in a working copy: where it starts and how long it is.
struct Break {
    char* at = nullptr;
    std::size_t length = 0;
};
using FindBreak = Break (*)(char* text);
// Takes the markup of one line and draws it at the handle's position.
using DrawLine = i32 (*)(tagEXTERNALST_INFO* handle, char* line);

// Draws a byte entry's lines bottom up: the line after the last break first
// at i32PosY, each line above it 50 pixels higher, on a working copy of
// `text` so that the entry itself stays as parsed (a redraw after the show
// flag comes back applies its markup again). A text without a break is one
// line (bMultiLine 0). 0, the first failing line's result, or -5 when a copy
// cannot be allocated.
i32 DrawBottomUp(tagEXTERNALST_INFO* handle, const u8* text, FindBreak findBreak, DrawLine drawLine);

// The last occurrence of `pattern` in a zero-terminated line, with or without
// regard to case; null when there is none.
char* LastOf(char* line, const char* pattern, bool fold);

}  // namespace extst

namespace extst {

// The bracket characters around a frame number: "{" "}" or "[" "]".
struct Brackets {
    const char* open;
    const char* close;
};

// An entry's two bracketed frame numbers from `at` into acStartTime and
// acEndTime, with their times from the handle's frame rate; `at` follows each
// bracket found and ends at the start of the entry's text. False when a
// bracket is missing or a number is 27 characters or longer.
bool ReadFrames(tagEXTERNALST_INFO* handle, const Image& image, const Brackets& b, const u8*& at);

}  // namespace extst
