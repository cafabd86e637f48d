// A small writer of clip-information files for the tests: each section is
// built from a plain description, the sections are laid out in a chosen
// order, and the layout tells where each one landed so that a test can cut
// or damage exactly one of them.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "util/types.h"

namespace clpi_writer {

// Builds clip-information images in memory, with every multi-byte number written high byte first.
// Build writes the 40-byte header, calls one function per section, appends the bytes it gets back
// and patches the section's start into the header. The section functions work on their own buffer:
// they write a zero length, append the body, then set the length to the buffer's size less its own
// four bytes. Addresses inside a section therefore count from that section or from a structure in
// it, not from the file. A Layout, when given, receives the byte range of each section placed.
struct Bytes {
    std::vector<u8> v;
    Bytes& b8(u32 x) {
        v.push_back(static_cast<u8>(x));
        return *this;
    }
    // b8 keeps the low eight bits, so bits above the sixteenth are dropped here without notice.
    Bytes& b16(u32 x) { return b8(x >> 8).b8(x); }
    Bytes& b32(u32 x) { return b16(x >> 16).b16(x); }
    // Writes exactly n bytes, cutting a longer string and filling a shorter one with zeros, so the
    // fields after it keep their offsets.
    Bytes& chars(const std::string& s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) b8(i < s.size() ? static_cast<u8>(s[i]) : 0);
        return *this;
    }
    Bytes& zeros(std::size_t n) {
        v.insert(v.end(), n, 0);
        return *this;
    }
    Bytes& raw(const std::vector<u8>& r) {
        v.insert(v.end(), r.begin(), r.end());
        return *this;
    }
    std::size_t size() const { return v.size(); }
    // Overwrites four bytes that must already exist, as there is no range check; callers reserve
    // them first with b32(0) or zeros.
    void put32(std::size_t at, u32 x) {
        for (int i = 0; i < 4; ++i) v[at + i] = static_cast<u8>(x >> (24 - 8 * i));
    }
};

// An entry point; consecutive points share a coarse entry while their high
// PTS and SPN bits agree, unless newGroup starts another.
struct EpPoint {
    EpPoint(u32 p, u32 s, bool a = false, u8 i = 0, bool g = false)
        : pts{p}, spn{s}, angle{a}, iEnd{i}, newGroup{g} {}
    u32 pts;  // 45 kHz, low 8 bits are not representable
    u32 spn;
    bool angle;
    u8 iEnd;  // I_end_position_offset code
    bool newGroup;
};

struct EpMapSpec {
    u16 pid = 0x1011;
    u8 streamType = 1;
    // Written in the order given. EpTables neither sorts the points nor drops duplicates.
    std::vector<EpPoint> points;
};

struct StcSpec {
    u16 pcr;
    u32 spnStart;
    u32 ptsStart;
    u32 ptsEnd;
};

struct AtcSpec {
    u32 spnStart = 0;
    u8 offsetStcId = 0;
    std::vector<StcSpec> stcs;
};

struct StreamSpec {
    StreamSpec(u16 p, u8 t, std::array<u8, 4> a = {}, std::string i = "ISRC00000001")
        : pid{p}, codingType{t}, attrs{a}, isrc{std::move(i)} {}
    u16 pid;
    u8 codingType;
    std::array<u8, 4> attrs{};  // the four attribute bytes of the known kinds
    std::string isrc = "ISRC00000001";
    // For the known kinds 21 is 1 type byte + 4 attributes + 12 ISRC characters + 4 zeros. A tail
    // of n bytes matches a length of 1 + n, which the caller has to set.
    u8 length = 21;        // as written; known kinds ignore it when read
    std::vector<u8> tail;  // for other kinds: the bytes after the type
};

struct ExtSpec {
    u16 id1, id2;
    std::vector<u8> data;
};

enum class Section { ClipInfo, Sequence, Program, Cpi, Mark, Ext };

struct ClipSpec {
    std::string type = "HDMV";
    std::string version = "0200";
    u8 clipStreamType = 1;
    u8 appType = 1;
    u32 recordingRate = 6000000;
    u32 packets = 0x50000;
    bool atcDelta = false;
    // Written only when atcDelta is set; the count comes from the vector.
    std::vector<std::pair<u32, std::string>> deltas;  // ATC_delta, 9 name and codec characters
    // Written only when appType is 6.
    std::vector<std::string> fonts;                   // 5 characters each
    std::vector<AtcSpec> atcs{AtcSpec{0, 0, {StcSpec{0x1001, 0, 0, 0x100000}}}};
    std::vector<std::vector<StreamSpec>> programs{{StreamSpec{0x1011, 0x1B, {0x61, 0x30, 0, 0}}}};
    bool cpi = true;  // false: a CPI of length 0
    std::vector<EpMapSpec> epMaps;
    bool ext = false;
    std::vector<ExtSpec> extEntries;
    // Where the sections after ClipInfo (always at byte 40) go, in order.
    std::vector<Section> order{Section::Sequence, Section::Program, Section::Cpi, Section::Mark,
                               Section::Ext};
};

