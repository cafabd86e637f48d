// SAMI side files (type 2): each "<SYNC Start=" opens a block shown from its
// number of milliseconds to the next block's. A blank block ("&nbsp") ends
// the one before it and is not shown. Every block is shown whatever its
// class; byte blocks take the markup tags and reset the colour after each.
#include <cstdlib>
#include <cstring>

#include "externalst/Source/ExternalST_formats.h"
#include "externalst/Source/ExternalST_read.h"
#include "externalst/Source/ExternalST_readers.h"
#include "externalst/Source/ExternalST_render.h"
#include "externalst/Source/ExternalST_util.h"
#include "util/log.h"

namespace {

using extst::Image;

constexpr const char* kSync = "<SYNC Start=";
constexpr std::size_t kSyncUnits = 12;

// A SYNC number from `at` (just past "<SYNC Start=") to its '>' into
// `field`; `at` ends past the '>'.
bool ReadNumber(const Image& image, const u8*& at, char (&field)[EXTST_STAMP_LEN]) {
    const u8* close = image.find(at, ">");
    if (!close || !extst::CopyStamp(image, at, close, field)) return false;
    at = image.advance(close, 1);
    return true;
}

// Steps 1 to 6 of a block from `at`: its start, text and end; `at` ends past
// the next SYNC tag's '>', `nextSync` at that tag's '<'.
i32 ReadBlock(tagEXTERNALST_INFO* handle, const Image& image, const u8*& at, const u8** nextSync) {
    const u8* sync = image.findCase(at, kSync);
    if (!sync) return -1;
    at = image.advance(sync, kSyncUnits);
    if (!ReadNumber(image, at, handle->acStartTime)) return -1;
    const int start = std::atoi(handle->acStartTime);
    handle->ui32StartTime = static_cast<u32>(start < 0 ? 0 : start) * 45u;
    if (!image.find(at, "<P")) return -1;
    const u8* tagEnd = image.find(at, ">");
    if (!tagEnd) return -1;
    const u8* text = image.advance(tagEnd, 1);
    const u8* next = image.findCase(text, kSync);
    if (!next) return -1;
    if (image.startsWith(text, "\r\n") && image.advance(text, 2) <= next) text = image.advance(text, 2);
    const u8* textEnd = next;
    const std::size_t lineEnd = image.bytes(2);
    if (static_cast<std::size_t>(next - text) >= lineEnd && image.startsWith(next - lineEnd, "\r\n"))
        textEnd = next - lineEnd;
    if (!extst::ReplaceText(handle, text, textEnd)) return -5;
    at = image.advance(next, kSyncUnits);
    if (!ReadNumber(image, at, handle->acEndTime)) return -1;
    handle->ui32EndTime = static_cast<u32>(std::atoi(handle->acEndTime)) * 45u;
    *nextSync = next;
    return 0;
}

// Step 7: past a blank block that follows, or back to the next SYNC tag.
bool MoveOn(const Image& image, const u8*& at, const u8* nextSync) {
    const u8* close = image.find(at, ">");
    if (!close) return false;
    if (image.startsWith(close, ">&nbsp")) {
        const u8* lineEnd = image.find(close, "\r\n");
        if (!lineEnd) return false;
        at = image.advance(lineEnd, 2);
    } else {
        at = nextSync;
    }
    return true;
}

i32 Parse(tagEXTERNALST_INFO* handle) {
    const Image image(handle);
    const u8* nextSync = nullptr;
    const u8* at = handle->pui8Data;  // moved only when the whole block is read
    if (const i32 result = ReadBlock(handle, image, at, &nextSync)) return result;
    if (!MoveOn(image, at, nextSync)) return -1;
    handle->pui8Data = at;
    return 0;
}

i32 Skip(tagEXTERNALST_INFO* handle, u32 time) {
    const Image image(handle);
    const u8* at = handle->pui8Data;
    for (;;) {
        const u8* nextSync = nullptr;
        if (const i32 result = ReadBlock(handle, image, at, &nextSync)) return result;
        const bool found = time < handle->ui32EndTime;
        if (!MoveOn(image, at, nextSync)) return -1;
        if (found) break;
    }
    handle->pui8Data = at;
    handle->ui32ParseState = EXTST_PARSE_WAITING;
    return 0;
}

// The separator of a byte block, chosen once: the first that the text holds.
thread_local const char* tSeparator = "\r\n";

extst::Break LastSeparator(char* text) {
    return {extst::LastOf(text, tSeparator, true), std::strlen(tSeparator)};
}

i32 DrawSmiLine(tagEXTERNALST_INFO* handle, char* line) {
    ExternalSTCheckFontSMI(handle, line);
    ExternalSTRenderDraw(handle, reinterpret_cast<const u8*>(line));
    return 0;
}

void ResetAfterBlock(tagEXTERNALST_INFO* handle) {
    extst::RestorePosition(handle);
    handle->aui8Color[0] = handle->aui8Color[1] = handle->aui8Color[2] = 255;
}

}  // namespace

