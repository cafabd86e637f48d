// The reader on the DVD-VR fixture discs, against what the writer's listing
// (NAME.txt) and the disc's description say: counts, STIs, cells with their
// entry points, VOBs with their maps, still and audio groups, summaries and
// durations, texts, the character set and creation times; the erased
// preference round trip; the copies the truncated, backup-only and failing
// discs are read from; and the VOBU time search against the key frames
// ffprobe lists in VR_MOVIE.VRO.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "core/vrm/vrm_sru.h"
#include "drive/drive_control.h"
#include "fixtures/dvdvr_drive.h"
#include "fixtures/dvdvr_layout.h"
#include "oracles/ffprobe_key_frames.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "runtime/temp_root.h"

namespace {

using dvdvr_layout::Layout;

// Listing words are decimal text; std::stoul throws on a word that does not begin with a number,
// so a malformed row ends the test instead of comparing as zero.
u32 Number(const std::string& word) { return static_cast<u32>(std::stoul(word)); }
// Turns the listing's letter into the kind argument of the VRM calls: P gives 0 for a program, and
// the other letter, U, gives 1 for a playlist.
u32 Kind(const std::string& word) { return word == "P" ? 0 : 1; }

// The length is capped at 64 because a text that fills its field has no terminator. Callers clear
// the buffer first, so a shorter text ends at a zero byte.
std::string Text(const u8* t) {
    return std::string(reinterpret_cast<const char*>(t), strnlen(reinterpret_cast<const char*>(t), 64));
}

// What a load leaves in the handle's summaries, as text to compare loads by.
std::string Summaries() {
    // Two loads are equal for these tests when this text is equal. Cell, VOB and group buffers are
    // left out, since they depend on the last update call and not on the load.
    std::ostringstream out;
    const IFO_HANDLE& h = gsIfoHandle;
    // The byte-wide counts are cast to int, as a stream would otherwise print them as characters.
    out << "pg " << int(h.ucPgNs) << " pl " << int(h.ucPlNs) << " all " << h.ullAllPgDuration << "\n";
    const auto info = [&](const char* what, const IFO_PGPL_INFO& i) {
        out << what << ' ' << i.usCellNs << ' ' << i.usEpNs << ' ' << i.usBmNs << ' ' << i.ullMovieDuration
            << ' ' << i.ullTotalDuration;
        for (u8 b : i.aucThmPtr) out << ' ' << int(b);
        out << "\n";
    };
    // The loop stops at the array size as well as at the count, so a wrong count shows up as a
    // text difference and not as a read past the array.
    for (u32 p = 0; p < h.ucPgNs && p < IFO_MAX_PGPL; ++p) info("program", h.asPgInfo[p]);
    for (u32 p = 0; p < h.ucPlNs && p < IFO_MAX_PGPL; ++p) {
        out << "udpgc " << int(h.aucPlPgcn[p]) << ' ';
        info("playlist", h.asPlInfo[p]);
    }
    out << "vmgi";
    // The kept information bytes are written out raw, so a difference in one of them, such as the
    // character set, makes two loads unequal.
    for (u32 i = 0; i < 512; ++i) out << ' ' << int(h.sVmgi[i]);
    return out.str();
}

// The parameter names a fixture disc. SetUp reads that disc's listing, puts the disc in the drive
// and loads it, so a test body starts with a filled gsIfoHandle and can compare it with layout_.
class VrmDiscs : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The listing is read before the disc goes in, so an unreadable fixture stops the test
        // here. TearDown still runs then, and copes with an empty disc_.
        ASSERT_NO_THROW(layout_ = dvdvr_layout::Read(GetParam()));
        disc_.emplace(GetParam());
        VRM_SPM_Init();
        // Set between VRM_SPM_Init and the load: the load applies the preference when it counts
        // cells, and with 1 the temporarily erased ones are counted, as in the listing.
        VRM_SPM_SetParam(IFO_ERASED_PREF, 1);
        ASSERT_EQ(VRM_IFO_Init(), 0u);
    }
    void TearDown() override {
        // The order matters: the reader lets go of its files while the disc is still in, then the
        // disc leaves, and what is still held after both counts as a leak.
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
        disc_.reset();
        leaks_.expectNothingLeft();
    }
    // Declared ahead of disc_ so that it is constructed first and its starting point lies before
    // the disc is inserted.
    OsLeakCheck leaks_;
    std::optional<DiscInDrive> disc_;
    Layout layout_;
};