struct Layout {
    // Build only assigns the sections it places, so entries from an earlier use of the same Layout
    // remain.
    std::map<Section, std::pair<std::size_t, std::size_t>> at;  // [start, end)
};

inline std::vector<u8> ClipInfoBytes(const ClipSpec& s) {
    Bytes b;
    b.b32(0)
        .b16(0)
        .b8(s.clipStreamType)
        .b8(s.appType)
        .b32(s.atcDelta ? 1 : 0)
        .b32(s.recordingRate)
        .b32(s.packets);
    b.zeros(128);
    // The 30 counts what follows it in this block: 1 + 4 + 9 + 16 bytes.
    b.b16(30).b8(0x80).chars("HDMV", 4).zeros(9).chars("stream-format-nm", 16);
    if (s.atcDelta) {
        b.b8(0).b8(static_cast<u32>(s.deltas.size()));
        for (const auto& [delta, names] : s.deltas) b.b32(delta).chars(names, 9).b8(0);
    }
    if (s.appType == 6) {
        b.b8(0).b8(static_cast<u32>(s.fonts.size()));
        for (const auto& f : s.fonts) b.chars(f, 5).b8(0);
    }
    // Without the optional lists the section has 20 + 128 + 2 + 30 = 180 bytes, so the length
    // reads 176.
    b.put32(0, static_cast<u32>(b.size() - 4));
    return b.v;
}

// An ATC sequence takes 6 bytes and each of its STC sequences 14. The default spec gives 6 + 6 +
// 14 = 26 bytes and a length of 22.
inline std::vector<u8> SequenceBytes(const ClipSpec& s) {
    Bytes b;
    b.b32(0).b8(0).b8(static_cast<u32>(s.atcs.size()));
    for (const AtcSpec& a : s.atcs) {
        b.b32(a.spnStart).b8(static_cast<u32>(a.stcs.size())).b8(a.offsetStcId);
        for (const StcSpec& t : a.stcs) b.b16(t.pcr).b32(t.spnStart).b32(t.ptsStart).b32(t.ptsEnd);
    }
    b.put32(0, static_cast<u32>(b.size() - 4));
    return b.v;
}

// Decides which form ProgramBytes writes after the coding type: attributes and ISRC for these
// values, the raw tail for others.
inline bool KnownCodingType(u8 t) {
    switch (t) {
        case 0x02:
        case 0x1B:
        case 0xEA:
        case 0x20:
        case 0x80:
        case 0x81:
        case 0x82:
        case 0x83:
        case 0x84:
        case 0x85:
        case 0x86:
        case 0xA1:
        case 0xA2:
        case 0x90:
        case 0x91:
        case 0x92:
            return true;
        default:
            return false;
    }
}

inline std::vector<u8> ProgramBytes(const ClipSpec& s) {
    Bytes b;
    b.b32(0).b8(0).b8(static_cast<u32>(s.programs.size()));
    for (const auto& streams : s.programs) {
        b.b32(0).b16(0x0100).b8(static_cast<u32>(streams.size())).b8(0);
        for (const StreamSpec& st : streams) {
            // The length is written as described, not measured, so a test can make it disagree
            // with the bytes that follow.
            b.b16(st.pid).b8(st.length).b8(st.codingType);
            if (KnownCodingType(st.codingType)) {
                for (u8 a : st.attrs) b.b8(a);
                b.chars(st.isrc, 12).zeros(4);
            } else {
                b.raw(st.tail);
            }
        }
    }
    b.put32(0, static_cast<u32>(b.size() - 4));
    return b.v;
}

struct CoarseFine {
    std::vector<std::array<u32, 2>> coarse;
    std::vector<u32> fine;
};

// Splits each point into a fine row and, where a group begins, a coarse row that holds the index
// of the group's first fine row.
inline CoarseFine EpTables(const EpMapSpec& m) {
    CoarseFine t;
    for (std::size_t k = 0; k < m.points.size(); ++k) {
        const EpPoint& p = m.points[k];
        // The k == 0 test must come first, because the others read the previous point. PTS is
        // compared from bit 19 up since bit 18 is also in the fine row: points at 0 and 0x40000
        // share a coarse row.
        const bool fresh = k == 0 || p.newGroup || (p.pts >> 19) != (m.points[k - 1].pts >> 19) ||
                           (p.spn >> 17) != (m.points[k - 1].spn >> 17);
        // The index sits above 14 PTS bits: point 2 at PTS 0x100000 gives 2 << 14 | 4 = 0x8004.
        // The SPN is stored whole.
        if (fresh) t.coarse.push_back({static_cast<u32>(k) << 14 | ((p.pts >> 18) & 0x3FFF), p.spn});
        // From the top: 1 angle bit, 3 bits of iEnd, 11 PTS bits, 17 SPN bits. PTS 0x100 with SPN
        // 5 gives 0x20005.
        t.fine.push_back((p.angle ? 1u : 0u) << 31 | u32{p.iEnd & 7u} << 28 | ((p.pts >> 8) & 0x7FF) << 17 |
                         (p.spn & 0x1FFFF));
    }
    return t;
}

