// SUB side files (type 4): MicroDVD (entries timed in frames), SubViewer 2
// (a bracketed header, entries timed in stamps) and SubViewer 1, which is
// accepted and shows nothing. The parse-init tells the kind from the first
// line and fills the SUB sub-slots with that kind's parse, draw and skip.
#include <cstring>
#include <string_view>
#include <utility>

#include "externalst/Source/ExternalST_formats.h"
#include "externalst/Source/ExternalST_read.h"
#include "externalst/Source/ExternalST_readers.h"
#include "externalst/Source/ExternalST_render.h"
#include "externalst/Source/ExternalST_util.h"
#include "util/log.h"

namespace {

using extst::Image;

// MicroDVD frame numbers stand in braces, so both the parse and the skip hand this pair to
// ReadFrames.
constexpr extst::Brackets kBraces{"{", "}"};

// Run at the start of parse-init and again at un-init. With the slots empty, the parse, skip and
// draw dispatchers answer -1 instead of calling the handlers of an earlier file.
void ClearSubSlots() {
    gpfnExtST_SubParse = nullptr;
    gpfnExtST_SubDraw = nullptr;
    gpfnExtST_SubSkip = nullptr;
}

void SetDefaultPosition(tagEXTERNALST_INFO* handle) {
    handle->i32PosX = EXTST_DEFAULT_POS_X;
    handle->i32PosY = EXTST_DEFAULT_POS_Y;
}

// ---- MicroDVD: {start}{end}text CR LF ----------------------------------------

i32 ParseMicroDvd(tagEXTERNALST_INFO* handle, const char* name) {
    AppLog("%s: ENTRY\n", name);
    const Image image(handle);
    i32 result = -1;
    const u8* at = handle->pui8Data;  // moved only when the whole entry is read
    if (extst::ReadFrames(handle, image, kBraces, at)) {
        if (const u8* lineEnd = image.find(at, "\r\n")) {
            result = -5;
            if (extst::ReplaceText(handle, at, lineEnd)) {
                handle->pui8Data = image.advance(lineEnd, 2);
                result = 0;
            }
        }
    }
    AppLog("%s: EXIT\n", name);
    return result;
}

// Brings the handle to the first entry that ends after `time`. The current entry is kept while it
// has not ended. Otherwise entries are read and passed until one fits, and only that one's text is
// stored. On failure the state stays EXTST_PARSE_NEXT and pui8Data does not move.
i32 SkipMicroDvd(tagEXTERNALST_INFO* handle, u32 time, const char* name) {
    AppLog("%s: ENTRY\n", name);
    handle->ui32ParseState = EXTST_PARSE_NEXT;
    if (time < handle->ui32EndTime) {
        handle->ui32ParseState = EXTST_PARSE_WAITING;
        AppLog("%s: EXIT\n", name);
        return 0;
    }
    // Failures are logged for byte files only; a UTF-16 file returns the same codes silently. The
    // number tells which step gave up.
    const bool logFailures = !extst::IsUtf16(handle);
    auto failed = [&](int where, i32 result) {
        if (logFailures) AppLog("%s:%d FAILED\n", name, where);
        return result;
    };
    const Image image(handle);
    const u8* at = handle->pui8Data;
    for (;;) {
        if (!extst::ReadFrames(handle, image, kBraces, at)) return failed(1, -1);
        // The end is exclusive: with entries ending at 100, 200 and 300 and a time of 200, the
        // second is passed and the third is taken. ReadFrames has just refreshed ui32EndTime, so
        // this tests the entry at hand and not the one shown before.
        if (time < handle->ui32EndTime) break;
        const u8* lineEnd = image.find(at, "\r\n");
        if (!lineEnd) return failed(2, -1);
        at = image.advance(lineEnd, 2);
    }
    const u8* lineEnd = image.find(at, "\r\n");
    if (!lineEnd) return failed(3, -1);
    if (!extst::ReplaceText(handle, at, lineEnd)) return failed(4, -5);
    // Done once, for the chosen entry: the start frame text is turned into 45 kHz time with the
    // handle's frame rate, so the rate must be set before skipping.
    handle->ui32StartTime = FrameTo45khz(handle->acStartTime, handle->ui32FrameRate);
    handle->pui8Data = image.advance(lineEnd, 2);
    handle->ui32ParseState = EXTST_PARSE_WAITING;
    AppLog("%s: EXIT\n", name);
    return 0;
}

// Gives the last '|' and the separator's length of one character. The pointer is null when the
// text holds no bar, which means that a single line is left.
extst::Break LastBar(char* text) { return {std::strrchr(text, '|'), 1}; }

// The style codes count only at the line's start and in this order.
i32 DrawMicroDvdLine(tagEXTERNALST_INFO* handle, char* line) {
    // One pass over the table, each code tested once. "{y:i}{y:b}Hi" sets italic and bold and
    // leaves "Hi", while "{y:b}{y:i}Hi" sets only bold and draws "{y:i}Hi", because italic was
    // tested before bold was cut away. The flags are only set here, not cleared.
    const std::pair<const char*, u32*> codes[] = {
        {"{y:i}", &handle->bItalic}, {"{y:b}", &handle->bBold}, {"{y:u}", &handle->bUnderline}};
    for (const auto& [code, word] : codes) {
        if (std::strncmp(line, code, 5) == 0) {
            *word = 1;
            // Cutting at the front brings the next code to the line's start, where the next
            // comparison looks for it.
            extst::CutOut(line, line, 5);
        }
    }
    ExternalSTRenderDraw(handle, reinterpret_cast<const u8*>(line));
    return 0;
}

// ---- SubViewer 2: start,end CR LF text CR LF CR LF ---------------------------

// The two stamps of an entry from `at`, which ends at the entry's text.
bool ReadStamps(tagEXTERNALST_INFO* handle, const Image& image, const u8*& at) {
    // For "00:00:01.00,00:00:03.50" the comma closes the start stamp and the CR LF closes the end
    // stamp. A failure at the end stamp leaves the start already stored and `at` past the comma,
    // so a false result means that neither the handle's times nor `at` describe a whole entry.
    const u8* comma = image.find(at, ",");
    if (!comma || !extst::CopyStamp(image, at, comma, handle->acStartTime)) return false;
    at = image.advance(comma, 1);
    handle->ui32StartTime = ExternalST_DurationTo45Khz(handle->acStartTime);
    const u8* lineEnd = image.find(at, "\r\n");
    if (!lineEnd || !extst::CopyStamp(image, at, lineEnd, handle->acEndTime)) return false;
    at = image.advance(lineEnd, 2);
    handle->ui32EndTime = ExternalST_DurationTo45Khz(handle->acEndTime);
    return true;
}

// The shared reader handles the text up to the blank line; ReadStamps supplies the part that is
// particular to this format.
i32 ParseSubview2(tagEXTERNALST_INFO* handle) { return extst::ReadBlankEndedEntry(handle, ReadStamps); }

// Passes the same ReadStamps as the parse, so both agree on where an entry's text begins.
i32 SkipSubview2(tagEXTERNALST_INFO* handle, u32 time) {
    return extst::SkipBlankEndedEntries(handle, time, ReadStamps);
}

// Same contract as LastBar, but the separator is the four characters "[br]", so four must be
// dropped at each break.
extst::Break LastBr(char* text) { return {extst::LastOf(text, "[br]", false), 4}; }

// The markup step works on the same buffer that is drawn next, so whatever it changes in the line
// or the handle is in place before the renderer runs.
i32 DrawSubview2Line(tagEXTERNALST_INFO* handle, char* line) {
    ExternalSTCheckFontSUB(handle, line);
    ExternalSTRenderDraw(handle, reinterpret_cast<const u8*>(line));
    return 0;
}

// The decimal digits of [SIZE]; false unless both are digits.
bool TwoDigits(const u8* at, u32* value) {
    // Reads two bytes without a bounds check; the caller must have made sure that both lie inside
    // the image. "18" gives 1 * 10 + 8 = 18, and on false `value` is left untouched.
    if (at[0] < '0' || at[0] > '9' || at[1] < '0' || at[1] > '9') return false;
    *value = static_cast<u32>((at[0] - '0') * 10 + (at[1] - '0'));
    return true;
}

// The first line of the file after its mark; false without a CR LF.
bool CopyHeaderLine(tagEXTERNALST_INFO* handle, const Image& image, const u8** lineEnd) {
    *lineEnd = image.find(handle->pui8Data, "\r\n");
    if (!*lineEnd) return false;
    std::memset(handle->acHeaderLine, 0, sizeof handle->acHeaderLine);
    // The length is in bytes, so a UTF-16 line is copied with both bytes of each unit. A longer
    // line is cut to the buffer less one byte, and the preceding memset keeps that last byte zero.
    // The read position is not moved; the caller steps over the line with `lineEnd`.
    std::size_t n = static_cast<std::size_t>(*lineEnd - handle->pui8Data);
    if (n > sizeof handle->acHeaderLine - 1) n = sizeof handle->acHeaderLine - 1;
    std::memcpy(handle->acHeaderLine, handle->pui8Data, n);
    return true;
}

// `at` moved on by `units`, or the image's end when that lies beyond it.
const u8* AdvanceOrEnd(const Image& image, const u8* at, std::size_t units) {
    // Image::advance gives null for a target beyond the image. Falling back to the end keeps
    // pui8Data a usable pointer for the searches that follow.
    const u8* moved = image.advance(at, units);
    return moved ? moved : image.end;
}

// The ASCII character of the code unit `i` units after `at`, or 0 when it
// lies past the image or is no ASCII character.
char UnitAt(const Image& image, const u8* at, std::size_t i) {
    // Advancing by i + 1 proves that the whole unit fits, then one unit is taken back. With
    // two-byte units and i = 2 this goes to offset 6 and returns to offset 4.
    const u8* unit = image.advance(at, i + 1);
    if (!unit) return 0;
    unit -= image.unit;
    if (!image.utf16()) return static_cast<char>(*unit);
    // The high byte comes first in big-endian and second in little-endian. It must be zero: U+0131
    // has the low byte of '1', and without the check it would pass as that digit.
    const u8 hi = image.encoding == EXTST_ENC_UTF16BE ? unit[0] : unit[1];
    const u8 lo = image.encoding == EXTST_ENC_UTF16BE ? unit[1] : unit[0];
    return hi == 0 && lo < 0x80 ? static_cast<char>(lo) : 0;
}

// Plain comparisons also hold for negative char values, which std::isdigit must not be given.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the line at `at` begins with a stamp's "hh:".
bool StampLine(const Image& image, const u8* at) {
    // "00:" passes and "[FO" does not. UnitAt gives 0 past the image, so a line shorter than three
    // characters at the very end is simply no stamp.
    return IsDigit(UnitAt(image, at, 0)) && IsDigit(UnitAt(image, at, 1)) && UnitAt(image, at, 2) == ':';
}

// The read position moved to the first line from `from` on that begins with
// a stamp, unless it stands at one already: the header step leaves it inside
// the header when no "[FONT]" line ends it, a UTF-16 header is not read at
// all, and a header of one line is passed by one character too many, so the
// first entry would read header text as its start stamp. Unchanged when no
// such line follows.
void ToFirstStamp(tagEXTERNALST_INFO* handle, const u8* from) {
    // The search starts at `from`, which may lie before the present position, so the position can
    // move backwards. With "[BEGIN]", CR LF and "00:00:01.00", passing three characters lands on
    // the second '0'; "0:0" is no stamp, and the search from the second line finds the real start.
    // A null `from` ends the loop at once.
    const Image image(handle);
    if (StampLine(image, handle->pui8Data)) return;
    for (const u8* line = from; line;) {
        if (StampLine(image, line)) {
            handle->pui8Data = line;
            return;
        }
        const u8* lineEnd = image.find(line, "\r\n");
        line = lineEnd ? image.advance(lineEnd, 2) : nullptr;
    }
}

}  // namespace