// Every cell of the listing as the reader reads it back, with its entry
// points; the program and playlist summaries count them.
TEST_P(VrmDiscs, CellsAndEntryPointsAreTheListings) {
    // Keyed by kind and number, so program 1 and playlist 1 keep separate totals. The vector's
    // order is the one the last loop compares in.
    std::map<std::pair<u32, u32>, std::vector<u32>> sums;  // cells, eps, bookmarks, movie ticks
    u32 programs = 0, playlists = 0;
    // A row holds kind, program or playlist number, cell number, cell type, VOB or still group,
    // first and last time or still, and the number of entry points.
    for (const auto& c : layout_.cells) {
        SCOPED_TRACE(c[0] + " " + c[1] + " cell " + c[2]);
        const u32 kind = Kind(c[0]);
        const u32 n = Number(c[1]);
        (kind == 0 ? programs : playlists) = std::max(kind == 0 ? programs : playlists, n);
        // Each call puts one cell into the handle, so the pointer is fetched again for each row
        // and not kept from the row before.
        ASSERT_EQ(VRM_IFO_UpdateCellInfo(kind, static_cast<u8>(n), static_cast<u16>(Number(c[2]))), 0u);
        const IFO_CELL_INFO* cell = gsIfoHandle.psCellInfo;
        ASSERT_NE(cell, nullptr);
        const bool movie = c[3] == "movie";
        EXPECT_EQ(IFO_CELL_TYPE(cell), movie ? IFO_CELL_MOVIE : IFO_CELL_STILL);
        const u32 eps = Number(c[7]);
        // This has to stop the test on a mismatch, because the entry point arrays are indexed
        // below up to the listing's count.
        ASSERT_EQ(cell->usEpNs, eps);
        auto& sum = sums[{kind, n}];
        // The first cell of a program or playlist creates the four zeros; for later cells the
        // resize changes nothing.
        sum.resize(4);
        sum[0] += 1;
        sum[1] += eps;
        if (movie) {
            EXPECT_EQ(cell->usMVobiNo, Number(c[4]));
            EXPECT_EQ(cell->ullStartTm, Number(c[5]));
            EXPECT_EQ(cell->ullEndTm, Number(c[6]));
            // Only movie cells add ticks here, so a program made of still cells is expected to
            // have a movie duration of 0.
            sum[3] += Number(c[6]) - Number(c[5]);
        } else {
            // For a still cell the same three columns mean the still group and its first and last
            // still, not a VOB and two times.
            EXPECT_EQ(cell->usSVogiNo, Number(c[4]));
            EXPECT_EQ(cell->ucFirstSVob, Number(c[5]));
            EXPECT_EQ(cell->ucLastSVob, Number(c[6]));
        }
        u32 bookmarks = 0;
        for (const auto& e : layout_.eps) {
            // Entry point rows for the whole disc stand in one list; the first three columns tie a
            // row to its cell.
            if (e[0] != c[0] || e[1] != c[1] || e[2] != c[2]) continue;
            // The listing counts from 1 and the arrays from 0. A listed 0 would wrap to a huge
            // unsigned value and be caught by the next check.
            const u32 at = Number(e[3]) - 1;
            ASSERT_LT(at, eps);
            const u32 type = Number(e[4]);
            bookmarks += type == 1;
            if (movie) {
                EXPECT_EQ(cell->psMovieEp[at].ucType, type) << "entry point " << at + 1;
                EXPECT_EQ(cell->psMovieEp[at].ullTime, Number(e[5])) << "entry point " << at + 1;
            } else {
                EXPECT_EQ(cell->psStillEp[at].ucType, type) << "entry point " << at + 1;
                EXPECT_EQ(cell->psStillEp[at].ucSVobNo, Number(e[5])) << "entry point " << at + 1;
            }
        }
        EXPECT_EQ(cell->usBmNs, bookmarks);
        sum[2] += bookmarks;
    }
    // The highest number seen in the listing serves as the expected count, which relies on
    // programs and playlists being numbered from 1 without gaps.
    EXPECT_EQ(gsIfoHandle.ucPgNs, programs);
    EXPECT_EQ(gsIfoHandle.ucPlNs, playlists);
    for (const auto& [key, sum] : sums) {
        SCOPED_TRACE((key.first ? "playlist " : "program ") + std::to_string(key.second));
        // Numbers start at 1 and the summary arrays at 0, so program 3 is element 2.
        const IFO_PGPL_INFO& info =
            key.first == 0 ? gsIfoHandle.asPgInfo[key.second - 1] : gsIfoHandle.asPlInfo[key.second - 1];
        EXPECT_EQ(info.usCellNs, sum[0]);
        EXPECT_EQ(info.usEpNs, sum[1]);
        EXPECT_EQ(info.usBmNs, sum[2]);
        EXPECT_EQ(info.ullMovieDuration, sum[3]);
    }
}

