// spuunmux run as the oracle of a stream's sub-pictures (spuunmux_oracle.h).
#include "oracles/spuunmux_oracle.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "oracles/outside_programs.h"
#include "fixtures/png_file.h"

namespace spuunmux {

// Compares whole names as ParseListing stores them, cut before any '=': "palette" can match,
// "palette=0000" cannot.
long Unit::DelayOf(const std::string& command) const {
    for (const Sequence& s : sequences)
        for (const std::string& c : s.commands)
            if (c == command) return static_cast<long>(s.delay);
    return -1;
}

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("spuunmux: " + what); }

// An absent key gives an empty string, which strtoul in the callers turns into 0.
std::string After(const std::string& line, const std::string& key) {
    const size_t at = line.find(key);
    return at == std::string::npos ? std::string() : line.substr(at + key.size());
}

// The value of attribute `name` in one XML element; empty when absent.
std::string Attribute(const std::string& element, const std::string& name) {
    // The leading space keeps a name from matching the tail of a longer attribute's name. The 3
    // added below covers that space, the '=' and the opening quote.
    const size_t at = element.find(" " + name + "=\"");
    if (at == std::string::npos) return {};
    const size_t from = at + name.size() + 3;
    return element.substr(from, element.find('"', from) - from);
}

// "00:01:02.50" gives 62.5; a clock without all three fields throws.
double Seconds(const std::string& clock) {  // "hh:mm:ss.ff"
    unsigned h = 0, m = 0;
    double s = 0;
    if (std::sscanf(clock.c_str(), "%u:%u:%lf", &h, &m, &s) != 3) Fail("unreadable time '" + clock + "'");
    return h * 3600.0 + m * 60.0 + s;
}

// Lines such as
//   id: 0x20 0x7e 11  tid: 93003
//   	BLK(   84): time offset: 0; next: 108
//   	cmd(   89): palette=0000
//   	cmd(   95): image corner=160,380, size=400,40
std::vector<Unit> ParseListing(const std::string& text) {
    std::vector<Unit> units;
    for (const std::string& line : outside::Lines(text)) {
        // Opens a new unit; the block and command lines that follow belong to it until the next
        // such line. Anything before the first unit is skipped.
        if (line.rfind("id: ", 0) == 0 && line.find("tid: ") != std::string::npos) {
            units.emplace_back();
            units.back().pts = static_cast<u32>(std::strtoul(After(line, "tid: ").c_str(), nullptr, 10));
            continue;
        }
        if (units.empty()) continue;
        Unit& u = units.back();
        // strtoul stops at the ';', so "time offset: 0; next: 108" gives 0.
        if (line.find("BLK(") != std::string::npos) {
            u.sequences.push_back(
                {static_cast<u32>(std::strtoul(After(line, "time offset: ").c_str(), nullptr, 10)), {}});
            continue;
        }
        const size_t cmd = line.find("cmd(");
        if (cmd == std::string::npos || u.sequences.empty()) continue;
        // For the last sample line above, what is "image corner=160,380, size=400,40" and the
        // stored name is "image corner".
        const std::string what = After(line.substr(cmd), "): ");
        u.sequences.back().commands.push_back(what.substr(0, what.find('=')));
        if (what == "force start display") u.forced = true;
        // Hexadecimal, one digit per pixel value, with pixel value 0 in the lowest. If a later
        // sequence sets the palette again, the unit keeps the last one; the same goes for contrast
        // and display area.
        if (what.rfind("palette=", 0) == 0)
            u.colour = static_cast<u16>(std::strtoul(what.c_str() + 8, nullptr, 16));
        if (what.rfind("transparency=", 0) == 0)
            u.contrast = static_cast<u16>(std::strtoul(what.c_str() + 13, nullptr, 16));
        if (what.rfind("image corner=", 0) == 0 &&
            std::sscanf(what.c_str(), "image corner=%u,%u, size=%u,%u", &u.x, &u.y, &u.width, &u.height) != 4)
            Fail("unreadable display area: " + line);
    }
    return units;
}

