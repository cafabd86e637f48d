// The manifests that tools/fixtures/make_dvd_variants.sh writes beside its
// DVD-Video variants (dvd_angles/, dvd_badsri.iso, dvd_misauthored.iso,
// dvd_playmodes.iso, dvd_menulangs.iso, dvd_parental.iso,
// dvd_parental_nocountry.iso, dvd_menu2_forced.iso, dvd_angletitle.iso,
// dvd_angletitle_nsml.iso), and make_dvd.sh's dvd_menu2.txt:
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

// The units of both angles share one list, so that their interleaving on the disc is kept; unit()
// and navs() pick one angle out of it.
struct Angles {
    Range cells[2];                // angle 1, angle 2
    std::vector<AngleUnit> units;  // in disc order: A1 B1 A2 B2 ...
    // The reference points into units, so it holds only while this object lives and the list is
    // not changed. An unknown pair throws.
    const AngleUnit& unit(u32 angle, u32 index) const {
        for (const AngleUnit& u : units)
            if (u.angle == angle && u.index == index) return u;
        throw std::out_of_range("no unit " + std::to_string(index) + " of angle " + std::to_string(angle));
    }
    // The angle's NAV pack sectors in play order.
    std::vector<u32> navs(u32 angle) const {
        // Play order within an angle follows from the disc order of units: with A1 {10, 20}, B1
        // {30} and A2 {40}, angle 1 gives 10, 20, 40. An angle without units gives an empty list,
        // where unit() would throw.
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

// Gathers three kinds of record: the cells, the copy's length with its NAV packs, and the pair of
// sectors of the skip.
struct Misauthored {
    std::vector<MisauthoredCell> cells;
    u32 copySectors = 0;
    std::vector<u32> copyNavs;  // from the cell's first sector
    u32 skipFrom = 0, skipTo = 0;
};

struct PlaybackMode {
    std::string kind;  // "random" or "shuffle"
    u32 title = 0, vts = 0, pgcn = 0;
    u32 value = 0;  // the PGC's playback-mode byte
};

struct PatchedByte {
    u32 sector = 0, byte = 0, value = 0;
};

struct PlaybackModes {
    std::vector<PlaybackMode> modes;
    std::vector<PatchedByte> patches;  // IFO and BUP
};

struct MenuLanguageUnit {
    u32 index = 0;  // 1..9
    std::string language;
    u32 start = 0;  // byte in the table
};

struct MenuLanguages {
    std::vector<u32> tableSectors;  // VIDEO_TS.IFO's, then VIDEO_TS.BUP's
    std::vector<MenuLanguageUnit> units;
};

struct ParentalPgc {
    std::string domain;  // "vmgm" or "title"
    u32 vts = 0, pgcn = 0, blockMode = 0, blockType = 0, mask = 0;
};

struct Parental {
    u32 ptlMaitSector = 0;               // within VIDEO_TS.IFO
    // The position here is the country index that masks uses.
    std::vector<std::string> countries;  // in table order
    // masks[country][level - 1][column]: column 0 the VMG, then each title set.
    std::vector<std::vector<std::vector<u32>>> masks;
    std::vector<ParentalPgc> pgcs;
};

struct MenuButton {
    u32 number = 0;  // 1..
    std::string name;
    u32 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    u32 up = 0, down = 0, left = 0, right = 0;  // button numbers
    bool autoAction = false;
    u32 title = 0;  // the title its command jumps to
};

struct PgcStill {
    u32 title = 0, seconds = 0;
};

struct Menu2 {
    std::vector<MenuButton> buttons;  // in number order
    std::vector<PgcStill> stills;
};

struct ForcedActivate {
    u32 button = 0;
    u32 selectEndPtm = 0, seconds = 0;  // after the menu's first VOBU
    std::vector<u32> patchedNavs;       // absolute sectors
};

struct AngleCell {
    u32 category = 0;  // the cell's first category byte
    u32 first = 0, firstIlvuEnd = 0, lastVobuStart = 0, last = 0;
};

// Sectors relative to the title VOBs, as the tables hold them.
struct AngleTitle {
    // Stays false unless the manifest has a seamless record whose number is 1.
    bool seamless = false;
    AngleCell cells[2];
    Angles block;  // its units; cells[] of the block are the angles' ranges
    std::vector<u32> timeMap;
};

// Each record's words, the manifest's comments left out; throws when the
// file is missing (the fixtures target makes it).
inline std::vector<std::vector<std::string>> ManifestRecords(const std::string& name) {
    // The directory is a macro set by the build, so the tests find the manifests whatever
    // directory they run in.
    const std::string path = std::string(METANAV_FIXTURES_DIR) + "/" + name;
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + " is missing: build the fixtures target");
    std::vector<std::vector<std::string>> records;
    for (std::string line; std::getline(in, line);) {
        // Only a '#' in the first column marks a comment; later in a line it is part of an
        // ordinary word.
        if (line.empty() || line[0] == '#') continue;
        // Words are split at white space, so a name in a manifest cannot hold a space, and runs of
        // spaces count as one.
        std::istringstream words(line);
        std::vector<std::string> r;
        for (std::string w; words >> w;) r.push_back(w);
        records.push_back(r);
    }
    return records;
}

// Reads word i as a decimal number, word 0 being the record's kind. Asking for word 3 of "cell 7
// 100" throws with "short manifest record cell"; a word that does not start as a number makes
// stoul throw instead.
inline u32 Number(const std::vector<std::string>& r, std::size_t i) {
    if (i >= r.size()) throw std::runtime_error("short manifest record " + r.at(0));
    return static_cast<u32>(std::stoul(r[i]));
}

inline Angles ReadAngles() {
    Angles a;
    // The range-for keeps the returned records alive for the whole loop, so r may be a reference.
    // Records of a kind not named below are passed over.
    for (const auto& r : ManifestRecords("dvd_angles.txt")) {
        if (r[0] == "angle") {
            // Angles count from 1 in the manifest and from 0 in the array.
            a.cells[Number(r, 1) - 1] = {Number(r, 2), Number(r, 3)};
        } else if (r[0] == "unit") {
            AngleUnit u{Number(r, 1), Number(r, 2), {Number(r, 3), Number(r, 4)}, {}};
            // All words after the fifth are NAV sectors, as many as the line has: "unit 2 1 500
            // 540 500 520" is unit 1 of angle 2, sectors 500 to 540, with navs 500 and 520.
            for (std::size_t i = 5; i < r.size(); ++i) u.navs.push_back(Number(r, i));
            a.units.push_back(u);
        }
    }
    return a;
}

inline BadSri ReadBadSri() {
    BadSri b;
    for (const auto& r : ManifestRecords("dvd_badsri.txt")) {
        // The numbers are read before the kind is looked at, so each record here needs all four of
        // them.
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
            // Word 1 is the length, so the NAV list begins at word 2: "copy 30 0 12" gives
            // copySectors 30 and copyNavs 0 and 12.
            for (std::size_t i = 2; i < r.size(); ++i) m.copyNavs.push_back(Number(r, i));
        } else if (r[0] == "skip") {
            m.skipFrom = Number(r, 1);
            m.skipTo = Number(r, 2);
        }
    }
    return m;
}

