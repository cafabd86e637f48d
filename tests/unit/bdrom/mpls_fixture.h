// A small writer of playlist files for the tests, on the database tests'
// byte writer: each function gives the bytes of one section, laid out as on a
// disc, and mplsFile puts them behind the header with the start addresses
// filled in.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "db_fixture.h"
#include "os_leak_check.h"
#include "util/env.h"
#include "util/types.h"

namespace mplsfix {

using namespace dbfix;

// ---- streams ----

struct Stream {
    u8 type = 1;  // stream entry type
    u8 subPath = 0;
    u8 subClip = 0;
    u16 pid = 0x1011;
    u8 coding = 0x1B;
    // Attributes a helper does not set stay zero, but all four bytes are written whatever the
    // kind.
    u8 attr[4] = {};  // the attribute bytes after the coding type
};

// The format goes in the high four bits and the rate in the low four: 6 and 1 give 0x61. The rate
// is not masked, so it has to stay below 16.
inline Stream video(u16 pid, u8 format, u8 rate, u8 flags = 0) {
    return {.pid = pid,
            .coding = 0x1B,
            .attr = {static_cast<u8>(format << 4 | rate), static_cast<u8>(flags << 4)}};
}
// Reads three characters of lang, so it must point to at least that many; the terminator is not
// stored.
inline Stream audio(u16 pid, u8 coding, u8 presentation, u8 frequency, const char* lang) {
    return {.pid = pid,
            .coding = coding,
            .attr = {static_cast<u8>(presentation << 4 | frequency), static_cast<u8>(lang[0]),
                     static_cast<u8>(lang[1]), static_cast<u8>(lang[2])}};
}
// The language starts at the first attribute byte here, one earlier than for audio and text, and
// the fourth byte stays zero.
inline Stream graphics(u16 pid, u8 coding, const char* lang) {
    return {.pid = pid,
            .coding = coding,
            .attr = {static_cast<u8>(lang[0]), static_cast<u8>(lang[1]), static_cast<u8>(lang[2])}};
}
inline Stream text(u16 pid, u8 charCode, const char* lang) {
    return {.pid = pid,
            .coding = 0x92,
            .attr = {charCode, static_cast<u8>(lang[0]), static_cast<u8>(lang[1]), static_cast<u8>(lang[2])}};
}
// Works on a copy, so it can wrap a call such as video(...) and leaves a shared Stream unchanged.
// The subClip value reaches the bytes only for type 2.
inline Stream onSubPath(Stream s, u8 type, u8 subPath, u8 subClip = 0) {
    s.type = type;
    s.subPath = subPath;
    s.subClip = subClip;
    return s;
}

// Gives 10 bytes for every type: the length byte 9 and nine more. A type other than 1, 2 or 3
// carries just its type and zeros, which lets a test write an unknown one.
inline Bytes streamEntry(const Stream& s) {
    Bytes b;
    put8(b, 9);
    put8(b, s.type);
    if (s.type == 1) {
        put16(b, s.pid);
    } else if (s.type == 2) {
        put8(b, s.subPath);
        put8(b, s.subClip);
        put16(b, s.pid);
    } else if (s.type == 3) {
        put8(b, s.subPath);
        put16(b, s.pid);
    }
    // The branches leave 4, 6 or 5 bytes, and this fills the rest so that whatever comes next
    // starts at a fixed distance.
    b.resize(10, 0);
    return b;
}

inline Bytes streamAttributes(const Stream& s) {
    Bytes b;
    put8(b, 5);
    put8(b, s.coding);
    for (u8 a : s.attr) put8(b, a);
    return b;
}

// Entry and attributes together take 10 + 6 = 16 bytes. stnTableSS uses the entry alone where no
// attributes belong.
inline Bytes stream(const Stream& s) {
    Bytes b = streamEntry(s);
    append(b, streamAttributes(s));
    return b;
}

// Writes the count, a zero, the references and a zero byte if their number is odd: three
// references take 2 + 3 + 1 = 6 bytes. A count of 0 or more replaces only the count byte; the
// padding still follows the real list.
inline void putRefs(Bytes& b, const std::vector<u8>& refs, int count = -1) {
    put8(b, count < 0 ? refs.size() : count);
    put8(b, 0);
    for (u8 r : refs) put8(b, r);
    if (refs.size() % 2) put8(b, 0);
}

struct SecAudio {
    Stream s{};
    std::vector<u8> refs{};
    int refCount = -1;  // the count byte, when it differs from refs
};
struct SecVideo {
    Stream s{};
    // Both lists are always written, audio first; an empty one still takes its two leading bytes.
    std::vector<u8> audioRefs{}, pipRefs{};
};

struct Stn {
    std::vector<Stream> pv{}, pa{}, pg{}, pip{}, ig{};
    std::vector<SecAudio> sa{};
    std::vector<SecVideo> sv{};
    // Count bytes written in place of the real ones, for the version cases.
    int saCount = -1, svCount = -1, pipCount = -1;
};

// Writes a 16-byte header with seven counts, then the streams. The bodies do not follow the order
// of the counts: pip comes between pg and ig, although its count is the last of the seven.
inline Bytes stnTable(const Stn& t, int version) {
    Bytes b;
    zeros(b, 4);  // length, reserved
    put8(b, t.pv.size());
    put8(b, t.pa.size());
    put8(b, t.pg.size());
    put8(b, t.ig.size());
    // Tested with >= 0 so that an override of 0 can hide entries that are still written.
    put8(b, t.saCount >= 0 ? t.saCount : t.sa.size());
    put8(b, t.svCount >= 0 ? t.svCount : t.sv.size());
    put8(b, t.pipCount >= 0 ? t.pipCount : t.pip.size());
    zeros(b, 5);
    for (const Stream& s : t.pv) append(b, stream(s));
    // Done once, after all the primary video streams. With one of them the table shrinks from 32
    // to 30 bytes, and the next stream starts where its last two attribute bytes were.
    if (version < 95) b.erase(b.end() - 2, b.end());  // the older layout overlaps two bytes
    for (const Stream& s : t.pa) append(b, stream(s));
    for (const Stream& s : t.pg) append(b, stream(s));
    for (const Stream& s : t.pip) append(b, stream(s));
    for (const Stream& s : t.ig) append(b, stream(s));
    for (const SecAudio& a : t.sa) {
        append(b, stream(a.s));
        putRefs(b, a.refs, a.refCount);
    }
    // For older versions the entries are left out, while the count byte in the header is still
    // written.
    if (version >= 95)
        for (const SecVideo& v : t.sv) {
            append(b, stream(v.s));
            putRefs(b, v.audioRefs);
            putRefs(b, v.pipRefs);
        }
    // Known only once the streams are in, and it does not count its own two bytes: a table without
    // streams has 16 bytes and a length of 14 from version 95 on.
    const std::size_t length = b.size() - 2;
    b[0] = static_cast<u8>(length >> 8);
    b[1] = static_cast<u8>(length);
    return b;
}

// ---- PlayItems, SubPaths ----

struct Angle {
    std::string clip{};
    u8 stc = 0;
};

struct PlayItem {
    std::string clip = "00001";
    u8 connection = 1;
    u8 stc = 0;
    u32 in = 0;
    u32 out = 45000;
    u64 uo = 0;
    u8 randomAccess = 0;
    u8 stillMode = 0;
    u16 stillTime = 0;
    bool multiAngle = false;
    int angleCount = -1;  // the count byte, when it differs from angles.size() + 1
    u8 angleFlags = 0;
    // Ignored unless multiAngle is set.
    std::vector<Angle> angles{};  // angles 1 and above
    Stn stn{};
};

// Writes the fixed fields, the optional angle list and the stream table, in that order. The
// version is only passed on to stnTable.
inline Bytes playItem(const PlayItem& p, int version) {
    Bytes b;
    put16(b, 0);
    putText(b, p.clip);
    putText(b, "M2TS");
    put8(b, 0);
    // Bit 4 announces the angle list and the low four bits hold the connection: 1 with several
    // angles gives 0x11.
    put8(b, (p.multiAngle ? 0x10 : 0) | (p.connection & 0x0F));
    put8(b, p.stc);
    put32(b, p.in);
    put32(b, p.out);
    put64(b, p.uo);
    // The flag is the top bit, so 1 becomes 0x80.
    put8(b, p.randomAccess << 7);
    put8(b, p.stillMode);
    put16(b, p.stillTime);
    if (p.multiAngle) {
        // The item's own clip counts as angle 0, so two entries in angles give a count of 3.
        put8(b, p.angleCount >= 0 ? p.angleCount : p.angles.size() + 1);
        put8(b, p.angleFlags);
        for (const Angle& a : p.angles) {
            putText(b, a.clip);
            putText(b, "M2TS");
            put8(b, a.stc);
        }
    }
    append(b, stnTable(p.stn, version));
    // Taken after the stream table is appended, because it covers that table along with the
    // table's own length field.
    const std::size_t length = b.size() - 2;
    b[0] = static_cast<u8>(length >> 8);
    b[1] = static_cast<u8>(length);
    return b;
}

struct ClipEntry {
    std::string clip{};
    u8 stc = 0;
};

struct SubPlayItem {
    std::string clip = "00002";
    u8 connection = 1;
    u8 stc = 0;
    u32 in = 0;
    u32 out = 90000;
    u16 syncItem = 0;
    u32 syncPts = 0;
    bool multiClip = false;
    int clipCount = -1;              // the count byte, when it differs from clips.size() + 1
    std::vector<ClipEntry> clips{};  // entries 1 and above
};

// Resembles playItem, but has a sync item and time, and no stream table.
inline Bytes subPlayItem(const SubPlayItem& s) {
    Bytes b;
    put16(b, 0);
    putText(b, s.clip);
    putText(b, "M2TS");
    zeros(b, 3);
    // The connection sits one bit up, since bit 0 announces the clip list: 1 with several clips
    // gives 3.
    put8(b, (s.connection & 0x0F) << 1 | (s.multiClip ? 1 : 0));
    put8(b, s.stc);
    put32(b, s.in);
    put32(b, s.out);
    put16(b, s.syncItem);
    put32(b, s.syncPts);
    if (s.multiClip) {
        // The count includes the clip written above, so one entry in clips gives 2.
        put8(b, s.clipCount >= 0 ? s.clipCount : s.clips.size() + 1);
        put8(b, 0);
        for (const ClipEntry& c : s.clips) {
            putText(b, c.clip);
            putText(b, "M2TS");
            put8(b, c.stc);
        }
    }
    return b;
}

struct SubPath {
    u8 type = 5;
    bool repeat = false;
    std::vector<SubPlayItem> items{};
};

// A 10-byte header followed by the items. playList and subPathExtension both use it, so a change
// here alters both places.
inline Bytes subPath(const SubPath& s) {
    Bytes b;
    put32(b, 0);
    put8(b, 0);
    put8(b, s.type);
    put8(b, 0);
    put8(b, s.repeat ? 1 : 0);
    put8(b, 0);
    put8(b, s.items.size());
    for (const SubPlayItem& i : s.items) append(b, subPlayItem(i));
    return b;
}

// The counts stand in the header, ahead of all PlayItems and then all SubPaths. With neither, the
// section has 10 bytes and a length of 6.
inline Bytes playList(const std::vector<PlayItem>& items, const std::vector<SubPath>& paths, int version) {
    Bytes b;
    put32(b, 0);
    put16(b, 0);
    put16(b, items.size());
    put16(b, paths.size());
    for (const PlayItem& p : items) append(b, playItem(p, version));
    for (const SubPath& s : paths) append(b, subPath(s));
    setBe32(b, 0, static_cast<u32>(b.size() - 4));
    return b;
}

// ---- marks, AppInfo ----

struct Mark {
    u8 type = 1;
    u16 item = 0;
    u32 time = 0;
    u16 pid = 0xFFFF;
    u32 duration = 0;
};

// The length and the records follow the real list even when count is overridden, so only the count
// field disagrees. A record has 14 bytes, so one mark gives a length of 2 + 14 = 16.
inline Bytes marks(const std::vector<Mark>& list, int count = -1) {
    Bytes b;
    put32(b, 2 + 14 * list.size());
    put16(b, count >= 0 ? count : list.size());
    for (const Mark& m : list) {
        put8(b, 0);
        put8(b, m.type);
        put16(b, m.item);
        put32(b, m.time);
        put16(b, m.pid);
        put32(b, m.duration);
    }
    return b;
}

struct AppInfo {
    // Matches the bytes appInfo writes after it, 1 + 1 + 2 + 8 + 1 + 1 = 14. Another value changes
    // only this field, not how much is written.
    u32 length = 14;
    u8 playbackType = 1;
    u16 playbackCount = 0;
    u64 uo = 0;
    u8 flags = 0;
};

inline Bytes appInfo(const AppInfo& a) {
    Bytes b;
    put32(b, a.length);
    put8(b, 0);
    put8(b, a.playbackType);
    put16(b, a.playbackCount);
    put64(b, a.uo);
    put8(b, a.flags);
    put8(b, 0);
    return b;
}

// ---- extension data ----

struct ExtEntry {
    u16 id1 = 0, id2 = 0;
    Bytes data{};
};

// Writes a 12-byte header, a table of 12 bytes per entry, then the data blocks in entry order. All
// addresses count from the start of this section.
inline Bytes extensionData(const std::vector<ExtEntry>& entries) {
    Bytes b;
    put32(b, 0);
    put32(b, 0);
    zeros(b, 3);
    put8(b, entries.size());
    const std::size_t table = b.size();
    zeros(b, 12 * entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::size_t at = table + 12 * k;
        b[at] = static_cast<u8>(entries[k].id1 >> 8);
        b[at + 1] = static_cast<u8>(entries[k].id1);
        b[at + 2] = static_cast<u8>(entries[k].id2 >> 8);
        b[at + 3] = static_cast<u8>(entries[k].id2);
        // Must come before the append below, while the size is still the start of this entry's
        // block. The first of two entries begins at 12 + 24 = 36.
        setBe32(b, at + 4, static_cast<u32>(b.size()));
        setBe32(b, at + 8, static_cast<u32>(entries[k].data.size()));
        append(b, entries[k].data);
    }
    setBe32(b, 0, static_cast<u32>(b.size() - 4));
    // Start of the first data block, directly behind the table.
    setBe32(b, 4, static_cast<u32>(table + 12 * entries.size()));
    return b;
}

struct PipEntry {
    u32 time = 0;
    // Only the low 12 bits of each fit the packed form in pipMetadata.
    u16 x = 0, y = 0;
    u8 scale = 0;
};
struct PipBlock {
    u16 item = 0;
    u8 secondaryVideo = 0;
    u8 timeline = 1;
    bool lumaKey = false, trickPlaying = false;
    u8 upperLimit = 0;
    std::vector<PipEntry> entries{};
};

// All 14-byte block headers come first, then for each block a count and its 8-byte entries. The
// headers are reserved as zeros, so the bytes not set in the loop stay zero.
inline Bytes pipMetadata(const std::vector<PipBlock>& blocks) {
    Bytes b;
    put32(b, 0);
    put16(b, blocks.size());
    const std::size_t headers = b.size();
    zeros(b, 14 * blocks.size());
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const PipBlock& blk = blocks[k];
        const std::size_t h = headers + 14 * k;
        b[h] = static_cast<u8>(blk.item >> 8);
        b[h + 1] = static_cast<u8>(blk.item);
        b[h + 2] = blk.secondaryVideo;
        // The timeline takes the high four bits and the flags bits 3 and 2: timeline 1 with
        // lumaKey gives 0x18.
        b[h + 4] = static_cast<u8>(blk.timeline << 4 | (blk.lumaKey ? 8 : 0) | (blk.trickPlaying ? 4 : 0));
        b[h + 7] = blk.upperLimit;
        // Counts from the start of the metadata and has to be taken before the entries are added;
        // a single block's entries start at 6 + 14 = 20.
        setBe32(b, h + 10, static_cast<u32>(b.size()));
        put16(b, blk.entries.size());
        for (const PipEntry& e : blk.entries) {
            put32(b, e.time);
            // Two 12-bit values share three bytes: x 0x123 and y 0x456 are written as 12 34 56.
            put8(b, e.x >> 4);
            put8(b, (e.x & 0x0F) << 4 | e.y >> 8);
            put8(b, e.y & 0xFF);
            put8(b, e.scale << 4);
        }
    }
    setBe32(b, 0, static_cast<u32>(b.size() - 4));
    return b;
}

