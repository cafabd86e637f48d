// The clip's fonts, read whole from the disc's AUXDATA folder into memory in
// the order of the clip's font list; the entry number is the font id the
// segments use. All or nothing.
#include <cstdio>

#include "textst/textst.h"
#include "textst/textst_decoder.h"
#include "textst/textst_module.h"
#include "util/log.h"

namespace {

constexpr u32 kFontIdBytes = 5;
// Fonts are read whole into memory; a size above this is no font of a disc.
constexpr u64 kMaxFontBytes = 32u << 20;

// Identifiers become a file name: five ASCII digits only.
bool IsFontId(const u8* id) {
    for (u32 i = 0; i < kFontIdBytes; ++i)
        if (id[i] < '0' || id[i] > '9') return false;
    return true;
}

// The font file into a buffer of host memory; a failure has logged its line.
bool ReadFont(const u8* id, TextSTFont& font) {
    if (!IsFontId(id)) {
        AppLog("TextSTLoadFonts: Invalid font identifier!");
        return false;
    }
    char path[64];
    const int n = std::snprintf(path, sizeof path, "/mnt/cdrom/BDMV/AUXDATA/%.5s.otf",
                                reinterpret_cast<const char*>(id));
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof path) {
        AppLog("TextSTLoadFonts: Font path too long!");
        return false;
    }
    u64 size = 0;
    if (OS_FileSize(path, &size) != 0) {
        AppLog("TextSTLoadFonts() -- Error getting file stats!");
        return false;
    }
    if (size == 0 || size > kMaxFontBytes) {
        AppLog("TextSTLoadFonts: Font file of %llu bytes refused!", static_cast<unsigned long long>(size));
        return false;
    }
    auto* data = static_cast<u8*>(OS_MemAlloc(static_cast<u32>(size)));
    if (!data) {
        AppLog("TextSTLoadFonts: Failed to allocate font buffer!");
        return false;
    }
    u32 file = 0;
    if (OS_FileOpen(path, &file) != 0) {
        AppLog("TextSTLoadFonts: Failed to open otf file!");
        OS_MemFree(data);
        return false;
    }
    u32 got = 0;
    const bool read = OS_FileRead(file, data, static_cast<u32>(size), &got) == 0 && got == size;
    (void)OS_FileClose(file);
    if (!read) {
        AppLog("TextSTLoadFonts: Failed to read font file!");
        OS_MemFree(data);
        return false;
    }
    font = {data, static_cast<u32>(size)};
    return true;
}

}  // namespace

void textstFreeFonts(tag_TextSTInfo* info) {
    (void)TextSTDecoderUnloadFonts();
    for (u32 i = 0; i < info->fontCount; ++i) {
        OS_MemFree(info->fonts[i].data);
        info->fonts[i] = {};
    }
    info->fontCount = 0;
}

extern "C" {

int TextSTLoadFonts(void* handle, const u8* fontList) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (const int refused = textstRefuseOutside(info, TEXTST_STATE_STOPPED, "TextSTLoadFonts"))
        return refused;
    if (!fontList) {
        AppLog("TextSTLoadFonts: Null pointer!");
        return -5;
    }
    textstFreeFonts(info);
    const u8 count = fontList[0];
    for (u32 i = 0; i < count; ++i) {
        if (!ReadFont(fontList + 1 + i * kFontIdBytes, info->fonts[i])) {
            textstFreeFonts(info);
            return -1;
        }
        info->fontCount = i + 1;
    }
    return 0;
}

int TextSTUnloadFonts(void* handle) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (const int refused = textstRefuseOutside(info, TEXTST_STATE_STOPPED, "TextSTUnloadFonts"))
        return refused;
    textstFreeFonts(info);
    return 0;
}

}  // extern "C"
