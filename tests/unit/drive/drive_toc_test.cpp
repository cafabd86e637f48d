// The table of contents beyond one session: the second session of a CUE
// sheet, and responses served in place of the disc's own.
#include <cstring>

#include "drive_fixture.h"
#include "log_capture.h"

namespace drive_test {
namespace {

// Checks the table of contents and CD-Text responses of a one-track audio disc, mostly with bytes
// that DriveSetTocResponse serves in their place. The reading helpers prefill their buffers, so
// the tests can tell what the drive wrote from what it left alone. A served response belongs to
// one format and stays until it is set to null, cleared or reset, and the tests compare against
// the disc's own answer before and after.
class TocTest : public DriveTest {
protected:
    std::vector<u8> Toc(u32 format, u32 index, u32 form, u32 length, int* result = nullptr) const {
        // The 0xEE fill marks bytes the drive never wrote. The buffer is returned even when the
        // call fails, so the result has to be looked at separately.
        std::vector<u8> b(length, 0xEE);
        const int r = LoaderGetTOC(h_, format, index, form, b.data(), length);
        if (result) *result = r;
        return b;
    }
    // The whole response as its header's length says, from `index` on.
    std::vector<u8> WholeToc(u32 format, u32 index, u32 form, int* result = nullptr) const {
        // Reads 4 bytes first to learn the size, then reads again in full. The big-endian length
        // leaves out its own two bytes, so a header of 0, 46 asks for 48.
        const std::vector<u8> head = Toc(format, index, form, 4, result);
        if (result && *result != LOADER_SUCCESS) return {};
        return Toc(format, index, form, static_cast<u32>((head[0] << 8 | head[1]) + 2), result);
    }
    fs::path OneTrackCd() {
        WriteFile(dir_ / "a.bin", SineSectors(20, 440));
        WriteFile(dir_ / "a.cue", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
        return dir_ / "a.cue";
    }
};

// ---- served responses ----------------------------------------------------------

TEST_F(TocTest, ServedResponseReplacesTheDiscsOwnForEveryIndexAndForm) {
    ASSERT_EQ(DriveInsertDisc(OneTrackCd().c_str()), DRIVE_OK);
    // Both answers are taken before anything is served, as the reference for the comparisons at
    // the end.
    const std::vector<u8> ownToc = WholeToc(LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_MMC);
    const std::vector<u8> ownText = WholeToc(LOADER_TOC_FORMAT_CDTEXT, 0, LOADER_TOC_FORM_MMC);
    // Deliberately damaged: a length beyond the bytes, no descriptors.
    const std::vector<u8> served = {0x08, 0x00, 7, 3, 0xAA, 0xBB, 0xCC};
    for (u32 format : {LOADER_TOC_FORMAT_FULL, LOADER_TOC_FORMAT_CDTEXT}) {
        SCOPED_TRACE(format);
        // The first format is not taken back before the second is set, so both are served when the
        // loop ends, which the one-at-a-time check below relies on.
        ASSERT_EQ(DriveSetTocResponse(format, served.data(), static_cast<u32>(served.size())), DRIVE_OK);
        struct Case {
            u32 index, form, length;
        };
        // Index 9 is beyond any table and session: a served response ignores it.
        for (const Case& c : {Case{0, LOADER_TOC_FORM_MMC, 64}, Case{9, LOADER_TOC_FORM_MMC, 64},
                              Case{0, LOADER_TOC_FORM_ENTRIES, 64}, Case{9, LOADER_TOC_FORM_ENTRIES, 64},
                              Case{0, LOADER_TOC_FORM_MMC, 5}}) {
            SCOPED_TRACE(testing::Message() << "index " << c.index << " form " << c.form << " length " << c.length);
            int r = -1;
            const std::vector<u8> got = Toc(format, c.index, c.form, c.length, &r);
            ASSERT_EQ(r, LOADER_SUCCESS);
            // The copy stops at the shorter of the two: with length 64, 7 bytes arrive and 57 keep
            // the fill; with length 5, only 5 arrive and no fill is left to check.
            const size_t n = std::min<size_t>(c.length, served.size());
            EXPECT_TRUE(std::equal(served.begin(), served.begin() + static_cast<long>(n), got.begin()));
            EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(n), got.end(), [](u8 b) { return b == 0xEE; }))
                << "nothing written past the served bytes or the length";
        }
    }
    // Null gives the disc's own again, one format at a time.
    ASSERT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, nullptr, 0), DRIVE_OK);
    EXPECT_EQ(WholeToc(LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_MMC), ownToc);
    EXPECT_EQ(Toc(LOADER_TOC_FORMAT_CDTEXT, 0, LOADER_TOC_FORM_MMC, 4)[2], 7) << "CD-Text still served";
    ASSERT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_CDTEXT, nullptr, 0), DRIVE_OK);
    EXPECT_EQ(WholeToc(LOADER_TOC_FORMAT_CDTEXT, 0, LOADER_TOC_FORM_MMC), ownText);
}

TEST_F(TocTest, ServedResponseGoesWithClearFaultsAndResetAndYieldsToAnUnreadableToc) {
    // The 9 in the session bytes cannot be mistaken for the disc's own first session, which is 1.
    const u8 served[4] = {0, 2, 9, 9};
    for (int clearing = 0; clearing < 2; ++clearing) {
        SCOPED_TRACE(clearing == 0 ? "DriveClearFaults" : "DriveReset");
        ASSERT_EQ(DriveInsertDisc(OneTrackCd().c_str()), DRIVE_OK);
        ASSERT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, served, 4), DRIVE_OK);
        ASSERT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_CDTEXT, served, 4), DRIVE_OK);
        DriveSetTocUnreadable(1);
        int r = 0;
        Toc(LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_MMC, 4, &r);
        // The unreadable fault wins over the served bytes but does not discard them: they are back
        // as soon as it is switched off.
        EXPECT_EQ(r, LOADER_READ_ERROR);
        DriveSetTocUnreadable(0);
        EXPECT_EQ(Toc(LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_MMC, 4)[2], 9);
        if (clearing == 0) {
            DriveClearFaults();
        } else {
            DriveReset();
            DriveSetTimings(0, 0, 0);
            // Unlike the DriveClearFaults pass, this one has to put a disc in again before it can
            // read the disc's own answer.
            ASSERT_EQ(DriveInsertDisc(OneTrackCd().c_str()), DRIVE_OK);
        }
        EXPECT_EQ(Toc(LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_MMC, 4)[2], 1) << "the disc's own again";
        EXPECT_EQ(Toc(LOADER_TOC_FORMAT_CDTEXT, 0, LOADER_TOC_FORM_MMC, 4)[2], 0);
    }
}

TEST_F(TocTest, ServedResponseRefusesOtherFormatsAndOversizedBytes) {
    LogCapture log;
    std::vector<u8> big(65537, 0);
    // One byte over the limit is refused and exactly 65536 is taken, which pins the boundary from
    // both sides.
    EXPECT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, big.data(), 65537), DRIVE_ERR_INVALID);
    EXPECT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, big.data(), 65536), DRIVE_OK);
    // Four bytes are well within the limit, so only the format can be the cause. The first refusal
    // is in the same log, so the expected line names format 3.
    EXPECT_EQ(DriveSetTocResponse(3, big.data(), 4), DRIVE_ERR_INVALID);
    EXPECT_TRUE(log.contains("DriveSetTocResponse: format 3, 4 bytes refused"));
}

}  // namespace
}  // namespace drive_test
