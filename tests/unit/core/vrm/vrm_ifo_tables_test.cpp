// The tables read on demand into the handle's current slots: what each
// holds, how hidden cells leave the numbering, and numbers from the disc
// that name no entry.
#include <gtest/gtest.h>

#include <string>

#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "vr_records.h"

namespace vrm_test {
namespace {

// Each test writes an image, opens it with load(), then calls the VRM_IFO_Update functions, which
// fill the slots of the global gsIfoHandle. The assertions read those slots directly, so a test
// sees whatever the latest update left there. TearDown closes the handle before the leak check,
// since an open handle would still hold its allocations.
class VrmIfoTables : public ::testing::Test {
protected:
    // The register reset comes before the preference because VRM_SPM_Init would set it back to 0.
    // The image must be on the disc before VRM_IFO_Init reads it. Nothing here closes an earlier
    // image, so a test that opens a second one has to call VRM_IFO_Deinit itself.
    void load(u32 pref, const dvdvr::Ifo& v = Sample()) {
        VRM_SPM_Init();
        VRM_SPM_SetParam(IFO_ERASED_PREF, pref);
        disc.write(Bytes(v));
        ASSERT_EQ(VRM_IFO_Init(), 0u);
    }
    void TearDown() override {
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
        // Closing a handle that is already closed must succeed too and free nothing twice.
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
        leaks.expectNothingLeft();
    }
    OsLeakCheck leaks;
    VrDisc disc;
};

TEST_F(VrmIfoTables, MovieCellWithEntryPointsAndItsVob) {
    load(1);
    ASSERT_EQ(VRM_IFO_UpdateCellInfo(0, 1, 1), 0u);
    const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(IFO_CELL_TYPE(c), IFO_CELL_MOVIE);
    EXPECT_EQ(c->usMVobiNo, 1);
    EXPECT_EQ(c->ullEndTm, 900000u);
    // The count takes in bookmarks as well as plain entry points: three in all, of which usBmNs
    // counts the one with ucType 1.
    ASSERT_EQ(c->usEpNs, 3);
    EXPECT_EQ(c->usBmNs, 1);
    EXPECT_EQ(c->psMovieEp[1].ucType, 1);
    EXPECT_EQ(c->psMovieEp[1].ullTime, 270000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c->psMovieEp[1].aucPrmTxt)), "mark one");
    // The text field holds two texts of 64 bytes each, so the second begins at offset 64.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c->psMovieEp[1].aucPrmTxt + 64)), "mark one/2");
    EXPECT_EQ(c->psMovieEp[2].ullTime, 630000u);
    EXPECT_EQ(c->psMovieEp[2].aucPrmTxt[0], 0);

    ASSERT_EQ(VRM_IFO_UpdateMVobi(1), 0u);
    const IFO_MVOBI* m = gsIfoHandle.psMVobi;
    EXPECT_EQ(m->ucMVobStiNo, 1);
    EXPECT_EQ(m->ullEndTm, 10u * kSecond);
    ASSERT_EQ(m->usTimeEntNs, 1);
    EXPECT_EQ(m->psTimeEnt[0].usVobuEntNo, 3);
    EXPECT_EQ(m->psTimeEnt[0].ucTimeDiff, 2);
    EXPECT_EQ(m->psTimeEnt[0].ulVobuAddr, 40u);
    ASSERT_EQ(m->usVobuEntNs, 3);
    EXPECT_EQ(m->psVobuEnt[1].ucFirstField, 5);
    EXPECT_EQ(m->psVobuEnt[1].ucPbFields, 30);
    EXPECT_EQ(m->psVobuEnt[2].usSize, 10);
    ASSERT_EQ(VRM_IFO_UpdateMVobi(2), 0u);
    // The slot now holds VOB 2, so it is read through the handle again and not through m. This VOB
    // has no time map, which shows as a null psVobuEnt.
    EXPECT_EQ(gsIfoHandle.psMVobi->usVobType, 0x8000);
    EXPECT_EQ(gsIfoHandle.psMVobi->ulAddrOffset, 50u);
    EXPECT_EQ(gsIfoHandle.psMVobi->psVobuEnt, nullptr);
}

TEST_F(VrmIfoTables, VobBlocksFollowTheTypeBits) {
    dvdvr::Ifo v = Sample();
    v.movieVobs[0].type = 0x0080 | 0x0008;  // both optional blocks before the time map
    load(1, v);
    ASSERT_EQ(VRM_IFO_UpdateMVobi(1), 0u);
    EXPECT_EQ(gsIfoHandle.psMVobi->usVobuEntNs, 3);
    // The map is found by skipping the optional blocks. A wrong skip would take the VOBU count and
    // this first field from other bytes.
    EXPECT_EQ(gsIfoHandle.psMVobi->psVobuEnt[0].ucFirstField, 4);
}

