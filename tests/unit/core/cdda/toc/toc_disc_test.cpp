// The TOC and CD-Text of the fixture CUE sheets on the virtual drive against
// cd-info's reading of the same sheets.
#include "toc_rig.h"

namespace cdda_toc_test {
namespace {

class TocDiscTest : public TocTest {
protected:
    void SetUp() override {
        TocTest::SetUp();
        ASSERT_EQ(outside::Missing("cd-info"), "");
    }
    // Every title and performer cd-info lists, as the queries answer them:
    // titles by track, performers as the disc-level item of type 0x81.
    void ExpectTextAsCdInfo(const std::string& sheet, u32 tracks) {
        const cd_info::Disc oracle = cd_info::Read(sheet);
        ASSERT_TRUE(oracle.text.count("0 TITLE")) << "cd-info lists no disc title for " << sheet;
        for (u32 t = 0; t <= tracks; ++t) {
            SCOPED_TRACE("track " + std::to_string(t));
            const auto title = oracle.text.find(std::to_string(t) + " TITLE");
            i32 r = -9;
            EXPECT_EQ(Text(0, t, &r), title == oracle.text.end() ? "" : title->second);
            EXPECT_EQ(r, 0);
        }
        EXPECT_EQ(Text(0x80, 0), oracle.text.at("0 TITLE"));
        EXPECT_EQ(Text(0x81, 0), oracle.text.at("0 PERFORMER"));
    }
};

TEST_F(TocDiscTest, TracksLengthsAndLeadOutAgreeWithCdInfo) {
    struct Case {
        const char* sheet;
        const char* bin;
        u32 tracks;
        u32 entries;
    };
    // The two-session disc keeps session 1: its two audio tracks and its
    // lead-out, which cd-info (no sessions from a sheet) takes from the BIN.
    for (const Case& c :
         std::vector<Case>{{"cdda", "cdda.bin", 3, 6}, {"cdda_2session", "cdda_2session.bin", 2, 5}}) {
        SCOPED_TRACE(c.sheet);
        ClearRecord();
        const std::map<u32, u32> starts = CdInfoTrackStarts(cd_info::Read(ForCdInfo(c.sheet, c.bin)));
        ASSERT_TRUE(starts.count(170)) << "cd-info gives no lead-out";
        Insert(Fixture(std::string(c.sheet) + ".cue"));
        ASSERT_EQ(ReadDisc(), 0);
        EXPECT_EQ(CddaAppControl.toc.entryCount, c.entries);
        ASSERT_EQ(CddaAppGetNumberOfTracks(), c.tracks);
        EXPECT_EQ(CddaAppControl.toc.firstTrack, 1);
        EXPECT_EQ(CddaAppControl.toc.discType, 0x00);
        const u32 leadOut = starts.at(170);
        for (u32 t = 1; t <= c.tracks; ++t) {
            SCOPED_TRACE(t);
            const u32 start = starts.at(t);
            const u32 next = t == c.tracks ? leadOut : starts.at(t + 1);
            EXPECT_EQ(cddaTrackStartSector(static_cast<u8>(t)), start);
            EXPECT_EQ(cddaTrackEndSector(static_cast<u8>(t)), next - 1);
            EXPECT_EQ(CddaAppGetChapterTotalTime(t), (next - start) / 75);
        }
        EXPECT_EQ(CddaAppGetChapterTotalTime(0), 0u);
        EXPECT_EQ(CddaAppGetChapterTotalTime(c.tracks + 1), 0u);
    }
}

TEST_F(TocDiscTest, CDTextAgreesWithCdInfo) {
    Insert(Fixture("cdda.cue"));
    i32 load = -9;
    ASSERT_EQ(ReadDisc(&load), 0);
    ASSERT_EQ(load, 0);
    ExpectTextAsCdInfo(ForCdInfo("cdda", "cdda.bin"), 3);
    // No fourth title: the padding after the last one gives no text, and
    // no performer's name stands in for it.
    i32 r = -9;
    EXPECT_EQ(Text(0, 4, &r, 'x'), "");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Text(0, 20, &r, 'x').substr(0, 1), "x") << "nothing is written for a track far beyond";
}

TEST_F(TocDiscTest, ATitleOfThreePacksAndAnUntitledTrack) {
    Insert(Fixture("cdtext.cue"));
    ASSERT_EQ(ReadDisc(), 0);
    EXPECT_EQ(Text(0, 0), "Tones Of A Longer Title Disc");
    EXPECT_EQ(Text(0, 2), "");
    EXPECT_EQ(Text(0, 3), "Tone C");
    ExpectTextAsCdInfo(ForCdInfo("cdtext", "cdda.bin"), 3);
}

TEST_F(TocDiscTest, ADiscWithoutCDTextStartsWithoutIt) {
    Insert(Fixture("cdda_notext.cue"));
    i32 load = -9;
    ASSERT_EQ(ReadDisc(&load), 0);
    EXPECT_EQ(load, -1);
    EXPECT_EQ(CddaAppGetNumberOfTracks(), 3u);
    i32 r = 0;
    Text(0, 1, &r);
    EXPECT_EQ(r, -1);
    Text(0x81, 0, &r);
    EXPECT_EQ(r, -1);
}

TEST_F(TocDiscTest, AnUnreadableTocOrCDTextIsADriveError) {
    Insert(Fixture("cdda.cue"));
    DriveSetTocUnreadable(1);
    LogCapture log;
    EXPECT_EQ(cddaAppLoadCDText(), -2);
    EXPECT_EQ(cddaRetrieveCddaTOC(), -2);
    EXPECT_EQ(log.count("LoaderGetTOC failed."), 2u);
    i32 r = 0;
    Text(0, 0, &r);
    EXPECT_EQ(r, -1);
}

}  // namespace
}  // namespace cdda_toc_test
