// The TOC and CD-Text of CUE sheets on the virtual drive against cd-info's
// reading of the same sheets.
#include "toc_rig.h"

namespace cdda_toc_test {
namespace {

// Inserts CUE sheets, lets ReadDisc load the CD-Text, then retrieve and parse the TOC, and
// compares the navigator's answers with what ReadCdInfo took from cd-info's output. The results
// lie in the shared CddaAppControl record, which TocTest clears around each test, so
// ExpectTextAsCdInfo counts on its caller having read the same sheet already. Two tests need no
// oracle: a disc without CD-Text, and a drive that cannot read the TOC.
class TocDiscTest : public TocTest {
protected:
    void SetUp() override {
        TocTest::SetUp();
        ASSERT_EQ(outside::Missing("cd-info"), "");
    }
    // Every title and performer cd-info lists, as the queries answer them:
    // titles by track, performers as the disc-level item of type 0x81.
    void ExpectTextAsCdInfo(const std::string& cue, u32 tracks) {
        const CdInfo oracle = ReadCdInfo(cue);
        ASSERT_TRUE(oracle.text.count("0 TITLE")) << "cd-info lists no disc title for " << cue;
        for (u32 t = 0; t <= tracks; ++t) {
            SCOPED_TRACE("track " + std::to_string(t));
            const auto title = oracle.text.find(std::to_string(t) + " TITLE");
            i32 r = -9;
            // Track 0 asks for the disc's title. A track for which cd-info lists no title must
            // give an empty string and still return 0.
            EXPECT_EQ(Text(0, t, &r), title == oracle.text.end() ? "" : title->second);
            EXPECT_EQ(r, 0);
        }
        EXPECT_EQ(Text(0x80, 0), oracle.text.at("0 TITLE"));
        // The lookup throws if cd-info lists no disc performer, so a sheet passed here needs a
        // PERFORMER line for the disc as well as a TITLE.
        EXPECT_EQ(Text(0x81, 0), oracle.text.at("0 PERFORMER"));
    }
};

TEST_F(TocDiscTest, TracksLengthsAndLeadOutAgreeWithCdInfo) {
    const CdInfo oracle = ReadCdInfo(Fixture("cdda.cue"));
    ASSERT_EQ(oracle.trackStart.size(), 4u) << "three tracks and the lead-out";
    Insert(Fixture("cdda.cue"));
    ASSERT_EQ(ReadDisc(), 0);
    ASSERT_EQ(CddaAppGetNumberOfTracks(), 3u);
    EXPECT_EQ(CddaAppControl.toc.firstTrack, 1);
    EXPECT_EQ(CddaAppControl.toc.discType, 0x00);
    const u32 leadOut = oracle.trackStart.at(170);
    for (u32 t = 1; t <= 3; ++t) {
        SCOPED_TRACE(t);
        const u32 start = oracle.trackStart.at(t);
        // The last track has no successor and ends where the lead-out begins.
        const u32 next = t == 3 ? leadOut : oracle.trackStart.at(t + 1);
        EXPECT_EQ(cddaTrackStartSector(static_cast<u8>(t)), start);
        // The end sector is inclusive. With starts of 300 and 450, track 2 ends at 449 and lasts
        // 150 / 75 = 2 seconds.
        EXPECT_EQ(cddaTrackEndSector(static_cast<u8>(t)), next - 1);
        EXPECT_EQ(CddaAppGetChapterTotalTime(t), (next - start) / 75);
    }
    EXPECT_EQ(CddaAppGetChapterTotalTime(0), 0u);
    EXPECT_EQ(CddaAppGetChapterTotalTime(4), 0u);
}

TEST_F(TocDiscTest, CDTextAgreesWithCdInfo) {
    Insert(Fixture("cdda.cue"));
    i32 load = -9;
    ASSERT_EQ(ReadDisc(&load), 0);
    ASSERT_EQ(load, 0);
    ExpectTextAsCdInfo(Fixture("cdda.cue"), 3);
    // No fourth title: the padding after the last one gives no text, and
    // no performer's name stands in for it.
    i32 r = -9;
    // The buffer is filled with x beforehand, so an empty string shows that a terminator was
    // written, while a leading x for track 20 shows that the buffer was left alone.
    EXPECT_EQ(Text(0, 4, &r, 'x'), "");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Text(0, 20, &r, 'x').substr(0, 1), "x") << "nothing is written for a track far beyond";
}

TEST_F(TocDiscTest, ATitleOfThreePacksAndAnUntitledTrack) {
    const std::string title = "A disc title of more than twenty-four characters";
    // A pack carries 12 bytes of text, so a title longer than 24 cannot fit in two.
    ASSERT_GT(title.size(), 24u);
    // CueOnCddaBin replaces the first BIN in the sheet, so the texts ahead of the FILE line must
    // not contain those letters.
    const std::string cue = CueOnCddaBin("long", "PERFORMER \"Someone\"\nTITLE \"" + title +
                                                         "\"\nFILE \"BIN\" BINARY\n"
                                                         "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                                                         "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n"
                                                         "  TRACK 03 AUDIO\n    TITLE \"Three\"\n    INDEX 01 00:06:00\n");
    Insert(cue);
    ASSERT_EQ(ReadDisc(), 0);
    EXPECT_EQ(Text(0, 0), title);
    EXPECT_EQ(Text(0, 2), "");
    EXPECT_EQ(Text(0, 3), "Three");
    ExpectTextAsCdInfo(cue, 3);
}

TEST_F(TocDiscTest, ADiscWithoutCDTextStartsWithoutIt) {
    const std::string cue = CueOnCddaBin("notext", "FILE \"BIN\" BINARY\n"
                                                       "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                                       "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n");
    Insert(cue);
    i32 load = -9;
    // ReadDisc goes on to the TOC even when the CD-Text load fails, so the result is 0 and the
    // tracks are counted although the load gives -1.
    ASSERT_EQ(ReadDisc(&load), 0);
    EXPECT_EQ(load, -1);
    EXPECT_EQ(CddaAppGetNumberOfTracks(), 2u);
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
    // Both steps are called directly, since ReadDisc would hide neither failure but mix their
    // order with the parse; each logs its failure once, which makes the two entries below.
    EXPECT_EQ(cddaAppLoadCDText(), -2);
    EXPECT_EQ(cddaRetrieveCddaTOC(), -2);
    EXPECT_EQ(log.count("LoaderGetTOC failed."), 2u);
    i32 r = 0;
    Text(0, 0, &r);
    EXPECT_EQ(r, -1);
}

}  // namespace
}  // namespace cdda_toc_test
