// The fixture discs that tools/fixtures authors at build time: each goes into
// the drive and reads as the engine's probes read it.
#include <cstring>

#include "drive_fixture.h"

namespace drive_test {
namespace {

class FixtureDiscTest : public DriveTest {
protected:
    // The build's fixtures target makes them; its makers stop the build when a
    // tool is missing, so a missing file means a broken build folder.
    static fs::path fixture(const char* name) { return fs::path(METANAV_FIXTURES_DIR) / name; }
    static ::testing::AssertionResult Made(const fs::path& p) {
        if (fs::exists(p)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << p << " is missing: build the fixtures target";
    }
};

TEST_F(FixtureDiscTest, DvdVideoImageShowsItsInformationFileWhereItsLbaSays) {
    const fs::path dvd = fixture("dvd.iso");
    ASSERT_TRUE(Made(dvd));
    ASSERT_EQ(DriveInsertDisc(dvd.c_str()), DRIVE_OK);
    LOADER_MEDIA_DATA media{};
    ASSERT_EQ(LoaderGetMediaData(h_, &media), LOADER_SUCCESS);
    EXPECT_EQ(media.mediaType, LOADER_MEDIA_DVD_ROM);
    EXPECT_EQ(media.fileSystem, LOADER_FS_UDF);
    u32 file = 0, lba = 0;
    ASSERT_EQ(OS_FileOpen("/mnt/cdrom/VIDEO_TS/VIDEO_TS.IFO", &file), 0);
    ASSERT_EQ(OS_FileGetLBA(file, &lba), 0);
    OS_FileClose(file);
    int r = 0;
    EXPECT_EQ(readSectors(lba, 1, &r).substr(0, 12), "DVDVIDEO-VMG");
    EXPECT_EQ(r, LOADER_SUCCESS);
    // The UDF anchor that the directory reader starts from.
    const std::string anchor = readSectors(256, 1, &r);
    EXPECT_EQ(static_cast<u8>(anchor[0]) | static_cast<u8>(anchor[1]) << 8, 2);
}

TEST_F(FixtureDiscTest, VideoCdsAnswerTheirProbeSector) {
    for (const auto& [name, id] : {std::pair{"vcd.cue", "VIDEO_CD"}, std::pair{"svcd.cue", "SUPERVCD"}}) {
        const fs::path cue = fixture(name);
        ASSERT_TRUE(Made(cue));
        SCOPED_TRACE(name);
        ASSERT_EQ(DriveInsertDisc(cue.c_str()), DRIVE_OK);
        std::string buf(2560, '\0');
        ASSERT_EQ(LoaderCDRead(h_, 150, 1, LOADER_CD_TYPE_MODE2_FORM1, 16, buf.data(), 2560), LOADER_SUCCESS);
        EXPECT_EQ(buf.substr(0, 8), id);
        u8 entry[15];
        ASSERT_EQ(LoaderGetTOC(h_, 2, 0, 0, entry, 15), LOADER_SUCCESS);
        EXPECT_EQ(entry[13], 0x20);
        EXPECT_EQ(entry[5] & 0x0F, 0x6) << "data, digital copy permitted";
    }
}

TEST_F(FixtureDiscTest, AudioCdHasItsTracksAndText) {
    const fs::path cue = fixture("cdda.cue");
    ASSERT_TRUE(Made(cue));
    ASSERT_EQ(DriveInsertDisc(cue.c_str()), DRIVE_OK);
    u8 head[4];
    ASSERT_EQ(LoaderGetTOC(h_, 2, 0, 0, head, 4), LOADER_SUCCESS);
    EXPECT_EQ(head[3], 6) << "A0, A1, A2 and three tracks";
    ASSERT_EQ(LoaderGetTOC(h_, 5, 1, 2, head, 4), LOADER_SUCCESS);
    EXPECT_GT(head[0] << 8 | head[1], 2);
}

}  // namespace
}  // namespace drive_test