struct SsPg {
    u8 offsetRef = 0;
    u8 flag = 0;
    // A pair of entries, written one after the other and followed by a single ssRef. Without the
    // pair ssRef is not written either.
    std::optional<std::pair<Stream, Stream>> ss{};
    u8 ssRef = 0;
    std::optional<Stream> top{}, bottom{};
    u8 topRef = 0, bottomRef = 0;
};
struct SsIg {
    u8 offsetRef = 0;
    u8 direction = 0, value = 0;
    std::optional<std::pair<Stream, Stream>> ss{};
    u8 ssRef = 0;
};
struct SsTable {
    bool fixedOffset = false;
    std::vector<std::pair<Stream, u8>> video{};  // entry and number of offset sequences
    std::vector<SsPg> pg{};
    std::vector<SsIg> ig{};
    // Adds six zero bytes after the entries of each PG part, so a pair takes 28 bytes instead of
    // 22. The IG parts are not affected.
    bool panasonicPadding = false;
    std::size_t padding = 0;  // zero bytes at the end, counted in the length
    int lengthDelta = 0;      // added to the length field (for tables whose lengths lie)
};

// Writes one table: the video streams with attributes, then PG and IG as bare entries. The table
// holds no stream counts, so a reader has to know them from elsewhere.
inline Bytes stnTableSS(const SsTable& t) {
    Bytes b;
    put16(b, 0);
    put8(b, t.fixedOffset ? 0x80 : 0);
    put8(b, 0);
    for (const auto& [s, n] : t.video) {
        append(b, stream(s));
        put8(b, 0);
        put8(b, n);
    }
    for (const SsPg& pg : t.pg) {
        put8(b, pg.offsetRef);
        // Says which optional parts follow, and they must be written in the order ss, top, bottom.
        // A pair together with a top entry gives 4 | 2 = 6.
        put8(b, (pg.flag ? 8 : 0) | (pg.ss ? 4 : 0) | (pg.top ? 2 : 0) | (pg.bottom ? 1 : 0));
        if (pg.ss) {
            append(b, streamEntry(pg.ss->first));
            append(b, streamEntry(pg.ss->second));
            if (t.panasonicPadding) zeros(b, 6);
            put8(b, 0);
            put8(b, pg.ssRef);
        }
        if (pg.top) {
            append(b, streamEntry(*pg.top));
            if (t.panasonicPadding) zeros(b, 6);
            put8(b, 0);
            put8(b, pg.topRef);
        }
        if (pg.bottom) {
            append(b, streamEntry(*pg.bottom));
            if (t.panasonicPadding) zeros(b, 6);
            put8(b, 0);
            put8(b, pg.bottomRef);
        }
    }
    for (const SsIg& ig : t.ig) {
        put8(b, ig.offsetRef);
        // The direction is the top bit and the value the low seven: 1 and 5 give 0x85.
        put8(b, ig.direction << 7 | (ig.value & 0x7F));
        put8(b, 0);
        put8(b, ig.ss ? 1 : 0);
        if (ig.ss) {
            append(b, streamEntry(ig.ss->first));
            append(b, streamEntry(ig.ss->second));
            put8(b, 0);
            put8(b, ig.ssRef);
        }
    }
    zeros(b, t.padding);
    // Signed, so that a negative lengthDelta can make the table claim less than it holds. An empty
    // table has 4 bytes and a length of 2.
    const int length = static_cast<int>(b.size()) - 2 + t.lengthDelta;
    b[0] = static_cast<u8>(length >> 8);
    b[1] = static_cast<u8>(length);
    return b;
}