// A CPI section holding these EP maps (or, with no maps, an EP map with no
// stream PID entries).
inline std::vector<u8> CpiBytes(const std::vector<EpMapSpec>& maps) {
    Bytes b;
    b.b32(0).b8(0).b8(1);  // length, reserved, CPI_type 1
    // Origin of the table addresses below, which do not count from the start of the section.
    const std::size_t epMap = b.size();
    b.b8(0).b8(static_cast<u32>(maps.size()));
    std::vector<CoarseFine> tables;
    // The tables are made before anything is written for a map, because the map headers need their
    // row counts.
    for (const auto& m : maps) tables.push_back(EpTables(m));
    std::vector<std::size_t> addressAt;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const u64 nc = tables[i].coarse.size(), nf = tables[i].fine.size();
        // Packs 4 bits of type, 16 of coarse count and 18 of fine count. Type 1 with 1 coarse and
        // 3 fine rows is written as 0x0004, then 0x00040003. The counts are not masked, so a
        // larger one would spill into its neighbour.
        const u64 w = u64{maps[i].streamType & 15u} << 34 | nc << 18 | nf;
        b.b16(maps[i].pid).b16(static_cast<u32>(w >> 32)).b32(static_cast<u32>(w));
        addressAt.push_back(b.size());
        b.b32(0);
    }
    for (std::size_t i = 0; i < maps.size(); ++i) {
        // With one map the table starts at 2 + 12 = 14 from epMap.
        b.put32(addressAt[i], static_cast<u32>(b.size() - epMap));
        // Start of the fine rows, counted from this field: two coarse rows give 4 + 16 = 20.
        b.b32(static_cast<u32>(4 + 8 * tables[i].coarse.size()));
        for (const auto& c : tables[i].coarse) b.b32(c[0]).b32(c[1]);
        for (u32 f : tables[i].fine) b.b32(f);
    }
    b.put32(0, static_cast<u32>(b.size() - 4));
    return b.v;
}

// Build does not call this; the result can be passed as the data of an ExtSpec.
inline std::vector<u8> ExtentBytes(const std::vector<u32>& spns) {
    Bytes b;
    b.b32(0).b16(0).b16(static_cast<u32>(spns.size()));
    for (u32 s : spns) b.b32(s);
    b.put32(0, static_cast<u32>(b.size() - 4));
    return b.v;
}

inline std::vector<u8> ExtBytes(const std::vector<ExtSpec>& entries) {
    Bytes b;
    b.b32(0).b32(0).zeros(3).b8(static_cast<u32>(entries.size()));
    const std::size_t table = b.size();
    // The whole table is reserved first so that the data blocks land behind it; with one entry the
    // first block is at 12 + 12 = 24.
    b.zeros(12 * entries.size());
    const std::size_t blockStart = b.size();
    b.put32(4, static_cast<u32>(blockStart));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = table + 12 * i;
        b.v[at] = static_cast<u8>(entries[i].id1 >> 8);
        b.v[at + 1] = static_cast<u8>(entries[i].id1);
        b.v[at + 2] = static_cast<u8>(entries[i].id2 >> 8);
        b.v[at + 3] = static_cast<u8>(entries[i].id2);
        b.put32(at + 4, static_cast<u32>(b.size()));
        b.put32(at + 8, static_cast<u32>(entries[i].data.size()));
        b.raw(entries[i].data);
    }
    b.put32(0, static_cast<u32>(b.size() - 4));
    return b.v;
}

inline std::vector<u8> Build(const ClipSpec& s, Layout* layout = nullptr) {
    Bytes b;
    b.chars(s.type, 4).chars(s.version, 4);
    // An address stays zero when its section is not placed, as with Ext while ext is false.
    b.zeros(20).zeros(12);  // five start addresses, then reserved up to byte 40
    // Appends a section and returns where it began. It runs as an argument of put32, so the bytes
    // are in place before the address is patched.
    const auto place = [&](Section sec, const std::vector<u8>& bytes) {
        const std::size_t at = b.size();
        b.raw(bytes);
        if (layout) layout->at[sec] = {at, b.size()};
        return static_cast<u32>(at);
    };
    // Always first, at byte 40, and no header address is written for it.
    place(Section::ClipInfo, ClipInfoBytes(s));
    for (Section sec : s.order) {
        switch (sec) {
            case Section::Sequence:
                b.put32(8, place(sec, SequenceBytes(s)));
                break;
            case Section::Program:
                b.put32(12, place(sec, ProgramBytes(s)));
                break;
            case Section::Cpi:
                b.put32(16, place(sec, s.cpi ? CpiBytes(s.epMaps) : std::vector<u8>(4, 0)));
                break;
            case Section::Mark:
                b.put32(20, place(sec, std::vector<u8>(4, 0)));
                break;
            case Section::Ext:
                if (s.ext) b.put32(24, place(sec, ExtBytes(s.extEntries)));
                break;
            // Already placed above, so listing it in the order has no effect.
            case Section::ClipInfo:
                break;
        }
    }
    return b.v;
}

}  // namespace clpi_writer
