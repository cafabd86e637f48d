#include "bd_graphics/bdg_rle.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "util/log.h"

namespace {

constexpr u8 kUncodedPixel = 0xFF;  // what a line's end leaves where codes left no pixel

// One code: an end of line, or a run of `length` pixels of `colour`
// (a single pixel is a run of 1).
struct RleCode {
    bool endOfLine;
    u32 length;
    u8 colour;
};

// The code at `at`, advancing it; false when the source ends inside the code,
// which ends the decoding as a used-up source does.
bool ReadCode(const u8* source, std::size_t length, std::size_t& at, RleCode& code) {
    const auto has = [&](std::size_t n) { return length - at >= n; };
    if (!has(1)) return false;
    if (source[at] != 0) {
        code = {false, 1, source[at]};
        at += 1;
        return true;
    }
    if (!has(2)) return false;
    const u8 flags = source[at + 1];
    const bool longRun = flags & 0x40, coloured = flags & 0x80;
    const std::size_t size = 2 + (longRun ? 1 : 0) + (coloured ? 1 : 0);
    if (!has(size)) return false;
    const u32 runLength = longRun ? u32(flags & 0x3F) << 8 | source[at + 2] : u32(flags & 0x3F);
    const u8 colour = coloured ? source[at + size - 1] : 0;
    code = {!longRun && !coloured && runLength == 0, runLength, colour};
    at += size;
    return true;
}

}  // namespace

bool BdgRleDecode(const char* name, const u8* source, u32 length, u8* destination, u32 expected, u32 pitch,
                  u32 width, u32 height) {
    if ((length != 0 && source == nullptr) || (height != 0 && width != 0 && destination == nullptr)) {
        AppLog("%s(): no source or destination", name);
        return false;
    }
    // Lines closer than their width would overlap and the last one would end
    // past a buffer of pitch x height bytes.
    if (height != 0 && pitch < width) {
        AppLog("%s(): pitch %u below width %u", name, pitch, width);
        return false;
    }
    u32 line = 0, column = 0, produced = 0;
    std::size_t at = 0;
    const auto fillRest = [&] {
        if (column < width)
            std::memset(destination + std::size_t{line} * pitch + column, kUncodedPixel, width - column);
    };
    RleCode code{};
    while (line < height && length != 0) {
        if (!ReadCode(source, length, at, code)) {
            if (column > 0) fillRest();
            break;
        }
        if (code.endOfLine) {
            fillRest();
            ++line;
            column = 0;
            continue;
        }
        if (column >= width) continue;  // past the width: dropped, colour already consumed
        const u32 written = std::min(code.length, width - column);
        u8* at_pixel = destination + std::size_t{line} * pitch + column;
        if (written == 1)
            *at_pixel = code.colour;
        else
            std::memset(at_pixel, code.colour, written);
        column += written;
        produced += written;
    }
    if (produced != expected) {
        AppLog("%s(): incorrect rle decode, data size does not match, %d %d\n", name,
               static_cast<int>(produced), static_cast<int>(expected));
        return false;
    }
    return true;
}
