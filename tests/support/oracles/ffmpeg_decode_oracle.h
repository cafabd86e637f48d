// ffmpeg as the oracle of an elementary stream's bytes and of its decode:
// `-c copy` extracts of one stream of a container, the s16le decode of an
// audio file, the first picture of a video file as a PNG, and the measures
// that compare them with what the stand-in wrote (samples of a WAV, the PSNR
// of two pictures). Every call throws std::runtime_error, with ffmpeg's words
// and what to install, when the program is missing or fails.
// No gtest here, so that the benchmarks can use it too.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/png_file.h"
#include "oracles/outside_programs.h"
#include "os/os_types.h"

namespace ffdecode {

inline std::vector<u8> Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `ffmpeg -v error -y ARGUMENTS 'out'` and returns what it wrote.
inline std::vector<u8> FfmpegTo(const std::string& arguments, const std::string& out) {
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty())
        throw std::runtime_error(missing);
    int status = 0;
    const std::string said =
        outside::Run("ffmpeg -nostdin -v error -y " + arguments + " '" + out + "' 2>&1", &status);
    if (status != 0) throw std::runtime_error("ffmpeg " + arguments + " failed: " + said);
    return Slurp(out);
}

// The bytes of one stream of `file` as `-c copy` writes them into the raw
// muxer `format` (mpeg2video, h264, ac3, mp2, ...). `map` picks the stream:
// "0:v:0", or "0:i:0x80" for the stream of that PES id or PID.
inline std::vector<u8> Extract(const std::string& file, const std::string& map, const std::string& format,
                               const std::string& out) {
    return FfmpegTo("-i '" + file + "' -map " + map + " -c copy -f " + format, out);
}

// The samples of an audio file as ffmpeg decodes them: signed 16-bit,
// interleaved, its own rate and channels.
inline std::vector<i16> DecodeS16(const std::string& file, const std::string& out) {
    const std::vector<u8> bytes = FfmpegTo("-i '" + file + "' -f s16le -c:a pcm_s16le", out);
    std::vector<i16> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The first picture of a video file as ffmpeg decodes it, in RGB.
inline pngfile::Rgba FirstPicture(const std::string& file, const std::string& out_png) {
    (void)FfmpegTo("-i '" + file + "' -frames:v 1 -pix_fmt rgb24", out_png);
    return pngfile::Read(out_png);
}

struct Wav {
    u32 rate = 0;
    u16 channels = 0;
    u16 bits = 0;
    u32 data_size = 0;         // as the header says
    std::vector<i16> samples;  // the data chunk, 16-bit files only
};

// A RIFF WAV of the canonical 44-byte header; throws when it is not one.
inline Wav ReadWav(const std::string& path) {
    const std::vector<u8> b = Slurp(path);
    const auto le = [&](size_t at, int n) {
        u32 v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<u32>(b[at + i]) << (8 * i);
        return v;
    };
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVEfmt ", 8) != 0 || std::memcmp(b.data() + 36, "data", 4) != 0)
        throw std::runtime_error(path + " is not a plain RIFF WAV file");
    Wav w;
    w.channels = static_cast<u16>(le(22, 2));
    w.rate = le(24, 4);
    w.bits = static_cast<u16>(le(34, 2));
    w.data_size = le(40, 4);
    if (w.bits == 16) {
        w.samples.resize((b.size() - 44) / 2);
        std::memcpy(w.samples.data(), b.data() + 44, w.samples.size() * 2);
    }
    return w;
}

// The largest difference of two sample runs over the shorter's length.
inline int MaxDifference(const std::vector<i16>& a, const std::vector<i16>& b) {
    int most = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

// The PSNR of two pictures of one size over their red, green and blue (dB;
// infinity when equal, -1 when the sizes differ).
inline double Psnr(const pngfile::Rgba& a, const pngfile::Rgba& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return -1;
    double squares = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {24, 16, 8}) {
            const double d =
                static_cast<double>((a.pixels[i] >> shift) & 0xFF) - ((b.pixels[i] >> shift) & 0xFF);
            squares += d * d;
        }
    const double mse = squares / (static_cast<double>(a.pixels.size()) * 3);
    if (mse == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 / mse);
}

// Where `needle` first occurs in `hay`, or npos.
inline size_t Find(const std::vector<u8>& hay, const std::vector<u8>& needle) {
    if (needle.empty() || needle.size() > hay.size()) return std::string::npos;
    const auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
    return it == hay.end() ? std::string::npos : static_cast<size_t>(it - hay.begin());
}

}  // namespace ffdecode