// Each VOB's information, VOBU map and time map; each still group's and
// audio group's place and entries.
TEST_P(VrmDiscs, VobsStillsAndAudioAreTheListings) {
    for (const auto& vob : layout_.vobs) {
        SCOPED_TRACE("VOB " + std::to_string(vob.number));
        // Loads one VOB into the handle; the map checks below read that VOB through psMVobi.
        ASSERT_EQ(VRM_IFO_UpdateMVobi(static_cast<u16>(vob.number)), 0u);
        const IFO_MVOBI* v = gsIfoHandle.psMVobi;
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->ulAddrOffset, vob.first);
        EXPECT_EQ(v->ullStartTm, vob.startPtm);
        EXPECT_EQ(v->ullEndTm, vob.endPtm);
        // The VOB's stream information number counts from 1, hence the minus one. Bytes 2 and 3 of
        // the entry are compared with the listing's audio and sub-picture stream counts.
        const u8* sti = gsIfoHandle.asMVobSti[v->ucMVobStiNo - 1];
        EXPECT_EQ(sti[2], vob.audioStreams);
        EXPECT_EQ(sti[3], vob.subPictureStreams);
        const auto vobus = layout_.vobusOf(vob.number);
        // Fatal on purpose: the loop indexes the reader's map by the listing's size.
        ASSERT_EQ(v->usVobuEntNs, vobus.size());
        for (size_t i = 0; i < vobus.size(); ++i) {
            EXPECT_EQ(v->psVobuEnt[i].ucFirstField, vobus[i].firstRef) << "VOBU " << i + 1;
            EXPECT_EQ(v->psVobuEnt[i].ucPbFields, vobus[i].fields) << "VOBU " << i + 1;
            EXPECT_EQ(v->psVobuEnt[i].usSize, vobus[i].sectors) << "VOBU " << i + 1;
        }
        std::vector<dvdvr_layout::TimeEntry> entries;
        // The listing keeps the time entries of all VOBs together. Filtering keeps their order, so
        // position j here must be the reader's entry j.
        for (const auto& t : layout_.timeEntries)
            if (t.vob == vob.number) entries.push_back(t);
        ASSERT_EQ(v->usTimeEntNs, entries.size());
        for (size_t j = 0; j < entries.size(); ++j) {
            EXPECT_EQ(v->psTimeEnt[j].usVobuEntNo, entries[j].vobu) << "time entry " << j + 1;
            EXPECT_EQ(v->psTimeEnt[j].ucTimeDiff, entries[j].difference) << "time entry " << j + 1;
            EXPECT_EQ(v->psTimeEnt[j].ulVobuAddr, entries[j].address) << "time entry " << j + 1;
        }
    }
    // Stills are gathered by group in listing order. A group exists here only if it has at least
    // one still, which makes stills[0] valid below.
    std::map<u32, std::vector<dvdvr_layout::Still>> groups;
    for (const auto& s : layout_.stills) groups[s.group].push_back(s);
    for (const auto& [g, stills] : groups) {
        SCOPED_TRACE("still group " + std::to_string(g));
        ASSERT_EQ(VRM_IFO_UpdateSVogi(static_cast<u16>(g)), 0u);
        const IFO_SVOGI* group = gsIfoHandle.psSVogGi;
        ASSERT_EQ(group->ucSVobNs, stills.size());
        // The group's start address must be the sector of its first still's video.
        EXPECT_EQ(group->ulStartAddr, stills[0].videoSector);
        for (size_t i = 0; i < stills.size(); ++i) {
            const u32 type = IFO_SVOB_TYPE(&group->psEnt[i]);
            // The audio length in fields is compared for types 1 and 3 alone; for the other types
            // the listing's value is not held against the entry.
            if (type == 1 || type == 3) {
                EXPECT_EQ(group->psEnt[i].usAudio, stills[i].audioFields) << i + 1;
            }
        }
    }
    // Audio units get the same treatment as the stills: grouped by number, counted, then compared
    // entry by entry, with the group starting at its first unit's sector.
    std::map<u32, std::vector<dvdvr_layout::Unit>> units;
    for (const auto& u : layout_.units) units[u.group].push_back(u);
    for (const auto& [g, list] : units) {
        SCOPED_TRACE("audio group " + std::to_string(g));
        ASSERT_EQ(VRM_IFO_UpdateSAagi(static_cast<u16>(g)), 0u);
        const IFO_SAAGI* group = gsIfoHandle.psSAagGi;
        ASSERT_EQ(group->ucAaNs, list.size());
        EXPECT_EQ(group->ulStartAddr, list[0].sector);
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(group->psEnt[i].usPbFields, list[i].fields) << i + 1;
    }
}

// The preference 1 -> 0 -> 1 ends where a fresh load under 1 starts.
TEST_P(VrmDiscs, TheErasedPreferenceRoundTripEndsAsAFreshLoad) {
    // SetUp has just loaded the disc under preference 1, so this is the state the round trip has
    // to return to.
    const std::string fresh = Summaries();
    VRM_SPM_SetParam(IFO_ERASED_PREF, 0);
    // Setting the parameter leaves the summaries as they are; this call recounts them from the
    // loaded tables, so it has to follow each change.
    ASSERT_EQ(VRM_IFO_UpdatePgPlMetadata(), 0u);
    const std::string hidden = Summaries();
    VRM_SPM_SetParam(IFO_ERASED_PREF, 1);
    ASSERT_EQ(VRM_IFO_UpdatePgPlMetadata(), 0u);
    EXPECT_EQ(Summaries(), fresh);
    // Without this check the test would also pass if the preference had no effect at all.
    EXPECT_NE(hidden, fresh) << "each disc has something temporarily erased";
}

