// Image discs (UDF bridge and ISO 9660): sectors, mounted files, LBAs, the
// volume label, the disc structure, and images that are not discs.
#include <cerrno>
#include <cstring>

#include "drive_fixture.h"
#include "recorders/log_capture.h"
#include "sys/sys_ioctl.h"

namespace drive_test {
namespace {

// Builds one small file tree and two images of it, UDF and plain ISO 9660, once for the whole
// suite, and keeps their paths in static members that the tests share. A failure while building is
// stored as text and reported by SetUp before each test, so no test body runs on a missing image.
// The tests insert these images, or altered copies and variants made in their own folder, and must
// leave the shared ones unchanged.
class ImageTest : public DriveTest {
protected:
    static void SetUpTestSuite() {
        suite_ = MakeTempDir("images");
        tree_ = suite_ / "tree";
        // The sizes cover the extent cases: 5000 bytes end inside a third sector, 3 * 2048 fill
        // three exactly, an empty file has none, and the small text file lies two directories
        // deep.
        WriteFile(tree_ / "VIDEO_TS/VIDEO_TS.IFO", Pattern(5000, 1));
        WriteFile(tree_ / "VIDEO_TS/VTS_01_1.VOB", Pattern(3 * 2048, 2));
        WriteFile(tree_ / "VIDEO_TS/EMPTY.BUP", "");
        WriteFile(tree_ / "sub/dir/a.txt", "hello\n");
        udf_ = suite_ / "udf.iso";
        iso_ = suite_ / "iso.iso";
        // Both images are attempted and the reasons gathered, so that one run shows every failure.
        for (const std::string& why :
             {MakeImage(tree_, udf_, "MYLABEL", true), MakeImage(tree_, iso_, "ISOLABEL", false)})
            if (!why.empty()) made_ += why + "\n";
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        // The error_code overload does not throw when the folder cannot be removed, so cleaning up
        // cannot end the run.
        fs::remove_all(suite_, ec);
    }
    void SetUp() override {
        DriveTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a missing image or tool
        // shows as itself and not as a string of odd drive errors.
        ASSERT_EQ(made_, "") << "the suite's images";
        ASSERT_EQ(outside::Missing("iso-info"), "");
    }

    // LSN of each file as iso-info lists it (names folded to lower case).
    static std::map<std::string, u32> IsoInfoLsns(const fs::path& image) {
        std::map<std::string, u32> lsn;
        const std::string out = outside::Run("iso-info --no-header -l '" + image.string() + "' 2>/dev/null");
        std::istringstream in(out);
        std::string line, dir;
        while (std::getline(in, line)) {
            // A line that starts with a slash and ends with a colon opens a directory.
            // "/VIDEO_TS/:" leaves "/VIDEO_TS/" in dir, and the files listed under it are keyed
            // with that prefix.
            if (!line.empty() && line[0] == '/' && line.back() == ':') {
                dir = line.substr(0, line.size() - 1);
                continue;
            }
            const size_t at = line.find("[LSN");
            const size_t first = line.find_first_not_of(' ');
            // Takes regular files alone: their attribute column begins with '-', while directories
            // begin with 'd'. Lines without an LSN are passed over too.
            if (at == std::string::npos || first == std::string::npos || line[first] != '-') continue;
            unsigned long n = 0;
            if (std::sscanf(line.c_str() + at, "[LSN %lu]", &n) != 1) continue;
            // The name is whatever follows the last space, so a file name containing a space would
            // be cut. Files added to the tree should not have one.
            const std::string name = line.substr(line.find_last_of(' ') + 1);
            // Dropping the leading slash makes the key relative, like the paths from FilesOf:
            // "/VIDEO_TS/" and "VIDEO_TS.IFO" become "video_ts/video_ts.ifo".
            lsn[Lower(dir + name).substr(1)] = static_cast<u32>(n);
        }
        return lsn;
    }
    static std::string Lower(std::string s) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char may hold.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    // Opens the file, asks for its LBA and closes it again, even when the LBA call fails. The
    // result is that of the last step reached, and a failed open returns 0, so callers must look
    // at the result before using the LBA.
    u32 LbaOf(const std::string& playerPath, int* result) const {
        u32 file = 0, lba = 0;
        *result = OS_FileOpen(playerPath.c_str(), &file);
        if (*result != 0) return 0;
        *result = OS_FileGetLBA(file, &lba);
        OS_FileClose(file);
        return lba;
    }

