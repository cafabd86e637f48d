// What the end-to-end sub-picture tests share: the fixtures' sub-picture
// stream through the real demultiplexer, and the plane as the stand-in
// writes it to a PNG file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "decoder/standin_graphics.h"
#include "demux/demux.h"
#include "rigs/demux_run.h"
#include "fixtures/media_files.h"
#include "fixtures/png_file.h"
#include "unit/spu/spu_stream_rig.h"

namespace spufixture {

inline std::string Fixture(const char* name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

inline std::string Hex(u32 v) {
    char s[16];
    std::snprintf(s, sizeof s, "%08x", v);
    return s;
}

// The sub-picture output of the real demultiplexer over the whole file, as
// the packets that the consumer hands the decoder.
inline std::vector<SpuStreamRig::Packet> SubPicturePackets(const std::string& path) {
    const std::vector<u8> input = media::ReadFile(path);
    const demuxrun::Result run =
        demuxrun::Run(input, demuxrun::EvenCuts(input.size(), 2048), DEMUX_STREAM_MPEG2,
                      {{0, 0, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_BYPASS, 32},
                       {0xBD, 0x20, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_SUBPICTURE, 64}});
    EXPECT_EQ(run.error, "");
    std::vector<SpuStreamRig::Packet> packets;
    u64 at = 0;
    for (const demuxrun::Delivery& d : run.outputs[1].deliveries) {
        const auto from = run.outputs[1].bytes.begin() + static_cast<long>(at);
        packets.push_back(
            {.bytes = {from, from + d.length}, .timestamped = d.timestampValid == 1, .pts = d.timestamp});
        at += d.length;
    }
    return packets;
}

using Plane = standin::graphics::LayerPixels;

// What the sub-picture layer shows, as the stand-in writes it to a PNG file.
inline Plane Shown() {
    const std::string path = media::Scratch().path() + "/spu_plane.png";
    EXPECT_TRUE(standin::graphics::WriteLayerPng(bdvd_dfb_ext_layer_subpicture, 1, path));
    const pngfile::Rgba png = pngfile::Read(path);
    Plane plane{png.width, png.height, std::vector<u32>(png.pixels.size())};
    for (size_t i = 0; i < png.pixels.size(); ++i) plane.argb[i] = png.pixels[i] >> 8 | png.pixels[i] << 24;
    return plane;
}

inline testing::AssertionResult Transparent(const Plane& plane) {
    for (u32 i = 0; i < plane.argb.size(); ++i)
        if (plane.argb[i] >> 24 != 0)
            return testing::AssertionFailure() << "pixel (" << i % plane.width << "," << i / plane.width
                                               << ") is not transparent: " << Hex(plane.argb[i]);
    return testing::AssertionSuccess();
}

}  // namespace spufixture
