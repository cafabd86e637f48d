// The TOC and CD-Text of the fixture discs against cd-info's reading of the
// same CUE sheets.
#include "toc_rig.h"

namespace cdda_toc_test {
namespace {

class TocDiscTest : public TocTest {
protected:
    void SetUp() override {
        TocTest::SetUp();
        ASSERT_EQ(outside::Missing("cd-info"), "");
    }
};

TEST_F(TocDiscTest, TracksLengthsAndLeadOutAgreeWithCdInfo) {
    const CdInfo oracle = ReadCdInfo(Fixture("cdda.cue"));
    ASSERT_EQ(oracle.trackStart.size(), 4u) << "three tracks and the lead-out";
    Insert("cdda.cue");
    ASSERT_EQ(ReadDisc(), 0);
    ASSERT_EQ(CddaAppGetNumberOfTracks(), 3u);
    EXPECT_EQ(CddaAppControl.toc.firstTrack, 1);
    EXPECT_EQ(CddaAppControl.toc.discType, 0x00);
    const u32 leadOut = oracle.trackStart.at(170);
    for (u32 t = 1; t <= 3; ++t) {
        SCOPED_TRACE(t);
        const u32 start = oracle.trackStart.at(t);
        const u32 next = t == 3 ? leadOut : oracle.trackStart.at(t + 1);
        EXPECT_EQ(cddaTrackStartSector(static_cast<u8>(t)), start);
        EXPECT_EQ(cddaTrackEndSector(static_cast<u8>(t)), next - 1);
        EXPECT_EQ(CddaAppGetChapterTotalTime(t), (next - start) / 75);
    }
    EXPECT_EQ(CddaAppGetChapterTotalTime(0), 0u);
    EXPECT_EQ(CddaAppGetChapterTotalTime(4), 0u);
}

}  // namespace
}  // namespace cdda_toc_test
