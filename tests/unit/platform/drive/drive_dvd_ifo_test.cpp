// The tests' IFO reader on the DVD fixture, as an image and as a tree: the
// title VOBs lie where the drive serves them, the VOBU address map names
// exactly the NAV packs the VOBs hold, and the title program chains' cells
// match lsdvd and the fixture's authored cell starts.
#include <cstdio>
#include <sstream>

#include "drive_fixture.h"
#include "fixtures/dvd_ifo.h"

namespace drive_test {
namespace {

// A NAV pack: an MPEG-2 pack header without stuffing, the system header, then
// the PCI packet (private stream 2, sub-stream 0) at its fixed place.
bool IsNavPack(const std::string& s) {
    const auto at = [&](size_t i, const char* code) { return s.compare(i, 4, code, 4) == 0; };
    return at(0, "\0\0\1\xBA") && (s[4] & 0xC0) == 0x40 && (s[13] & 0x07) == 0 && at(14, "\0\0\1\xBB") &&
           at(38, "\0\0\1\xBF") && s[44] == 0;
}

// lsdvd's cell count of each (title set, title number in it).
std::map<std::pair<u32, u32>, u32> LsdvdCells(const std::string& disc) {
    const std::string missing = outside::Missing("lsdvd");
    EXPECT_EQ(missing, "");
    std::map<std::pair<u32, u32>, u32> cells;
    std::istringstream in(outside::Run("lsdvd -x '" + disc + "' 2>/dev/null"));
    u32 count = 0, vts = 0, ttn = 0;
    for (std::string line; std::getline(in, line);) {
        if (const auto c = line.find("Cells: "); line.rfind("Title: ", 0) == 0 && c != std::string::npos)
            count = static_cast<u32>(std::stoul(line.substr(c + 7)));
        if (std::sscanf(line.c_str(), "\tVTS: %u, TTN: %u", &vts, &ttn) == 2) cells[{vts, ttn}] = count;
    }
    return cells;
}

u32 Be(const std::string& b, size_t at, int bytes) {
    u32 v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<u8>(b.at(at + i));
    return v;
}

// The first byte of each cell's playback information in each title program
// chain, read from the information file's bytes.
std::vector<std::vector<u8>> CategoryBytes(const std::string& ifoFile) {
    const std::string b = ReadFile(ifoFile);
    const size_t table = Be(b, 0xCC, 4) * 2048ull;  // the title program chain table's sector
    std::vector<std::vector<u8>> pgcs(Be(b, table, 2));
    for (size_t p = 0; p < pgcs.size(); ++p) {
        const size_t pgc = table + Be(b, table + 8 + 8 * p + 4, 4);
        const size_t playback = pgc + Be(b, pgc + 0xE8, 2);
        for (u32 k = 0; k < static_cast<u8>(b.at(pgc + 3)); ++k) pgcs[p].push_back(b.at(playback + 24 * k));
    }
    return pgcs;
}

class DvdIfoTest : public DriveTest {
protected:
    static std::string Fixture(const char* name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }
    u32 lbaOf(const std::string& file) const {
        u32 f = 0, lba = 0xFFFFFFFFu;
        EXPECT_EQ(OS_FileOpen(("/mnt/cdrom/" + file).c_str(), &f), 0) << file;
        EXPECT_EQ(OS_FileGetLBA(f, &lba), 0) << file;
        OS_FileClose(f);
        return lba;
    }
};

TEST_F(DvdIfoTest, TitleSetsOfTheImageAndTheTree) {
    for (const char* disc : {"dvd.iso", "dvd"}) {
        SCOPED_TRACE(disc);
        const std::string path = Fixture(disc);
        std::vector<dvdifo::TitleSet> sets;
        ASSERT_NO_THROW(sets = dvdifo::ReadTitleSets(path));
        ASSERT_EQ(sets.size(), 2u);
        ASSERT_EQ(DriveInsertDisc(path.c_str()), DRIVE_OK);
        const auto lsdvd = LsdvdCells(path);
        for (const dvdifo::TitleSet& ts : sets) {
            SCOPED_TRACE("title set " + std::to_string(ts.number));
            char vob[32], ifo[32];
            std::snprintf(vob, sizeof vob, "VIDEO_TS/VTS_%02u_1.VOB", ts.number);
            std::snprintf(ifo, sizeof ifo, "VIDEO_TS/VTS_%02u_0.IFO", ts.number);
            ASSERT_EQ(ts.vobSector, lbaOf(vob));
            ASSERT_EQ(ts.vobSectors * 2048ull, fs::file_size(Fixture("dvd") + "/" + vob));

            const std::vector<std::vector<u8>> raw = CategoryBytes(Fixture("dvd") + "/" + ifo);
            ASSERT_EQ(raw.size(), ts.titlePgcs.size());
            std::vector<u32> navPacks;
            for (u32 s = ts.vobSector; s < ts.vobSector + ts.vobSectors; ++s)
                if (IsNavPack(readSectors(s, 1))) navPacks.push_back(s);
            EXPECT_FALSE(navPacks.empty());
            EXPECT_EQ(ts.vobuStarts, navPacks);

            for (u32 p = 0; p < ts.titlePgcs.size(); ++p) {
                const std::vector<dvdifo::Cell>& cells = ts.titlePgcs[p].cells;
                EXPECT_EQ(cells.size(), (lsdvd.at({ts.number, p + 1}))) << "program chain " << p + 1;
                for (size_t k = 0; k < cells.size(); ++k) {
                    const dvdifo::Cell& c = cells[k];
                    EXPECT_TRUE(std::count(navPacks.begin(), navPacks.end(), c.first)) << k;
                    EXPECT_TRUE(std::count(navPacks.begin(), navPacks.end(), c.lastVobuStart)) << k;
                    EXPECT_LE(c.first, c.lastVobuStart);
                    EXPECT_LT(c.lastVobuStart, c.last);
                    EXPECT_LT(c.last, ts.vobSector + ts.vobSectors);
                    EXPECT_EQ(c.category, raw[p].at(k)) << k;
                    if (k > 0) {
                        EXPECT_EQ(c.first, cells[k - 1].last + 1) << "cells follow each other";
                    }
                    EXPECT_EQ(c.cellId, k + 1);
                }
            }
        }
        // Title 1 was authored with cells at 0, 1.501 and 3.003 s: the 1st, 4th
        // and 7th of its half-second VOBUs.
        const std::vector<dvdifo::Cell>& title1 = sets[0].titlePgcs.at(0).cells;
        ASSERT_EQ(title1.size(), 3u);
        EXPECT_EQ(title1[0].first, sets[0].vobuStarts.at(0));
        EXPECT_EQ(title1[1].first, sets[0].vobuStarts.at(3));
        EXPECT_EQ(title1[2].first, sets[0].vobuStarts.at(6));
    }
}

TEST_F(DvdIfoTest, AnEmptyOrMissingDiscThrowsNamingIt) {
    const fs::path empty = dir_ / "empty";
    fs::create_directories(empty / "VIDEO_TS");
    for (const std::string& path : {empty.string(), (dir_ / "absent.iso").string()}) {
        try {
            dvdifo::ReadTitleSets(path);
            ADD_FAILURE() << path << " read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace drive_test
