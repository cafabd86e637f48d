// The stand-in's writer of a caller's ARGB picture as PNG: the words are
// split into bytes here, so the file is the same on any byte order.
#include <png.h>

#include <vector>

#include "decoder/standin_graphics.h"

namespace standin::graphics {

bool WriteArgbPng(const std::string& path, u32 width, u32 height, const u32* argb, std::string& why) {
    if (!argb || width == 0 || height == 0) {
        why = "no picture";
        return false;
    }
    std::vector<u8> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        const u32 w = argb[i];
        rgba[i * 4 + 0] = static_cast<u8>(w >> 16);
        rgba[i * 4 + 1] = static_cast<u8>(w >> 8);
        rgba[i * 4 + 2] = static_cast<u8>(w);
        rgba[i * 4 + 3] = static_cast<u8>(w >> 24);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(),
                                           static_cast<png_int_32>(width * 4), nullptr);
    if (!ok) why = image.message;
    png_image_free(&image);
    return ok != 0;
}

}  // namespace standin::graphics