inline PlaybackModes ReadPlaybackModes() {
    PlaybackModes p;
    for (const auto& r : ManifestRecords("dvd_playmodes.txt")) {
        if (r[0] == "mode") {
            // The braces fill the members in declaration order, so reordering the struct would
            // silently move values. "mode shuffle 2 1 3 130" gives title 2, vts 1, pgcn 3, value
            // 130. A missing kind throws std::out_of_range from at(), not Number's error.
            p.modes.push_back({r.at(1), Number(r, 2), Number(r, 3), Number(r, 4), Number(r, 5)});
        } else if (r[0] == "patch") {
            p.patches.push_back({Number(r, 1), Number(r, 2), Number(r, 3)});
        }
    }
    return p;
}

inline MenuLanguages ReadMenuLanguages() {
    MenuLanguages m;
    for (const auto& r : ManifestRecords("dvd_menulangs.txt")) {
        if (r[0] == "table") {
            // Appended as met, so the IFO comes before the BUP only because the manifest lists
            // them that way.
            m.tableSectors.push_back(Number(r, 1));
        } else if (r[0] == "unit") {
            m.units.push_back({Number(r, 1), r.at(2), Number(r, 3)});
        }
    }
    return m;
}

// name: "dvd_parental.txt" or "dvd_parental_nocountry.txt".
inline Parental ReadParental(const std::string& name) {
    Parental p;
    for (const auto& r : ManifestRecords(name)) {
        if (r[0] == "ptl_mait") {
            p.ptlMaitSector = Number(r, 1);
        } else if (r[0] == "country") {
            // The country's own number in word 1 is not read; its place comes from the order of
            // the records, which therefore has to match the numbers in the mask records.
            p.countries.push_back(r.at(2));
        } else if (r[0] == "mask") {
            const u32 country = Number(r, 1), level = Number(r, 2);
            // Grows the table to reach this country, giving each new one eight empty levels, so
            // mask records may come in any country order.
            if (p.masks.size() <= country) p.masks.resize(country + 1, std::vector<std::vector<u32>>(8));
            // "mask 1 8 5 6" puts 5 in masks[1][7][0] and 6 in masks[1][7][1]. Levels count from
            // 1; a level outside 1 to 8 makes at() throw, level 0 too, since the unsigned
            // subtraction wraps to a huge index.
            for (std::size_t i = 3; i < r.size(); ++i) p.masks[country].at(level - 1).push_back(Number(r, i));
        } else if (r[0] == "pgc") {
            p.pgcs.push_back({r.at(1), Number(r, 2), Number(r, 3), Number(r, 4), Number(r, 5), Number(r, 6)});
        }
    }
    return p;
}