// Each of the three parameterised tests runs once per name, twelve runs in all. The cut disc and
// the backup-only disc must match their listings just as the whole ones do.
INSTANTIATE_TEST_SUITE_P(Discs, VrmDiscs, ::testing::Values("ntsc", "pal", "ntsc_truncated", "ntsc_bup"));

// The description's texts, character set, still time, STIs and creation
// times, by disc.
TEST(VrmDiscTexts, TextsTimesAndStreamInformationAreTheDescriptions) {
    // Expected values per disc. A program has two texts and a playlist one; a creation time is
    // twelve numbers, six as stored and six in local time.
    struct Disc {
        const char* name;
        u8 charset;
        std::vector<std::vector<std::string>> programs;   // first and second text
        std::vector<std::vector<std::string>> playlists;  // first text
        // program or playlist (P/U), number, bookmark, text
        std::vector<std::tuple<char, u8, u16, std::string>> bookmarks;
        std::vector<std::vector<u16>> created;  // year, month, day, hour, minute, second; then local
        std::vector<std::vector<u8>> stis;      // first bytes of each M_VOB_STI
    };
    // The second ntsc playlist is chosen to carry through every field: 23:30 on 31 December 2026
    // plus one hour is 00:30 on 1 January 2027. On the pal disc both halves are the same.
    const Disc discs[] = {
        {"ntsc",
         0x11,
         {{"Morning news", "Channel 4"}, {"Film", ""}, {"Erased", ""}},
         {{"Highlights"}, {"Late"}},
         {{'P', 1, 1, "Weather"}, {'P', 1, 2, "Sport"}, {'U', 1, 1, "Goal"}},
         {{2006, 12, 22, 10, 30, 11, 2006, 12, 22, 11, 30, 11},
          {2026, 12, 31, 23, 30, 0, 2027, 1, 1, 0, 30, 0}},
         {{0x40, 0, 1, 0, 0x00, 0x01, 0x00},
          {0x4C, 0, 2, 1, 0x40, 0x09, 0x00, 0x00, 0x01, 0x00},
          {0x40, 0, 1, 0, 0x80, 0x01, 0x00}}},
        {"pal",
         0x00,
         {{"Holiday", ""}},
         {{"Best"}},
         {{'P', 1, 1, "Beach"}, {'P', 1, 2, "Hills"}},
         {{2026, 6, 1, 8, 0, 0, 2026, 6, 1, 8, 0, 0}},
         {{0x50, 0, 1, 0, 0x40, 0x01, 0x00}}},
    };
    for (const Disc& d : discs) {
        SCOPED_TRACE(d.name);
        // Made inside the loop, so a leak is reported under the disc that caused it.
        OsLeakCheck leaks;
        DiscInDrive disc(d.name);
        VRM_SPM_Init();
        VRM_SPM_SetParam(IFO_ERASED_PREF, 1);
        ASSERT_EQ(VRM_IFO_Init(), 0u);
        EXPECT_EQ(gsIfoHandle.sVmgi[IFO_VMGI_CHAR_SET], d.charset);
        EXPECT_EQ(gsIfoHandle.sVmgi[IFO_VMGI_STILL_TIME], 5);
        u8 text[64];
        for (size_t p = 0; p < d.programs.size(); ++p)
            for (i32 second = 0; second < 2; ++second) {
                // Cleared before each call so no characters of the last text remain: "Film" is
                // read right after "Channel 4" into the same buffer.
                std::memset(text, 0, sizeof text);
                ASSERT_EQ(VRM_IFO_GetPgPlPrmTxtInfo(0, static_cast<u8>(p + 1), second, text), 0u);
                EXPECT_EQ(Text(text), d.programs[p][second]) << "program " << p + 1;
            }
        for (size_t p = 0; p < d.playlists.size(); ++p) {
            std::memset(text, 0, sizeof text);
            ASSERT_EQ(VRM_IFO_GetPgPlPrmTxtInfo(1, static_cast<u8>(p + 1), 0, text), 0u);
            EXPECT_EQ(Text(text), d.playlists[p][0]) << "playlist " << p + 1;
        }
        // The mark is the bookmark's number within its program or playlist, counted from 1 and not
        // counting plain entry points.
        for (const auto& [kind, number, mark, want] : d.bookmarks) {
            std::memset(text, 0, sizeof text);
            ASSERT_EQ(VRM_IFO_GetBookMarkInfo(kind == 'P' ? 0 : 1, number, mark, 0, text), 0u);
            EXPECT_EQ(Text(text), want) << kind << int(number) << " bookmark " << mark;
        }
        for (size_t p = 0; p < d.created.size(); ++p) {
            const auto& c = d.created[p];
            IFO_PL_CREATE_TIME t{};
            ASSERT_EQ(VRM_IFO_ReadPlCreationTime(static_cast<u8>(p + 1), &t), 0u);
            // The stored time is compared with the first six numbers, before any zone is applied.
            EXPECT_EQ(std::vector<u16>({t.usYear, t.ucMonth, t.ucDay, t.ucHour, t.ucMinute, t.ucSecond}),
                      std::vector<u16>(c.begin(), c.begin() + 6));
            u8 out[8];
            ASSERT_EQ(VRM_SRU_GetPlaylistCreationTime(static_cast<u8>(p + 1), 1, out), 0u);
            u16 year = 0;
            // The year fills the first two bytes of the output in the machine's own byte order,
            // and copying it out avoids an alignment assumption. Month to second follow in bytes 2
            // to 6.
            std::memcpy(&year, out, 2);
            EXPECT_EQ(std::vector<u16>({year, out[2], out[3], out[4], out[5], out[6]}),
                      std::vector<u16>(c.begin() + 6, c.end()))
                << "the disc's zone added to playlist " << p + 1;
        }
        // Compares as many leading bytes as the row lists, 7 or 10 here; what follows in the entry
        // is left open.
        for (size_t s = 0; s < d.stis.size(); ++s)
            EXPECT_EQ(std::vector<u8>(gsIfoHandle.asMVobSti[s], gsIfoHandle.asMVobSti[s] + d.stis[s].size()),
                      d.stis[s])
                << "M_VOB_STI " << s + 1;
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
        leaks.expectNothingLeft();
    }
}

