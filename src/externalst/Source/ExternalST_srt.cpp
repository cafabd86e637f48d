// SRT side files (type 3): counter line, time line, text lines, blank line,
// every line ended by CR LF. Byte files get the markup tags; UTF-16 files are
// read through the UTF-16 routines and drawn without markup.
#include <cstring>

#include "externalst/Source/ExternalST_formats.h"
#include "externalst/Source/ExternalST_read.h"
#include "externalst/Source/ExternalST_readers.h"
#include "externalst/Source/ExternalST_render.h"
#include "externalst/Source/ExternalST_util.h"
#include "util/log.h"

namespace {

using extst::Image;

constexpr std::size_t kSrtStampChars = 12;  // hh:mm:ss,mmm

// The byte files' stamps are the 12 characters at a fixed place, cut short
// by the end of the image.
void CopyFixedStamp(const Image& image, const u8* from, char (&field)[EXTST_STAMP_LEN]) {
    // Zeroing the whole field first keeps characters of the previous entry's stamp from surviving
    // behind a shorter copy.
    std::memset(field, 0, sizeof field);
    // `from` must not lie past image.end: the difference would turn negative and wrap to a huge
    // size, and the cut below would no longer work. With 5 bytes left, 5 are copied.
    const std::size_t left = static_cast<std::size_t>(image.end - from);
    std::memcpy(field, from, left < kSrtStampChars ? left : kSrtStampChars);
}

// The counter line, the start stamp, the arrow and the end stamp from `at`,
// which follows each step that succeeds; false at the first thing missing.
bool ReadTimes(tagEXTERNALST_INFO* handle, const Image& image, const u8*& at) {
    // The counter itself is not checked; whatever stands before the first CR LF is passed over.
    const u8* counterEnd = image.find(at, "\r\n");
    if (!counterEnd) return false;
    at = image.advance(counterEnd, 2);
    // In "00:01:02,500 --> 00:01:04,000" the start stamp fills offsets 0 to 11, the arrow stands
    // at 13, and the advance by 4 lands on the end stamp at 17.
    const u8* arrow = image.find(at, "-->");
    if (!arrow) return false;
    if (image.utf16()) {
        if (!extst::CopyStamp(image, at, arrow, handle->acStartTime)) return false;
    } else {
        CopyFixedStamp(image, at, handle->acStartTime);
    }
    const u8* endStamp = image.advance(arrow, 4);  // the arrow and one separator
    if (!endStamp) return false;
    // `at` is the caller's cursor, so it moves only after the null check and never becomes null
    // here.
    at = endStamp;
    // Stored before the end stamp is read: a false return further down leaves the new start time
    // beside the previous entry's end time.
    handle->ui32StartTime = ExternalST_DurationTo45Khz(handle->acStartTime);
    const u8* lineEnd = image.find(at, "\r\n");
    if (!lineEnd) return false;
    if (image.utf16()) {
        // The UTF-16 copy takes everything up to the line end, so text after the stamp counts
        // towards its length; the byte copy stops after 12 characters and ignores the rest.
        if (!extst::CopyStamp(image, at, lineEnd, handle->acEndTime)) return false;
    } else {
        CopyFixedStamp(image, at, handle->acEndTime);
    }
    at = image.advance(lineEnd, 2);
    handle->ui32EndTime = ExternalST_DurationTo45Khz(handle->acEndTime);
    return true;
}

// ReadTimes tells the encodings apart itself, so byte and UTF-16 entries share this one path.
i32 ReadEntry(tagEXTERNALST_INFO* handle) { return extst::ReadBlankEndedEntry(handle, ReadTimes); }

i32 SkipTo(tagEXTERNALST_INFO* handle, u32 time) {
    return extst::SkipBlankEndedEntries(handle, time, ReadTimes);
}

// The 2 is the length of CR LF, the separator to drop at the split.
extst::Break LastLineEnd(char* text) { return {extst::LastOf(text, "\r\n", false), 2}; }

i32 DrawSrtLine(tagEXTERNALST_INFO* handle, char* line) {
    ExternalSTCheckFontSRT(handle, line);
    ExternalSTRenderDraw(handle, reinterpret_cast<const u8*>(line));
    // The renderer's result is dropped, so a line whose style has no font does not make the entry
    // fail.
    return 0;
}

}  // namespace

