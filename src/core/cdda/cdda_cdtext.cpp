// The audio CD navigator's CD-Text: the drive's response read once at start,
// and the host's queries for a disc-level item of a pack type or a title.
#include <cstring>

#include "core/cdda/cdda_app_internal.h"
#include "core/cdda/cdda_toc_image.h"
#include "drive/loader.h"
#include "util/log.h"

namespace {

constexpr u32 kTextBytes = 12;  // bytes 4 to 15 of a pack
constexpr u32 kTextOffset = 4;
constexpr u8 kPackTitle = 0x80;
constexpr u8 kPackTypeLast = 0x8F;
// The whole packs the image holds.
constexpr u32 kWholePackBytes = kCddaTocHeaderBytes + (kCddaImageBytes - kCddaTocHeaderBytes) /
                                                          kCddaCDTextPackBytes * kCddaCDTextPackBytes;

// A pack of the image copied out, so that nothing the queries do touches the
// image that every thread reads.
struct Pack {
    u8 bytes[kCddaCDTextPackBytes];
    u8 type() const { return bytes[0]; }
    u8 track() const { return bytes[1]; }
    u32 characterPosition() const { return bytes[3] & 0x0F; }
    const u8* text() const { return bytes + kTextOffset; }
};

// The whole packs inside the response's length, in order.
template <class Visit>
void ForEachPack(Visit visit) {
    const CddaCDText& cdText = CddaAppControl.cdText;
    const u32 length = cdText.length < kWholePackBytes ? cdText.length : kWholePackBytes;
    for (u32 at = kCddaTocHeaderBytes; at + kCddaCDTextPackBytes <= length; at += kCddaCDTextPackBytes) {
        Pack pack;
        std::memcpy(pack.bytes, cdText.image + at, sizeof pack.bytes);
        pack.bytes[16] = 0;
        if (!visit(pack)) return;
    }
}

// Gathers a pack type's disc-level item (packs of track byte 0): a pack at
// character position 0 starts it again, the others go on from its end.
void DiscItemOf(u8 type, char* buffer) {
    u32 gathered = 0;
    ForEachPack([&](const Pack& pack) {
        if (pack.type() != type || pack.track() != 0) return true;
        if (pack.characterPosition() == 0) gathered = 0;
        const u8* text = pack.text();
        for (u32 i = 0; i < kTextBytes && text[i] != 0 && gathered < kCddaCDTextBufferBytes - 1; ++i)
            buffer[gathered++] = static_cast<char>(text[i]);
        buffer[gathered] = 0;
        return true;
    });
}

// The title of a track (0 the disc): items of the title packs counted from
// each pack of track byte 0, each NUL ending one. The copy ends in two NULs.
void TitleOf(u32 track, char* buffer) {
    u32 item = 0, copied = 0;
    bool copying = false;
    ForEachPack([&](const Pack& pack) {
        if (pack.type() != kPackTitle) return item <= track;
        if (pack.track() == 0) item = 0;
        const u8* text = pack.text();
        for (u32 i = 0; i < kTextBytes; ++i) {
            if (item != track) {
                if (text[i] == 0) ++item;
                continue;
            }
            copying = true;
            if (text[i] == 0 || copied >= kCddaCDTextBufferBytes - 2) return false;
            buffer[copied++] = static_cast<char>(text[i]);
        }
        return item <= track;
    });
    // A title cut off by the end of the response still ends in its NULs.
    if (copying) {
        buffer[copied] = 0;
        buffer[copied + 1] = 0;
    }
}

bool IsPackType(u32 type) { return type >= kPackTitle && type <= kPackTypeLast; }

}  // namespace

i32 cddaAppLoadCDText() {
    static const char* const kFn = "cddaAppLoadCDText";
    CddaCDText& cdText = CddaAppControl.cdText;
    u8* header = CddaAppControl.toc.image;
    const auto drive = static_cast<LOADER_HANDLE>(CddaAppControl.drive.load());
    cdText.length = 0;
    std::memset(header, 0, kCddaImageBytes);
    int r =
        LoaderGetTOC(drive, LOADER_TOC_FORMAT_CDTEXT, 1, LOADER_TOC_FORM_MMC, header, kCddaTocHeaderBytes);
    if (r != LOADER_SUCCESS) {
        AppLog("%s(): ERROR (0x%X): LoaderGetTOC failed.\n", kFn, static_cast<u32>(r));
        return -2;
    }
    const u32 dataLength = CddaBigEndian16(header);
    if (dataLength == 0) return -1;
    u32& length = CddaAppControl.toc.size;
    length = dataLength + 2;
    if (length > kCddaImageBytes) {
        AppLog("%s(): WARNING: CD-Text of %u bytes cut to the %u bytes of its whole packs.\n", kFn, length,
               kWholePackBytes);
        length = kWholePackBytes;
    }
    std::memset(cdText.image, 0, sizeof cdText.image);
    r = LoaderGetTOC(drive, LOADER_TOC_FORMAT_CDTEXT, 1, LOADER_TOC_FORM_MMC, cdText.image, length);
    cdText.length = length;
    if (r != LOADER_SUCCESS) {
        AppLog("%s(): ERROR (0x%X): LoaderGetTOC failed.\n", kFn, static_cast<u32>(r));
        return -2;
    }
    return 0;
}

extern "C" i32 CddaAppGetCDText(const u32* request, char* buffer) {
    if (!request || !buffer) return -1;
    const u32 type = request[0], track = request[1];
    if ((type != 0 && !IsPackType(type)) || track > kCddaMaxTrack) return -1;
    const u32 length = CddaAppControl.cdText.length;
    if (length < 3) return -1;
    if (length < 5) return 0;
    if (type != 0)
        DiscItemOf(static_cast<u8>(type), buffer);
    else
        TitleOf(track, buffer);
    return 0;
}
