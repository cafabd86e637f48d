// ffmpeg's decode of the picture a frame capture at a clip point (45 kHz)
// starts from, as `ffmpeg -ss` finds it: the first picture shown at or after
// the point (the fixture recordings have no B-pictures, so file order is
// display order), scaled to width x height and written as a PNG.
// No gtest here, so that the benchmarks can use it too.
#pragma once

#include <string>
#include <vector>

#include "oracles/ffmpeg_decode_oracle.h"
#include "oracles/ffprobe_key_frames.h"
#include "util/types.h"

namespace m2tsref {

// False when ffprobe (package ffmpeg) cannot list the file's pictures.
inline bool FrameAt(const std::string& m2ts, u64 point, unsigned width, unsigned height, const std::string& png) {
    const auto packets = ffprobe::VideoPackets(m2ts);
    if (!packets) return false;
    size_t picture = 0;
    for (const ffprobe::Packet& p : *packets) {
        if (p.pts / 2 >= point) break;
        ++picture;
    }
    (void)ffdecode::FfmpegTo("-i '" + m2ts + "' -vf 'select=eq(n\\," + std::to_string(picture) + "),scale=" +
                                 std::to_string(width) + ":" + std::to_string(height) +
                                 "' -frames:v 1 -pix_fmt rgb24",
                             png);
    return true;
}

}  // namespace m2tsref