extern "C" {

// ---- MicroDVD

i32 ExternalSTParse_MicroDvd(tagEXTERNALST_INFO* handle) { return ParseMicroDvd(handle, __func__); }
// Both encodings share one body. Passing __func__ makes the log name the entry point that was
// called and not the shared helper.
i32 ExternalSTParse_MicroDvdUnicode(tagEXTERNALST_INFO* handle) { return ParseMicroDvd(handle, __func__); }
i32 ExternalSTSkip_MicroDvd(tagEXTERNALST_INFO* handle, u32 time45k) {
    return SkipMicroDvd(handle, time45k, __func__);
}
i32 ExternalSTSkip_MicroDvdUnicode(tagEXTERNALST_INFO* handle, u32 time45k) {
    return SkipMicroDvd(handle, time45k, __func__);
}

i32 ExternalSTRender_MicroDvd(tagEXTERNALST_INFO* handle) {
    AppLog("%s: ENTRY\n", __func__);
    // DrawBottomUp takes the text apart with LastBar and has each piece drawn by DrawMicroDvdLine,
    // which reads the style codes of its own piece.
    const i32 result = extst::DrawBottomUp(handle, handle->pui8Text, LastBar, DrawMicroDvdLine);
    AppLog("%s: EXIT\n", __func__);
    return result;
}

// The UTF-16 path hands over just the separator; DrawMicroDvdLine, which works on bytes, takes no
// part.
i32 ExternalSTRender_MicroDvdUnicode(tagEXTERNALST_INFO* handle) {
    return extst::DrawUnicodeLines(handle, "|");
}

// MicroDVD has no header, so the read position is left alone and the first line of the file is
// parsed as the first entry.
i32 ExternalSTParseHeader_MicroDvd(tagEXTERNALST_INFO* handle) {
    ExternalSTCreateFontSet();
    SetDefaultPosition(handle);
    return 0;
}

i32 ExternalSTParseHeader_MicroDvdUnicode(tagEXTERNALST_INFO* handle) {
    // The tables must exist before UTF-16 text can be drawn. When they cannot be made, this
    // returns before bParseInit and the position are set.
    if (ExternalCreateUniTables() != 0) return -1;
    handle->bParseInit = 1;
    SetDefaultPosition(handle);
    return 0;
}

// ---- SubViewer 2

i32 ExternalSTParse_Subview2(tagEXTERNALST_INFO* handle) { return ParseSubview2(handle); }
i32 ExternalSTParse_Subview2Unicode(tagEXTERNALST_INFO* handle) { return ParseSubview2(handle); }
i32 ExternalSTSkip_Subview2(tagEXTERNALST_INFO* handle, u32 time45k) { return SkipSubview2(handle, time45k); }
i32 ExternalSTSkip_Subview2Unicode(tagEXTERNALST_INFO* handle, u32 time45k) {
    return SkipSubview2(handle, time45k);
}

// Lines are split at "[br]" because a CR LF does not separate them in this format's drawing.
i32 ExternalSTRender_Subview2(tagEXTERNALST_INFO* handle) {
    return extst::DrawBottomUp(handle, handle->pui8Text, LastBr, DrawSubview2Line);
}

i32 ExternalSTRender_Subview2Unicode(tagEXTERNALST_INFO* handle) {
    return extst::DrawUnicodeLines(handle, "[br]");
}

// Reads the byte header in a fixed order: title, colour, style, size, font. Each tag is searched
// from the one found before it, so a missing tag is passed over and keeps the handle's value,
// while a tag standing ahead of its predecessor is not found.
i32 ExternalSTParseHeader_Subview2(tagEXTERNALST_INFO* handle) {
    const Image image(handle);
    if (const u8* tag = image.find(handle->pui8Data, "[SUBTITLE]")) handle->pui8Data = tag;
    if (const u8* tag = image.find(handle->pui8Data, "[COLF]")) {
        handle->pui8Data = tag;
        // Two characters ("&H") before the three pairs red, green, blue.
        if (const u8* digits = image.advance(tag, 6 + 2); digits && image.advance(digits, 6)) {
            const char* d = reinterpret_cast<const char*>(digits);
            // "[COLF]&H10A0FF" has its digits at offset 6 + 2 = 8, giving red 16, green 160 and
            // blue 255. The colour is set only when all six digits lie inside the image.
            handle->aui8Color[0] = extst::HexPair(d);
            handle->aui8Color[1] = extst::HexPair(d + 2);
            handle->aui8Color[2] = extst::HexPair(d + 4);
        }
    }
    if (const u8* tag = image.find(handle->pui8Data, "[STYLE]")) {
        handle->pui8Data = tag;
        const u8* value = image.advance(tag, 7);
        if (value && image.advance(value, 2)) {
            // Only the two characters right after the tag are compared, so at most one of the
            // flags is set. Other values leave the flags as they were.
            if (image.startsWith(value, "bd")) handle->bBold = 1;
            if (image.startsWith(value, "it")) handle->bItalic = 1;
            if (image.startsWith(value, "ud")) handle->bUnderline = 1;
        }
    }
    if (const u8* tag = image.find(handle->pui8Data, "[SIZE]")) {
        handle->pui8Data = tag;
        const u8* value = image.advance(tag, 6);
        u32 size = 0;
        // The handle holds twice the file's number: "[SIZE]18" gives 36. A one-digit size fails
        // TwoDigits and the earlier size stays.
        if (value && image.advance(value, 2) && TwoDigits(value, &size)) handle->ui32FontSize = size * 2;
    }
    if (const u8* tag = image.find(handle->pui8Data, "[FONT]")) {
        handle->pui8Data = tag;
        const u8* name = image.advance(tag, 6);
        const u8* lineEnd = image.find(name, "\r\n");
        if (!lineEnd) return -1;
        std::size_t n = static_cast<std::size_t>(lineEnd - name);
        // Names too long for the field are cut, leaving room for the final zero.
        if (n > sizeof handle->acFontName - 1) n = sizeof handle->acFontName - 1;
        std::memset(handle->acFontName, 0, sizeof handle->acFontName);
        std::memcpy(handle->acFontName, name, n);
        // When the font line closes the header, this is the start of the first entry and
        // ToFirstStamp has nothing to do.
        handle->pui8Data = image.advance(lineEnd, 2);
    }
    ExternalSTCreateFontSet();
    SetDefaultPosition(handle);
    return 0;
}

// No header fields are read for UTF-16, so the set-up is the same as for MicroDVD: tables, flag
// and position.
i32 ExternalSTParseHeader_Subview2Unicode(tagEXTERNALST_INFO* handle) {
    return ExternalSTParseHeader_MicroDvdUnicode(handle);
}

i32 ExternalSTCheckFontSUB(tagEXTERNALST_INFO* handle, char* line) {
    if (!line) {
        AppLog("%s: Invalid SPB!\n", __func__);
        return -1;
    }
    extst::TagMarkup(handle, line, false);
    return 0;
}

// ---- SubViewer 1: accepted, shows nothing

i32 ExternalSTParse_Subview1(tagEXTERNALST_INFO* /*handle*/) { return 0; }
// The SubViewer 1 handlers return 0 and touch nothing, so callers see success while text, times
// and read position stay unchanged.
i32 ExternalSTRender_Subview1(tagEXTERNALST_INFO* /*handle*/) { return 0; }
i32 ExternalSTSkip_Subview1(tagEXTERNALST_INFO* /*handle*/, u32 /*time45k*/) { return 0; }
i32 ExternalSTParseHeader_Subview1(tagEXTERNALST_INFO* handle) {
    ExternalSTCreateFontSet();
    SetDefaultPosition(handle);
    return 0;
}

// ---- the dispatchers

i32 ExternalSTParseSUB_Init(tagEXTERNALST_INFO* handle) {
    // A non-zero answer from Refuse ends the call before any slot or global is touched. The slots
    // and genSubType are shared by all handles, so the last file initialised decides the kind.
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    ClearSubSlots();
    // The encoding must be known before the Image is built, because searches and steps depend on
    // its unit size.
    extst::DetectEncoding(handle);
    const Image image(handle);
    const u8* lineEnd = nullptr;
    // Without a CR LF there is no first line to judge, so no kind is chosen and the slots stay
    // empty.
    if (!CopyHeaderLine(handle, image, &lineEnd)) return -1;
    const bool unicode = extst::IsUtf16(handle);
    if (!unicode) {
        // The whole line must match: "[BEGIN]" followed by a space is not taken as SubViewer 2.
        // Whatever matches no known line is treated as MicroDVD.
        const std::string_view line(reinterpret_cast<const char*>(handle->pui8Data),
                                    static_cast<std::size_t>(lineEnd - handle->pui8Data));
        if (line == "[BEGIN]" || line == "[INFORMATION]") {
            handle->pui8Data = AdvanceOrEnd(image, lineEnd, 3);
            genSubType = EXTST_SUB_SUBVIEW2;
            ExternalSTParseHeader_Subview2(handle);
            // `lineEnd` was found before the header step moved the read position, so the search
            // covers every line after the first.
            ToFirstStamp(handle, image.advance(lineEnd, 2));
            gpfnExtST_SubParse = ExternalSTParse_Subview2;
            gpfnExtST_SubDraw = ExternalSTRender_Subview2;
            gpfnExtST_SubSkip = ExternalSTSkip_Subview2;
        } else if (line == "[TITLE]") {
            genSubType = EXTST_SUB_SUBVIEW1;
            ExternalSTParseHeader_Subview1(handle);
            gpfnExtST_SubParse = ExternalSTParse_Subview1;
            gpfnExtST_SubDraw = ExternalSTRender_Subview1;
            gpfnExtST_SubSkip = ExternalSTSkip_Subview1;
        } else {
            genSubType = EXTST_SUB_MICRODVD;
            ExternalSTParseHeader_MicroDvd(handle);
            gpfnExtST_SubParse = ExternalSTParse_MicroDvd;
            gpfnExtST_SubDraw = ExternalSTRender_MicroDvd;
            gpfnExtST_SubSkip = ExternalSTSkip_MicroDvd;
        }
    } else if (image.startsWith(handle->pui8Data, "[BEGIN]") ||
               image.startsWith(handle->pui8Data, "[INFORMATION]")) {
        // UTF-16 SubViewer 2: its header is passed over, not read.
        handle->pui8Data = AdvanceOrEnd(image, lineEnd, 3);
        genSubType = EXTST_SUB_SUBVIEW2;
        ExternalSTParseHeader_Subview2Unicode(handle);
        ToFirstStamp(handle, image.advance(lineEnd, 2));
        gpfnExtST_SubParse = ExternalSTParse_Subview2Unicode;
        gpfnExtST_SubDraw = ExternalSTRender_Subview2Unicode;
        gpfnExtST_SubSkip = ExternalSTSkip_Subview2Unicode;
    } else if (image.startsWith(handle->pui8Data, "[TITLE]")) {
        genSubType = EXTST_SUB_SUBVIEW1;  // SubViewer 1 has no UTF-16 reader
        // The slots are still empty here, so later parse, skip and draw calls answer -1.
        return -1;
    } else {
        genSubType = EXTST_SUB_MICRODVD;
        ExternalSTParseHeader_MicroDvdUnicode(handle);
        gpfnExtST_SubParse = ExternalSTParse_MicroDvdUnicode;
        gpfnExtST_SubDraw = ExternalSTRender_MicroDvdUnicode;
        gpfnExtST_SubSkip = ExternalSTSkip_MicroDvdUnicode;
    }
    handle->bParseInit = 1;
    return 0;
}

// Emptying the slots affects every handle, as they are global; a parse after this needs a new
// parse-init.
i32 ExternalSTParseSUB_UnInit(tagEXTERNALST_INFO* handle) {
    if (!handle) return -5;
    extst::CommonUnInit(handle);
    ClearSubSlots();
    return 0;
}

i32 ExternalSTParseSUB(tagEXTERNALST_INFO* handle) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    return gpfnExtST_SubParse ? gpfnExtST_SubParse(handle) : -1;
}

