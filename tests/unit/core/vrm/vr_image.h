// A small management file laid out from a description in the test, so that
// each table can be made odder than a recorder writes it: counts past their
// limits, numbers of 0 or past their tables, lists that disagree.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/temp_root.h"
#include "util/types.h"

namespace vrm_test {

// Turns plain structs into the bytes of a management file and puts them on a test disc. A test
// fills a VrImage and calls bytes(), which writes the tables one after another into the buffer `b`
// and notes their offsets in `layout`; put, text, align and cell are its tools and share that
// buffer. Counts come from the vectors' sizes, while table numbers are written as given and not
// checked. VrDisc then stores the result, or a patched copy, as the IFO and BUP files.
struct Ep {
    u8 type = 0;    // 1: a bookmark, with text
    u32 where = 0;  // movie: time; still: still number
    std::string text{};
};
// `still` selects the layout: start and end are written for a movie cell, first and last for a
// still cell, and the other pair is ignored.
struct Cell {
    bool still = false;
    u16 table = 1;           // M_VOBI or S_VOGI number
    u32 start = 0, end = 0;  // movie
    u8 first = 1, last = 1;  // still
    std::vector<Ep> eps{};
};
// `size` has the low 10 bits of a 16-bit word and `fields` the 6 above: 30 fields and size 20 give
// 0x7814. A size over 1023 spills into the fields.
struct Vobu {
    u8 firstRef = 0, fields = 0;
    u16 size = 0;
};
struct Vob {
    // Besides being stored, bits of the type lengthen the record: 0x80 adds 12 zero bytes and any
    // of 0x78 adds 16, both before the time map.
    u16 type = 0;
    u8 sti = 1;
    u32 start = 0, end = 0, addrOffset = 0;
    u16 timeOffset = 0;
    std::vector<std::array<u32, 3>> timeEntries{};  // VOBU number, difference, address
    std::vector<Vobu> vobus{};
};
struct Still {
    u8 type = 0;
    bool erased = false;
    u16 audioFields = 0;  // types 1 and 3
    u16 aagi = 0;         // types 2 and 3
    // Type 3 stores this too, in its last byte.
    u8 aaEntry = 0;       // type 2
    u8 videoSize = 0;
    u16 audioSize = 0;  // types 1 and 3
};
struct StillGroup {
    u8 sti = 1;
    u32 addr = 0;
    std::vector<Still> stills{};
};
struct AudioGroup {
    u8 sti = 1;
    u32 addr = 0;
    // The length of this list is the group's unit count; surplus entries in `sizes` are not
    // written.
    std::vector<u16> fields{};
    std::vector<u16> sizes{};  // per unit; 0 when absent
};
struct Program {
    std::vector<Cell> cells{};
    std::string text1{}, text2{};
    std::array<u8, 6> thumb{};
};
struct Playlist {
    u8 udPgc = 1;
    std::array<u8, 5> created{};
    std::string text1{}, text2{};
    std::array<u8, 6> thumb{};
};

// Where the builder put each table; tests patch through these.
struct Layout {
    // Filled by bytes(), so the offsets hold for the latest call. udPgcit stays 0 when neither
    // playlists nor user-defined PGCs were given.
    u32 mAvfit = 0, sAvfit = 0, orgPgci = 0, udPgcit = 0;
    // `p` counts from 0 and is not checked against the number of programs.
    u32 pgInfo(u32 p) const { return orgPgci + 4 + 142 * p; }
};

struct VrImage {
    u8 stillTime = 5, charSet = 0x11;
    u16 zone = 0;
    std::vector<std::array<u8, 60>> mSti{std::array<u8, 60>{}};
    std::vector<Vob> vobs{};
    bool moviePresent = true;
    std::vector<std::array<u8, 4>> sSti{};
    std::vector<u16> aaSti{};
    std::vector<StillGroup> groups{};
    std::vector<AudioGroup> audio{};
    std::vector<Program> programs{};
    std::vector<Playlist> playlists{};
    std::vector<std::vector<Cell>> udPgcs{};
    Layout layout;