TEST_F(VrmIfoTables, StillCellGroupsAndAudio) {
    load(1);
    ASSERT_EQ(VRM_IFO_UpdateCellInfo(0, 3, 1), 0u);
    const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
    EXPECT_EQ(IFO_CELL_TYPE(c), IFO_CELL_STILL);
    EXPECT_EQ(c->usSVogiNo, 1);
    EXPECT_EQ(c->ucFirstSVob, 1);
    EXPECT_EQ(c->ucLastSVob, 3);
    ASSERT_EQ(c->usEpNs, 1);
    EXPECT_EQ(c->psStillEp[0].ucSVobNo, 2);
    EXPECT_EQ(c->usBmNs, 1);
    ASSERT_EQ(VRM_IFO_UpdateSVogi(1), 0u);
    const IFO_SVOGI* g = gsIfoHandle.psSVogGi;
    ASSERT_EQ(g->ucSVobNs, 3);
    EXPECT_EQ(g->ulStartAddr, 100u);
    EXPECT_EQ(g->psEnt[1].usAudio, 120);
    EXPECT_EQ(IFO_SVOB_TYPE(&g->psEnt[2]), 2u);
    // What these two words mean depends on the still's type. Type 1 keeps its own audio length in
    // usAudio, 120 fields above; type 2 names an additional audio group and a unit in it, both 1
    // here.
    EXPECT_EQ(g->psEnt[2].usWord2, 1);
    EXPECT_EQ(g->psEnt[2].usAudio, 1);
    ASSERT_EQ(VRM_IFO_UpdateSVogi(2), 0u);
    // The erased flag is one bit of ucType beside the type, so it is tested with a mask. With the
    // preference at 1 the erased still remains readable.
    EXPECT_TRUE(gsIfoHandle.psSVogGi->psEnt[0].ucType & IFO_SVOB_ERASED);
    ASSERT_EQ(VRM_IFO_UpdateSAagi(1), 0u);
    EXPECT_EQ(gsIfoHandle.psSAagGi->ulStartAddr, 300u);
    ASSERT_EQ(gsIfoHandle.psSAagGi->ucAaNs, 1);
    EXPECT_EQ(gsIfoHandle.psSAagGi->psEnt[0].usPbFields, 60);
}

TEST_F(VrmIfoTables, HiddenCellsLeaveTheNumbering) {
    dvdvr::Ifo v = Sample();
    // With the preference at 0 the first cell is hidden, so the one running from 5 to 77 answers
    // to number 1.
    v.programs[0].cells = {Movie(2, 0, kSecond), Movie(1, 5, 77)};
    load(0, v);
    ASSERT_EQ(VRM_IFO_UpdateCellInfo(0, 1, 1), 0u);
    EXPECT_EQ(gsIfoHandle.psCellInfo->ullEndTm, 77u);
    EXPECT_EQ(gsIfoHandle.psCellInfo->psMovieEp, nullptr);
    // Program 2's only cell is hidden; program 3's first cell is its own.
    EXPECT_EQ(VRM_IFO_UpdateCellInfo(0, 1, 2), 2u);
    // The successful read above had filled this slot; a refused one must empty it and not leave
    // the old cell behind.
    EXPECT_EQ(gsIfoHandle.psCellInfo, nullptr);
    EXPECT_EQ(VRM_IFO_UpdateCellInfo(0, 2, 1), 2u);
    ASSERT_EQ(VRM_IFO_UpdateCellInfo(0, 3, 1), 0u);
    EXPECT_EQ(gsIfoHandle.psCellInfo->usSVogiNo, 1);
    ASSERT_EQ(VRM_IFO_UpdateCellInfo(1, 1, 1), 0u);
    EXPECT_EQ(gsIfoHandle.psCellInfo->ullEndTm, 450000u);
    EXPECT_EQ(VRM_IFO_UpdateCellInfo(1, 1, 2), 2u);
}

