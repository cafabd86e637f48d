// Writes spu_fuzz's seeds made with the unit writer into the folder given:
// subtitles in both forms and in several packet sizes, a forced one, a
// highlighted menu picture, colour changes by line and over time, each
// packet fault, and a full-layer extended unit. The fixtures' spumux units
// join them through make_seeds.sh. Each seed is spu_fuzz's 4-byte header
// (its layout is in spu_fuzz.cpp), then the unit.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/spu_unit_writer.h"

namespace {

using namespace spuunit;

enum : u8 { kLate = 1, kAlternating = 2, kEarly = 3, kShown = 4, kHighlight = 8, kForcedOff = 16 };

void Write(const std::string& dir, const std::string& name, u8 flags, u8 packet, u8 a, u8 b,
           const std::vector<u8>& unit) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    const u8 header[] = {flags, packet, a, b};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(unit.data()), static_cast<std::streamsize>(unit.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const Nibbles colour{3, 2, 1, 0}, contrast{15, 15, 15, 0};
    const Bitmap line = SampleBitmap(600, 40);
    const std::vector<u8> subtitle = DisplayUnit(line, 60, 400, colour, contrast, 120).bytes;
    for (u8 packet : {0, 3, 70})
        Write(dir, "subtitle-" + std::to_string(packet), kShown, packet, 0, 0, subtitle);
    Write(dir, "subtitle-hidden", 0, 70, 0, 0, subtitle);
    Write(dir, "subtitle-late", kShown | kLate, 70, 0, 0, subtitle);
    Write(dir, "subtitle-early", kShown | kEarly, 70, 0, 0, subtitle);
    for (u8 fault = 1; fault <= 5; ++fault)
        Write(dir, "subtitle-fault" + std::to_string(fault), static_cast<u8>(kShown | fault << 5), 3, 0, 0,
              subtitle);
    const std::vector<u8> forced =
        DisplayUnit(line, 60, 400, colour, contrast, 120, Form::kStandard, true).bytes;
    Write(dir, "forced", 0, 70, 0, 0, forced);
    Write(dir, "forced-off", kForcedOff, 70, 0, 0, forced);
    Write(dir, "extended-subtitle", kShown, 70, 0, 0,
          DisplayUnit(SampleBitmap(1600, 60), 160, 960, colour, contrast, 120, Form::kExtended).bytes);

    // A menu picture under a highlight rectangle of (80, 40)-(160, 80).
    Bitmap menu(400, 200, 0);
    menu.Fill(40, 20, 120, 60, 1).Fill(220, 20, 120, 60, 1).Fill(60, 30, 80, 40, 2);
    Write(dir, "menu-highlight", kShown | kHighlight, 70, 10, 10,
          DisplayUnit(menu, 40, 20, colour, contrast, 600, Form::kStandard, true).bytes);

    // Colours changed by line and column, then by a later sequence, then
    // stopped; once on time and once with every other sequence late.
    const std::vector<LineControl> lines = {
        {400, 419, {{60, {4, 5, 6, 7}, {15, 15, 15, 0}}, {300, {8, 9, 10, 11}, {8, 8, 8, 0}}}},
        {420, 439, {{0, {1, 2, 3, 4}, {15, 0, 15, 0}}}},
    };
    const std::vector<u8> changing =
        Unit()
            .PixelData(line)
            .Add(std::move(Sequence(0)
                               .Start()
                               .SetColour(colour)
                               .SetContrast(contrast)
                               .SetDisplayArea(60, 659, 400, 439)
                               .SetPixelDataAddresses()
                               .ChangeColourContrast(lines)))
            .Add(std::move(Sequence(30).SetColour({1, 1, 2, 0}).SetContrast({8, 8, 8, 0})))
            .Add(std::move(Sequence(60).SetDisplayArea(100, 699, 380, 419)))
            .Add(std::move(Sequence(120).Stop()))
            .Build()
            .bytes;
    Write(dir, "line-control", kShown, 70, 0, 0, changing);
    Write(dir, "line-control-alternating", kShown | kAlternating, 70, 0, 0, changing);

    Write(dir, "extended-full-layer", kShown, 255, 0, 0,
          DisplayUnit(SampleBitmap(1920, 1080), 0, 0, colour, contrast, 120, Form::kExtended).bytes);
    return 0;
}
