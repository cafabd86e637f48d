// The store's life and the loading of TMAP files: both layouts as written,
// the .BUP twin for a missing or damaged main file, the limits of the
// manager and of the arena, and the checks of counts and addresses.
#include <cstring>
#include <vector>

#include "tmap_store.h"

namespace {

using tmapfix::Damage;
using tmapfix::Tmap;
using tmapfix::Word;

Tmap Evob() {
    Tmap t;
    t.evobLayout = true;
    t.angles = {{Word(100, 30, 10), Word(200, 30, 20)}};
    return t;
}

TEST_F(TmapStoreTest, TheStoreRefusesCallsOutOfItsLifeWithTheirLines) {
    EXPECT_EQ(TmapMgrCreate(), -1);
    EXPECT_TRUE(log_.contains("TmapMgrCreate: Database already created!\n"));
    ASSERT_EQ(TmapMgrDelete(), 0);
    char name[] = "/d/A.MAP";
    EXPECT_EQ(TmapMgrLoad(name, DR_VIDEO_SYSTEM_60), -1);
    EXPECT_TRUE(log_.contains("TmapMgrLoad: Database not created!\n"));
    EXPECT_EQ(TmapMgrUnload(), -1);
    EXPECT_TRUE(log_.contains("TmapMgrUnload: Database not created!\n"));
    EXPECT_EQ(TmapMgrDelete(), -1);
    EXPECT_TRUE(log_.contains("TmapMgrDelete: Database doesn't exist!\n"));
    TmapDb db;
    EXPECT_EQ(db.TmapDbLoad("/d/A.MAP"), -1);
    EXPECT_TRUE(log_.contains("TmapDbLoad Failed.  TmapMGR not loaded\n"));
    EXPECT_EQ(db.TmapDbGet_TmapDatabase(nullptr), nullptr);
    EXPECT_TRUE(log_.contains("TmapDbGet_TmapDatabase: FAILED!  TmapMgr not loaded!\n"));
    ASSERT_EQ(TmapMgrCreate(), 0);
}

TEST_F(TmapStoreTest, BothLayoutsLoadAsWritten) {
    ASSERT_EQ(Load("/d/IL.MAP", tmapfix::Build(TwoAngles()), DR_VIDEO_SYSTEM_50), 0);
    ASSERT_EQ(Load("/d/EV.MAP", tmapfix::Build(Evob())), 0);
    TmapDb db;
    const tagTMAP_DATABASE* il = db.TmapDbGet_TmapDatabase("/d/IL.MAP");
    ASSERT_NE(il, nullptr);
    EXPECT_STREQ(il->fileName, "/d/IL.MAP");
    EXPECT_STREQ(il->gi.identifier, "HDDVD_TMAP00");
    EXPECT_EQ(il->gi.word12, 0x1234u);
    EXPECT_EQ(il->gi.type, 0x00);
    EXPECT_STREQ(il->gi.name, "TITLE_NAME");
    EXPECT_EQ(il->videoSystem, 50u);
    ASSERT_EQ(il->gi.searchPointerCount, 2);
    ASSERT_EQ(il->gi.interleavedUnitCount, 4u);
    ASSERT_NE(il->interleavedUnits, nullptr);
    EXPECT_EQ(il->interleavedUnits[1].start, 30u);
    EXPECT_EQ(il->interleavedUnits[1].entryCount, 2);
    EXPECT_EQ(il->evobAttributes, nullptr);
    EXPECT_EQ(il->searchPointers[1].word, 0x7001);
    ASSERT_EQ(il->searchPointers[1].entryCount, 3);
    EXPECT_EQ(il->entries[1][2], Word(7, 20, 5));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(il->entries) % alignof(u32*), 0u);

    const tagTMAP_DATABASE* ev = db.TmapDbGet_TmapDatabase("/d/ev.map");
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->gi.type, 0x40);
    EXPECT_STREQ(ev->gi.secondName, "TITLE_NAME_2");
    EXPECT_EQ(ev->gi.pair[0], 0xA1B2C3D4u);
    EXPECT_EQ(ev->gi.pair[1], 0x01020304u);
    EXPECT_EQ(ev->interleavedUnits, nullptr);
    ASSERT_NE(ev->evobAttributes, nullptr);
    EXPECT_EQ(ev->evobAttributes->byte1, 0x5A);
    EXPECT_EQ(ev->evobAttributes->word2, 0x11223344u);
    EXPECT_EQ(ev->evobAttributes->word6, 0x55667788u);
    EXPECT_EQ(ev->evobAttributes->half10, 0x99AA);
    EXPECT_EQ(ev->evobAttributes->half14, 0xBBCC);
    EXPECT_EQ(ev->evobAttributes->half192, 0xDDEE);
    EXPECT_EQ(ev->entries[0][1], Word(200, 30, 20));
    EXPECT_TRUE(log_.errorLines().empty());
    EXPECT_EQ(files_.openNow(), 0);
}