    std::vector<u8> b{};
    // Stores the low `n` bytes of `v`, high byte first, and grows the buffer with zeros when
    // needed. Larger values are cut without notice: 300 in one byte becomes 44. Writing a single 0
    // at the last byte of a table is how bytes() reserves the room for it.
    void put(size_t at, u64 v, int n) {
        if (b.size() < at + n) b.resize(at + n);
        for (int i = n - 1; i >= 0; --i, v >>= 8) b[at + i] = static_cast<u8>(v);
    }
    // The field is 64 bytes. Longer text is cut and then has no terminating zero; shorter text
    // leaves the remaining bytes as they were, which is zero in a fresh area.
    void text(size_t at, const std::string& t) {
        if (b.size() < at + 64) b.resize(at + 64);
        std::memcpy(&b[at], t.data(), std::min<size_t>(t.size(), 64));
    }
    size_t end() const { return b.size(); }
    u32 align() {
        // Rounds the end up to a multiple of 4 and pads with zeros: 722 becomes 724, and 724
        // stays.
        b.resize((b.size() + 3) / 4 * 4);
        return static_cast<u32>(b.size());
    }

    static u32 StillSize(u8 type) { return std::array<u32, 4>{2, 6, 5, 9}[type & 3]; }

    // Cell information at `at`; its size.
    size_t cell(size_t at, const Cell& c) {
        // `at` is a copy that moves along the record, so the difference from `start` is the size
        // the caller adds to its own position. A movie cell with one bookmark takes 18 + 7 + 128 =
        // 153 bytes.
        const size_t start = at;
        put(at + 1, c.still ? 0x20 : 0x00, 1);
        put(at + 2, c.table, 2);
        put(at + 4, c.eps.size(), 2);
        if (c.still) {
            put(at + 6, c.first, 1);
            put(at + 7, c.last, 1);
            at += 8;
        } else {
            put(at + 6, c.start, 4), put(at + 10, 0, 2);
            put(at + 12, c.end, 4), put(at + 16, 0, 2);
            at += 18;
        }
        for (const Ep& e : c.eps) {
            put(at, e.type << 6, 1);
            if (c.still) {
                put(at + 1, e.where, 1);
                at += 2;
            } else {
                put(at + 1, e.where, 4), put(at + 5, 0, 2);
                at += 7;
            }
            // Bookmarks alone carry the two 64-byte texts; leaving them out for other types keeps
            // the following entry point at the right place.
            if (e.type == 1) {
                text(at, e.text);
                text(at + 64, e.text + "/2");
                at += 128;
            }
        }
        return at - start;
    }

