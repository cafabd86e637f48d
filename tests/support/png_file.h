// PNG files read back whole as 8-bit RGBA, for the oracles' pictures and the
// planes the stand-in writes. No gtest here, so that the benchmarks can use it too.
#pragma once

#include <string>
#include <vector>

#include "os/os_types.h"

namespace pngfile {

struct Rgba {
    u32 width = 0;
    u32 height = 0;
    std::vector<u32> pixels;  // 0xRRGGBBAA, row by row
};

// Throws std::runtime_error with libpng's complaint when the file cannot be read.
Rgba Read(const std::string& path);

}  // namespace pngfile