// Numbers that name no entry are refused where they would index, and the
// slot is left empty.
TEST_F(VrmIfoTables, NumbersOutsideTheirTablesAreRefused) {
    // The sample's one playlist becomes three, so 4 is the first number past the end. The added
    // ones name UD_PGC 0 and 5, both outside a table of three.
    dvdvr::Ifo v = Sample();
    v.playlists.push_back(Playlist(0));
    v.playlists.push_back(Playlist(5));
    v.udPgcs.resize(3);
    load(1, v);
    // The calls are lambdas without captures, since only those convert to a plain function
    // pointer; their arguments must therefore be constants.
    struct Row {
        const char* what;
        u32 (*call)();
        const char* line;
    };
    const Row rows[] = {
        {"cell 0", [] { return VRM_IFO_UpdateCellInfo(0, 1, 0); },
         "ifoReadCellGenInfo(): cell number 0 out of range"},
        {"cell past the program", [] { return VRM_IFO_UpdateCellInfo(0, 1, 2); },
         "ifoReadCellGenInfo(): cell number 2"},
        {"program 0", [] { return VRM_IFO_UpdateCellInfo(0, 0, 1); }, "program number 0 out of range"},
        {"program 4", [] { return VRM_IFO_UpdateCellInfo(0, 4, 1); }, "program number 4 out of range"},
        {"playlist 4", [] { return VRM_IFO_UpdateCellInfo(1, 4, 1); }, "playlist number 4 out of range"},
        {"UD_PGC 0", [] { return VRM_IFO_UpdateCellInfo(1, 2, 1); }, "UD_PGC number 0 out of range"},
        {"UD_PGC 5", [] { return VRM_IFO_UpdateCellInfo(1, 3, 1); }, "UD_PGC number 5 out of range"},
        {"M_VOBI 0", [] { return VRM_IFO_UpdateMVobi(0); },
         "VRM_IFO_UpdateMVobi(): ifoReadMVobi() API Failed  2"},
        {"M_VOBI 3", [] { return VRM_IFO_UpdateMVobi(3); }, "M_VOBI number 3 out of range"},
        {"S_VOGI 3", [] { return VRM_IFO_UpdateSVogi(3); },
         "VRM_IFO_UpdateSVogi(): ifoReadSVogGi() API Failed "},
        {"S_AAGI 0", [] { return VRM_IFO_UpdateSAagi(0); },
         "VRM_IFO_UpdateSAagi(): ifoReadSAagGi() API Failed "},
        {"S_AAGI 2", [] { return VRM_IFO_UpdateSAagi(2); }, "S_AAGI number 2 out of range"},
    };
    for (const Row& r : rows) {
        // A new capture for each row keeps a message logged by an earlier row from satisfying this
        // one.
        LogCapture log;
        EXPECT_EQ(r.call(), 2u) << r.what;
        EXPECT_TRUE(log.contains(r.line)) << r.what << "\n" << log.text();
    }
    EXPECT_EQ(gsIfoHandle.psCellInfo, nullptr);
    EXPECT_EQ(gsIfoHandle.psMVobi, nullptr);
    EXPECT_EQ(gsIfoHandle.psSVogGi, nullptr);
    EXPECT_EQ(gsIfoHandle.psSAagGi, nullptr);
    // Another type than program or playlist leaves the record as it was.
    IFO_CELL_INFO c{};
    // The 7 is a marker: the call returns 0 for type 2, so only the unchanged count shows that
    // nothing was written.
    c.usEpNs = 7;
    EXPECT_EQ(ifoReadCellGenInfo(2, 1, 1, &c, nullptr), 0u);
    EXPECT_EQ(c.usEpNs, 7);
}

TEST_F(VrmIfoTables, ATimeMapLongerThanTheFileIsRefusedBeforeAllocating) {
    // The writer also returns its layout, which gives the offset of the first VOB's record to be
    // altered.
    const dvdvr::Image image = dvdvr::writeIfo(Sample());
    std::vector<u8> bytes = image.bytes;
    load(1);
    ASSERT_EQ(VRM_IFO_Deinit(), 0u);
    // The first VOB's time map header claims 65,535 VOBU entries.
    const u32 header = image.layout.mVobi.at(0) + 23;
    bytes[header + 2] = 0xFF, bytes[header + 3] = 0xFF;
    disc.write(bytes);
    VRM_SPM_SetParam(IFO_ERASED_PREF, 1);
    // Opening still succeeds with the altered count, because the time map is read only when its
    // VOB is asked for.
    ASSERT_EQ(VRM_IFO_Init(), 0u);
    LogCapture log;
    EXPECT_EQ(VRM_IFO_UpdateMVobi(1), 2u);
    EXPECT_TRUE(log.contains("VRM_IFO_UpdateMVobi(): ifoReadTimeAndVobuEntry() API Failed  2"));
    // Unlike a refused number, a refused map leaves the VOB's record in the slot; only its VOBU
    // pointer stays null. Callers must check that pointer as well as the slot.
    ASSERT_NE(gsIfoHandle.psMVobi, nullptr);
    EXPECT_EQ(gsIfoHandle.psMVobi->psVobuEnt, nullptr);
}

}  // namespace
}  // namespace vrm_test