extern "C" {

i32 ExtST_ParseSMIHeader(tagEXTERNALST_INFO* handle) {
    const Image image(handle);
    const u8* head = image.find(handle->pui8Data, "<HEAD>");
    const u8* headEnd = image.find(handle->pui8Data, "</HEAD>");
    if (head && headEnd) handle->pui8Data = image.advance(headEnd, 7);
    return 0;
}

i32 ExternalSTParseSMI_Init(tagEXTERNALST_INFO* handle) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    extst::DetectEncoding(handle);
    const Image image(handle);
    if (!image.find(handle->pui8Data, "<SAMI>")) return -1;
    if (extst::IsUtf16(handle)) {
        if (const u8* body = image.find(handle->pui8Data, "<BODY>")) {
            const u8* after = image.advance(body, 8);  // the tag and its CR LF
            handle->pui8Data = after ? after : image.end;
        }
    } else {
        ExtST_ParseSMIHeader(handle);
        if (image.find(handle->pui8Data, "<BODY>")) {
            // Past a CR LF and "<BODY>" in the usual layout; the parse looks
            // for the first SYNC tag anyway.
            const u8* after = image.advance(handle->pui8Data, 8);
            handle->pui8Data = after ? after : image.end;
        }
    }
    if (extst::CreateFontsFor(handle) != 0) return -1;
    handle->bParseInit = 1;
    handle->i32PosX = EXTST_DEFAULT_POS_X;
    handle->i32PosY = EXTST_DEFAULT_POS_Y;
    return 0;
}

i32 ExternalSTParseSMI_UnInit(tagEXTERNALST_INFO* handle) {
    if (!handle) return -5;
    extst::CommonUnInit(handle);
    return 0;
}

i32 ExtST_ParseSMIData(tagEXTERNALST_INFO* handle) { return Parse(handle); }
i32 ExtST_ParseSMIDataUnicode(tagEXTERNALST_INFO* handle) { return Parse(handle); }

i32 ExternalSTParseSMI(tagEXTERNALST_INFO* handle) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    return extst::IsUtf16(handle) ? ExtST_ParseSMIDataUnicode(handle) : ExtST_ParseSMIData(handle);
}

i32 ExternalSTRenderSMI(tagEXTERNALST_INFO* handle) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    if (!handle->pui8Text) {
        AppLog("%s: Invalid bString!\n", __func__);
        return -1;
    }
    if (extst::IsUtf16(handle)) {
        const i32 result = ExtST_RenderSMIDataUnicode(handle);
        if (result != 0) return result;
        ResetAfterBlock(handle);
        return 0;
    }
    const char* text = reinterpret_cast<const char*>(handle->pui8Text);
    tSeparator = "\r\n";
    for (const char* separator : {"<br>\r\n", "\r\n<br>", "<br>"}) {
        if (strcasestr(text, separator)) {
            tSeparator = separator;
            break;
        }
    }
    const i32 result = extst::DrawBottomUp(handle, handle->pui8Text, LastSeparator, DrawSmiLine);
    if (result != 0) return result;
    ResetAfterBlock(handle);
    return 0;
}

i32 ExtST_RenderSMIDataUnicode(tagEXTERNALST_INFO* handle) {
    if (!handle || !handle->pui8Text) return -1;
    const u8* text = handle->pui8Text;
    const u8* end = text + handle->ui32TextLen;
    const char* separator = "\r\n";
    for (const char* candidate : {"<br>\r\n", "<br>"}) {
        if (ExternalSTCaseSearchStringUTF16(handle->ui32Encoding, text, candidate, end)) {
            separator = candidate;
            break;
        }
    }
    // Chosen without regard to case, split with it: "<BR>" draws one line.
    return extst::DrawUnicodeLines(handle, separator);
}

i32 ExternalSTCheckFontSMI(tagEXTERNALST_INFO* handle, char* line) {
    if (!line) {
        AppLog("%s: Invalid SPB!\n", __func__);
        return -1;
    }
    extst::TagMarkup(handle, line, true);
    return 0;
}

i32 ExternalSTSkipSMIInit(tagEXTERNALST_INFO* handle) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    const Image image(handle);
    const u8* sync = image.findCase(handle->pui8Data, kSync);
    if (!sync) return -1;
    handle->pui8Data = sync;
    return 0;
}

i32 ExternalSTSkipSMI(tagEXTERNALST_INFO* handle, u32 time45k) {
    if (const i32 refused = extst::Refuse(handle, __func__)) return refused;
    handle->ui32ParseState = EXTST_PARSE_NEXT;
    if (extst::IsUtf16(handle)) return ExternalSTSkipSMIUnicode(handle, time45k);
    if (time45k < handle->ui32EndTime) {
        handle->ui32ParseState = EXTST_PARSE_WAITING;
        return 0;
    }
    return Skip(handle, time45k);
}

i32 ExternalSTSkipSMIUnicode(tagEXTERNALST_INFO* handle, u32 time45k) {
    if (!handle) return -5;
    if (!handle->pui8Data) return -1;
    if (time45k < handle->ui32EndTime) {
        handle->ui32ParseState = EXTST_PARSE_WAITING;
        return 0;
    }
    return Skip(handle, time45k);
}

}  // extern "C"
