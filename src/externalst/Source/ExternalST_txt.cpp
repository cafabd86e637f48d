// Bracketed-text side files (type 0): one entry a line, timed by a start and
// an end frame in braces (kind 0) or square brackets (kind 1). The parse-init
// picks the kind from the file's first character and fills the TXT sub-slots.
#include <cstring>

#include "externalst/Source/ExternalST_formats.h"
#include "externalst/Source/ExternalST_read.h"
#include "externalst/Source/ExternalST_readers.h"
#include "externalst/Source/ExternalST_render.h"
#include "externalst/Source/ExternalST_util.h"
#include "util/log.h"

namespace {

using extst::Image;

using extst::Brackets;
using extst::ReadFrames;
constexpr Brackets kBraces{"{", "}"};
// The bracket pair is all that separates the two kinds in Parse; Skip also takes the line end.
constexpr Brackets kSquare{"[", "]"};

// Serves all four parse entry points. Returns -1 when the frames or the LF are not found and -5
// when the text cannot be replaced; either way pui8Data stays put and the same entry is read again
// next time.
i32 Parse(tagEXTERNALST_INFO* handle, const Brackets& b) {
    const Image image(handle);
    const u8* at = handle->pui8Data;  // moved only when the whole entry is read
    if (!ReadFrames(handle, image, b, at)) return -1;
    const u8* lf = image.find(at, "\n");
    if (!lf) return -1;
    // A CR LF file keeps its CR at the end of the text: only LF ends a line.
    if (!extst::ReplaceText(handle, at, lf)) return -5;
    handle->pui8Data = image.advance(lf, 1);
    return 0;
}

// Keeps the current entry while `time` is before its end, otherwise passes entries until one ends
// later. Only the chosen entry's text is stored. A failure leaves pui8Data unmoved and the state
// at EXTST_PARSE_NEXT.
i32 Skip(tagEXTERNALST_INFO* handle, u32 time, const Brackets& b, const char* lineEnd) {
    handle->ui32ParseState = EXTST_PARSE_NEXT;
    if (time < handle->ui32EndTime) {
        handle->ui32ParseState = EXTST_PARSE_WAITING;
        return 0;
    }
    const Image image(handle);
    // Image::advance counts code units, so the length of the byte string serves both encodings: 1
    // for "\n" and 2 for "\r\n".
    const std::size_t endUnits = std::strlen(lineEnd);
    const u8* at = handle->pui8Data;
    for (;;) {
        if (!ReadFrames(handle, image, b, at)) return -1;
        // An entry ending exactly at `time` counts as over and is passed.
        if (time < handle->ui32EndTime) break;
        const u8* end = image.find(at, lineEnd);
        if (!end) return -1;
        // Moves only the local pointer. The handle's position follows once an entry has been
        // accepted and its text stored.
        at = image.advance(end, endUnits);
    }
    const u8* end = image.find(at, lineEnd);
    if (!end) return -1;
    if (!extst::ReplaceText(handle, at, end)) return -5;
    // The start is needed as 45 kHz time, so the frame text is converted with the handle's frame
    // rate, which must be set by then.
    handle->ui32StartTime = FrameTo45khz(handle->acStartTime, handle->ui32FrameRate);
    handle->pui8Data = image.advance(end, endUnits);
    handle->ui32ParseState = EXTST_PARSE_WAITING;
    return 0;
}

// For "a|b|c" this finds the bar before "c", so the last line comes off first. The pointer is null
// once no bar is left.
extst::Break LastBar(char* text) { return {std::strrchr(text, '|'), 1}; }

i32 DrawTxtLine(tagEXTERNALST_INFO* handle, char* line) {
    // Must run before the draw: it cuts the codes out of this same buffer, and they would
    // otherwise be shown as text.
    ExternalSTCheckFontTXT(handle, line);
    ExternalSTRenderDraw(handle, reinterpret_cast<const u8*>(line));
    return 0;
}

// Both byte kinds draw alike, because the brackets matter only for the frames and are not part of
// the text.
i32 DrawBytes(tagEXTERNALST_INFO* handle) {
    if (!handle || !handle->pui8Text) return -1;
    return extst::DrawBottomUp(handle, handle->pui8Text, LastBar, DrawTxtLine);
}

// Splits at the same '|' but does not go through DrawTxtLine, whose code handling works on bytes.
i32 DrawUnicode(tagEXTERNALST_INFO* handle) {
    if (!handle || !handle->pui8Text) return -1;
    return extst::DrawUnicodeLines(handle, "|");
}

}  // namespace

