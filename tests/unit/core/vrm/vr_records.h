// What the reader's tests build their management files from: the DVD-VR
// fixture writer's records (vr_writer.h), a few builders that keep a test's
// cells short, the sample recording most tests start from, and the disc
// below a platform root of the test's own that the files go on.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/temp_root.h"
#include "util/types.h"
#include "vr_writer.h"

namespace vrm_test {

constexpr u32 kSecond = 90000;

// A movie cell's entry point at `time`, and a bookmark there whose texts
// are TEXT and "TEXT/2".
inline dvdvr::EntryPoint Ep(u32 time) {
    dvdvr::EntryPoint e;
    e.time = time;
    return e;
}
inline dvdvr::EntryPoint Mark(u32 time, const std::string& text) {
    dvdvr::EntryPoint e = Ep(time);
    e.type = 1;
    e.texts = {text, text + "/2"};
    return e;
}
// The same on a still cell, at a still.
inline dvdvr::EntryPoint StillEp(u8 still) {
    dvdvr::EntryPoint e;
    e.still = still;
    return e;
}
inline dvdvr::EntryPoint StillMark(u8 still, const std::string& text) {
    dvdvr::EntryPoint e = StillEp(still);
    e.type = 1;
    e.texts = {text, text + "/2"};
    return e;
}

inline dvdvr::Cell Movie(u16 vob, u32 start, u32 end, std::vector<dvdvr::EntryPoint> eps = {}) {
    return {.kind = dvdvr::CellKind::Movie,
            .vob = vob,
            .start = start,
            .end = end,
            .entryPoints = std::move(eps)};
}
inline dvdvr::Cell Stills(u16 group, u8 first, u8 last, std::vector<dvdvr::EntryPoint> eps = {}) {
    return {.kind = dvdvr::CellKind::Still,
            .vob = group,
            .firstStill = first,
            .lastStill = last,
            .entryPoints = std::move(eps)};
}

// A program of these cells, with its texts and thumbnail pointer.
inline dvdvr::Program Program(std::vector<dvdvr::Cell> cells, dvdvr::Texts texts = {},
                              dvdvr::ThumbnailPointer thumbnail = dvdvr::kThumbnailUnset) {
    dvdvr::Program p;
    p.cells = std::move(cells);
    p.texts = std::move(texts);
    p.thumbnail = thumbnail;
    return p;
}
inline dvdvr::UdPgc UdPgc(std::vector<dvdvr::Cell> cells) {
    dvdvr::UdPgc u;
    u.cells = std::move(cells);
    return u;
}
// A playlist of UD_PGC `udPgc`.
inline dvdvr::Playlist Playlist(u8 udPgc, dvdvr::CreationTime created = {}, dvdvr::Texts texts = {}) {
    dvdvr::Playlist p;
    p.udPgc = udPgc;
    p.created = created;
    p.texts = std::move(texts);
    return p;
}

inline std::vector<u8> Bytes(const dvdvr::Ifo& ifo) { return dvdvr::writeIfo(ifo).bytes; }

// The sample recording: three programs (a movie cell with three entry
// points, a cell in an erased VOB, two still cells, the second all erased)
// and one playlist over the first VOB and the erased one. The character set
// is 0x11, the still time 5 s; the one still STI and S_AA_STI 0x1234.
inline dvdvr::Ifo Sample() {
    dvdvr::Ifo v;
    v.characterSet = 0x11;
    v.movieStis.push_back({});
    dvdvr::MovieVob first;
    first.sti = 1;
    first.end = 10 * kSecond;
    first.timeEntries = {{3, 2, 40}};
    first.vobus = {{4, 30, 20}, {5, 30, 20}, {6, 30, 10}};
    dvdvr::MovieVob erased;
    erased.type = 0x8000;
    erased.sti = 1;
    erased.end = kSecond;
    erased.address = 50;
    v.movieVobs = {first, erased};
    v.stillFile = true;
    v.audioFile = true;
    v.stillStis.push_back({});
    v.stillGroups.push_back(
        {.sti = 1,
         .address = 100,
         .stills = {
             {.type = 0}, {.type = 1, .audioFields = 120}, {.type = 2, .audioGroup = 1, .audioUnit = 1}}});
    v.stillGroups.push_back({.sti = 1, .address = 200, .stills = {{.type = 0, .erased = true}}});
    v.audioGroups.push_back({.sti = 1, .address = 300, .units = {{.fields = 60}}});
    v.audioStis = {{0x12, 0x34}};
    const dvdvr::Cell movie = Movie(1, 0, 900000, {Ep(0), Mark(270000, "mark one"), Ep(630000)});
    const dvdvr::Cell gone = Movie(2, 0, kSecond);
    v.programs = {
        Program({movie}, {"first", "first two"}, {1, 2, 3, 4, 5, 6}), Program({gone}, {"second", ""}, {}),
        Program({Stills(1, 1, 3, {StillMark(2, "still mark")}), Stills(2, 1, 1)}, {"third", ""}, {})};
    v.playlists = {Playlist(1, {2006, 12, 22, 10, 30, 11}, {"list", ""})};
    v.udPgcs = {UdPgc({Movie(1, 0, 450000), gone})};
    return v;
}

// ORG_PGCI's program entry p (from 0) in a written file.
inline u32 ProgramEntry(const dvdvr::Layout& layout, u32 p) { return layout.orgPgci + 4 + 142 * p; }

// The management file (and, when asked, its backup) below a platform root of
// the test's own.
class VrDisc {
public:
    void write(const std::vector<u8>& ifo, bool withIfo = true, const std::vector<u8>* bup = nullptr) {
        if (withIfo) TempRoot::Write(root_.host("/mnt/cdrom/DVD_RTAV/VR_MANGR.IFO"), ifo);
        TempRoot::Write(root_.host("/mnt/cdrom/DVD_RTAV/VR_MANGR.BUP"), bup ? *bup : ifo);
    }
    const TempRoot& root() const { return root_; }

private:
    TempRoot root_{"vrm"};
};

}  // namespace vrm_test