TEST_F(TmapStoreTest, AMapWithoutItsTablesLoadsWithoutThem) {
    Tmap none = TwoAngles();
    none.units.clear();
    Tmap bare = Evob();
    bare.evobAttributes = false;
    ASSERT_EQ(Load("/d/NONE.MAP", tmapfix::Build(none)), 0);
    ASSERT_EQ(Load("/d/BARE.MAP", tmapfix::Build(bare)), 0);
    TmapDb db;
    EXPECT_EQ(db.TmapDbGet_TmapDatabase("/d/NONE.MAP")->interleavedUnits, nullptr);
    EXPECT_EQ(db.TmapDbGet_TmapDatabase("/d/BARE.MAP")->evobAttributes, nullptr);
}

// A damaged main file is read from its twin, section by section, and when a
// count of a section that read cleanly leads nowhere, from the twin alone; a
// damaged pair fails with -3 and the section's lines.
struct DamageCase {
    Damage damage;
    const char* section;  // the line of the section that failed; null: not logged
};

class TmapDamageTest : public TmapStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(TmapDamageTest, TheTwinStandsInAndAPairFails) {
    const DamageCase c = GetParam();
    files_.put("/d/T.BUP", tmapfix::Build(TwoAngles()));
    ASSERT_EQ(Load("/d/T.MAP", tmapfix::Damaged(TwoAngles(), c.damage)), 0);
    if (c.section) {
        EXPECT_TRUE(log_.contains(std::string(c.section) + " Failed!")) << log_.text();
    }
    TmapDb db;
    const tagTMAP_DATABASE* map = db.TmapDbGet_TmapDatabase("/d/T.MAP");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->searchPointers[0].entryCount, 3);
    EXPECT_EQ(map->entries[1][2], Word(7, 20, 5));

    log_.clear();
    files_.put("/d/U.BUP", tmapfix::Damaged(TwoAngles(), c.damage));
    EXPECT_EQ(Load("/d/U.MAP", tmapfix::Damaged(TwoAngles(), c.damage)), -3);
    EXPECT_TRUE(log_.contains("BACKUP Failed!\n"));
    EXPECT_EQ(db.TmapDbGet_TmapDatabase("/d/U.MAP"), nullptr);

    log_.clear();
    EXPECT_EQ(Load("/d/V.MAP", tmapfix::Damaged(TwoAngles(), c.damage)), -3);
    EXPECT_TRUE(log_.contains(":  No BACKUP!\n"));
    EXPECT_EQ(files_.openNow(), 0);
}

INSTANTIATE_TEST_SUITE_P(Damages, TmapDamageTest,
                         ::testing::Values(DamageCase{Damage::kShortGeneralInformation, "tmapLoadTMAP_GI"},
                                           DamageCase{Damage::kUnitsWithoutAngles, "tmapLoadTMAP_GI"},
                                           DamageCase{Damage::kUnitCountHuge, nullptr},
                                           DamageCase{Damage::kEntriesPastEnd, "tmapLoadTMAPI"},
                                           DamageCase{Damage::kLastEntryCut, "tmapLoadTMAPI"}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return "damage" + std::to_string(static_cast<int>(info.param.damage));
                         });

TEST_F(TmapStoreTest, UnitsWithoutASearchPointerAreRefused) {
    EXPECT_EQ(Load("/d/W.MAP", tmapfix::Damaged(TwoAngles(), Damage::kUnitsWithoutAngles)), -3);
    EXPECT_TRUE(log_.contains("interleaved units without a search pointer"));
}

TEST_F(TmapStoreTest, TheTwinIsOpenedWhenTheMainFileIsMissingAndByItsLowerCaseName) {
    files_.put("/d/ONLY.BUP", tmapfix::Build(Evob()));
    EXPECT_EQ(LoadNamed("/d/ONLY.MAP"), 0);
    files_.put("/d/lower.map", tmapfix::Build(Evob()));
    EXPECT_EQ(LoadNamed("/d/lower.MAP"), 0);
    files_.put("/d/both.bup", tmapfix::Build(Evob()));
    EXPECT_EQ(LoadNamed("/d/both.MAP"), 0);
    TmapDb db;
    EXPECT_NE(db.TmapDbGet_TmapDatabase("/d/ONLY.MAP"), nullptr);
    EXPECT_EQ(LoadNamed("/d/GONE.MAP"), -3);
    EXPECT_TRUE(log_.contains("TmapdbMgrLoad: Could not open file or backup file!"));
}

