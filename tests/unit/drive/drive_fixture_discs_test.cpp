// The fixture discs that tools/fixtures authors at build time: each goes into
// the drive and reads as the engine's probes read it.
#include <algorithm>
#include <cstring>

#include "drive_fixture.h"
#include "dvd_variants.h"

namespace drive_test {
namespace {

// Inserts DVD images, cue sheets and a directory tree into the drive and compares what the loader
// and file calls return with known signatures, with the image file's own bytes or with a manifest.
// Each test asserts that its fixture exists, inserts it and only then reads. Sector numbers come
// largely from the mounted file system or a manifest, so both have to agree with the raw sectors.
// The NAV pack check serves the misauthored image and the angle tree alike.
class FixtureDiscTest : public DriveTest {
protected:
    // The build's fixtures target makes them; its makers stop the build when a
    // tool is missing, so a missing file means a broken build folder.
    static fs::path fixture(const char* name) { return fs::path(METANAV_FIXTURES_DIR) / name; }
    // Gives an assertion result instead of a bool, so a failing ASSERT_TRUE prints the path and
    // ends the test before the insert.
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
    // The sector number came from the mounted file system and the read goes straight to the drive,
    // so a match shows that both use the same numbering.
    EXPECT_EQ(readSectors(lba, 1, &r).substr(0, 12), "DVDVIDEO-VMG");
    EXPECT_EQ(r, LOADER_SUCCESS);
    // The UDF anchor that the directory reader starts from.
    const std::string anchor = readSectors(256, 1, &r);
    // The tag identifier is a little-endian 16-bit number, and 2 marks an anchor. The casts keep a
    // negative char from filling the upper bits.
    EXPECT_EQ(static_cast<u8>(anchor[0]) | static_cast<u8>(anchor[1]) << 8, 2);
}

TEST_F(FixtureDiscTest, VideoCdsAnswerTheirProbeSector) {
    for (const auto& [name, id] : {std::pair{"vcd.cue", "VIDEO_CD"}, std::pair{"svcd.cue", "SUPERVCD"}}) {
        const fs::path cue = fixture(name);
        ASSERT_TRUE(Made(cue));
        SCOPED_TRACE(name);
        ASSERT_EQ(DriveInsertDisc(cue.c_str()), DRIVE_OK);
        std::string buf(2560, '\0');
        // Sector 150 is 00:04:00 in disc time, (150 + 150) / 75 = 4 seconds, where a Video CD
        // keeps its information sector.
        ASSERT_EQ(LoaderCDRead(h_, 150, 1, LOADER_CD_TYPE_MODE2_FORM1, 16, buf.data(), 2560), LOADER_SUCCESS);
        EXPECT_EQ(buf.substr(0, 8), id);
        u8 entry[15];
        ASSERT_EQ(LoaderGetTOC(h_, 2, 0, 0, entry, 15), LOADER_SUCCESS);
        // After 4 header bytes comes an 11-byte descriptor, so index 13 is its tenth byte: the
        // seconds field, which holds the disc type in the A0 entry, 0x20 for CD-ROM XA.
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
    // The length leaves out its own two bytes, so a bare header says 2 and more means that text
    // came back.
    EXPECT_GT(head[0] << 8 | head[1], 2);
}

// A NAV pack: pack header, then the PCI and DSI packet headers.
bool IsNavPack(const std::string& sector) {
    // The explicit lengths keep the zero bytes in the literals. The offsets chain: 38 + 6 + 0x3D4
    // = 1024, where the DSI packet starts.
    return sector.compare(0, 4, std::string("\0\0\1\xBA", 4)) == 0 &&
           sector.compare(38, 7, std::string("\0\0\1\xBF\x03\xD4\0", 7)) == 0 &&
           sector.compare(1024, 7, std::string("\0\0\1\xBF\x03\xFA\x01", 7)) == 0;
}

TEST_F(FixtureDiscTest, SparseMisauthoredImageServesItsCopiesFarPastTheFileSystem) {
    const fs::path image = fixture("dvd_misauthored.iso");
    ASSERT_TRUE(Made(image));
    const dvdvariants::Misauthored m = dvdvariants::ReadMisauthored();
    ASSERT_FALSE(m.cells.empty());
    ASSERT_EQ(DriveInsertDisc(image.c_str()), DRIVE_OK);
    u32 highest = 0;
    for (const auto& c : m.cells) highest = std::max(highest, c.cell.last);
    EXPECT_EQ(info().sectors, highest + 1);

    std::ifstream file(image, std::ios::binary);
    for (const auto& c : m.cells) {
        SCOPED_TRACE(testing::Message() << "cell " << c.value << " at " << c.cell.first);
        int r = -1;
        const std::string first = readSectors(c.cell.first, 1, &r);
        ASSERT_EQ(r, LOADER_SUCCESS);
        EXPECT_TRUE(IsNavPack(first));
        std::string expected(2048, '\0');
        // Widening before multiplying matters for far cells: in 32 bits, sector 2097152 times 2048
        // would wrap to 0.
        file.seekg(static_cast<std::streamoff>(c.cell.first) * 2048);
        file.read(expected.data(), 2048);
        EXPECT_EQ(first, expected);
        // The hole after the copied sectors still belongs to the disc, so it reads as zeros with
        // success.
        EXPECT_EQ(readSectors(c.cell.first + m.copySectors, 1, &r), std::string(2048, '\0'));
        EXPECT_EQ(r, LOADER_SUCCESS);
        EXPECT_EQ(readSectors(c.cell.last, 1, &r), std::string(2048, '\0'));
        EXPECT_EQ(r, LOADER_SUCCESS);
    }
    int r = LOADER_SUCCESS;
    readSectors(highest + 1, 1, &r);
    EXPECT_NE(r, LOADER_SUCCESS);
    // Still dvd.iso's file system in front.
    u32 f = 0, lba = 0;
    ASSERT_EQ(OS_FileOpen("/mnt/cdrom/VIDEO_TS/VTS_01_1.VOB", &f), 0);
    ASSERT_EQ(OS_FileGetLBA(f, &lba), 0);
    OS_FileClose(f);
    EXPECT_TRUE(IsNavPack(readSectors(lba, 1)));
}

TEST_F(FixtureDiscTest, AngleDirectoryDiscHasItsNavPacksWhereTheManifestSays) {
    const fs::path tree = fixture("dvd_angles");
    ASSERT_TRUE(Made(tree / "ANGLES.VOB"));
    const dvdvariants::Angles a = dvdvariants::ReadAngles();
    ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);
    u32 f = 0, lba = 0;
    ASSERT_EQ(OS_FileOpen("/mnt/cdrom/ANGLES.VOB", &f), 0);
    ASSERT_EQ(OS_FileGetLBA(f, &lba), 0);
    OS_FileClose(f);
    EXPECT_EQ(lba, DRIVE_TREE_FIRST_SECTOR);
    EXPECT_EQ(a.cells[0].first, lba);
    for (const auto& u : a.units) {
        for (u32 nav : u.navs) EXPECT_TRUE(IsNavPack(readSectors(nav, 1))) << "sector " << nav;
        // A sector that must fail the check shows that it does not accept everything.
        EXPECT_FALSE(IsNavPack(readSectors(u.navs.back() + 1, 1)));
    }
}

}  // namespace
}  // namespace drive_test
