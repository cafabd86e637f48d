/*
 * Decodes a PNG file through libpng's simplified API and packs each pixel's four bytes into one
 * u32.
 */
#include "png_file.h"

#include <png.h>

#include <stdexcept>

namespace pngfile {

Rgba Read(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error(path + ": " + image.message);
    // Must precede the sizing of the buffer, as PNG_IMAGE_SIZE depends on the format.
    image.format = PNG_FORMAT_RGBA;
    std::vector<u8> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error(path + ": " + image.message);
    }
    Rgba out{image.width, image.height, std::vector<u32>(static_cast<size_t>(image.width) * image.height)};
    // Bytes 12 34 56 80 (hex) become 0x12345680, so alpha is the low byte.
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = static_cast<u32>(bytes[4 * i]) << 24 | static_cast<u32>(bytes[4 * i + 1]) << 16 |
                        static_cast<u32>(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
    return out;
}

}  // namespace pngfile