extern "C" {

i32 ExternalSTParse_Text1(tagEXTERNALST_INFO* handle) { return Parse(handle, kBraces); }
i32 ExternalSTParse_Text2(tagEXTERNALST_INFO* handle) { return Parse(handle, kSquare); }
i32 ExternalSTParse_Text1Unicode(tagEXTERNALST_INFO* handle) { return Parse(handle, kBraces); }
i32 ExternalSTParse_Text2Unicode(tagEXTERNALST_INFO* handle) { return Parse(handle, kSquare); }

i32 ExternalSTRender_Text1(tagEXTERNALST_INFO* handle) { return DrawBytes(handle); }
i32 ExternalSTRender_Text2(tagEXTERNALST_INFO* handle) { return DrawBytes(handle); }
i32 ExternalSTRender_Text1Unicode(tagEXTERNALST_INFO* handle) { return DrawUnicode(handle); }
i32 ExternalSTRender_Text2Unicode(tagEXTERNALST_INFO* handle) { return DrawUnicode(handle); }

// A handle without data gives -1 here, before Skip would search from a null position.
i32 ExternalSTSkip_Text1(tagEXTERNALST_INFO* handle, u32 time45k) {
    return handle->pui8Data ? Skip(handle, time45k, kBraces, "\n") : -1;
}
// The one skip that ends its lines at CR LF, so the found text has no CR.
i32 ExternalSTSkip_Text2(tagEXTERNALST_INFO* handle, u32 time45k) {
    return handle->pui8Data ? Skip(handle, time45k, kSquare, "\r\n") : -1;
}
// Unlike the byte versions, the UTF-16 skips answer 0 when there is no data, so a caller cannot
// take 0 as proof that an entry was found.
i32 ExternalSTSkip_Text1Unicode(tagEXTERNALST_INFO* handle, u32 time45k) {
    return handle->pui8Data ? Skip(handle, time45k, kBraces, "\n") : 0;
}
i32 ExternalSTSkip_Text2Unicode(tagEXTERNALST_INFO* handle, u32 time45k) {
    return handle->pui8Data ? Skip(handle, time45k, kSquare, "\n") : 0;
}

i32 ExternalSTParseTXT_Init(tagEXTERNALST_INFO* handle) {
    if (const i32 refused = extst::Refuse(handle, "ExternalSTParseTXT_Init")) return refused;
    extst::DetectEncoding(handle);
    const Image image(handle);
    // Data too short for one code unit gives null, so `c` becomes 0 and the file is turned down
    // below without a byte being read.
    const u8* first = image.advance(handle->pui8Data, 1) ? handle->pui8Data : nullptr;
    // The low byte of the first code unit: second in memory for big-endian.
    const u8 c = !first ? 0 : handle->ui32Encoding == EXTST_ENC_UTF16BE ? first[1] : first[0];
    const bool unicode = extst::IsUtf16(handle);
    // One character decides the kind, and the encoding then picks the matching set of three
    // handlers. Parse, draw and skip must be changed together, since they have to agree on
    // brackets and text encoding.
    if (c == '{') {
        genTxtType = EXTST_TXT_TEXT1;
        gpfnExtST_TxtParse = unicode ? ExternalSTParse_Text1Unicode : ExternalSTParse_Text1;
        gpfnExtST_TxtDraw = unicode ? ExternalSTRender_Text1Unicode : ExternalSTRender_Text1;
        gpfnExtST_TxtSkip = unicode ? ExternalSTSkip_Text1Unicode : ExternalSTSkip_Text1;
    } else if (c == '[') {
        genTxtType = EXTST_TXT_TEXT2;
        gpfnExtST_TxtParse = unicode ? ExternalSTParse_Text2Unicode : ExternalSTParse_Text2;
        gpfnExtST_TxtDraw = unicode ? ExternalSTRender_Text2Unicode : ExternalSTRender_Text2;
        gpfnExtST_TxtSkip = unicode ? ExternalSTSkip_Text2Unicode : ExternalSTSkip_Text2;
    } else {
        handle->bParseInit = 0;
        AppLog("%s: Not a Known Text Format\n", "ExternalSTParseTXT_Init");
        return -1;
    }
    if (extst::CreateFontsFor(handle) != 0) return -1;
    // Set only after the fonts were made, so a failed font step does not mark the handle as ready.
    handle->bParseInit = 1;
    handle->i32PosX = EXTST_DEFAULT_POS_X;
    handle->i32PosY = EXTST_DEFAULT_POS_Y;
    return 0;
}

i32 ExternalSTParseTXT_UnInit(tagEXTERNALST_INFO* handle) {
    if (!handle) return -5;
    extst::CommonUnInit(handle);
    // Puts the handle back to byte text, so the encoding found for this file does not linger after
    // un-init.
    handle->ui32Encoding = EXTST_ENC_BYTES;
    return 0;
}

i32 ExternalSTParseTXT(tagEXTERNALST_INFO* handle) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    if (!gpfnExtST_TxtParse) {
        AppLog("%s: Invalid File Format!\n", __func__);
        return -1;
    }
    return gpfnExtST_TxtParse(handle);
}