    std::vector<u8> bytes() {
        // Starting over from 512 zero bytes lets a test change the description and call bytes()
        // again.
        b.assign(512, 0);
        put(66, stillTime, 1);
        put(67, charSet, 1);
        put(68, zone, 2);
        // PL_SRPT
        put(512 + 3, playlists.size(), 1);
        for (size_t i = 0; i < playlists.size(); ++i) {
            const size_t at = 520 + 146 * i;
            const Playlist& p = playlists[i];
            put(at + 2, p.udPgc, 1);
            for (int k = 0; k < 5; ++k) put(at + 3 + k, p.created[k], 1);
            text(at + 8, p.text1);
            text(at + 72, p.text2);
            for (int k = 0; k < 6; ++k) put(at + 138 + k, p.thumb[k], 1);
        }
        // The thumbnail ends at byte 143 of a 146-byte entry, so this zero fills the last entry
        // up. With no playlists it completes the 8-byte table header, ending at 520.
        put(520 + 146 * playlists.size() - 1 + (playlists.empty() ? 0 : 0), 0, 1);
        // M_AVFIT
        const u32 m = layout.mAvfit = align();
        put(m + 2, moviePresent ? 1 : 0, 1);
        put(m + 3, mSti.size(), 1);
        for (size_t i = 0; i < mSti.size(); ++i)
            for (int k = 0; k < 60; ++k) put(m + 8 + 60 * i + k, mSti[i][k], 1);
        if (moviePresent) {
            const size_t ptrs = m + 8 + 60 * mSti.size();
            put(ptrs, vobs.size(), 2);
            // Reserves the whole pointer table before align() places the first VOB; otherwise the
            // VOB would begin inside the table. The pointers are filled in as each VOB's position
            // becomes known.
            put(ptrs + 2 + 4 * vobs.size() - 1 + (vobs.empty() ? 1 : 0), 0, 1);
            for (size_t i = 0; i < vobs.size(); ++i) {
                const Vob& v = vobs[i];
                const u32 at = align();
                // VOB pointers count from the start of M_AVFIT, not from the start of the file.
                put(ptrs + 2 + 4 * i, at - m, 4);
                put(at, v.type, 2);
                put(at + 8, v.sti, 1);
                put(at + 9, v.start, 4), put(at + 13, 0, 2);
                put(at + 15, v.end, 4), put(at + 19, 0, 4);
                // The optional parts push the time map back: its counts are at byte 23 of the
                // record, at 35 with bit 0x80 set, and at 51 when a bit of 0x78 is set too.
                size_t t = at + 23;
                if (v.type & 0x80) put(t + 11, 0, 1), t += 12;
                if (v.type & 0x78) put(t + 15, 0, 1), t += 16;
                put(t, v.timeEntries.size(), 2);
                put(t + 2, v.vobus.size(), 2);
                put(t + 4, v.timeOffset, 2);
                put(t + 6, v.addrOffset, 4);
                t += 10;
                for (const auto& e : v.timeEntries)
                    put(t, e[0], 2), put(t + 2, e[1], 1), put(t + 3, e[2], 4), t += 7;
                for (const Vobu& u : v.vobus)
                    put(t, u.firstRef, 1), put(t + 1, u.fields << 10 | u.size, 2), t += 3;
            }
        }
        // S_AVFIT
        const u32 s = layout.sAvfit = align();
        // The two presence flags follow from the lists, so a file with groups but a cleared flag
        // has to be patched through `layout`.
        put(s, groups.empty() ? 0 : 1, 1);
        put(s + 1, audio.empty() ? 0 : 1, 1);
        put(s + 2, sSti.size(), 1);
        put(s + 3, aaSti.size(), 1);
        put(s + 7, 0, 1);
        for (size_t i = 0; i < sSti.size(); ++i)
            for (int k = 0; k < 4; ++k) put(s + 8 + 54 * i + k, sSti[i][k], 1);
        put(s + 8 + 54 * sSti.size() - (sSti.empty() ? 0 : 1), 0, 1);
        size_t at = s + 8 + 54 * sSti.size();
        if (!groups.empty()) {
            const size_t ptrs = at;
            put(ptrs, groups.size(), 2);
            at = ptrs + 2 + 4 * groups.size();
            for (size_t g = 0; g < groups.size(); ++g) {
                put(ptrs + 2 + 4 * g, at - s, 4);
                put(at, groups[g].stills.size(), 1);
                put(at + 1, groups[g].sti, 1);
                put(at + 12, groups[g].addr, 4);
                put(at + 17, 0, 1);
                at += 18;
                for (const Still& st : groups[g].stills) {
                    put(at, st.type << 6 | (st.erased ? 0x20 : 0), 1);
                    // Reserves the record and has to come before the fields: for type 3 the last
                    // byte is also aaEntry, and for type 0 it is videoSize, so a later zero would
                    // erase them.
                    put(at + StillSize(st.type) - 1, 0, 1);
                    put(at + 1, st.videoSize, 1);
                    if (st.type == 1 || st.type == 3)
                        put(at + 2, st.audioSize, 2), put(at + 4, st.audioFields, 2);
                    if (st.type == 2) put(at + 2, st.aagi, 2), put(at + 4, st.aaEntry, 1);
                    if (st.type == 3) put(at + 6, st.aagi, 2), put(at + 8, st.aaEntry, 1);
                    at += StillSize(st.type);
                }
            }
        }
        // These lie between the still groups and the audio groups without padding; with no still
        // groups they follow the still STIs directly.
        for (u16 a : aaSti) put(at, a, 2), at += 2;
        if (!audio.empty()) {
            const size_t ptrs = at;
            put(ptrs, audio.size(), 2);
            at = ptrs + 2 + 4 * audio.size();
            for (size_t g = 0; g < audio.size(); ++g) {
                put(ptrs + 2 + 4 * g, at - s, 4);
                put(at, audio[g].fields.size(), 1);
                put(at + 1, audio[g].sti, 1);
                put(at + 2, audio[g].addr, 4);
                at += 6;
                for (size_t k = 0; k < audio[g].fields.size(); ++k) {
                    put(at + 1, k < audio[g].sizes.size() ? audio[g].sizes[k] : 0, 2);
                    put(at + 3, audio[g].fields[k], 2);
                    at += 5;
                }
            }
        }
        // Drops the spare zero written when there are no still STIs and nothing follows. Left in
        // place, it would make align() put the next table 4 bytes further on.
        b.resize(at);
        // ORG_PGCI
        const u32 o = layout.orgPgci = align();
        size_t cells = 0;
        // The header holds the total over all programs, while each program entry has just its own
        // count.
        for (const Program& p : programs) cells += p.cells.size();
        put(o + 1, programs.size(), 1);
        put(o + 2, cells, 2);
        for (size_t p = 0; p < programs.size(); ++p) {
            const size_t e = o + 4 + 142 * p;
            put(e + 2, programs[p].cells.size(), 2);
            text(e + 4, programs[p].text1);
            text(e + 68, programs[p].text2);
            for (int k = 0; k < 6; ++k) put(e + 134 + k, programs[p].thumb[k], 1);
        }
        // All programs share one pointer table behind the last entry, in program order. With two
        // programs of 2 and 1 cells it starts at 4 + 284 = 288 from the table's start, and the
        // first cell is at 300.
        size_t ptr = o + 4 + 142 * programs.size();
        at = ptr + 4 * cells;
        put(at - 1 + (cells ? 0 : 1), 0, 1);
        for (const Program& p : programs)
            for (const Cell& c : p.cells) put(ptr, at - o, 4), ptr += 4, at += cell(at, c);
        b.resize(at);
        // The header gets the offsets last, once each table has its place.
        put(256, layout.mAvfit, 4);
        put(260, layout.sAvfit, 4);
        put(304, layout.orgPgci, 4);
        // UD_PGCIT
        if (udPgcs.empty() && playlists.empty()) return b;
        // A playlist without any user-defined PGC still gets this table, with a count of 0.
        const u32 u = layout.udPgcit = align();
        put(u + 1, udPgcs.size(), 1);
        put(u + 5, 0, 1);
        at = u + 6 + 4 * udPgcs.size();
        for (size_t k = 0; k < udPgcs.size(); ++k) {
            put(u + 6 + 4 * k, at - u, 4);
            const size_t pgc = at;
            put(pgc + 2, udPgcs[k].size(), 2);
            ptr = pgc + 4;
            at = ptr + 4 * udPgcs[k].size();
            // Reserves the cell pointers. With no cells it falls on the low byte of the count,
            // which is 0 already.
            put(at - 1, 0, 1);
            // These pointers count from their own PGC, unlike the PGC pointers above, which count
            // from the start of the table.
            for (const Cell& c : udPgcs[k]) put(ptr, at - pgc, 4), ptr += 4, at += cell(at, c);
        }
        b.resize(at);
        put(308, layout.udPgcit, 4);
        return b;
    }
};

// The management file (and, when asked, its backup) below a platform root of
// the test's own.
class VrDisc {
public:
    // With `withIfo` false just the BUP is written; an IFO from an earlier write to the same disc
    // is not removed. Without `bup` the backup gets the same bytes as the IFO.
    void write(const std::vector<u8>& ifo, bool withIfo = true, const std::vector<u8>* bup = nullptr) {
        if (withIfo) TempRoot::Write(root_.host("/mnt/cdrom/DVD_RTAV/VR_MANGR.IFO"), ifo);
        TempRoot::Write(root_.host("/mnt/cdrom/DVD_RTAV/VR_MANGR.BUP"), bup ? *bup : ifo);
    }
    const TempRoot& root() const { return root_; }

private:
    TempRoot root_{"vrm"};
};

}  // namespace vrm_test
