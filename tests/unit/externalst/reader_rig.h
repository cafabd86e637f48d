// A side-file reader driven by hand on one handle, as the engine drives it:
// the file image is a heap copy of exact size without a terminator (so that
// AddressSanitizer catches a read past it), the handle is zeroed with the
// renderer's default style, and the renderer's draws are recorded instead of
// drawn. Text helpers make the UTF-16 forms of a file.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "doubles/externalst_draws.h"
#include "externalst/Source/ExternalST_api.h"
#include "os/os.h"
#include "utf16_units.h"

namespace externalst_test {

// ASCII text (or UTF-16 code units) in a file's encoding, with or without its
// byte-order mark.
inline std::string Utf16(std::u16string_view text, u32 encoding, bool mark = true) {
    const bool be = encoding == EXTST_ENC_UTF16BE;
    const std::string units = extst_units::Utf16Bytes(text, be);
    return mark ? (be ? "\xFE\xFF" : "\xFF\xFE") + units : units;
}
inline std::string Utf16(std::string_view ascii, u32 encoding, bool mark = true) {
    return Utf16(std::u16string(ascii.begin(), ascii.end()), encoding, mark);
}
// UTF-16 bytes of ASCII text without a mark: what a UTF-16 entry's text holds.
inline std::string Units(std::string_view ascii, u32 encoding) { return Utf16(ascii, encoding, false); }

struct ReaderRig {
    explicit ReaderRig(std::string_view file, u32 frameRate = 25000)
        : size(file.size()), image(new u8[file.size() ? file.size() : 1]) {
        std::memcpy(image.get(), file.data(), file.size());
        gpui8ExtSTImage = image.get();
        h.pui8Data = image.get();
        h.ui32DataSize = static_cast<u32>(size);
        h.ui32FrameRate = frameRate;
        h.aui8Color[0] = h.aui8Color[1] = h.aui8Color[2] = 255;
        h.ui32FontSize = EXTST_DEFAULT_FONT_SIZE;
        h.i32PosX = EXTST_DEFAULT_POS_X;
        h.i32PosY = EXTST_DEFAULT_POS_Y;
        std::strcpy(h.acFontName, "arial");
    }
    ~ReaderRig() {
        if (h.pui8Text) OS_MemFree(h.pui8Text);
        gpui8ExtSTImage = nullptr;
    }
    ReaderRig(const ReaderRig&) = delete;
    ReaderRig& operator=(const ReaderRig&) = delete;

    std::string text() const {
        return h.pui8Text ? std::string(reinterpret_cast<const char*>(h.pui8Text), h.ui32TextLen)
                          : std::string();
    }
    // Whether the read position stands at the ASCII text, in the file's encoding.
    bool startsAt(std::string_view ascii) const {
        const bool utf16 = h.ui32Encoding == EXTST_ENC_UTF16LE || h.ui32Encoding == EXTST_ENC_UTF16BE;
        const std::string want = utf16 ? Units(ascii, h.ui32Encoding) : std::string(ascii);
        return left() >= want.size() && std::memcmp(h.pui8Data, want.data(), want.size()) == 0;
    }
    // Bytes of the image left after the read position.
    std::size_t left() const { return size - static_cast<std::size_t>(h.pui8Data - image.get()); }
    const u8* at(std::size_t offset) const { return image.get() + offset; }

    std::size_t size;
    std::unique_ptr<u8[]> image;
    tagEXTERNALST_INFO h{};
    DrawCalls draws;
};

// What a parse read: the times and the text.
struct Parsed {
    u32 start;
    u32 end;
    std::string text;
};

// Every entry the parse operation reads until it fails, then the failure.
template <class Parse>
std::vector<Parsed> ParseAll(ReaderRig& rig, Parse parse, i32* last = nullptr, int limit = 100) {
    std::vector<Parsed> out;
    i32 result = 0;
    while (limit-- > 0 && (result = parse(&rig.h)) == 0)
        out.push_back({rig.h.ui32StartTime, rig.h.ui32EndTime, rig.text()});
    if (last) *last = result;
    return out;
}

inline bool operator==(const Parsed& a, const Parsed& b) {
    return a.start == b.start && a.end == b.end && a.text == b.text;
}
inline std::ostream& operator<<(std::ostream& os, const Parsed& p) {
    return os << "{" << p.start << ", " << p.end << ", \"" << p.text << "\"}";
}

}  // namespace externalst_test