    static fs::path suite_, tree_, udf_, iso_;
    static std::string made_;  // why an image could not be made, or empty
};
fs::path ImageTest::suite_, ImageTest::tree_, ImageTest::udf_, ImageTest::iso_;
std::string ImageTest::made_;

// Every file: the mounted copy equals the original, OS_FileGetLBA gives the
// extent that iso-info lists, and the sectors there hold the file.
TEST_F(ImageTest, FilesAtTheMountPointAgreeWithTheirSectorsAndWithIsoInfo) {
    for (const auto& [image, fsKind] : {std::pair{udf_, LOADER_FS_UDF}, std::pair{iso_, LOADER_FS_ISO9660}}) {
        SCOPED_TRACE(image.string());
        ASSERT_EQ(DriveInsertDisc(image.c_str()), DRIVE_OK);
        LOADER_MEDIA_DATA media{};
        ASSERT_EQ(LoaderGetMediaData(h_, &media), LOADER_SUCCESS);
        EXPECT_EQ(media.mediaType, LOADER_MEDIA_DVD_ROM);
        EXPECT_EQ(media.fileSystem, fsKind);
        EXPECT_EQ(media.layers, 1);
        // Integer division gives the exact count because a complete image is a whole number of
        // 2048-byte sectors.
        EXPECT_EQ(media.sectors, fs::file_size(image) / 2048);
        // An independent tool reads the layout from the image, so the drive's LBAs are not checked
        // against the drive itself.
        const auto oracle = IsoInfoLsns(image);
        for (const auto& [path, bytes] : FilesOf(tree_)) {
            SCOPED_TRACE(path);
            // UDF and Rock Ridge (xorriso's default) keep the names as written.
            const fs::path mounted = mount() / path;
            ASSERT_TRUE(fs::exists(mounted));
            EXPECT_EQ(ReadFile(mounted), bytes);
            const std::string player = "/mnt/cdrom/" + mounted.lexically_relative(mount()).generic_string();
            int r = 0;
            const u32 lba = LbaOf(player, &r);
            // Neither the result nor the LBA is judged for an empty file; its presence and its
            // mounted content have been checked by now.
            if (bytes.empty()) continue;  // an empty file has no extent
            ASSERT_EQ(r, 0);
            ASSERT_TRUE(oracle.count(Lower(path))) << "iso-info does not list it";
            EXPECT_EQ(lba, oracle.at(Lower(path)));
            // Rounds up to whole sectors: 5000 bytes give 7047 / 2048 = 3, and 6144 give 8191 /
            // 2048 = 3, not 4. The substr below then drops the padding of the last sector.
            const u32 count = static_cast<u32>((bytes.size() + 2047) / 2048);
            EXPECT_EQ(readSectors(lba, count, &r).substr(0, bytes.size()), bytes);
            EXPECT_EQ(r, LOADER_SUCCESS);
        }
        ASSERT_EQ(DriveEject(), DRIVE_OK);
        EXPECT_TRUE(fs::is_empty(mount()));
        // An empty drive still answers with success. A caller learns that the disc is gone from
        // the media type, not from the return value.
        EXPECT_EQ(LoaderGetMediaData(h_, &media), LOADER_SUCCESS);
        EXPECT_EQ(media.mediaType, LOADER_MEDIA_NONE);
    }
}

TEST_F(ImageTest, ReadsOutsideTheMediumOrWithoutBufferAreRefused) {
    ASSERT_EQ(DriveInsertDisc(udf_.c_str()), DRIVE_OK);
    const u32 sectors = info().sectors;
    std::string buf(4 * 2048, 'x');
    EXPECT_EQ(LoaderSectorReadAV(h_, sectors - 1, buf.data(), 1), LOADER_SUCCESS);
    // A read that begins on the last sector and runs one past it is refused as a whole, not
    // shortened.
    EXPECT_EQ(LoaderSectorReadAV(h_, sectors - 1, buf.data(), 2), LOADER_INVALID_PARAMETER);
    EXPECT_EQ(LoaderSectorReadAV(h_, sectors, buf.data(), 1), LOADER_INVALID_PARAMETER);
    // 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a bounds check that simply adds start and count
    // would let this read through.
    EXPECT_EQ(LoaderSectorReadAV(h_, 0xFFFFFFFFu, buf.data(), 2), LOADER_INVALID_PARAMETER);
    EXPECT_EQ(LoaderSectorRead(h_, 0, nullptr, 1), LOADER_NULL_PTR);
    EXPECT_EQ(LoaderSectorRead(h_, 0, buf.data(), 0), LOADER_SUCCESS);
    // A DVD answers no CD requests.
    EXPECT_EQ(LoaderCDRead(h_, 0, 1, LOADER_CD_TYPE_MODE1, 16, buf.data(), 4 * 2048), LOADER_NOT_SUPPORTED);
    EXPECT_EQ(LoaderGetTOC(h_, 2, 0, 0, buf.data(), 4), LOADER_NOT_SUPPORTED);
}

TEST_F(ImageTest, VolumeLabelAnswersTheVolumeIdentifierRequest) {
    char label[SYS_VOLIDENT_SIZE];
    // Successful calls do not reset errno, so it is cleared first; otherwise an old value could
    // satisfy the check.
    errno = 0;
    EXPECT_EQ(SysIoctl("/mnt/cdrom/.", SYS_IOCTL_GETVOLIDENT, label), -1);
    EXPECT_EQ(errno, ENODEV);

    ASSERT_EQ(DriveInsertDisc(udf_.c_str()), DRIVE_OK);
    // Filled with 'x' so that the NUL found at index 63, far beyond the seven letters of MYLABEL,
    // must have been written by the call.
    std::memset(label, 'x', sizeof label);
    ASSERT_EQ(SysIoctl("/mnt/cdrom/.", SYS_IOCTL_GETVOLIDENT, label), 0);
    EXPECT_STREQ(label, "MYLABEL");
    EXPECT_EQ(label[63], '\0');
    errno = 0;
    // An unknown request on the right path gives ENOTTY. A null buffer and a path outside the
    // mount point fail as well.
    EXPECT_EQ(SysIoctl("/mnt/cdrom/.", 0x1234, label), -1);
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_EQ(SysIoctl("/mnt/cdrom/.", SYS_IOCTL_GETVOLIDENT, nullptr), -1);
    EXPECT_EQ(SysIoctl("/mnt/other", SYS_IOCTL_GETVOLIDENT, label), -1);

    // Inserted without an eject: the new disc replaces the old one, and its label with it. The
    // path also works without the trailing "/.".
    ASSERT_EQ(DriveInsertDisc(iso_.c_str()), DRIVE_OK);
    ASSERT_EQ(SysIoctl("/mnt/cdrom", SYS_IOCTL_GETVOLIDENT, label), 0);
    EXPECT_STREQ(label, "ISOLABEL");

    DRIVE_DISC_OPTIONS options{};
    options.volumeLabel = "A_LABEL_LONGER_THAN_THE_SIXTY_FOUR_BYTES_OF_THE_BUFFER_THAT_IT_GOES_INTO";
    ASSERT_EQ(DriveInsertDiscWith(iso_.c_str(), &options), DRIVE_OK);
    ASSERT_EQ(SysIoctl("/mnt/cdrom/.", SYS_IOCTL_GETVOLIDENT, label), 0);
    // The label has 72 characters. The first 63 are kept, which leaves room for the closing NUL in
    // 64 bytes.
    EXPECT_EQ(std::string(label), std::string(options.volumeLabel).substr(0, 63));
}

TEST_F(ImageTest, MediaTypeFollowsTheContentUnlessTheTestSaysOtherwise) {
    const fs::path bdTree = dir_ / "bd";
    WriteFile(bdTree / "BDMV/index.bdmv", Pattern(100, 3));
    const fs::path bd = dir_ / "bd.iso";
    ASSERT_EQ(MakeImage(bdTree, bd, "BD", true), "");
    // No options here, so the type has to come from the BDMV folder in the image.
    ASSERT_EQ(DriveInsertDisc(bd.c_str()), DRIVE_OK);
    EXPECT_EQ(info().mediaType, LOADER_MEDIA_BD_ROM);

    DRIVE_DISC_OPTIONS options{};
    options.mediaType = LOADER_MEDIA_HYBRID;
    options.layers = 2;
    ASSERT_EQ(DriveInsertDiscWith(udf_.c_str(), &options), DRIVE_OK);
    LOADER_MEDIA_DATA media{};
    ASSERT_EQ(LoaderGetMediaData(h_, &media), LOADER_SUCCESS);
    EXPECT_EQ(media.mediaType, LOADER_MEDIA_HYBRID);
    // Read by offset and not by field name, which pins the position of the layer count in the
    // structure for callers that use the raw bytes.
    EXPECT_EQ(reinterpret_cast<const u8*>(&media)[8], 2);  // the ninth byte

    // Changes the reported type and layers of the disc already in the drive; nothing is inserted
    // again.
    ASSERT_EQ(DriveSetMedia(LOADER_MEDIA_BD_RE, 1), DRIVE_OK);
    ASSERT_EQ(LoaderGetMediaData(h_, &media), LOADER_SUCCESS);
    EXPECT_EQ(media.mediaType, LOADER_MEDIA_BD_RE);
    EXPECT_EQ(media.layers, 1);
    EXPECT_EQ(DriveSetMedia(24, 1), DRIVE_ERR_INVALID);
}

// The layer layout as the DVD directory reader takes it: layers in bits 6-5
// of byte 6, the track path in bit 4, the last sector of layer 0 in bytes
// 17-19 (opposite path) or of the data area in bytes 13-15 (parallel path).
TEST_F(ImageTest, DiscStructureGivesTheLayerLayout) {
    // Joins three big-endian bytes. The bytes are promoted to int, where 24 bits always fit: 03 00
    // 00 gives 0x30000.
    auto sector24 = [](const u8* b, int at) {
        return static_cast<u32>(b[at] << 16 | b[at + 1] << 8 | b[at + 2]);
    };
    u8 buf[20];
    ASSERT_EQ(DriveInsertDisc(udf_.c_str()), DRIVE_OK);
    ASSERT_EQ(LoaderReadDiscStruct(h_, 0, 0, 0, 0, buf, 20), LOADER_SUCCESS);
    // The field holds the number of layers less one: 0 here, and 1 for the two-layer discs below.
    EXPECT_EQ((buf[6] >> 5) & 3, 0);
    // A DVD's data area starts at physical sector 0x30000, so the last sector is that start plus
    // the count, minus one.
    EXPECT_EQ(sector24(buf, 13), 0x30000 + info().sectors - 1);

    struct Case {
        u32 parallel;
        int byteAt;
    };
    for (const Case c : {Case{0, 17}, Case{1, 13}}) {
        DRIVE_DISC_OPTIONS options{};
        options.layers = 2;
        options.layer0Sectors = 300;
        options.parallelTrackPath = c.parallel;
        ASSERT_EQ(DriveInsertDiscWith(udf_.c_str(), &options), DRIVE_OK);
        ASSERT_EQ(LoaderReadDiscStruct(h_, 0, 0, 0, 0, buf, 20), LOADER_SUCCESS);
        EXPECT_EQ((buf[6] >> 5) & 3, 1);
        EXPECT_EQ((buf[6] >> 4) & 1, c.parallel ? 0 : 1);
        // 196607 is 0x30000 - 1. With 300 sectors on layer 0 the last one is 196608 + 299 =
        // 196907, and subtracting 196607 gives back the count of 300.
        EXPECT_EQ(sector24(buf, c.byteAt) - 196607, 300u);
    }
    EXPECT_EQ(LoaderReadDiscStruct(h_, 0, 0, 0, 1, buf, 20), LOADER_INVALID_PARAMETER);
    // The reported type decides: the same image that answered above is refused once the drive
    // calls it a CD.
    ASSERT_EQ(DriveSetMedia(LOADER_MEDIA_CD_ROM, 1), DRIVE_OK);
    EXPECT_EQ(LoaderReadDiscStruct(h_, 0, 0, 0, 0, buf, 20), LOADER_NOT_SUPPORTED);
}

// An ISO image taken as a data CD: one Mode 1 track, READ CD of Mode 1.
TEST_F(ImageTest, ImageReportedAsCdIsOneModeOneTrack) {
    DRIVE_DISC_OPTIONS options{};
    options.mediaType = LOADER_MEDIA_CD_ROM;
    ASSERT_EQ(DriveInsertDiscWith(iso_.c_str(), &options), DRIVE_OK);
    u8 entry[15];
    ASSERT_EQ(LoaderGetTOC(h_, 2, 0, 0, entry, 4), LOADER_SUCCESS);
    EXPECT_EQ(entry[3], 4);  // A0, A1, A2, track 1
    // Index 3 skips A0, A1 and A2, so the one descriptor that fits is track 1. In entry[5], 0x14
    // is address type 1 in the high nibble and control 4, a data track, in the low one.
    ASSERT_EQ(LoaderGetTOC(h_, 2, 3, 0, entry, 15), LOADER_SUCCESS);
    EXPECT_EQ(entry[7], 1);
    EXPECT_EQ(entry[5], 0x14);
    std::string data(2048, '\0'), raw(2340, '\0');
    ASSERT_EQ(LoaderCDRead(h_, 16, 1, LOADER_CD_TYPE_MODE1, 16, data.data(), 2048), LOADER_SUCCESS);
    EXPECT_EQ(data.substr(1, 5), "CD001");
    // 2340 bytes are a raw sector without its 12 sync bytes: 4 of header, 2048 of data and 288 of
    // error detection and correction. Sector 16 has the address 16 + 150 = 166 frames, which is 2
    // * 75 + 16, hence 00:02:16.
    ASSERT_EQ(LoaderCDRead(h_, 16, 1, LOADER_CD_TYPE_MODE1, 120, raw.data(), 2340), LOADER_SUCCESS);
    EXPECT_EQ(std::string(raw, 0, 4), std::string("\x00\x02\x16\x01", 4));  // MSF 00:02:16, mode 1
    EXPECT_EQ(raw.substr(4, 2048), data);
    // Asking for the wrong sector type is an error even though the sector exists.
    EXPECT_EQ(LoaderCDRead(h_, 16, 1, LOADER_CD_TYPE_MODE2_FORM1, 16, data.data(), 2048), LOADER_READ_ERROR);
}

TEST_F(ImageTest, FilesThatAreNoDiscsAreRefusedWithALogLine) {
    const std::string whole = ReadFile(udf_);
    struct Case {
        const char* name;
        std::string bytes;
        int expected;
    };
    // The two cut images differ in kind. "half.iso" is rounded down to whole sectors, so just its
    // length against what the file system claims can give it away, while "odd.iso" ends inside a
    // sector.
    const std::vector<Case> cases = {
        {"empty.iso", "", DRIVE_ERR_NOT_A_DISC},
        {"text.iso", Pattern(64 * 2048, 9), DRIVE_ERR_NOT_A_DISC},
        {"half.iso", whole.substr(0, whole.size() / 2048 / 2 * 2048), DRIVE_ERR_TRUNCATED},
        {"odd.iso", whole.substr(0, whole.size() - 100), DRIVE_ERR_TRUNCATED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir_ / c.name;
        WriteFile(p, c.bytes);
        // Created afresh for each case, before the insertion, so a line from an earlier case
        // cannot satisfy the check.
        LogCapture log;
        EXPECT_EQ(DriveInsertDisc(p.c_str()), c.expected);
        EXPECT_TRUE(log.contains("drive: "));
        EXPECT_EQ(info().kind, DRIVE_DISC_NONE);
        EXPECT_TRUE(!fs::exists(mount()) || fs::is_empty(mount()));
    }
    LogCapture log;
    EXPECT_EQ(DriveInsertDisc((dir_ / "absent.iso").c_str()), DRIVE_ERR_NOT_FOUND);
    EXPECT_TRUE(log.contains("does not exist"));
}

TEST_F(ImageTest, BusyMountPointIsNotTouched) {
    // The file is put there before any disc goes in. Mounting over it would hide it, so the
    // insertion must fail and leave both the file and the empty drive as they were.
    WriteFile(mount() / "precious.txt", "keep");
    LogCapture log;
    EXPECT_EQ(DriveInsertDisc(udf_.c_str()), DRIVE_ERR_MOUNT);
    EXPECT_TRUE(log.contains("is not empty"));
    EXPECT_EQ(ReadFile(mount() / "precious.txt"), "keep");
    EXPECT_EQ(info().kind, DRIVE_DISC_NONE);
}

}  // namespace
}  // namespace drive_test

namespace drive_test {
namespace {

// Names of an ISO 9660 image as Linux's iso9660 driver shows them by default:
// plain ISO 9660 in lower case without version, Joliet and Rock Ridge as
// written.
TEST_F(DriveTest, IsoNamesAppearAsLinuxMountsThem) {
    ASSERT_EQ(outside::Missing("genisoimage"), "");
    const fs::path tree = dir_ / "names";
    WriteFile(tree / "VIDEO_TS/VIDEO_TS.IFO", "ifo");
    WriteFile(tree / "README", "text");
    struct Case {
        const char* options;
        std::vector<std::string> present, absent;
    };
    // The absent names catch near misses: the upper-case originals for plain ISO 9660, lower-cased
    // ones for Joliet and Rock Ridge. "readme." is what remains of "README.;1" when the version
    // goes but the bare dot stays.
    for (const Case& c : {Case{"", {"video_ts/video_ts.ifo", "readme"}, {"VIDEO_TS", "README", "readme."}},
                          Case{"-J", {"VIDEO_TS/VIDEO_TS.IFO", "README"}, {"video_ts"}},
                          Case{"-R", {"VIDEO_TS/VIDEO_TS.IFO", "README"}, {"video_ts"}}}) {
        SCOPED_TRACE(c.options);
        const fs::path image = dir_ / "names.iso";
        int status = 0;
        const std::string said = outside::Run(std::string("genisoimage -quiet ") + c.options + " -o '" +
                                                  image.string() + "' '" + tree.string() + "' 2>&1",
                                              &status);
        ASSERT_EQ(status, 0) << said;
        ASSERT_EQ(DriveInsertDisc(image.c_str()), DRIVE_OK);
        for (const std::string& p : c.present) EXPECT_TRUE(fs::exists(mount() / p)) << p;
        for (const std::string& p : c.absent) EXPECT_FALSE(fs::exists(mount() / p)) << p;
        u32 exists = 0;
        ASSERT_EQ(OS_FileExists(("/mnt/cdrom/" + c.present[0]).c_str(), &exists), 0);
        EXPECT_NE(exists, 0u);
        // Ejected before the image is deleted, since the mount still serves from it and the next
        // case writes a new image under the same name.
        ASSERT_EQ(DriveEject(), DRIVE_OK);
        fs::remove(image);
    }
}

}  // namespace
}  // namespace drive_test
