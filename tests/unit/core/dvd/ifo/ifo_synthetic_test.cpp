// A title-set IFO written by the test into a copy of the dvd tree, so that
// each table can be larger or odder than an authoring tool makes it: tables
// longer than the window, nine menu language units, time maps at their
// limits, and tables that lie about their size.
#include <filesystem>

#include "core/dvd/ifo/dvd_vtsi.h"
#include "fixtures/dvd_nav_disc.h"
#include "recorders/log_capture.h"

namespace dvdnav_test {
namespace {

namespace fs = std::filesystem;

struct Ifo {
    std::vector<u8> b;
    void be(size_t at, u64 v, int n) {
        if (b.size() < at + n) b.resize((at + n + 2047) / 2048 * 2048);
        for (int i = n - 1; i >= 0; --i, v >>= 8) b[at + i] = static_cast<u8>(v);
    }
    void sector(u32 s) { be(s * 2048ull + 2047, 0, 1); }
    // The management table's sizes and the title VOBs' start, from the
    // file's size as it ends up: the loader checks every table against them.
    Ifo finished() const {
        Ifo f = *this;
        const u32 sectors = static_cast<u32>(f.b.size() / 2048);
        f.be(0x0C, sectors + 100, 4);  // last sector of the title set
        f.be(0x1C, sectors - 1, 4);    // last sector of the IFO
        f.be(0x80, 0x7FF, 4);
        f.be(0xC4, sectors, 4);
        return f;
    }
};

// Sectors of the tables in the synthetic IFO.
constexpr u32 kPtt = 1, kPgcit = 2, kMenus = 3, kTmapt = 5, kCadt = 20, kVobu = 60;
constexpr u32 kCells = 6000;       // 72,008 bytes: past the window
constexpr u32 kVobus = 30001 + 5;  // past the 30,000 kept
constexpr u32 kMenuPgc = 3600;     // byte of the menus' table

u32 MenuUnitStart(u32 i) { return i + 1 == 8 ? 3000 : 200 + 100 * i; }

Ifo Synthetic(bool menus, u32 menuUnits = 9) {
    Ifo f;
    f.b.resize(2048);
    std::memcpy(f.b.data(), "DVDVIDEO-VTS", 12);
    f.be(0xC8, kPtt, 4);
    f.be(0xCC, kPgcit, 4);
    f.be(0xD0, menus ? kMenus : 0, 4);
    f.be(0xD4, kTmapt, 4);
    f.be(0xE0, kCadt, 4);
    f.be(0xE4, kVobu, 4);
    f.be(0x202, 10, 2);  // ten audio streams: clamped
    f.be(0x254, 40, 2);  // forty sub-picture streams: clamped
    // PTT: one title of two chapters.
    f.be(kPtt * 2048, 1, 2);
    f.be(kPtt * 2048 + 4, 12 + 8 - 1, 4);
    f.be(kPtt * 2048 + 8, 12, 4);
    f.be(kPtt * 2048 + 12, 1, 2), f.be(kPtt * 2048 + 15, 1, 1);
    f.be(kPtt * 2048 + 16, 1, 2), f.be(kPtt * 2048 + 19, 2, 1);
    // PGCIT: three PGCs, all the one empty PGC after the pointers.
    f.be(kPgcit * 2048, 3, 2);
    f.be(kPgcit * 2048 + 4, 2047, 4);
    for (u32 n = 0; n < 3; ++n) {
        f.be(kPgcit * 2048 + 8 + 8 * n, 0x81000000u, 4);
        f.be(kPgcit * 2048 + 12 + 8 * n, 0x20, 4);
    }
    // Menus: `menuUnits` units, unit i with i + 1 PGCs; the eighth unit starts
    // past the first sector. Every unit's PGCs are one empty PGC at
    // kMenuPgc of the table.
    const size_t m = kMenus * 2048;
    f.be(m, menuUnits, 2);
    f.be(m + 4, 4095, 4);
    for (u32 i = 0; i < menuUnits; ++i) {
        const u32 start = MenuUnitStart(i);
        f.be(m + 8 + 8 * i, 'e' << 8 | 'n', 2);
        f.be(m + 8 + 8 * i + 3, 0x80, 1);
        f.be(m + 8 + 8 * i + 4, start, 4);
        f.be(m + start, i + 1, 2);
        f.be(m + start + 4, 4095 - start, 4);
        for (u32 p = 0; p <= i; ++p) f.be(m + start + 8 + 8 * p + 4, kMenuPgc - start, 4);
    }
    // Time maps: map 0 of 3 entries, map 1 of 2,049, map 2 of 2,048.
    const size_t t = kTmapt * 2048;
    const u32 maps[] = {3, 2049, 2048};
    f.be(t, 3, 2);
    u32 at = 8 + 4 * 3;
    for (u32 i = 0; i < 3; ++i) {
        f.be(t + 8 + 4 * i, at, 4);
        f.be(t + at, 1, 1);
        f.be(t + at + 2, maps[i], 2);
        for (u32 e = 0; e <= maps[i]; ++e)
            f.be(t + at + 4 + 4 * e, (e == 1 ? 0x80000000u : 0) | (i * 100000 + e), 4);
        at += 8 + 4 * maps[i];  // room for the u32 after the last entry
    }
    f.be(t + 4, at - 1, 4);
    // Cell addresses past the window, each cell's sectors from its index.
    const size_t c = kCadt * 2048;
    f.be(c, 1, 2);
    f.be(c + 4, 8 + 12 * kCells - 1, 4);
    for (u32 k = 0; k < kCells; ++k) {
        f.be(c + 8 + 12 * k, 1, 2);
        f.be(c + 8 + 12 * k + 2, k % 255 + 1, 1);
        f.be(c + 8 + 12 * k + 4, 10 * k, 4);
        f.be(c + 8 + 12 * k + 8, 10 * k + 9, 4);
    }
    // The VOBU address map: more entries than are kept.
    const size_t v = kVobu * 2048;
    f.be(v, 4 + 4 * kVobus - 1, 4);
    for (u32 k = 0; k < kVobus; ++k) f.be(v + 4 + 4 * k, 3 * k, 4);
    return f;
}

class SyntheticIfoTest : public DvdNavDiscTest {
protected:
    // A copy of the dvd tree whose first title set's IFO is `ifo`.
    std::string Tree(const Ifo& ifo) {
        const fs::path tree = disc.temp().dir() + "/disc";
        fs::create_directories(tree);
        fs::copy(Fixture("dvd/VIDEO_TS"), tree / "VIDEO_TS", fs::copy_options::recursive);
        TempRoot::Write((tree / "VIDEO_TS/VTS_01_0.IFO").string(), ifo.finished().b);
        return tree.string();
    }
};

TEST_F(SyntheticIfoTest, LongTablesMoveTheWindowAndCountsAreClamped) {
    LogCapture cap;
    ASSERT_TRUE(disc.insert(Tree(Synthetic(true)), true));
    ASSERT_EQ(get_vtsi_ifo(vts_file[0].ifoLba), 0);
    for (u32 k : {0u, 5119u, 5120u, 5999u}) {  // entry 5120 is the first past the window
        EXPECT_EQ(vts_cpi[k].cell_id, k % 255 + 1) << k;
        EXPECT_EQ(vts_cpi[k].first_sector, 10 * k) << k;
        EXPECT_EQ(vts_cpi[k].last_sector, 10 * k + 9) << k;
    }
    EXPECT_EQ(vts_vobu_ad_size, 29999);
    for (u32 k : {0u, 15359u, 15360u, 29999u}) EXPECT_EQ(vts_vobu_sa[k], 3 * k) << k;
    EXPECT_EQ(vtsi_mat.vts_audio_count[1], 8);
    EXPECT_EQ(vtsi_mat.vts_subp_count[1], 32);
    EXPECT_TRUE(cap.contains("vts_audio_n=10, clamping to 8"));
    // Nine menu units: the line with 9, eight kept, the eighth found past the
    // first sector.
    EXPECT_TRUE(cap.contains("Parse_VTSM_PGCI_UT: vtsm_lu_n=9, clamping to MAX_NUM_LANG!!!!"));
    ASSERT_EQ(vtsm_pgci_uti.number_of_lang_units, 8);
    for (u32 i = 0; i < 8; ++i) {
        ASSERT_EQ(vtsm_lui[i].number_of_pgcs, i + 1) << i;
        ASSERT_NE(vtsm_pgci_srp[i], nullptr);
        EXPECT_EQ(vtsm_lu_srp[i].start_byte + vtsm_pgci_srp[i][i].start_byte, kMenuPgc) << i;
        EXPECT_EQ(vtsm_lu_srp[i].start_byte, MenuUnitStart(i)) << i;
    }
    EXPECT_EQ(ttu_srp_num[0], 2);
    EXPECT_EQ(ptt_srp[0][1].pgn, 2);
}

// Three titles whose chapters overflow the 2,999 chapters kept: the first
// fits, the second keeps only those stored, the third keeps none, so no
// chapter lookup reads past the stored entries.
TEST_F(SyntheticIfoTest, ChaptersPastTheBufferAreDroppedWithTheirCounts) {
    constexpr u32 kPttAt = 130;  // past the VOBU address map
    const u32 chapters[] = {2000, 1500, 5};
    Ifo f = Synthetic(true);
    f.be(0xC8, kPttAt, 4);
    const size_t p = kPttAt * 2048ull;
    u32 start = 8 + 4 * 3;
    f.be(p, 3, 2);
    for (u32 t = 0; t < 3; ++t) {
        f.be(p + 8 + 4 * t, start, 4);
        for (u32 c = 0; c < chapters[t]; ++c) {
            f.be(p + start + 4 * c, t + 1, 2);
            f.be(p + start + 4 * c + 3, c % 255 + 1, 1);
        }
        start += 4 * chapters[t];
    }
    f.be(p + 4, start - 1, 4);
    LogCapture cap;
    ASSERT_TRUE(disc.insert(Tree(f), true));
    ASSERT_EQ(get_vtsi_ifo(vts_file[0].ifoLba), 0);
    ASSERT_EQ(ptt_srpti.number_of_titles, 3);
    EXPECT_EQ(ttu_srp_num[0], 2000);
    EXPECT_EQ(ttu_srp_num[1], 999);
    EXPECT_EQ(ttu_srp_num[2], 0);
    EXPECT_EQ(ptt_srp[2], nullptr);
    ASSERT_NE(ptt_srp[1], nullptr);
    EXPECT_EQ(ptt_srp[1][998].pgcn, 2);
    EXPECT_EQ(ptt_srp[1][998].pgn, 998 % 255 + 1);
    EXPECT_EQ(&ptt_srp[1][998], &ptt_srp_buf[2998]);
    EXPECT_TRUE(cap.contains("Parse_VTS_PTT_SRPT: chapter buffer full, title 2 keeps 999 of 1500 chapters"));
}

TEST_F(SyntheticIfoTest, TitleSetWithoutMenusClearsTheMenuTables) {
    ASSERT_TRUE(disc.insert(Fixture("dvd"), true));
    ASSERT_EQ(get_vtsi_ifo(vts_file[0].ifoLba), 0);  // the fixture's menus, if any
    UnloadVTSI();
    ASSERT_TRUE(disc.insert(Tree(Synthetic(false)), true));
    vtsm_pgci_uti.number_of_lang_units = 5;  // what a previous title set left
    ASSERT_EQ(get_vtsi_ifo(vts_file[0].ifoLba), 0);
    EXPECT_EQ(vtsm_pgci_uti.number_of_lang_units, 0);
    for (PGCI_SRP* p : vtsm_pgci_srp) EXPECT_EQ(p, nullptr);
}

TEST_F(SyntheticIfoTest, TimeMapEntries) {
    ASSERT_TRUE(disc.insert(Tree(Synthetic(true)), true));
    const u32 lba = vts_file[0].ifoLba;
    ASSERT_EQ(get_vtsi_ifo(lba), 0);
    struct Case {
        u32 map, entry;
        int result;
        u32 sector, next;
    };
    for (const Case& c : {Case{0, 0, 0, 0, 1},  // the following entry's discontinuity bit cleared
                          Case{0, 3, 0, 2, 3},  // n is taken as n - 1
                          Case{0, 4, 1, 0, 0},  // above n
                          Case{1, 0, 1, 0, 0},  // 2,049 entries
                          Case{2, 2047, 0, 202047, 202048},  // 2,048 entries, across a sector
                          Case{3, 0, 1, 0, 0}}) {            // no such map
        u32 a = 0, b = 0;
        EXPECT_EQ(get_tmap_entry(&a, &b, c.map, c.entry, lba), c.result) << c.map << "/" << c.entry;
        EXPECT_EQ(a, c.sector) << c.map << "/" << c.entry;
        EXPECT_EQ(b, c.next) << c.map << "/" << c.entry;
    }
}

TEST_F(SyntheticIfoTest, TableSizeInSectorsFromItsLastByte) {
    for (const auto& [lastByte, sectors] : {std::pair{2047u, 1u}, {4095u, 2u}, {4096u, 2u}, {4097u, 3u}}) {
        Ifo f = Synthetic(true);
        f.be(kPgcit * 2048 + 4, lastByte, 4);
        ASSERT_TRUE(disc.insert(Tree(f))) << lastByte;
        TABLE_DESCRIPTOR d{vts_file[0].ifoLba + kPgcit, 0, 0};
        DriveClearReadLog();
        ASSERT_EQ(GetTable(&d, 4), 0);
        EXPECT_EQ(d.size, sectors) << lastByte;
        DRIVE_READ log[4];
        const u32 reads = DriveGetReadLog(log, 4);
        EXPECT_EQ(reads, sectors > 1 ? 2u : 1u) << lastByte;
        if (reads == 2) {
            EXPECT_EQ(log[1].count, sectors - 1) << lastByte;
        }
        fs::remove_all(disc.temp().dir() + "/disc");
    }
}

TEST_F(SyntheticIfoTest, MalformedTablesFailTheLoadCleanly) {
    struct Case {
        const char* name;
        void (*patch)(Ifo&);
    };
    for (const Case& c : {
             Case{"menu unit past the table", [](Ifo& f) { f.be(kMenus * 2048 + 8 + 4, 0x7FFFFFF0u, 4); }},
             Case{"PGC count past the table", [](Ifo& f) { f.be(kPgcit * 2048, 0xFFFF, 2); }},
             Case{"chapters past the table",
                  [](Ifo& f) {
                      f.be(kPtt * 2048, 2, 2);
                      f.be(kPtt * 2048 + 8, 0x00FFFFF0u, 4);
                      f.be(kPtt * 2048 + 12, 0x00FFFFF8u, 4);
                  }},
             Case{"time map past the table", [](Ifo& f) { f.be(kTmapt * 2048 + 8, 0x00FFFFF0u, 4); }},
         }) {
        Ifo f = Synthetic(true);
        c.patch(f);
        ASSERT_TRUE(disc.insert(Tree(f), true)) << c.name;
        EXPECT_EQ(get_vtsi_ifo(vts_file[0].ifoLba), 1) << c.name;
        EXPECT_EQ(vts_pgci_srp, nullptr) << c.name;
        fs::remove_all(disc.temp().dir() + "/disc");
    }
}

}  // namespace
}  // namespace dvdnav_test