i32 ExternalSTSkipSUB(tagEXTERNALST_INFO* handle, u32 time45k) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    return gpfnExtST_SubSkip ? gpfnExtST_SubSkip(handle, time45k) : -1;
}

i32 ExternalSTRenderSUB(tagEXTERNALST_INFO* handle) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    if (!handle->pui8Text) {
        AppLog("%s: Invalid bString!\n", __func__);
        return -1;
    }
    const i32 result = gpfnExtST_SubDraw ? gpfnExtST_SubDraw(handle) : -1;
    // The position is restored even when the draw fails or no draw slot is filled.
    extst::RestorePosition(handle);
    return result;
}

// Moves to the first stamp of a stamp-timed file. MicroDVD is timed in frames and has no stamp to
// look for, so it is left alone.
i32 ExternalSTSkipSUBInit(tagEXTERNALST_INFO* handle) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    if (genSubType == EXTST_SUB_MICRODVD) return 0;
    const Image image(handle);
    const u8* colon = image.find(handle->pui8Data, ":");
    if (!colon) return -1;
    // Two characters before the first ':' is the first stamp's hour.
    const std::size_t back = image.bytes(2);
    // With "1", CR LF and "00:00:01", the first ':' is at offset 5 and the position moves to
    // offset 3. In UTF-16 the step back is four bytes. If fewer bytes precede the colon, the
    // position stays, so it cannot move back before its start.
    handle->pui8Data =
        static_cast<std::size_t>(colon - handle->pui8Data) >= back ? colon - back : handle->pui8Data;
    return 0;
}

}  // extern "C"