TEST_F(TmapStoreTest, AReadErrorOfTheMainFileFallsBackToTheTwin) {
    tmapfix::Layout where;
    const tmapfix::Bytes bytes = tmapfix::Build(TwoAngles(), &where);
    files_.put("/d/R.BUP", bytes);
    files_.failReadsFrom("/d/R.MAP", where.entries[0]);
    ASSERT_EQ(Load("/d/R.MAP", bytes), 0);
    EXPECT_TRUE(log_.contains("Read Failed!\n"));
    EXPECT_TRUE(log_.contains("tmapLoadTMAPI Failed!"));
}

TEST_F(TmapStoreTest, NamesAreComparedCaseSensitivelyByTheManager) {
    const tmapfix::Bytes bytes = tmapfix::Build(Evob());
    files_.put("/d/c.map", bytes);
    ASSERT_EQ(Load("/d/C.MAP", bytes), 0);
    const int opens = files_.opens();
    EXPECT_EQ(LoadNamed("/d/C.MAP"), 0);
    EXPECT_EQ(files_.opens(), opens);  // answered from the store
    EXPECT_EQ(LoadNamed("/d/c.map"), 0);
    EXPECT_GT(files_.opens(), opens);  // another name: loaded again
}

TEST_F(TmapStoreTest, TheManagerCounts1998MapsThenRefuses) {
    Tmap small;
    const tmapfix::Bytes bytes = tmapfix::Build(small);
    for (u32 i = 0; i < kTmapMaxEntries; ++i) {
        const std::string name = "/d/M" + std::to_string(i) + ".MAP";
        files_.put(name, bytes);
        ASSERT_EQ(LoadNamed(name), 0) << i;
    }
    files_.put("/d/LAST.MAP", bytes);
    EXPECT_EQ(LoadNamed("/d/LAST.MAP"), -1);
    EXPECT_TRUE(log_.contains("TmapMgrLoad: Maximum number of entries already loaded!\n"));
    EXPECT_EQ(LoadNamed("/d/M1997.MAP"), -1);  // the limit is checked before the names
    ASSERT_EQ(TmapMgrUnload(), 0);
    EXPECT_EQ(LoadNamed("/d/LAST.MAP"), 0);
}

TEST_F(TmapStoreTest, TheArenaRefusesWhatWouldReachItsEnd) {
    Tmap big;
    big.angles = {std::vector<u32>(65535, Word(1, 1, 1))};
    const tmapfix::Bytes bytes = tmapfix::Build(big);
    int loaded = 0;
    int rc = 0;
    for (; loaded < 20; ++loaded) {
        const std::string name = "/d/B" + std::to_string(loaded) + ".MAP";
        files_.put(name, bytes);
        rc = LoadNamed(name);
        if (rc != 0) break;
    }
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(loaded, 9);  // 262,140 bytes of entries each in 2,621,440
    EXPECT_TRUE(log_.contains("tmapinfoGetBuffer: Out of buffer space!"));
    // A small map still fits where a big one did not.
    files_.put("/d/S.MAP", tmapfix::Build(Evob()));
    EXPECT_EQ(LoadNamed("/d/S.MAP"), 0);
    ASSERT_EQ(TmapMgrUnload(), 0);
    files_.put("/d/AGAIN.MAP", bytes);
    EXPECT_EQ(LoadNamed("/d/AGAIN.MAP"), 0);
}

TEST(TmapNames, ExtensionsChangeAtTheFileNamesFirstDotAndStayWithinTheirBuffer) {
    char out[kTmapNameBytes];
    EXPECT_STREQ(ChangeExtension(out, "/d/A.MAP", ".BUP"), "/d/A.BUP");
    EXPECT_STREQ(ChangeExtension(out, "NODOT", ".EVO"), "NODOT.EVO");
    EXPECT_STREQ(ChangeExtension(out, "/d/A.B.MAP", ".EVO"), "/d/A.EVO");
    EXPECT_STREQ(ChangeExtension(out, "/mnt/My.Disc/A.MAP", ".BUP"), "/mnt/My.Disc/A.BUP");
    const std::string longName(2000, 'x');
    ChangeExtension(out, longName.c_str(), ".BUP");
    EXPECT_EQ(std::strlen(out), kTmapNameBytes - 1);
    char name[] = "/D/Title.MAP.X";
    EXPECT_STREQ(ExtentionToLower(name), "/D/Title.map.x");
    char dotted[] = "/My.Disc/TITLE.MAP";
    EXPECT_STREQ(ExtentionToLower(dotted), "/My.Disc/TITLE.map");
    char plain[] = "/D/TITLE";
    EXPECT_STREQ(ExtentionToLower(plain), "/D/TITLE");
}

}  // namespace
