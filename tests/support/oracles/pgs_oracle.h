// The PG fixtures' display-set series (tools/fixtures/bdmv/pg/NAME.txt, written
// by bdmv_writer --pg-sets) read back, and ffmpeg's picture of each set: the
// .sup overlaid on a black 1920x1080 RGB picture, one PNG per set, taken
// just after the set's PTS. What a PG decoder draws is compared against
// these pictures. No gtest here, so that the benchmarks can use it too.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "oracles/outside_programs.h"

namespace pgs_oracle {

constexpr int kCanvasWidth = 1920, kCanvasHeight = 1080;

struct Window {
    int id, x, y, width, height;
};
// An object as it shows on the screen (after cropping).
struct Shown {
    int object, window;
    bool forced, cropped;
    int x, y, width, height;
};
// A screen pixel and the palette entry (Y, Cr, Cb, T) it shows.
struct Probe {
    int x, y, entry;
    uint8_t luma, cr, cb, t;
};
struct Set {
    int index;
    uint32_t pts, dts;  // 90 kHz
    std::string state;  // epoch-start, acquisition-point or normal
    bool paletteOnly;
    int palette, version;
    std::vector<Window> windows;
    std::vector<Shown> shown;
    std::vector<Probe> probes;
};
struct Series {
    std::string name;
    int width = 0, height = 0;
    std::string matrix;  // bt709 or bt601
    std::vector<Set> sets;
};

// The fixture folder of the series (below METANAV_FIXTURES_DIR).
inline std::string Folder(const std::string& fixturesDir) { return fixturesDir + "/bdmv/pg"; }

// Throws std::runtime_error naming the file and line of anything it cannot read.
inline Series ReadDescription(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    Series series;
    std::string line, word;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream w(line);
        w >> word;
        bool ok = true;
        const auto expect = [&](const char* literal) {
            std::string got;
            ok = ok && (w >> got) && got == literal;
        };
        if (word == "series") {
            ok = static_cast<bool>(w >> series.name >> series.width >> series.height >> series.matrix);
        } else if (word == "set") {
            Set s{};
            int paletteOnly = 0;
            ok = static_cast<bool>(w >> s.index);
            expect("pts"), ok = ok && (w >> s.pts);
            expect("dts"), ok = ok && (w >> s.dts);
            expect("state"), ok = ok && (w >> s.state);
            expect("palette-only"), ok = ok && (w >> paletteOnly);
            expect("palette"), ok = ok && (w >> s.palette);
            expect("version"), ok = ok && (w >> s.version);
            s.paletteOnly = paletteOnly != 0;
            series.sets.push_back(s);
        } else if (series.sets.empty() && word != "end") {
            ok = false;
        } else if (word == "window") {
            Window v{};
            ok = static_cast<bool>(w >> v.id >> v.x >> v.y >> v.width >> v.height);
            series.sets.back().windows.push_back(v);
        } else if (word == "shown") {
            Shown v{};
            int forced = 0, cropped = 0;
            ok = static_cast<bool>(w >> v.object);
            expect("window"), ok = ok && (w >> v.window);
            expect("forced"), ok = ok && (w >> forced);
            expect("cropped"), ok = ok && (w >> cropped);
            expect("at"), ok = ok && (w >> v.x >> v.y);
            expect("size"), ok = ok && (w >> v.width >> v.height);
            v.forced = forced != 0, v.cropped = cropped != 0;
            series.sets.back().shown.push_back(v);
        } else if (word == "probe") {
            Probe p{};
            int y = 0, cr = 0, cb = 0, t = 0;
            ok = static_cast<bool>(w >> p.x >> p.y >> p.entry >> y >> cr >> cb >> t);
            p.luma = static_cast<uint8_t>(y), p.cr = static_cast<uint8_t>(cr),
            p.cb = static_cast<uint8_t>(cb), p.t = static_cast<uint8_t>(t);
            series.sets.back().probes.push_back(p);
        } else if (word != "end") {
            ok = false;
        }
        if (!ok)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": cannot read '" + line + "'");
    }
    if (series.sets.empty()) throw std::runtime_error(path + ": no display sets");
    return series;
}

// ffmpeg's frame of each set: the frames of a 10 Hz black picture are taken
// at the first one after each PTS (so sets must lie more than 0.1 s apart).
// The overlay runs in RGB, so that no chroma subsampling blurs the colours.
// Returns the PNG paths in set order; on failure none, with the reason in
// *error.
inline std::vector<std::string> RenderSets(const std::string& sup, const Series& series,
                                           const std::string& outDir, std::string* error) {
    if (std::string missing = outside::Missing("ffmpeg"); !missing.empty()) {
        *error = missing;
        return {};
    }
    std::string select;
    int last = -1;
    for (const Set& s : series.sets) {
        const int frame = static_cast<int>(s.pts / 9000) + 1;
        if (frame <= last) {
            *error = "sets " + std::to_string(s.index - 1) + " and " + std::to_string(s.index) +
                     " fall on one frame";
            return {};
        }
        last = frame;
        select += (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(frame) + ")";
    }
    const std::string seconds = std::to_string(last / 10 + 1);
    const std::string pattern = outDir + "/" + series.name + "_%02d.png";
    int status = 0;
    const std::string said = outside::Run(
        "ffmpeg -hide_banner -loglevel error -nostdin -y -copyts -f lavfi -i color=c=black:s=" +
            std::to_string(kCanvasWidth) + "x" + std::to_string(kCanvasHeight) + ":r=10:d=" + seconds +
            " -i '" + sup +
            "' -filter_complex \"[0:v]format=rgb24[b];[b][1:s]overlay=eof_action=pass:format=rgb,select='" +
            select + "'\" -vsync 0 -start_number 0 '" + pattern + "' 2>&1",
        &status);
    if (status != 0) {
        *error = "ffmpeg failed (" + std::to_string(status) + "): " + said;
        return {};
    }
    std::vector<std::string> pngs;
    for (std::size_t i = 0; i < series.sets.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "_%02zu.png", i);
        pngs.push_back(outDir + "/" + series.name + name);
        if (!std::ifstream(pngs.back())) {
            *error = "ffmpeg made no " + pngs.back() + ": " + said;
            return {};
        }
    }
    return pngs;
}

}  // namespace pgs_oracle