// The cut IFO, the backup alone, and the IFO's sectors failing from its
// second on: each loads as the whole ntsc disc does.
TEST(VrmDiscFallback, EveryDamagedCopyLoadsAsTheWholeDisc) {
    OsLeakCheck leaks;
    std::string whole;
    {
        // The inner block takes the whole disc out of the drive before the damaged ones go in. Its
        // summary text outlives it as the reference.
        DiscInDrive disc("ntsc");
        VRM_SPM_Init();
        // No preference is set after VRM_SPM_Init, here or in the loop, so both sides of the
        // comparison are loaded under the same default.
        ASSERT_EQ(VRM_IFO_Init(), 0u);
        whole = Summaries();
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
    }
    struct Row {
        const char* disc;
        bool failSectors;
    };
    for (const Row& r : {Row{"ntsc_truncated", false}, Row{"ntsc_bup", false}, Row{"ntsc", true}}) {
        SCOPED_TRACE(std::string(r.disc) + (r.failSectors ? " with failed IFO sectors" : ""));
        DiscInDrive disc(r.disc);
        if (r.failSectors) {
            // The place of the IFO on the disc is looked up while its sectors can still be read,
            // and the file is closed again so that it does not count as a leak.
            u32 f = 0, lba = 0;
            ASSERT_EQ(OS_FileOpen("/mnt/cdrom/DVD_RTAV/VR_MANGR.IFO", &f), 0);
            ASSERT_EQ(OS_FileGetLBA(f, &lba), 0);
            ASSERT_EQ(OS_FileClose(f), 0);
            // Starting at lba + 1 leaves the first sector readable, so the IFO opens normally and
            // the reader meets the failure in the middle of the load.
            ASSERT_EQ(DriveFailSectors(lba + 1, 8), DRIVE_OK);
        }
        VRM_SPM_Init();
        ASSERT_EQ(VRM_IFO_Init(), 0u);
        EXPECT_EQ(Summaries(), whole);
        // Cell 2 of program 1 is read after the load has finished, so the fallback has to work for
        // later reads too.
        ASSERT_EQ(VRM_IFO_UpdateCellInfo(0, 1, 2), 0u) << "the cells past the cut come from the backup";
        EXPECT_EQ(gsIfoHandle.psCellInfo->usEpNs, 1);
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
    }
    leaks.expectNothingLeft();
}

