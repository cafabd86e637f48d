// A BDAV writer tree in the virtual drive (the tree's directory linked at
// "/mnt/cdrom" below a root of the test's own), and the checks that hold
// what a database loaded from it against the listing the writer wrote beside
// it (tools/fixtures/bdav/README.md).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bdmv/clpinfodb/clpi_ep_words.h"
#include "core/bdav/database/bdav_clpinfodb.h"
#include "core/bdav/database/bdav_infodb.h"
#include "core/bdav/database/bdav_playlistdb.h"
#include "core/bdav/database/bdav_thumbdb.h"
#include "drive/drive_control.h"
#include "fixtures/bdav_layout.h"
#include "runtime/temp_root.h"

namespace bdavtree {

using bdav_layout::Layout;
using bdav_layout::Record;

inline std::string TreePath(const std::string& tree) {
    return bdav_layout::TreePath(METANAV_FIXTURES_DIR, tree);
}

// The constructor leaves a disc in the drive for as long as the object lives, so a test declares
// it before it opens a database and uninitialises that database before the object goes. One object
// at a time: both the constructor and the destructor reset the one drive.
class TreeInDrive {
public:
    // `disc`: the tree itself, or an image of it.
    explicit TreeInDrive(const std::string& tree, const std::string& disc = "")
        : listing_(bdav_layout::Listing(METANAV_FIXTURES_DIR, tree)) {
        DriveReset();
        // With zero timings and a disc already spun up, the databases find the drive ready at once
        // and no test waits for a simulated mechanism.
        DriveSetTimings(0, 0, 0);
        DRIVE_DISC_OPTIONS options{};
        options.spunUp = 1;
        const std::string path = disc.empty() ? TreePath(tree) : disc;
        // The result is kept as well as expected, because an ASSERT cannot leave a constructor: a
        // failed insert marks the test as failed but still hands out an object, and `inserted()`
        // tells the two apart.
        inserted_ = DriveInsertDiscWith(path.c_str(), &options) == DRIVE_OK;
        EXPECT_TRUE(inserted_) << path;
    }
    // This body runs before the members are destroyed, so the disc is out of the drive before
    // `root_`, the directory it was mounted below, goes away.
    ~TreeInDrive() {
        (void)DriveEject();
        DriveReset();
    }
    TreeInDrive(const TreeInDrive&) = delete;
    TreeInDrive& operator=(const TreeInDrive&) = delete;

