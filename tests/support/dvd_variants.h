// The manifests that tools/fixtures/make_dvd_variants.sh writes beside its
// DVD-Video variants (dvd_angles/, dvd_badsri.iso, dvd_misauthored.iso):
// absolute sectors, one record a line, '#' lines skipped.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "os/os.h"

namespace dvdvariants {

struct Range {
    u32 first = 0;
    u32 last = 0;
};

struct AngleUnit {
    u32 angle = 0;  // 1 or 2
    u32 index = 0;  // 1.. within the angle
    Range sectors;
    std::vector<u32> navs;
};

struct Angles {
    Range cells[2];                // angle 1, angle 2
    std::vector<AngleUnit> units;  // in disc order: A1 B1 A2 B2 ...
    const AngleUnit& unit(u32 angle, u32 index) const {
        for (const AngleUnit& u : units)
            if (u.angle == angle && u.index == index) return u;
        throw std::out_of_range("no unit " + std::to_string(index) + " of angle " + std::to_string(angle));
    }
    // The angle's NAV pack sectors in play order.
    std::vector<u32> navs(u32 angle) const {
        std::vector<u32> out;
        for (const AngleUnit& u : units)
            if (u.angle == angle) out.insert(out.end(), u.navs.begin(), u.navs.end());
        return out;
    }
};

struct BadSriCase {
    Range cell;
    u32 patchedNav = 0;
    u32 successorNav = 0;
};

struct BadSri {
    BadSriCase confirmed;
    BadSriCase unconfirmed;
};

struct MisauthoredCell {
    u32 value = 0;
    Range cell;
};

struct Misauthored {
    std::vector<MisauthoredCell> cells;
    u32 copySectors = 0;
    std::vector<u32> copyNavs;  // from the cell's first sector
    u32 skipFrom = 0, skipTo = 0;
};

// Each record's words, the manifest's comments left out; throws when the
// file is missing (the fixtures target makes it).
inline std::vector<std::vector<std::string>> ManifestRecords(const std::string& name) {
    const std::string path = std::string(METANAV_FIXTURES_DIR) + "/" + name;
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + " is missing: build the fixtures target");
    std::vector<std::vector<std::string>> records;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> r;
        for (std::string w; words >> w;) r.push_back(w);
        records.push_back(r);
    }
    return records;
}

inline u32 Number(const std::vector<std::string>& r, std::size_t i) {
    if (i >= r.size()) throw std::runtime_error("short manifest record " + r.at(0));
    return static_cast<u32>(std::stoul(r[i]));
}

inline Angles ReadAngles() {
    Angles a;
    for (const auto& r : ManifestRecords("dvd_angles.txt")) {
        if (r[0] == "angle") {
            a.cells[Number(r, 1) - 1] = {Number(r, 2), Number(r, 3)};
        } else if (r[0] == "unit") {
            AngleUnit u{Number(r, 1), Number(r, 2), {Number(r, 3), Number(r, 4)}, {}};
            for (std::size_t i = 5; i < r.size(); ++i) u.navs.push_back(Number(r, i));
            a.units.push_back(u);
        }
    }
    return a;
}

inline BadSri ReadBadSri() {
    BadSri b;
    for (const auto& r : ManifestRecords("dvd_badsri.txt")) {
        const BadSriCase c{{Number(r, 1), Number(r, 2)}, Number(r, 3), Number(r, 4)};
        (r[0] == "confirmed" ? b.confirmed : b.unconfirmed) = c;
    }
    return b;
}

inline Misauthored ReadMisauthored() {
    Misauthored m;
    for (const auto& r : ManifestRecords("dvd_misauthored.txt")) {
        if (r[0] == "cell") {
            m.cells.push_back({Number(r, 1), {Number(r, 2), Number(r, 3)}});
        } else if (r[0] == "copy") {
            m.copySectors = Number(r, 1);
            for (std::size_t i = 2; i < r.size(); ++i) m.copyNavs.push_back(Number(r, i));
        } else if (r[0] == "skip") {
            m.skipFrom = Number(r, 1);
            m.skipTo = Number(r, 2);
        }
    }
    return m;
}

}  // namespace dvdvariants