// The VOBU time search lands on the VOBU whose key frame ffprobe lists last
// at or before the time; within two fields of a key frame (the reader counts
// 1,500 ticks a field, the 525-line streams 1,501.5) either neighbour will do.
TEST(VrmDiscSearch, VobuTimeSearchMatchesTheKeyFramesFfprobeLists) {
    for (const char* name : {"ntsc", "pal"}) {
        SCOPED_TRACE(name);
        const Layout layout = dvdvr_layout::Read(name);
        const auto packets = ffprobe::VideoPackets(dvdvr_layout::File(name, "VR_MOVIE.VRO"));
        // The packets come from an outside tool; without it the test fails with a hint on
        // installing it.
        ASSERT_TRUE(packets.has_value()) << outside::Install("ffmpeg");
        OsLeakCheck leaks;
        DiscInDrive disc(name);
        VRM_SPM_Init();
        VRM_SPM_SetParam(IFO_ERASED_PREF, 1);
        ASSERT_EQ(VRM_IFO_Init(), 0u);
        for (const auto& vob : layout.vobs) {
            SCOPED_TRACE("VOB " + std::to_string(vob.number));
            // The key frames inside the VOB: the sector after each VOBU's RDI pack.
            std::map<u64, u32> keys;  // PTS to VOBU start sector
            for (const auto& p : *packets) {
                const u64 sector = p.pos / dvdvr_layout::kSectorBytes;
                // The key frame is in the sector after the VOBU's first one, so one is taken off:
                // a key frame in sector 41 belongs to the VOBU at 40. The VOB's own first sector
                // cannot hold one, hence the strict comparison.
                if (p.key && sector > vob.first && sector < vob.first + vob.sectors)
                    keys[p.pts] = static_cast<u32>(sector - 1);
            }
            const auto vobus = layout.vobusOf(vob.number);
            // One key frame per VOBU is the premise of the whole comparison, so the test stops if
            // the counts differ.
            ASSERT_EQ(keys.size(), vobus.size());
            std::map<u32, u32> firstRef;
            for (const auto& v : vobus) firstRef[v.sector] = v.firstRef;
            ASSERT_EQ(VRM_IFO_UpdateMVobi(static_cast<u16>(vob.number)), 0u);
            const u64 s = vob.startPtm;
            // The start itself, then 0.5 s, just over 3 s, about 7.7 s, 10 s and 15 s into the
            // VOB, and last a time 5 s past its end.
            std::vector<u64> times = {s,          s + 45000,   s + 90000 * 3 + 7000, s + 90000 * 7 + 60000,
                                      s + 900000, s + 1350000, vob.endPtm + 450000};
            // Adds a time 20,000 ticks short of each 10-second step that has a time entry, 880,000
            // ticks after the start for entry 1, where the search must not yet jump to that
            // entry's VOBU.
            for (const auto& t : layout.timeEntries)
                if (t.vob == vob.number) times.push_back(s + 900000ull * t.number - 20000);
            for (u64 time : times) {
                // Short VOBs drop the times beyond their end, except the one placed there on
                // purpose, for which the last VOBU is expected.
                if (time > vob.endPtm && time != vob.endPtm + 450000) continue;
                SCOPED_TRACE("time " + std::to_string(time));
                // upper_bound finds the first key frame later than the time, so the one before it
                // is the answer. If there were none before it, std::prev would step outside the
                // map.
                auto at = keys.upper_bound(time);
                ASSERT_NE(at, keys.begin());
                const auto want = std::prev(at);
                std::vector<u32> allowed = {want->second};
                // 3,003 ticks are two fields of 1,501.5. With key frames at 55,000 and 99,000 and
                // a time of 100,000, the later one is wanted, but being just 1,000 ticks away it
                // lets the earlier one pass too.
                if (at != keys.end() && at->first - time <= 3003) allowed.push_back(at->second);
                if (time - want->first <= 3003 && want != keys.begin())
                    allowed.push_back(std::prev(want)->second);
                u32 address = 0;
                u8 ref = 0;
                // The search takes no VOB number: it works on the VOB that VRM_IFO_UpdateMVobi
                // left in the handle.
                ASSERT_EQ(sruVobuTimeSearch(time, &address, &ref), 0u);
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), address), allowed.end())
                    << "found " << address << ", ffprobe's key frame is in VOBU " << want->second;
                EXPECT_EQ(ref, firstRef[address]);
            }
        }
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
        leaks.expectNothingLeft();
    }
}

// The searches on the discs: entry points and bookmarks of the ntsc disc
// against its listing (the cells before the point, and the point's place in
// its cell), the pal disc's stills and additional audio against the writer's
// layout, thumbnails as the descriptions set them (and all 0xFF), and the
// audio attributes of the STIs (channel field 1 is two channels, 9 dual mono
// one).
class VrmDiscSearches : public ::testing::Test {
protected:
    // Called by the tests and not by SetUp, since they need different discs. A fatal check in here
    // only leaves this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Load(const char* name) {
        layout_ = dvdvr_layout::Read(name);
        disc_.emplace(name);
        VRM_SPM_Init();
        VRM_SPM_SetParam(IFO_ERASED_PREF, 1);
        ASSERT_EQ(VRM_IFO_Init(), 0u);
    }
    void TearDown() override {
        // Also runs after a test that has already released the reader and the disc; a second
        // VRM_IFO_Deinit still has to return 0.
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
        disc_.reset();
        leaks_.expectNothingLeft();
    }
    OsLeakCheck leaks_;
    std::optional<DiscInDrive> disc_;
    Layout layout_;
};