    // A reference into this object: a `Layout&` taken from it must not outlive the disc.
    const Layout& listing() const { return listing_; }
    bool inserted() const { return inserted_; }

private:
    TempRoot root_{"bdav_tree"};
    Layout listing_;
    bool inserted_ = false;
};

// Reads a fixed-width field that may fill its width without a terminator: "00001.rpls" takes all
// 10 bytes of a file name. A shorter text ends at its first zero byte, and an empty field gives
// "".
inline std::string Text(const char* field, std::size_t n) { return std::string(field, strnlen(field, n)); }
inline std::string Dir(int d) { return std::to_string(d); }

// The loaded directory `d` equals its directory, table and maker records.
inline void ExpectDirectory(const Layout& l, int d) {
    // The directory must already be loaded with `BDAVInfoDBLoad`. An ASSERT that fails here
    // returns from this helper only, so the calling test goes on to its next directory.
    const Record dir = l.One("directory", {Dir(d)});
    const auto n = static_cast<unsigned char>(d);
    tagBDAV_INFO_UIAPP* ui = nullptr;
    ASSERT_EQ(BDAVInfoDBGetUIAppInfo(n, &ui), 0) << d;
    EXPECT_EQ(ui->is_protected, dir.U("protected")) << d;
    EXPECT_EQ(ui->resume_valid, dir.U("resume_valid")) << d;
    // All four bytes are compared, with no stop at a zero byte, unlike the names that go through
    // `Text`.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ui->PIN), 4), dir.S("pin")) << d;
    EXPECT_EQ(Text(ui->resume_playlist, 10), dir.S("resume")) << d;
    EXPECT_EQ(ui->menu_thumbnail_index, dir.U("menu_thumbnail")) << d;
    EXPECT_EQ(std::string(ui->name), dir.S("name")) << d;

    tagBDAV_INFO_PLAYLIST_TABLE* t = nullptr;
    ASSERT_EQ(BDAVInfoDBGetPlaylistTable(n, &t), 0) << d;
    const auto names = l.All("table", {Dir(d)});
    // The counts come first and are fatal: the loop below walks the listing, so a surplus name in
    // the loaded table would show up nowhere else, and a missing one would be read past the end.
    ASSERT_EQ(t->number_of_playlists, names.size()) << d;
    for (std::size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(Text(t->file_names[k], 10), names[k].S("name")) << d << " playlist " << k;

    tagBDAV_MAKERS_PRIVATE_DATA* m = nullptr;
    ASSERT_EQ(BDAVInfoDBGetMakersPrivateData(n, &m), 0) << d;
    const auto makers = l.All("maker", {Dir(d)});
    ASSERT_EQ(m->number_of_entries, makers.size()) << d;
    for (std::size_t k = 0; k < makers.size(); ++k) {
        EXPECT_EQ(m->maker_ID[k], makers[k].U("id")) << d << " maker " << k;
        EXPECT_EQ(m->maker_model_code[k], makers[k].U("model")) << d << " maker " << k;
        const auto data = makers[k].Bytes("data");
        // The length has to match before the bytes are compared, as the next line builds its
        // vector from the loaded pointer and the loaded length.
        ASSERT_EQ(m->length[k], data.size()) << d << " maker " << k;
        EXPECT_EQ(std::vector<u8>(m->data[k], m->data[k] + m->length[k]), data) << d << " maker " << k;
    }
}

// The loaded clip equals its clip, sequence, program and map records.
inline void ExpectClip(const Layout& l, int d, const std::string& name) {
    // Walks the clip from its general data down to single map entries. `ci.Load` takes the clip
    // from the clip database, so the caller must have created the manager and loaded this clip
    // first, as the EP search test does.
    const Record clip = l.One("clip", {Dir(d), name});
    const std::string where = Dir(d) + "/" + name;
    BDAV_ClpInfo ci;
    ASSERT_EQ(ci.Load(static_cast<unsigned char>(d), std::stoul(name)), 0) << where;
    tagBDAV_CLPI_CLIP_INFO* info = nullptr;
    ASSERT_EQ(ci.GetClipInfo(&info), 0);
    EXPECT_EQ(info->number_of_source_packets, clip.U("packets")) << where;
    EXPECT_EQ(info->application_type, clip.U("app")) << where;
    // The links to the previous and next clip are compared for application type 2 alone; for
    // another type their content is left open.
    if (clip.U("app") == 2) {
        EXPECT_EQ(Text(info->previous_clip_name, 5), clip.S("previous")) << where;
        EXPECT_EQ(info->previous_clip_exit_SPN, clip.U("exit")) << where;
        EXPECT_EQ(Text(info->next_clip_name, 5), clip.S("next")) << where;
        EXPECT_EQ(info->next_clip_entry_SPN, clip.U("entry")) << where;
    }

    tagBDAV_CLPI_SEQUENCE_INFO* seq = nullptr;
    ASSERT_EQ(ci.GetSequenceInfo(&seq), 0);
    // As with the playlist table, the count is checked before the loop, which visits only what the
    // listing names.
    ASSERT_EQ(seq->number_of_ATC_sequences, clip.U("atcs")) << where;
    for (const Record& a : l.All("atc", {Dir(d), name})) {
        // A record's `at` is its path of keys: directory, clip name, then the index at each level.
        // Here `at[2]` is the ATC sequence, and for the STC records below `at[3]` is the position
        // within that sequence.
        const auto& atc = seq->ATC_sequences[std::stoul(a.at[2])];
        EXPECT_EQ(atc.SPN_ATC_start, a.U("spn")) << where;
        EXPECT_EQ(atc.offset_STC_id, a.U("offset_stc")) << where;
        ASSERT_EQ(atc.number_of_STC_sequences, a.U("stcs")) << where;
        for (const Record& s : l.All("stc", {Dir(d), name, a.at[2]})) {
            const auto& stc = atc.STC_sequences[std::stoul(s.at[3])];
            EXPECT_EQ(stc.PCR_PID, s.U("pcr")) << where;
            EXPECT_EQ(stc.SPN_STC_start, s.U("spn")) << where;
            EXPECT_EQ(stc.presentation_start_time, s.U("start")) << where;
            EXPECT_EQ(stc.presentation_end_time, s.U("end")) << where;
        }
    }

    tagBDAV_CLPI_PROGRAM_INFO* prog = nullptr;
    ASSERT_EQ(ci.GetProgramInfo(&prog), 0);
    ASSERT_EQ(prog->number_of_program_sequences, clip.U("programs")) << where;
    for (const Record& p : l.All("program", {Dir(d), name})) {
        const auto& ps = prog->program_sequences[std::stoul(p.at[2])];
        EXPECT_EQ(ps.SPN_program_sequence_start, p.U("spn")) << where;
        EXPECT_EQ(ps.program_map_PID, p.U("pmt")) << where;
        ASSERT_EQ(ps.number_of_streams, p.U("streams")) << where;
        EXPECT_EQ(ps.number_of_stream_groups, p.U("groups")) << where;
        for (const Record& s : l.All("stream", {Dir(d), name, p.at[2]})) {
            const auto& st = ps.streams[std::stoul(s.at[3])];
            EXPECT_EQ(st.stream_PID, s.U("pid")) << where;
            EXPECT_EQ(st.stream_coding_type, s.U("coding")) << where;
            const auto attr = s.Bytes("attr");
            // The coding type selects how the raw attribute bytes are compared; a type in neither
            // group has only its PID and type checked. `attr.at` throws on a record that is too
            // short, so a bad listing fails the test instead of reading past the data.
            const u8 c = st.stream_coding_type;
            if (c == 1 || c == 2 || c == 27) {
                // Two bytes read with the high one first: 0x31 0x00 is expected as 0x3100.
                EXPECT_EQ(st.attribute_1, attr.at(0) << 8 | attr.at(1)) << where << " video attributes";
            } else if (c == 3 || c == 4 || c == 15 || c == 128 || c == 129) {
                // The loaded value has the two halves of the first byte exchanged: 0x31 in the
                // listing is expected as 0x13.
                EXPECT_EQ(st.attribute_1, (attr.at(0) >> 4) | (attr.at(0) & 15) << 4) << where << " audio nibbles";
            }
        }
        // The groups themselves are compared only from two upwards; with none or one, the count
        // checked above is the whole check.
        if (p.U("groups") >= 2)
            for (const Record& g : l.All("group", {Dir(d), name, p.at[2]})) {
                const auto& sg = ps.stream_groups[std::stoul(g.at[3])];
                const auto indexes = g.Bytes("indexes");
                ASSERT_EQ(sg.number_of_stream_indexes, indexes.size()) << where;
                EXPECT_EQ(std::vector<u8>(sg.stream_indexes, sg.stream_indexes + indexes.size()), indexes) << where;
            }
    }

    tagBDAV_CLPI_CPI* cpi = nullptr;
    ASSERT_EQ(ci.GetCPI(&cpi), 0);
    ASSERT_EQ(cpi->CPI_type, clip.U("cpi")) << where;
    // The CPI type decides which map the clip carries. A TU map is checked here and the function
    // returns, so the EP-map checks below run for the other types only.
    if (cpi->CPI_type == kBdavCpiTuMap) {
        for (const Record& t : l.All("tu", {Dir(d), name})) {
            const auto a = std::stoul(t.at[2]);
            EXPECT_EQ(cpi->offset_arrival_times[a], t.U("offset")) << where;
            ASSERT_EQ(cpi->number_of_TU_entries[a], t.U("count")) << where;
            for (const Record& s : l.All("tu_spn", {Dir(d), name, t.at[2]}))
                EXPECT_EQ(cpi->TU_start_SPNs[a][std::stoul(s.at[3])], s.U("spn")) << where;
        }
        return;
    }
    ASSERT_EQ(cpi->number_of_EP_map_streams, clip.U("ep_streams")) << where;
    for (const Record& e : l.All("ep_stream", {Dir(d), name})) {
        const auto& s = cpi->EP_map_streams[std::stoul(e.at[2])];
        EXPECT_EQ(s.stream_PID, e.U("pid")) << where;
        EXPECT_EQ(s.EP_stream_type, e.U("type")) << where;
        // Both counts are fatal because the entry loop indexes the coarse and the fine table with
        // numbers taken from the listing.
        ASSERT_EQ(s.number_of_coarse_entries, e.U("coarse")) << where;
        ASSERT_EQ(s.number_of_fine_entries, e.U("fine")) << where;
        for (const Record& p : l.All("ep", {Dir(d), name, e.at[2]})) {
            const auto k = std::stoul(p.at[3]);
            // Each fine entry belongs to one coarse entry, and time and packet number can only be
            // put together from the pair. The listing says which coarse entry that is, so a wrong
            // grouping by the loader shows as a wrong time or packet.
            const auto& coarse = s.coarse[p.U("coarse")];
            const u32 fine = s.fine[k].word;
            const std::string entry = where + " entry " + p.at[3];
            // A coarse entry names the first fine entry it covers, so entry `k` cannot lie before
            // it. If the group starts at fine entry 4, entries 4, 5 and so on pass, and entry 3
            // fails.
            EXPECT_LE(ClpiWordsFirstFine(coarse.word0), k) << entry;
            // The map keeps the time without its low 8 bits.
            EXPECT_EQ(ClpiWordsTime(coarse.word0, fine), p.U("time") & ~0xFFull) << entry;
            EXPECT_EQ(ClpiWordsSpn(coarse.word1, fine), p.U("spn")) << entry;
            // The top four bits of the fine word stand apart from its time and packet bits: a word
            // of 0x30000000 gives 3.
            EXPECT_EQ(fine >> 28, p.U("iend")) << entry;
        }
    }
}

}  // namespace bdavtree

namespace bdavtree {

// Any text but "menu" gives the mark family, so a misspelt "menu" would check the wrong pictures
// without an error here.
inline tagBDAV_THUMBNAIL_TYPE Family(const std::string& f) {
    return f == "menu" ? BDAV_THUMBNAIL_MENU : BDAV_THUMBNAIL_MARK;
}

// The loaded headers of a family equal its thumbnail records, .tdt1
// pictures first, each at its block.
inline void ExpectThumbnails(const Layout& l, int d, const std::string& family) {
    SCOPED_TRACE("directory " + Dir(d) + " " + family);
    const auto n = static_cast<unsigned char>(d);
    std::vector<Record> pictures;
    for (int data : {1, 2})
        for (const Record& t : l.All("thumbnail", {Dir(d), family}))
            if (t.U("data") == static_cast<u64>(data)) pictures.push_back(t);
    // The headers of this family must have been loaded with `BDAVThumbDBLoadHeaders`. Each is
    // looked up by its index, not by its place in `pictures`, so the order here settles only the
    // order of the checks.
    for (const Record& t : pictures) {
        tagBDAV_THUMB_HEADER* h = nullptr;
        ASSERT_EQ(BDAVThumbDBGetHeader(n, Family(family), static_cast<unsigned short>(t.U("index")), &h), 0);
        EXPECT_EQ(h->picture_size, t.U("size")) << t.U("index");
        EXPECT_EQ(h->in_first_file, t.U("data") == 1 ? 1 : 0) << t.U("index");
    }
}

}  // namespace bdavtree
