// The text-subtitle streams that tools/fixtures/bdmv writes (bdmv/subtitles/
// NAME.m2ts) and their descriptions (NAME.txt): what a reader of each stream
// must find, read here without the engine.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace textst_fixture {

// The names double as file stems: Describe(name) opens Dir()/name.txt, so an entry added here
// needs a description of the same name.
inline const char* const kStreams[] = {"styles",      "text-utf-8",   "text-utf-16be", "text-ms_kanji",
                                       "text-euc-kr", "text-gb18030", "text-cn-gb",    "text-big-5"};

inline std::string Dir() { return std::string(METANAV_FIXTURES_DIR) + "/bdmv/subtitles"; }
inline std::string AuxdataRoot() { return std::string(METANAV_FIXTURES_DIR) + "/bdmv/textst"; }

// Reads the whole file in binary. A file that can't be opened throws, so an empty vector means an
// empty file.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path + ": build the 'fixtures' target");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two digits make one byte, so "0A1f" gives 0x0A, 0x1F.
inline std::vector<uint8_t> Hex(const std::string& s) {
    std::vector<uint8_t> out;
    // The dash marks an empty byte string: the fields are split at white space, so an empty one
    // could not be written as a word.
    if (s == "-") return out;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
    return out;
}

struct PaletteEntry {
    int id, y, cr, cb, t;
};
struct RegionStyle {
    int x, y, w, h, background, boxX, boxY, boxW, boxH;
    int flow, hAlign, vAlign, lineSpace, font, fontStyle, fontSize, text, outline, thickness;
};
// Signed changes, the same for every region style.
struct UserStyle {
    int regionX, regionY, fontSize, boxX, boxY, boxW, boxH, lineSpace;
};
struct Code {
    int type, position;
    std::vector<uint8_t> parameters;
};
struct Region {
    int style, forced, continuous, offsetDirection, offsetValue;
    std::vector<uint8_t> utf8;
    std::vector<Code> codes;
};
struct Dialog {
    // 64 bits, because 32 would overflow after about 13 hours of 90 kHz ticks.
    uint64_t start, end;  // 90 kHz
    int paletteUpdate;
    std::vector<PaletteEntry> palette;
    std::vector<Region> regions;
};
struct Description {
    std::string name;
    int charCode = 0;
    std::vector<PaletteEntry> palette;
    std::vector<RegionStyle> styles;
    std::vector<UserStyle> users;
    std::vector<Dialog> dialogs;
};

// Reads the description line by line: the first word picks the record, the remaining words fill
// its fields in a fixed order. Records that belong to a dialog or region carry its index and must
// follow the line that creates it.
inline Description Describe(const std::string& name) {
    std::ifstream in(Dir() + "/" + name + ".txt");
    if (!in)
        throw std::runtime_error("cannot read the description of " + name + ": build the 'fixtures' target");
    Description d;
    std::string line;
    while (std::getline(in, line)) {
        // Cuts a trailing comment. Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream w(line);
        std::string kind;
        // Blank lines and lines holding only a comment yield no word and are skipped.
        if (!(w >> kind)) continue;
        if (kind == "stream") {
            std::string code;
            w >> d.name >> code;
            // Takes the number behind the '=', so "x=3" gives 3. Without an '=', npos + 1 wraps to
            // 0 and the whole word is parsed.
            d.charCode = std::stoi(code.substr(code.find('=') + 1));
        } else if (kind == "palette") {
            PaletteEntry e{};
            w >> e.id >> e.y >> e.cr >> e.cb >> e.t;
            d.palette.push_back(e);
        } else if (kind == "region-style") {
            RegionStyle s{};
            int index;
            w >> index >> s.x >> s.y >> s.w >> s.h >> s.background >> s.boxX >> s.boxY >> s.boxW >> s.boxH >>
                s.flow >> s.hAlign >> s.vAlign >> s.lineSpace >> s.font >> s.fontStyle >> s.fontSize >>
                s.text >> s.outline >> s.thickness;
            // The index on the line is read only to step over it; the style's place in the vector
            // is its order in the file.
            d.styles.push_back(s);
        } else if (kind == "user-style") {
            UserStyle u{};
            int index;
            w >> index >> u.regionX >> u.regionY >> u.fontSize >> u.boxX >> u.boxY >> u.boxW >> u.boxH >>
                u.lineSpace;
            d.users.push_back(u);
        } else if (kind == "dialog") {
            Dialog g{};
            int index;
            std::size_t regions;
            w >> index >> g.start >> g.end >> g.paletteUpdate >> regions;
            d.dialogs.push_back(g);
        } else if (kind == "dialog-palette") {
            PaletteEntry e{};
            int index;
            w >> index >> e.id >> e.y >> e.cr >> e.cb >> e.t;
            // at() throws std::out_of_range when the dialog has not been listed yet, rather than
            // writing outside the vector.
            d.dialogs.at(index).palette.push_back(e);
        } else if (kind == "region") {
            Region r{};
            int index, region;
            w >> index >> region >> r.style >> r.forced >> r.continuous >> r.offsetDirection >> r.offsetValue;
            d.dialogs.at(index).regions.push_back(r);
        } else if (kind == "text") {
            int index, region;
            std::string hex;
            w >> index >> region >> hex;
            d.dialogs.at(index).regions.at(region).utf8 = Hex(hex);
        } else if (kind == "code") {
            int index, region;
            Code c{};
            std::string hex;
            w >> index >> region >> c.type >> c.position >> hex;
            c.parameters = Hex(hex);
            // Codes are appended, so they keep the file's order, while a text line sets its
            // region's one string.
            d.dialogs.at(index).regions.at(region).codes.push_back(c);
        } else {
            // An unknown kind stops the test, so a new kind of record can't be passed over
            // silently.
            throw std::runtime_error("unknown line in the description of " + name + ": " + line);
        }
    }
    return d;
}

// The PES packets of PID 0x1800 back to back, as a preload collects them:
// the payload of each source packet behind its adaptation field, up to the
// first packet without its sync byte.
inline std::vector<uint8_t> CollectPes(std::span<const uint8_t> sourcePackets) {
    std::vector<uint8_t> out;
    // A source packet is 192 bytes: 4 bytes of extra header, then a 188-byte transport packet
    // whose sync byte is p[4]. An incomplete packet at the end is ignored.
    for (std::size_t at = 0; at + 192 <= sourcePackets.size(); at += 192) {
        const uint8_t* p = sourcePackets.data() + at;
        if (p[4] != 0x47) break;
        // The PID is 13 bits: the low 5 of p[5], then p[6], so 0x18 and 0x00 give 0x1800.
        const unsigned pid = (p[5] & 0x1F) << 8 | p[6];
        // Bit 0x10 of p[7] says that the packet has a payload; without it there is nothing to
        // collect.
        if (pid != 0x1800 || !(p[7] & 0x10)) continue;
        // Bit 0x20 announces an adaptation field, whose length byte p[8] doesn't count itself. A
        // length of 7 starts the payload at 16 and leaves 176 bytes; with no field it starts at 8
        // and has 184.
        const std::size_t start = p[7] & 0x20 ? 9 + p[8] : 8;
        // A length of 183 gives a start of 192 and adds nothing; a longer one would point past the
        // packet, so that packet is skipped.
        if (start <= 192) out.insert(out.end(), p + start, p + 192);
    }
    return out;
}

}  // namespace textst_fixture