// The tables simply follow one another without a count or an index, so one with a false length
// also shifts where a reader looks for the next.
inline Bytes stnTablesSS(const std::vector<SsTable>& tables) {
    Bytes b;
    for (const SsTable& t : tables) append(b, stnTableSS(t));
    return b;
}

// Has its own length and a 16-bit count, then the same SubPath bytes as in the PlayList section.
inline Bytes subPathExtension(const std::vector<SubPath>& paths) {
    Bytes b;
    put32(b, 0);
    put16(b, paths.size());
    for (const SubPath& s : paths) append(b, subPath(s));
    setBe32(b, 0, static_cast<u32>(b.size() - 4));
    return b;
}

// ---- the file ----

struct File {
    std::string type = "MPLS";
    std::string version = "0200";
    AppInfo app{};
    std::vector<PlayItem> items = {PlayItem{}};
    std::vector<SubPath> paths{};
    std::vector<Mark> markList = {Mark{}};
    // Unset means no section and a start address of 0; an empty vector still writes a section,
    // with a zero entry count.
    std::optional<std::vector<ExtEntry>> ext{};
};

struct Built {
    Bytes bytes{};
    u32 playList = 0, marks = 0, ext = 0;  // the start addresses written
};

// Reads the digits as decimal, so "0200" gives 200 despite the leading zero. Text that does not
// start with a number makes std::stoi throw, so a test of a bad version still needs digits.
inline int versionNumber(const std::string& v) { return std::stoi(v); }

