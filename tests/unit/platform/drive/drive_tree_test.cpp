// Directory discs: the documented sector layout, the linked mount point and
// the LBAs that OS_FileGetLBA answers.
#include <unistd.h>

#include "drive_fixture.h"

namespace drive_test {
namespace {

class TreeTest : public DriveTest {
protected:
    // Gives a different impossible address for each failure: 0xFFFFFFFE if the file did not open,
    // 0xFFFFFFFF if it opened but has no LBA. A failed comparison then shows which step went
    // wrong.
    u32 LbaOf(const std::string& playerPath) const {
        u32 file = 0, lba = 0xFFFFFFFFu;
        if (OS_FileOpen(playerPath.c_str(), &file) != 0) return 0xFFFFFFFEu;
        if (OS_FileGetLBA(file, &lba) != 0) lba = 0xFFFFFFFFu;
        OS_FileClose(file);
        return lba;
    }
};

// Sorted byte by byte ("A/x" < "B" < "a" < "b/c"), each file from the sector
// after the previous one, from sector 32 on; tails and the first 32 sectors
// read as zeros.
TEST_F(TreeTest, FilesGetContiguousExtentsInPathOrder) {
    const fs::path tree = dir_ / "disc";
    // 5000 bytes take three sectors, 2049 take two and one byte takes one, so both a nearly empty
    // last sector and a one-byte file are covered.
    const std::string x = Pattern(5000, 1), a = Pattern(2049, 2), c = "c";
    // Written in exactly the reverse of the expected order, so a layout that followed creation
    // order would fail.
    WriteFile(tree / "b/c", c);
    WriteFile(tree / "a", a);
    WriteFile(tree / "B", "");
    WriteFile(tree / "A/x", x);
    ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);
    EXPECT_EQ(info().kind, DRIVE_DISC_TREE);
    // 32 + 3 + 0 + 2 + 1 = 38; the empty file takes no sector.
    EXPECT_EQ(info().sectors, 38u);

    struct Expect {
        const char* path;
        u32 lba;
        const std::string* bytes;
    };
    const std::string none;
    // B and a share LBA 35, because an empty file gets the next free sector without using it up.
    for (const Expect& e :
         {Expect{"A/x", 32, &x}, Expect{"B", 35, &none}, Expect{"a", 35, &a}, Expect{"b/c", 37, &c}}) {
        SCOPED_TRACE(e.path);
        EXPECT_EQ(LbaOf(std::string("/mnt/cdrom/") + e.path), e.lba);
        // Rounded up to whole sectors: (5000 + 2047) / 2048 = 3.
        const u32 count = std::max<u32>(1, static_cast<u32>((e.bytes->size() + 2047) / 2048));
        if (e.bytes->empty()) continue;
        int r = 0;
        const std::string got = readSectors(e.lba, count, &r);
        ASSERT_EQ(r, LOADER_SUCCESS);
        EXPECT_EQ(got.substr(0, e.bytes->size()), *e.bytes);
        EXPECT_EQ(got.find_first_not_of('\0', e.bytes->size()), std::string::npos) << "tail not zero";
    }
    int r = 0;
    EXPECT_EQ(readSectors(0, 32, &r), std::string(32 * 2048, '\0'));
    EXPECT_EQ(r, LOADER_SUCCESS);
    // One read across three files.
    const std::string across = readSectors(34, 4, &r);
    // Sector 34 holds the last 904 bytes of x, 35 and 36 hold a, and 37 holds c, so a starts at
    // 2048 in the buffer and c at 3 * 2048.
    EXPECT_EQ(across.substr(0, 5000 - 4096), x.substr(4096));
    EXPECT_EQ(across.substr(2048, 2049), a);
    EXPECT_EQ(across.substr(3 * 2048, 1), c);
    // The last sector is 37, so this is the first address past the end.
    readSectors(38, 1, &r);
    EXPECT_EQ(r, LOADER_INVALID_PARAMETER);
}

TEST_F(TreeTest, MountPointShowsTheTreeUntilEjection) {
    const fs::path tree = dir_ / "disc";
    WriteFile(tree / "VIDEO_TS/VIDEO_TS.IFO", "ifo");
    ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);
    // The tree is visible both through the host's mount directory and through the player's path
    // below.
    EXPECT_EQ(ReadFile(mount() / "VIDEO_TS/VIDEO_TS.IFO"), "ifo");
    u32 exists = 0;
    ASSERT_EQ(OS_FileExists("/mnt/cdrom/VIDEO_TS/VIDEO_TS.IFO", &exists), 0);
    EXPECT_EQ(exists, 1u);
    LOADER_MEDIA_DATA media{};
    ASSERT_EQ(LoaderGetMediaData(h_, &media), LOADER_SUCCESS);
    EXPECT_EQ(media.fileSystem, LOADER_FS_ISO9660);
    EXPECT_EQ(media.mediaType, LOADER_MEDIA_DVD_ROM);

    u32 file = 0;
    // Kept open across the ejection on purpose: the handle outlives the disc, can no longer give
    // an LBA and still has to be closed.
    ASSERT_EQ(OS_FileOpen("/mnt/cdrom/VIDEO_TS/VIDEO_TS.IFO", &file), 0);
    ASSERT_EQ(DriveEject(), DRIVE_OK);
    u32 lba = 0;
    EXPECT_EQ(OS_FileGetLBA(file, &lba), -1);  // the disc is gone
    OS_FileClose(file);
    EXPECT_TRUE(fs::is_directory(mount()));
    // The mount point itself must stay, as an empty directory.
    EXPECT_TRUE(fs::is_empty(mount()));
    EXPECT_TRUE(fs::exists(tree / "VIDEO_TS/VIDEO_TS.IFO")) << "the tree itself is left alone";
}

TEST_F(TreeTest, MediaTypeFollowsTheTopDirectories) {
    struct Case {
        const char* dir;
        u32 media;
    };
    for (const Case c : {Case{"BDMV", LOADER_MEDIA_BD_ROM}, Case{"BDAV", LOADER_MEDIA_BD_RE},
                         Case{"VIDEO_TS", LOADER_MEDIA_DVD_ROM}}) {
        SCOPED_TRACE(c.dir);
        const fs::path tree = dir_ / (std::string("t-") + c.dir);
        WriteFile(tree / c.dir / "f", "x");
        // Each disc goes in over the previous one with no eject between. Its label is the name of
        // the tree's top directory.
        ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);
        EXPECT_EQ(info().mediaType, c.media);
        EXPECT_STREQ(info().volumeLabel, (std::string("t-") + c.dir).c_str());
    }
}

// A file that shrinks after insertion reads as zeros past its new end.
TEST_F(TreeTest, FileShrunkAfterInsertionReadsAsZeros) {
    const fs::path tree = dir_ / "disc";
    WriteFile(tree / "f", Pattern(4096, 7));
    ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);
    // The file is cut after the layout was fixed at insertion. It keeps its two sectors, so the
    // read succeeds with 100 real bytes followed by 3996 zeros.
    ASSERT_EQ(::truncate((tree / "f").c_str(), 100), 0);
    int r = 0;
    const std::string got = readSectors(32, 2, &r);
    EXPECT_EQ(r, LOADER_SUCCESS);
    EXPECT_EQ(got.substr(0, 100), Pattern(4096, 7).substr(0, 100));
    EXPECT_EQ(got.find_first_not_of('\0', 100), std::string::npos);
}

}  // namespace
}  // namespace drive_test