i32 ExternalSTRenderTXT(tagEXTERNALST_INFO* handle) {
    if (const i32 refused = extst::Refuse(handle, __func__, true)) return refused;
    if (!gpfnExtST_TxtDraw) {
        AppLog("%s: Invalid File Format!\n", __func__);
        return -1;
    }
    // The draw's own result is dropped: once a draw slot is filled, the caller gets 0 whether or
    // not the draw succeeded.
    gpfnExtST_TxtDraw(handle);
    extst::RestorePosition(handle);
    return 0;
}

i32 ExternalSTSkipTXT(tagEXTERNALST_INFO* handle, u32 time45k) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    if (!gpfnExtST_TxtSkip) {
        AppLog("%s: Invalid File Format!\n", __func__);
        return -1;
    }
    return gpfnExtST_TxtSkip(handle, time45k);
}

// There is no header to pass; the first character already belongs to the first entry.
i32 ExternalSTSkipTXTInit(tagEXTERNALST_INFO* /*handle*/) { return 0; }

// Takes the leading codes off in place, a backslash first and then a colour. The backslash
// followed by "{C:$0000FF}Hi" sets italic and the colour 0, 0, 255 and leaves "Hi". In the
// opposite order the backslash stays in the text, as it is tested only once.
i32 ExternalSTCheckFontTXT(tagEXTERNALST_INFO* handle, char* line) {
    if (!handle || !line) return 0;
    if (line[0] == '\\') {
        handle->bItalic = 1;
        extst::CutOut(line, line, 1);
    }
    // A colour code is "{C:$", six digits and '}'. One cut short by the end
    // of the line sets nothing and stays as text.
    static constexpr std::size_t kColourCode = 11;
    // The prefix takes 4 characters, so the pairs start at offsets 4, 6 and 8, and the length test
    // keeps these reads inside the string.
    if (std::strncmp(line, "{C:$", 4) == 0 && std::strlen(line) >= kColourCode) {
        handle->aui8Color[0] = extst::HexPair(line + 4);
        handle->aui8Color[1] = extst::HexPair(line + 6);
        handle->aui8Color[2] = extst::HexPair(line + 8);
        extst::CutOut(line, line, kColourCode);
    }
    return 0;
}

}  // extern "C"