// name: "dvd_angletitle.txt" or "dvd_angletitle_nsml.txt".
inline AngleTitle ReadAngleTitle(const std::string& name) {
    AngleTitle t;
    for (const auto& r : ManifestRecords(name)) {
        if (r[0] == "seamless") {
            t.seamless = Number(r, 1) == 1;
        } else if (r[0] == "cell") {
            const u32 n = Number(r, 1);
            if (n < 1 || n > 2) throw std::runtime_error("no cell " + std::to_string(n) + " in " + name);
            // One record fills both views of the cell. "cell 1 85 0 40 200 260" sets category 85,
            // first 0, firstIlvuEnd 40, lastVobuStart 200 and last 260, and the block's range for
            // angle 1 becomes 0 to 260.
            t.cells[n - 1] = {Number(r, 2), Number(r, 3), Number(r, 4), Number(r, 5), Number(r, 6)};
            t.block.cells[n - 1] = {Number(r, 3), Number(r, 6)};
        } else if (r[0] == "unit") {
            AngleUnit u{Number(r, 1), Number(r, 2), {Number(r, 3), Number(r, 4)}, {}};
            for (std::size_t i = 5; i < r.size(); ++i) u.navs.push_back(Number(r, i));
            t.block.units.push_back(u);
        } else if (r[0] == "time_map") {
            for (std::size_t i = 1; i < r.size(); ++i) t.timeMap.push_back(Number(r, i));
        }
    }
    return t;
}

inline Menu2 ReadMenu2() {
    Menu2 m;
    for (const auto& r : ManifestRecords("dvd_menu2.txt")) {
        if (r[0] == "button") {
            // Thirteen words, in the order of MenuButton's members: both x values, both y values,
            // then the four neighbours. "button 1 play 10 100 20 60 3 2 1 1 0 4" has down 2, no
            // auto action and jumps to title 4.
            m.buttons.push_back({Number(r, 1), r.at(2), Number(r, 3), Number(r, 4), Number(r, 5),
                                 Number(r, 6), Number(r, 7), Number(r, 8), Number(r, 9), Number(r, 10),
                                 Number(r, 11) == 1, Number(r, 12)});
        } else if (r[0] == "pgc_still") {
            m.stills.push_back({Number(r, 1), Number(r, 2)});
        }
    }
    return m;
}

inline ForcedActivate ReadForcedActivate() {
    ForcedActivate f;
    for (const auto& r : ManifestRecords("dvd_menu2_forced.txt")) {
        if (r[0] == "forced") {
            f.button = Number(r, 1);
        } else if (r[0] == "select_end") {
            f.selectEndPtm = Number(r, 1);
            f.seconds = Number(r, 2);
        } else if (r[0] == "patch") {
            // Each patch record adds one sector, while a repeated forced or select_end record
            // would replace the earlier values.
            f.patchedNavs.push_back(Number(r, 1));
        }
    }
    return f;
}

}  // namespace dvdvariants
