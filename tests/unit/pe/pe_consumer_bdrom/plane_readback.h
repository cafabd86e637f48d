// What a graphics plane of the stand-in shows, read back as a PNG picture
// once the decoders' flip timers have run, and how much of it is drawn.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "decoder/standin_graphics.h"
#include "os/os.h"
#include "fixtures/png_file.h"

namespace bdromrig {

// What view 1 of the layer shows once the flip timer has run.
inline pngfile::Rgba Plane(bdvd_dfb_ext_layer_kind kind, const std::string& name) {
    OS_TaskDelayMsec(300);
    const std::string path =
        ::testing::TempDir() + "/bdrom_plane_" + std::to_string(getpid()) + "_" + name + ".png";
    EXPECT_TRUE(standin::graphics::WriteLayerPng(kind, 1, path));
    pngfile::Rgba plane = pngfile::Read(path);
    std::remove(path.c_str());
    return plane;
}

// Pixels that are not fully transparent.
inline size_t Inked(const pngfile::Rgba& plane) {
    return static_cast<size_t>(
        std::count_if(plane.pixels.begin(), plane.pixels.end(), [](u32 rgba) { return (rgba & 0xFF) != 0; }));
}

}  // namespace bdromrig