// Appends the sections in file order, noting where each starts, and fills in the header last.
inline Built build(const File& f) {
    Built out;
    Bytes& b = out.bytes;
    putText(b, f.type);
    putText(b, f.version);
    // Fills the header to 40 bytes, including the room for the addresses. The type and version
    // must not exceed that together, as the subtraction is unsigned. AppInfo then takes 18 bytes,
    // which puts the PlayList section at 58.
    zeros(b, 40 - b.size());
    append(b, appInfo(f.app));
    out.playList = static_cast<u32>(b.size());
    append(b, playList(f.items, f.paths, versionNumber(f.version)));
    out.marks = static_cast<u32>(b.size());
    append(b, marks(f.markList));
    if (f.ext) {
        out.ext = static_cast<u32>(b.size());
        append(b, extensionData(*f.ext));
    }
    setBe32(b, 8, out.playList);
    setBe32(b, 12, out.marks);
    setBe32(b, 16, out.ext);
    return out;
}

inline Bytes mplsFile(const File& f) { return build(f).bytes; }

// ---- the database around each test ----

inline std::string name5(const char* s) { return std::string(s, 5); }
// Copies exactly three characters and needs no terminator, which suits fixed-size fields; the
// source must hold at least three.
inline std::string lang3(const char* s) { return std::string(s, 3); }