extern "C" {

i32 ExternalSTParseSRT_Init(tagEXTERNALST_INFO* handle) {
    if (!handle) {
        AppLog("%s: Null pointer!\n", __func__);
        return -5;
    }
    if (!handle->pui8Data) {
        AppLog("%s: Invalid SPB!\n", __func__);
        return -1;
    }
    extst::DetectEncoding(handle);
    // A font failure returns before bParseInit and the default position are set.
    if (extst::CreateFontsFor(handle) != 0) return -1;
    handle->bParseInit = 1;
    handle->i32PosX = EXTST_DEFAULT_POS_X;
    handle->i32PosY = EXTST_DEFAULT_POS_Y;
    return 0;
}

i32 ExternalSTParseSRT_UnInit(tagEXTERNALST_INFO* handle) {
    if (!handle) return -5;
    extst::CommonUnInit(handle);
    return 0;
}

i32 ExternalSTParseSRT(tagEXTERNALST_INFO* handle) {
    if (!handle) {
        AppLog("%s: Null pointer!\n", __func__);
        return -5;
    }
    if (!handle->pui8Data) {
        AppLog("%s: Invalid SPB!\n", __func__);
        return -1;
    }
    if (extst::IsUtf16(handle)) return ExternalSTParseSRTUnicode(handle);
    return ReadEntry(handle);
}

i32 ExternalSTParseSRTUnicode(tagEXTERNALST_INFO* handle) {
    if (!handle) return -5;
    if (!handle->pui8Data) return -1;
    return ReadEntry(handle);
}

i32 ExternalSTRenderSRT(tagEXTERNALST_INFO* handle) {
    if (!handle) {
        AppLog("%s: Null pointer!\n", __func__);
        return -5;
    }
    if (!handle->pui8Data) {
        AppLog("%s: Invalid SPB!\n", __func__);
        return -1;
    }
    if (!handle->pui8Text) {
        AppLog("%s: Invalid bString!\n", __func__);
        return -1;
    }
    const i32 result = extst::IsUtf16(handle)
                           ? ExternalSTRenderSRTUnicode(handle)
                           : extst::DrawBottomUp(handle, handle->pui8Text, LastLineEnd, DrawSrtLine);
    // Runs after a failed draw too, unlike the SSA and SAMI renderers, which return before
    // restoring.
    extst::RestorePosition(handle);
    return result;
}

i32 ExternalSTRenderSRTUnicode(tagEXTERNALST_INFO* handle) {
    if (!handle || !handle->pui8Text) return -1;
    return extst::DrawUnicodeLines(handle, "\r\n");
}

// Unlike the SSA and SAMI skips, this one does not compare the time with the current ui32EndTime
// first; SkipTo gets it directly.
i32 ExternalSTSkipSRT(tagEXTERNALST_INFO* handle, u32 time45k) {
    if (!handle) {
        AppLog("%s: Null pointer!\n", __func__);
        return -5;
    }
    if (!handle->pui8Data) {
        AppLog("%s: Invalid SPB!\n", __func__);
        return -1;
    }
    if (extst::IsUtf16(handle)) return ExternalSTSkipSRTUnicode(handle, time45k);
    return SkipTo(handle, time45k);
}

i32 ExternalSTSkipSRTUnicode(tagEXTERNALST_INFO* handle, u32 time45k) {
    if (!handle) return -5;
    if (!handle->pui8Data) return -1;
    return SkipTo(handle, time45k);
}

// Entries start at the top of the file with no header to pass, so there is no first tag to seek.
i32 ExternalSTSkipSRTInit(tagEXTERNALST_INFO* /*handle*/) { return 0; }

i32 ExternalSTCheckFontSRT(tagEXTERNALST_INFO* handle, char* line) {
    if (!line) {
        AppLog("%s: Invalid SPB!\n", __func__);
        return -1;
    }
    extst::TagMarkup(handle, line, false);
    return 0;
}

}  // extern "C"
