// Debian's spuunmux (package dvdauthor) as the oracle of what a program
// stream's sub-picture units hold: it writes each unit's picture to a PNG file
// and an XML script with the unit's place, start and end times and whether it
// is forced, and its verbose listing names each unit's PTS and the commands of
// each display-control sequence.
//
// What the readings allow for:
// - spuunmux draws a pixel with alpha contrast x 17, but its colours are its
//   own: it keeps the colours of a stream's pictures apart from each other, so
//   that a colour does not tell which palette entry the pixel took. A picture
//   is therefore read as areas of one colour each (one per pixel value in it)
//   with the pixel values that each area's alpha allows: those whose contrast
//   gives that alpha. Where two pixel values share a contrast, the test tells
//   them apart by what it sees on the plane, and requires that different
//   areas took different pixel values.
// - The XML times are in hundredths of a second from the stream's first
//   video picture; the PTS and delays of the listing are exact.
// No gtest here, so that the benchmarks can use it too.
#pragma once

#include <string>
#include <vector>

#include "os/os_types.h"

namespace spuunmux {

struct Sequence {
    u32 delay = 0;                      // in 1024 ticks of 90 kHz after the unit's PTS
    std::vector<std::string> commands;  // "start display", "force start display", "end display", ...
};

struct Unit {
    u32 pts = 0;  // 90 kHz
    std::vector<Sequence> sequences;
    bool forced = false;  // forced start display, and force="yes" in the script
    u16 colour = 0;       // set colour: palette indices, emphasis 2 in bits 15-12 ... background in 3-0
    u16 contrast = 0;     // set contrast, same order
    u32 x = 0, y = 0, width = 0, height = 0;  // set display area, as the listing gives it
    double start = 0, end = -1;               // seconds, from the script; end -1 when it has none
    u32 xOffset = 0, yOffset = 0;             // the picture's place, from the script
    // The picture (empty when spuunmux wrote none): pictureWidth x
    // pictureHeight pixels, row by row, each the number of its area; and for
    // each area the pixel values it may hold (bit p for pixel value p).
    u32 pictureWidth = 0, pictureHeight = 0;
    std::vector<u8> areas;
    std::vector<u8> choices;

    // The delay of the first sequence that holds `command`; -1 when none does.
    long DelayOf(const std::string& command) const;
    u8 PaletteIndex(u32 pixelValue) const { return static_cast<u8>(colour >> (4 * pixelValue) & 15); }
    u8 Contrast(u32 pixelValue) const { return static_cast<u8>(contrast >> (4 * pixelValue) & 15); }
};

// Every unit of sub-picture stream `subStream` (0-31) of `path`, extracted in
// `scratchDir`. Throws std::runtime_error, with spuunmux's words and what to
// install, when it cannot.
std::vector<Unit> Read(const std::string& path, const std::string& scratchDir, u32 subStream = 0);

}  // namespace spuunmux