// The switches these tests set; each test ends with all of them cleared.
inline constexpr const char* kSwitches[] = {"MISAUTHORED", "SPOOF_SUBPATH_5", "SPOOF_SUBPATH_6",
                                            "panasonic_3d_workaround", "disney_3d_workaround"};

// A created database for each test, deleted afterwards with nothing left behind.
class MplsDbTest : public ::testing::Test {
protected:
    // A fatal assertion, so the test body does not run without a database; TearDown still does.
    void SetUp() override { ASSERT_EQ(MPLSCreate(), 0); }
    // The checks here are non-fatal, so a failure does not keep the later steps from running and a
    // switch does not leak into the next test. The leak check comes last, after the database is
    // deleted.
    void TearDown() override {
        EXPECT_EQ(MPLSDelete(), 0);
        for (const char* s : kSwitches) EXPECT_EQ(EnvUnset(s), 0);
        leaks_.expectNothingLeft();
    }

    // Returns the load result unchecked, so that a test can expect a failure as well as success.
    static int load(const Bytes& main, const Bytes& twin = {}, unsigned long number = 1) {
        return MPLSLoadFromBytes(number, main, twin);
    }
    // Like most getters below, records a test failure if the call fails but still returns, so the
    // pointer can be null.
    static tagPLAYITEM_db* item(u16 n) {
        tagPLAYITEM_db* p = nullptr;
        EXPECT_EQ(MPLSGetPlayItem(n, &p), 0);
        return p;
    }
    // Inside a test this member hides the free function subPath, and marks() below does the same.
    // Tests that build sections have to write mplsfix::subPath and mplsfix::marks.
    static tagSUBPATH_db* subPath(u8 n) {
        tagSUBPATH_db* p = nullptr;
        EXPECT_EQ(MPLSGetSubPath(n, &p), 0);
        return p;
    }
    static u16 subPaths() {
        // Starts at a nonzero value so that a call which leaves it unwritten is not mistaken for a
        // count of 0.
        u16 n = 0xBEEF;
        EXPECT_EQ(MPLSGetNumberOfSubPaths(&n), 0);
        return n;
    }
    static tagPLAYLISTMARK_db* marks() {
        tagPLAYLISTMARK_db* m = nullptr;
        EXPECT_EQ(MPLSGetPlayMark(&m), 0);
        return m;
    }
    static tagAPPINFOPLAYLIST_db* app() {
        tagAPPINFOPLAYLIST_db* a = nullptr;
        EXPECT_EQ(MPLSGetAppInfo(&a), 0);
        return a;
    }
    static u16 playItems() {
        u16 n = 0xBEEF;
        EXPECT_EQ(MPLSGetNumberOfPlayItems(&n), 0);
        return n;
    }
    static u32 loaded() {
        u32 n = 0;
        EXPECT_EQ(MPLSGetLoadedPlaylistNumber(&n), 0);
        return n;
    }
    static tagPIP_METADATA_db* pip() {
        tagPIP_METADATA_db* p = nullptr;
        EXPECT_EQ(MPLSGetPipMetadata(&p), 0);
        return p;
    }
    static tagSTN_TABLE_SS_db* stnSS() {
        tagSTN_TABLE_SS_db* t = nullptr;
        EXPECT_EQ(MPLSGetStnTableSS(&t), 0);
        return t;
    }
    // The active video window, or null when the playlist has none.
    static tagACTIVE_VIDEO_WINDOW_db* window() {
        tagACTIVE_VIDEO_WINDOW_db* w = nullptr;
        // A failing call is an ordinary answer here, so no test failure is recorded.
        return MPLSGetActiveVideoWindow(&w) == 0 ? w : nullptr;
    }

    // Constructed with the fixture and therefore before SetUp creates the database.
    OsLeakCheck leaks_;
};

}  // namespace mplsfix
