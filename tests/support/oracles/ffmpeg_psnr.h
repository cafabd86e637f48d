// ffmpeg's `psnr` filter as the judge of a decoded picture: the average PSNR
// (dB) of two pictures of one size over their colour planes, and ffmpeg's own
// decode of a picture scaled to a size, the reference a thumbnail is judged
// against. Throws std::runtime_error with ffmpeg's words when it fails.
// No gtest here, so that the benchmarks can use it too.
#pragma once

#include <limits>
#include <stdexcept>
#include <string>

#include "oracles/ffmpeg_decode_oracle.h"

namespace ffpsnr {

// The first picture of `source` (any file ffmpeg reads; `input` its input
// options, such as a seek) scaled to width x height, written as a PNG.
inline void ScaledReference(const std::string& source, const std::string& input, unsigned width,
                            unsigned height, const std::string& png) {
    (void)ffdecode::FfmpegTo(input + " -i '" + source + "' -frames:v 1 -s " + std::to_string(width) + "x" +
                                 std::to_string(height) + " -pix_fmt rgb24",
                             png);
}

// The average PSNR of two pictures as ffmpeg's psnr filter reports it;
// infinity for equal pictures.
inline double AveragePsnr(const std::string& a, const std::string& b) {
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty())
        throw std::runtime_error(missing);
    int status = 0;
    const std::string said =
        outside::Run("ffmpeg -nostdin -v info -i '" + a + "' -i '" + b +
                         "' -lavfi '[0:v]format=rgb24[x];[1:v]format=rgb24[y];[x][y]psnr' -f null - 2>&1",
                     &status);
    const size_t at = said.find("average:");
    if (status != 0 || at == std::string::npos) throw std::runtime_error("ffmpeg psnr failed: " + said);
    const std::string value = said.substr(at + 8, said.find(' ', at) - at - 8);
    if (value == "inf") return std::numeric_limits<double>::infinity();
    return std::stod(value);
}

}  // namespace ffpsnr
