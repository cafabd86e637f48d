// The fixture discs that tools/fixtures authors at build time: each goes into
// the drive and reads as the engine's probes read it.
#include <algorithm>
#include <cstring>

#include "drive_fixture.h"
#include "fixtures/dvd_variants.h"

namespace drive_test {
namespace {

// Runs prebuilt fixture discs through the drive. Each test first confirms with Made that its image
// exists, then inserts it and compares what the Loader and OS_File calls answer with the disc's
// known layout, with a manifest, or with bytes taken straight from the fixture file. Insertion
// must come first, because the table of contents, sector and file calls all answer for the disc
// then in the drive.
class FixtureDiscTest : public DriveTest {
protected:
    // The build's fixtures target makes them; its makers stop the build when a
    // tool is missing, so a missing file means a broken build folder.
    static fs::path fixture(const char* name) { return fs::path(METANAV_FIXTURES_DIR) / name; }
    // Returns an AssertionResult rather than a bool, so that a failing ASSERT_TRUE prints the path
    // and the remedy instead of just "false".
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
    // The LBA counts from the start of the disc, so a raw read there has to land on the file's
    // first bytes. This ties the mounted file system to the sector interface.
    EXPECT_EQ(readSectors(lba, 1, &r).substr(0, 12), "DVDVIDEO-VMG");
    EXPECT_EQ(r, LOADER_SUCCESS);
    // The UDF anchor that the directory reader starts from.
    const std::string anchor = readSectors(256, 1, &r);
    // A UDF descriptor starts with a little-endian 16-bit tag identifier, and 2 marks an anchor.
    // Bytes 02 00 give 2 | 0 << 8 = 2; the shift binds tighter than the OR.
    EXPECT_EQ(static_cast<u8>(anchor[0]) | static_cast<u8>(anchor[1]) << 8, 2);
}

TEST_F(FixtureDiscTest, VideoCdsAnswerTheirProbeSector) {
    for (const auto& [name, id] : {std::pair{"vcd.cue", "VIDEO_CD"}, std::pair{"svcd.cue", "SUPERVCD"}}) {
        const fs::path cue = fixture(name);
        ASSERT_TRUE(Made(cue));
        SCOPED_TRACE(name);
        ASSERT_EQ(DriveInsertDisc(cue.c_str()), DRIVE_OK);
        std::string buf(2560, '\0');
        // A Video CD keeps its information sector at 00:04:00. That is 4 * 75 = 300 frames, less
        // the 150 of the lead-in offset: sector 150.
        ASSERT_EQ(LoaderCDRead(h_, 150, 1, LOADER_CD_TYPE_MODE2_FORM1, 16, buf.data(), 2560), LOADER_SUCCESS);
        EXPECT_EQ(buf.substr(0, 8), id);
        u8 entry[15];
        // Fifteen bytes hold the 4-byte header and the first 11-byte descriptor, A0. Its byte 9,
        // entry[13], is the disc type, 0x20 for CD-ROM XA; its byte 1, entry[5], carries the
        // control bits in the low nibble, 4 for data plus 2 for copying.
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
    // In this form the fourth header byte counts descriptors. In the MMC form used by the next
    // test the same byte is the last session.
    EXPECT_EQ(head[3], 6) << "A0, A1, A2 and three tracks";
    ASSERT_EQ(LoaderGetTOC(h_, 5, 1, 2, head, 4), LOADER_SUCCESS);
    // The length field leaves out its own two bytes, so an answer with nothing but a header would
    // give 2. More than 2 means CD-Text packs follow.
    EXPECT_GT(head[0] << 8 | head[1], 2);
}

// The CD fixtures beside cdda.cue: as their README section lays them out.
TEST_F(FixtureDiscTest, CdVariantsHaveTheirSessionsTextAndTracks) {
    // Asks twice: first for the header alone to learn the length, then for the whole answer. The
    // length excludes its own two bytes, hence the + 2: a field of 46 gives 48 bytes, a header and
    // four descriptors. The zeroed head keeps the size defined when the first call fails.
    auto toc = [this](u32 format, u32 index) {
        u8 head[4] = {};
        EXPECT_EQ(LoaderGetTOC(h_, format, index, LOADER_TOC_FORM_MMC, head, 4), LOADER_SUCCESS);
        std::vector<u8> all(static_cast<size_t>(head[0] << 8 | head[1]) + 2);
        EXPECT_EQ(
            LoaderGetTOC(h_, format, index, LOADER_TOC_FORM_MMC, all.data(), static_cast<u32>(all.size())),
            LOADER_SUCCESS);
        return all;
    };
    std::string raw(2352, '\0');
    {
        SCOPED_TRACE("cdda_2session.cue");
        ASSERT_TRUE(Made(fixture("cdda_2session.cue")));
        ASSERT_EQ(DriveInsertDisc(fixture("cdda_2session.cue").c_str()), DRIVE_OK);
        // The index is the first session to report, so session 1's descriptors are left out and
        // track 3 follows directly after A0, A1 and A2.
        const std::vector<u8> second = toc(LOADER_TOC_FORMAT_FULL, 2);
        ASSERT_EQ(second.size(), 4u + 4 * 11) << "A0, A1, A2 and track 3";
        EXPECT_EQ(second[3], 2) << "last session";
        const u8* track3 = &second[4 + 3 * 11];
        EXPECT_EQ(track3[0], 2);
        EXPECT_EQ(track3[3], 3);
        // Minutes, seconds and frames become a frame count at 75 a second, which runs 150 ahead of
        // the sector number: 11775 + 150 = 11925, or 02:39:00.
        EXPECT_EQ((track3[8] * 60 + track3[9]) * 75 + track3[10], 11775 + 150);
        // Sector 375 is the first after session 1. From there to 11775 lie 11400 sectors without a
        // track: 6750 of lead-out, 4500 of lead-in and 150 of pregap.
        EXPECT_EQ(LoaderCDRead(h_, 375, 1, LOADER_CD_TYPE_CDDA, 16, raw.data(), 2352), LOADER_READ_ERROR);
        int r = -1;
        // The volume descriptor sits 16 sectors after the session's start, not the disc's. The
        // literal is split because C and D are hex digits and would otherwise be taken into the
        // \x01 escape.
        EXPECT_EQ(readSectors(11775 + 16, 1, &r).substr(0, 6),
                  "\x01"
                  "CD001")
            << "the session's volume descriptor";
        EXPECT_EQ(r, LOADER_SUCCESS);
        ASSERT_EQ(LoaderCDRead(h_, 374, 1, LOADER_CD_TYPE_CDDA, 16, raw.data(), 2352), LOADER_SUCCESS);
        EXPECT_EQ(raw, ReadFile(fixture("cdda_2session.bin")).substr(374 * 2352, 2352));
    }
    {
        SCOPED_TRACE("cdtext.cue");
        ASSERT_TRUE(Made(fixture("cdtext.cue")));
        ASSERT_EQ(DriveInsertDisc(fixture("cdtext.cue").c_str()), DRIVE_OK);
        const std::vector<u8> text = toc(LOADER_TOC_FORMAT_CDTEXT, 0);
        int discTitlePacks = 0;
        std::string titles;  // the title packs' text, in order
        // Packs of 18 bytes follow the 4-byte header: 4 bytes of pack header, 12 of text, 2 of
        // checksum. The bound leaves out an incomplete pack at the end.
        for (size_t at = 4; at + 18 <= text.size(); at += 18) {
            if (text[at] != 0x80) continue;
            // Byte 1 names the track whose text opens the pack, 0 being the disc. The disc title
            // takes 28 characters and a NUL, 29 bytes, so packs starting at text offsets 0, 12 and
            // 24 all count: 3.
            discTitlePacks += text[at + 1] == 0;
            titles.append(reinterpret_cast<const char*>(&text[at + 4]), 12);
        }
        EXPECT_EQ(discTitlePacks, 3);
        // Disc, tracks 1 to 3, each closed by a NUL: track 2's title is empty.
        EXPECT_EQ(titles.substr(0, titles.find("Tone C") + 7),
                  std::string("Tones Of A Longer Title Disc\0Tone A\0\0Tone C\0", 44));
    }
    {
        SCOPED_TRACE("cdda_notext.cue");
        ASSERT_TRUE(Made(fixture("cdda_notext.cue")));
        ASSERT_EQ(DriveInsertDisc(fixture("cdda_notext.cue").c_str()), DRIVE_OK);
        EXPECT_EQ(toc(LOADER_TOC_FORMAT_CDTEXT, 0).size(), 2u) << "data length 0";
    }
    {
        SCOPED_TRACE("vcd_audio.cue");
        ASSERT_TRUE(Made(fixture("vcd_audio.cue")));
        ASSERT_EQ(DriveInsertDisc(fixture("vcd_audio.cue").c_str()), DRIVE_OK);
        const std::vector<u8> full = toc(LOADER_TOC_FORMAT_FULL, 0);
        // Seven descriptors: A0, A1, A2, then tracks 1 to 4. A1 is therefore at index 1 and track
        // 4 at index 6.
        ASSERT_EQ(full.size(), 4u + 7 * 11);
        const u8* a1 = &full[4 + 11];
        const u8* track4 = &full[4 + 6 * 11];
        EXPECT_EQ(a1[8], 4) << "last track";
        EXPECT_EQ(track4[3], 4);
        EXPECT_EQ(track4[1] & 0x0F, 0) << "audio";
        // The audio track follows vcd.bin's sectors, however many the encoder made.
        const u32 track4Lsn = static_cast<u32>(ReadFile(fixture("vcd.bin")).size() / 2352);
        const u32 audioSectors = static_cast<u32>(ReadFile(fixture("vcd_audio.bin")).size() / 2352);
        EXPECT_EQ((track4[8] * 60 + track4[9]) * 75 + track4[10], track4Lsn + 150);
        ASSERT_EQ(LoaderCDRead(h_, track4Lsn, 1, LOADER_CD_TYPE_CDDA, 16, raw.data(), 2352), LOADER_SUCCESS);
        EXPECT_EQ(raw, ReadFile(fixture("vcd_audio.bin")).substr(0, 2352));
        LOADER_MEDIA_DATA media{};
        ASSERT_EQ(LoaderGetMediaData(h_, &media), LOADER_SUCCESS);
        EXPECT_EQ(media.sectors, track4Lsn + audioSectors);
    }
}

// A NAV pack: pack header, then the PCI and DSI packet headers.
bool IsNavPack(const std::string& sector) {
    // The lengths are explicit because the patterns contain NULs. The PCI packet fills 38 + 6 +
    // 0x3D4 = 1024 bytes and the DSI packet 1024 + 6 + 0x3FA = 2048, which fixes both offsets. The
    // argument must be a whole sector: compare throws when its start lies past the string's end.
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
    // The last sector of the furthest cell sets the disc's size, whatever order the manifest lists
    // the cells in.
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
        // Widened before multiplying: in 32 bits the byte offset would wrap from sector 2097152,
        // which is 4 GiB, onwards.
        file.seekg(static_cast<std::streamoff>(c.cell.first) * 2048);
        file.read(expected.data(), 2048);
        EXPECT_EQ(first, expected);
        // Only the first copySectors of a cell hold data. The sector right after them and the
        // cell's last one must read as zeros, and successfully, not as errors.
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
    // Looks for the VOB rather than its folder, so that an empty folder left by a broken build
    // fails here.
    ASSERT_TRUE(Made(tree / "ANGLES.VOB"));
    const dvdvariants::Angles a = dvdvariants::ReadAngles();
    ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);
    u32 f = 0, lba = 0;
    ASSERT_EQ(OS_FileOpen("/mnt/cdrom/ANGLES.VOB", &f), 0);
    ASSERT_EQ(OS_FileGetLBA(f, &lba), 0);
    OS_FileClose(f);
    // The manifest holds absolute disc sectors. They hold good only while the drive places this
    // file at the same first sector as the manifest assumes.
    EXPECT_EQ(lba, DRIVE_TREE_FIRST_SECTOR);
    EXPECT_EQ(a.cells[0].first, lba);
    for (const auto& u : a.units) {
        for (u32 nav : u.navs) EXPECT_TRUE(IsNavPack(readSectors(nav, 1))) << "sector " << nav;
        // The counter-check: the sector after a unit's last NAV pack must not pass, so that
        // IsNavPack is shown to tell sectors apart.
        EXPECT_FALSE(IsNavPack(readSectors(u.navs.back() + 1, 1)));
    }
}

}  // namespace
}  // namespace drive_test