// Numbers the picture's colours into areas and gives each the pixel values
// whose contrast its alpha shows.
void ReadAreas(Unit& u, const pngfile::Rgba& picture, const std::string& path) {
    // Areas are numbered from 0 in order of first appearance. A colour seen before keeps its
    // number, since emplace leaves an existing entry alone.
    std::map<u32, u8> area;
    u.areas.reserve(picture.pixels.size());
    for (u32 rgba : picture.pixels) {
        const auto [it, added] = area.emplace(rgba, static_cast<u8>(area.size()));
        if (added) {
            u8 choice = 0;
            // Needs the contrast that ParseListing read. Contrast 0-15 times 17 spans alpha 0-255:
            // with contrast 0xFFF0, alpha 255 sets bits 1 to 3 (choice 14) and alpha 0 sets only
            // bit 0 (choice 1).
            for (u32 p = 0; p < 4; ++p)
                if ((rgba & 0xFF) == u.Contrast(p) * 17u) choice |= static_cast<u8>(1 << p);
            char colour[16];
            std::snprintf(colour, sizeof colour, "%08x", rgba);
            if (!choice) Fail(path + ": the colour " + colour + " fits no pixel value of the unit");
            if (area.size() > 4) Fail(path + ": more colours than a unit has, " + colour + " the fifth");
            // Pushed once per new colour, so choices[n] describes area n.
            u.choices.push_back(choice);
        }
        u.areas.push_back(it->second);
    }
}

}  // namespace

// Joins two outputs of one run by position: the nth spu element of the script completes the nth
// unit of the listing. The counts must therefore agree, or times and pictures would land on the
// wrong units.
std::vector<Unit> Read(const std::string& path, const std::string& scratchDir, u32 subStream) {
    if (const std::string missing = outside::Missing("spuunmux"); !missing.empty()) Fail(missing);
    // Named after the stream, so that the pictures of one never pass for another's.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string base = scratchDir + "/spuunmux_" + name + "_" + std::to_string(subStream) + "_";
    int status = 0;
    // Standard error is merged in, so a failure's message carries the program's own words.
    const std::string listing = outside::Run(
        "spuunmux -v 10 -s " + std::to_string(subStream) + " -o '" + base + "' '" + path + "' 2>&1", &status);
    if (status != 0)
        Fail("could not read " + path + ": " + listing + " (" +
             outside::Install(outside::PackageOf("spuunmux")) + ")");
    std::vector<Unit> units = ParseListing(listing);

    // A script that cannot be opened reads as empty, so n stays 0 and the count check at the end
    // throws if the listing named units.
    std::ifstream in(base + ".xml");
    const std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t at = 0, n = 0;
    for (; (at = xml.find("<spu ", at)) != std::string::npos; ++n) {
        const std::string element = xml.substr(at, xml.find('>', at) - at);
        at += element.size();
        if (n >= units.size()) Fail(path + ": the script names more units than the listing");
        Unit& u = units[n];
        u.start = Seconds(Attribute(element, "start"));
        if (const std::string end = Attribute(element, "end"); !end.empty()) u.end = Seconds(end);
        u.xOffset = static_cast<u32>(std::strtoul(Attribute(element, "xoffset").c_str(), nullptr, 10));
        u.yOffset = static_cast<u32>(std::strtoul(Attribute(element, "yoffset").c_str(), nullptr, 10));
        if (Attribute(element, "force") == "yes") u.forced = true;
        const std::string image = Attribute(element, "image");
        // A unit without a picture keeps its areas empty but still counts in n.
        if (image.empty()) continue;
        const std::string png = image[0] == '/' ? image : scratchDir + "/" + image;
        const pngfile::Rgba picture = pngfile::Read(png);
        u.pictureWidth = picture.width;
        u.pictureHeight = picture.height;
        ReadAreas(u, picture, png);
    }
    // Catches a script with too few units; one with too many has already thrown in the loop.
    if (n != units.size())
        Fail(path + ": the listing names " + std::to_string(units.size()) + " units, the script " +
             std::to_string(n));
    return units;
}

}  // namespace spuunmux