TEST_F(VrmDiscSearches, EntryPointsAndBookmarksAreWhereTheListingPutsThem) {
    ASSERT_NO_FATAL_FAILURE(Load("ntsc"));
    for (const char* kind : {"P", "U"}) {
        // Holds pointers into layout_.cells, which stay valid because the listing is not changed
        // while they are in use.
        std::map<u32, std::vector<const std::vector<std::string>*>> cells;  // by program or UD_PGC
        for (const auto& c : layout_.cells)
            if (c[0] == kind) cells[Number(c[1])].push_back(&c);
        for (const auto& [n, list] : cells) {
            u64 before = 0;  // ticks of the cells before
            // Both counters run on across the cells of one program or playlist, since the searches
            // number entry points and bookmarks that way and not per cell.
            u16 ep = 0, mark = 0;
            for (size_t ci = 0; ci < list.size(); ++ci) {
                const auto& c = *list[ci];
                for (const auto& e : layout_.eps) {
                    if (e[0] != c[0] || e[1] != c[1] || e[2] != c[2]) continue;
                    const bool bookmark = Number(e[4]) == 1;
                    ++ep;
                    mark += bookmark;
                    SCOPED_TRACE(std::string(kind) + " " + std::to_string(n) + " entry point " +
                                 std::to_string(ep));
                    // A bookmark is looked up twice, by entry point number and by bookmark number,
                    // and both searches must give the same result.
                    for (bool byMark : {false, true}) {
                        if (byMark && !bookmark) continue;
                        VRM_SEARCH_RESULT r{};
                        const u32 rc =
                            byMark ? VRM_SRU_PgPlBookmarkSearch(Kind(kind), static_cast<u8>(n), mark, &r)
                                   : VRM_SRU_PgPlEpSearch(Kind(kind), static_cast<u8>(n), ep, &r);
                        ASSERT_EQ(rc, 0u) << (byMark ? "bookmark " : "entry point ");
                        EXPECT_EQ(r.usCell, ci + 1);
                        EXPECT_EQ(r.usEp, ep);
                        EXPECT_EQ(r.usEpInCell, Number(e[3]));
                        EXPECT_EQ(r.ullTimeToCell, before);
                        // The listing gives the point in VOB time. Taking off the cell's start
                        // gives the time in the cell: 270,000 in a cell starting at 48,003 is
                        // 221,997.
                        EXPECT_EQ(r.ullTimeInCell, Number(e[5]) - Number(c[5]));
                    }
                }
                // Added after the cell's own points are checked, so the sum covers just the cells
                // before it.
                before += Number(c[6]) - Number(c[5]);
            }
            VRM_SEARCH_RESULT r{};
            // One past the last number must give 3. Where there are no bookmarks at all, this asks
            // for bookmark 1.
            EXPECT_EQ(VRM_SRU_PgPlEpSearch(Kind(kind), static_cast<u8>(n), static_cast<u16>(ep + 1), &r), 3u);
            EXPECT_EQ(
                VRM_SRU_PgPlBookmarkSearch(Kind(kind), static_cast<u8>(n), static_cast<u16>(mark + 1), &r),
                3u);
        }
    }
}

TEST_F(VrmDiscSearches, StillsAndAdditionalAudioAreTheWritersLayout) {
    ASSERT_NO_FATAL_FAILURE(Load("pal"));
    // The still searches below take a still number alone and look in the group this call loaded.
    ASSERT_EQ(VRM_IFO_UpdateSVogi(1), 0u);
    // Types 0, 1, 2 (unit 1), 3 (unit 2), 0, as pal.desc has them.
    const u32 types[] = {0, 1, 2, 3, 0};
    const u16 units[] = {0, 0, 1, 2, 0};
    for (const auto& st : layout_.stills) {
        SCOPED_TRACE("still " + std::to_string(st.number));
        VRM_STILL_VOB_LOC l{};
        ASSERT_EQ(VRM_SRU_StillVobSearch(static_cast<u8>(st.number), &l), 0u);
        EXPECT_EQ(l.ulAudioType, types[st.number - 1]);
        EXPECT_EQ(l.ulAddr, st.videoSector);
        EXPECT_EQ(l.ulVideoSize, st.videoSectors);
        EXPECT_EQ(l.ulAudioSize, st.audioSectors);
        // A still's own audio follows directly after its video, so 14 video sectors put the audio
        // 14 sectors on. Without audio the address is not compared.
        if (st.audioSectors) {
            EXPECT_EQ(l.ulAudioAddr, st.videoSector + st.videoSectors);
        }
        // Unit 0 means the still uses no additional audio, and its audio group is then expected to
        // be 0 as well.
        EXPECT_EQ(l.usAaUnitNo, units[st.number - 1]);
        EXPECT_EQ(l.usSAagNo, units[st.number - 1] ? 1 : 0);
    }
    VRM_STILL_VOB_LOC l{};
    EXPECT_EQ(VRM_SRU_StillVobSearch(static_cast<u8>(layout_.stills.size() + 1), &l), 3u);
    // The audio group has to be loaded before its units can be searched by number.
    ASSERT_EQ(VRM_IFO_UpdateSAagi(1), 0u);
    for (const auto& u : layout_.units) {
        SCOPED_TRACE("unit " + std::to_string(u.number));
        VRM_ADD_AUDIO_LOC a{};
        ASSERT_EQ(VRM_SRU_StillAddAudioSearch(static_cast<u8>(u.number), &a), 0u);
        EXPECT_EQ(a.ulAddr, u.sector);
        EXPECT_EQ(a.usSize, u.sectors);
    }
}

