// The subtitle render attributes of a media item: the default font file,
// then the fonts attached to the media file, read into buffers of their own.
#include <directfb.h>

#include <cstring>

#include "core/stream_video/stream_video_app/external_subtitle.h"
#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "decoder/graphics_dfb_map.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kFontHeight = 48;
constexpr u32 kBoxVerticalMargin = 10;
constexpr u32 kBoxHorizontalMargin = 30;

// White text on an opaque black box, 48 pixels high.
PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES FontEntry(u64 id, u32 source, const void* location, u32 size) {
    PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES e{};
    // The id is split low word first: 0x100000002 gives key[0] = 2 and key[1] = 1.
    e.key[0] = static_cast<u32>(id);
    e.key[1] = static_cast<u32>(id >> 32);
    const u8 text[4] = {255, 255, 255, 255}, box[4] = {255, 0, 0, 0};
    std::memcpy(e.textColour, text, sizeof text);
    std::memcpy(e.boxColour, box, sizeof box);
    dfbmap::FontDescriptionField d{};
    // The flag names the height as the one field of the description that is set.
    d.description.flags = DFDESC_HEIGHT;
    d.description.height = kFontHeight;
    std::memcpy(e.fontDescription, d.bytes, sizeof d.bytes);
    e.boxVerticalPadding = kBoxVerticalMargin;
    e.boxHorizontalPadding = kBoxHorizontalMargin;
    e.fontType = source;
    // Only the pointer is stored. For an in-memory font the entry takes over the buffer, which
    // releaseSubtitleFonts frees later; for a file font it is a path that must not be freed.
    e.fontLocation = location;
    e.fontDataSize = size;
    return e;
}

// The font of one segment in a buffer of its own, or null. A font above
// 8 MiB, or one that leaves the file, is not read.
void* ReadFont(int file, long long fileSize, u64 offset, u64 size) {
    // The offset is compared first so that the subtraction cannot wrap. In a file of 1000 bytes,
    // offset 900 leaves 100, so a size of 200 is refused, while adding offset and size could
    // overflow for huge values. The 8 MiB limit also keeps the later casts of the size to 32 bits
    // lossless.
    if (size == 0 || size > kSubtitleFontMaxBytes || fileSize < 0 || offset > static_cast<u64>(fileSize) ||
        size > static_cast<u64>(fileSize) - offset) {
        AppLog("%s: font of %llu bytes at %llu skipped (file of %lld bytes)\n", __func__,
               static_cast<unsigned long long>(size), static_cast<unsigned long long>(offset), fileSize);
        return nullptr;
    }
    void* buffer = OS_MemAlloc(static_cast<u32>(size));
    if (!buffer) return nullptr;
    unsigned got = 0;
    // A short read counts as a failure, so a truncated font never reaches the list; the buffer is
    // then freed here because no entry owns it yet.
    if (mediaNavSeek(file, 0, static_cast<long long>(offset)) == 0 &&
        mediaNavRead(file, static_cast<unsigned>(size), buffer, &got) == 0 && got == size)
        return buffer;
    OS_MemFree(buffer);
    return nullptr;
}

}  // namespace

void SubtitleFonts::loadSubtitleFonts(void* pe, char* uri, bool isHttp,
                                      const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO& header) {
    if (isHttp) {
        AppLog("%s: subtitles not support for http! \n", __func__);
        return;
    }
    // Has to come before the defaults are fetched: that call is given the whole of attributes_,
    // and the list holds the only pointers to the previous item's buffers.
    releaseSubtitleFonts();
    if (PEiConfigureGetDefaultSubtitleRenderAttributes(&attributes_) != 0) {
        AppLog(" *** StreamVideoApp::loadSubtitleFonts: PEiConfigureGetDefaultSubtitleRenderAttributes failed");
        return;
    }
    attributes_.fonts[attributes_.count++] = FontEntry(0, PE_ICONFIGURE_SUBTITLE_FONT_FILE, kSubtitleDefaultFont, 0);

    int file = 0;
    if (uri && mediaNavOpen(uri, &file) == 0) {
        long long fileSize = -1;
        // With a size of -1 ReadFont refuses every segment, which leaves the default font alone.
        if (mediaNavSize(file, &fileSize) != 0) fileSize = -1;
        const u32 segments = header.segmentCount < PE_MEDIA_MAX_SEGMENTS ? header.segmentCount : PE_MEDIA_MAX_SEGMENTS;
        for (u32 i = 0; i < segments && attributes_.count < PE_ICONFIGURE_SUBTITLE_FONT_ENTRIES; ++i) {
            const _tagPE_ICONFIGURE_MEDIA_SEGMENT& s = header.segments[i];
            if (s.type != PE_ICONFIGURE_MEDIA_SEGMENT_FONT) continue;
            const u64 id = s.value[0], offset = s.value[1], size = s.value[2];
            // A font that could not be read takes up no entry, so the list stays dense and the
            // loop goes on with the next segment.
            if (void* font = ReadFont(file, fileSize, offset, size))
                attributes_.fonts[attributes_.count++] =
                    FontEntry(id, PE_ICONFIGURE_SUBTITLE_FONT_IN_MEMORY, font, static_cast<u32>(size));
        }
        mediaNavClose(file);
    }
    // Reached even when the media file did not open, so the default font is still installed. After
    // a failure here the buffers stay with attributes_ until the next release.
    if (PEiConfigureSetSubtitleRenderAttributes(pe, &attributes_) != 0)
        AppLog(" *** StreamVideoApp::loadSubtitleFonts: PEiConfigureSetSubtitleRenderAttributes failed");
}

void SubtitleFonts::releaseSubtitleFonts() {
    const u32 used =
        attributes_.count < PE_ICONFIGURE_SUBTITLE_FONT_ENTRIES ? attributes_.count : PE_ICONFIGURE_SUBTITLE_FONT_ENTRIES;
    for (u32 i = 0; i < used; ++i) {
        PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& e = attributes_.fonts[i];
        // The default font's location is a string constant, so the type has to be checked before
        // anything is freed.
        if (e.fontType == PE_ICONFIGURE_SUBTITLE_FONT_IN_MEMORY && e.fontLocation)
            OS_MemFree(const_cast<void*>(e.fontLocation));
        // Clearing the entry drops the freed pointer, so a second release, such as the
        // destructor's after an explicit one, finds nothing to free.
        e = PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES{};
    }
    attributes_.count = 0;
}