TEST_F(VrmDiscSearches, ThumbnailsAreWhereTheDescriptionsSetThem) {
    // The time column is 48003 plus the seconds into the VOB for movies: 2 s gives 228,003.
    struct Row {
        const char* disc;
        u32 kind;
        u8 number;
        u16 cell, vob;
        u64 time;  // movie: the VOB time; still: its video sectors
        u8 still;
    };
    // ntsc: program 1 at 2 s of its cell 1, playlist 1 at 1 s of its cell 2
    // (VOB 2), playlist 2 unset (its cell 1 from 6 s of VOB 2); pal:
    // program 1 at still 2 of its first cell.
    const Row rows[] = {
        {"ntsc", 0, 1, 1, 1, 48003 + 180000, 0},
        {"ntsc", 1, 1, 2, 2, 48003 + 90000, 0},
        {"ntsc", 1, 2, 1, 2, 48003 + 540000, 0},
        {"pal", 0, 1, 1, 1, 14, 2},
    };
    // The disc loop is the outer one, so each disc is loaded once for all of its rows.
    for (const char* name : {"ntsc", "pal"}) {
        ASSERT_NO_FATAL_FAILURE(Load(name));
        for (const Row& r : rows) {
            if (std::string(r.disc) != name) continue;
            SCOPED_TRACE(std::string(r.disc) + (r.kind ? " playlist " : " program ") +
                         std::to_string(r.number));
            VRM_THUMBNAIL_INFO t{};
            ASSERT_EQ(VRM_SRU_GetThumbnailInfo(r.kind, r.number, &t), 0u);
            EXPECT_EQ(t.usCell, r.cell);
            EXPECT_EQ(t.usVobNo, r.vob);
            EXPECT_EQ(t.ullTime, r.time);
            if (r.still) {
                EXPECT_EQ(t.ulCellType, 1u);
                EXPECT_EQ(t.ucStillNo, r.still);
                EXPECT_EQ(t.ulStillAddr, layout_.stills.at(r.still - 1).videoSector);
                // The remaining checks concern VOBUs, which a still thumbnail does not have.
                continue;
            }
            EXPECT_EQ(t.ulCellType, 0u);
            // The thumbnail's span is 3,000 ticks, two of the reader's 1,500-tick fields.
            EXPECT_EQ(t.ullTimeEnd, r.time + 3000);
            // Loads the row's VOB explicitly, so the time search below does not depend on what the
            // thumbnail call left in the handle.
            ASSERT_EQ(VRM_IFO_UpdateMVobi(r.vob), 0u);
            u32 vobu = 0;
            ASSERT_EQ(VRM_SRU_VobTimeSearch(r.time, &vobu), 0u);
            EXPECT_EQ(t.ulVobuAddr, vobu);
            for (const auto& v : layout_.vobus) {
                if (v.sector == vobu) {
                    // The end of the reference picture is counted from the VOBU's start: a VOBU at
                    // 40 with a first reference of 20 gives 60.
                    EXPECT_EQ(t.ulVobuRefEnd, vobu + v.firstRef);
                }
            }
        }
        // The reader is released before its disc goes, and both before the next Load. TearDown
        // repeats the two steps harmlessly after the last disc.
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
        disc_.reset();
    }
}

TEST_F(VrmDiscSearches, AudioAttributesOfTheStis) {
    ASSERT_NO_FATAL_FAILURE(Load("ntsc"));
    struct Row {
        u8 sti;
        u32 stream;
        u32 coding, channels;
    };
    // AC-3 stereo; MP2 dual mono and AC-3 stereo; LPCM stereo.
    const Row rows[] = {{1, 0, 0, 2}, {2, 0, 2, 1}, {2, 1, 0, 2}, {3, 0, 4, 2}};
    // Streams count from 0 and STIs from 1. STI 2 is asked for both of its streams, whose coding
    // and channel count differ.
    for (const Row& r : rows) {
        u32 a[4]{};
        ASSERT_EQ(VRM_SRU_GetAudioAttributes(0, r.stream, r.sti, a), 0u);
        EXPECT_EQ(a[0], r.coding) << "STI " << int(r.sti) << " stream " << r.stream;
        EXPECT_EQ(a[1], r.channels) << "STI " << int(r.sti) << " stream " << r.stream;
    }
}

}  // namespace
