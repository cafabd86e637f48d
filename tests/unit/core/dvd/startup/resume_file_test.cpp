// The resume file: the record's bytes, its survival across a restart, and
// the files an interrupted, failed or hostile save leaves behind.
#include <sys/stat.h>

#include "startup_fixture.h"

namespace startup_test {
namespace {

// Pins down how a play location is turned into bytes, named, written to disk and read back. This
// helper gives the encoded form of a record, and the tests compare records through it, so struct
// padding cannot affect a result. The disc tests follow one path: start() sets rsm_file_path for
// the inserted disc and fills resume_location from that file, save_location_file() goes through
// rsm_tmp_file_path, and a second start() shows which record is in force. A save needs a start
// before it, because the paths come from there.
std::vector<unsigned char> Bytes(const tagNAV_DVD_LOCATION& r) {
    std::vector<unsigned char> b(kLocationBytes);
    encode_location(r, std::span<u8, kLocationBytes>(b.data(), kLocationBytes));
    return b;
}

TEST(ResumeRecordBytes, LittleEndianAtTheRecordsOffsets) {
    tagNAV_DVD_LOCATION r = SampleRecord();
    r.unused[0] = 0x77;
    const std::vector<unsigned char> b = Bytes(r);
    // The first four bytes are the size field, zero here. vts_start 0x01020304 follows with its
    // lowest byte first, then nv_pck_lbn, then the four single-byte fields.
    const std::vector<unsigned char> head = {0,    0,    0,    0,    0x04, 0x03, 0x02, 0x01,
                                             0x0D, 0x0C, 0x0B, 0x0A, 3,    3,    2,    1};
    EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 16), head);
    EXPECT_EQ(b[16], 0x00);  // SPRM 1
    EXPECT_EQ(b[17], 0x11);
    EXPECT_EQ(b[28], 0x06);  // SPRM 8
    EXPECT_EQ(b[30], 0x00);  // GPRM 0
    EXPECT_EQ(b[31], 0xA0);
    EXPECT_EQ(b[60], 0x0F);  // GPRM 15
    EXPECT_EQ(b[62], 0x77);
    // The angle is a 32-bit field at 172 to 175, so its value 2 sits in the lowest byte.
    EXPECT_EQ(b[172], 0x02);
    EXPECT_EQ(b[175], 0x00);
    const tagNAV_DVD_LOCATION back =
        decode_location(std::span<const u8, kLocationBytes>(b.data(), kLocationBytes));
    // Comparing encoded bytes also covers the unused area, where the 0x77 has to survive the round
    // trip.
    EXPECT_EQ(Bytes(back), b);
}

// Identifiers that would name another place as a string: every name is 32
// hexadecimal digits; an identifier of zeros names nothing.
TEST(ResumeFileName, IsTheIdentifierInHexadecimal) {
    const struct {
        const char* id;  // 16 bytes
        const char* name;
    } rows[] = {
        {"4B2C7A1E00000000", "34423243374131453030303030303030"},
        {"../../../etc/pas", "2E2E2F2E2E2F2E2E2F6574632F706173"},
        {"/tmp/x\0\0\0\0\0\0\0\0\0\0", "2F746D702F7800000000000000000000"},
        {"\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", ""},
    };
    for (const auto& row : rows) {
        char name[kResumeNameBytes];
        // The filler makes a missing terminator visible, also in the row where no name is
        // produced.
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(resume_file_name(reinterpret_cast<const u8*>(row.id), name, sizeof name),
                  *row.name != '\0');
        EXPECT_STREQ(name, row.name);
    }
    // One byte less than a full name with its terminator: the call must refuse and leave an empty
    // string, not a shortened name that could match another disc.
    char small[kResumeNameBytes - 1];
    EXPECT_FALSE(resume_file_name(reinterpret_cast<const u8*>(rows[0].id), small, sizeof small));
    EXPECT_STREQ(small, "");
}

TEST_F(StartupTest, RecordSurvivesARestart) {
    ASSERT_EQ(start(Fixture("dvd.iso")), 4);
    const tagNAV_DVD_LOCATION saved = SampleRecord();
    save_location_file(&saved);
    EXPECT_EQ(TempRoot::Read(rsm_file_path), Bytes(saved));
    EXPECT_FALSE(std::filesystem::exists(rsm_tmp_file_path));

    // Cleared so that the record can only come back from the file.
    resume_location = {};
    ASSERT_EQ(start(Fixture("dvd.iso")), 4);
    EXPECT_EQ(Bytes(resume_location), Bytes(saved));
}

TEST_F(StartupTest, ShortOrMissingFileGivesZeroRecord) {
    ASSERT_EQ(start(Fixture("dvd.iso")), 4);
    const std::string path = rsm_file_path;
    std::vector<unsigned char> bytes = Bytes(SampleRecord());
    // One byte short of a full record; a partial record must count as none.
    bytes.pop_back();
    TempRoot::Write(path, bytes);
    // A non-zero record in memory shows that start() itself zeroes it when the file is unusable.
    resume_location = SampleRecord();
    ASSERT_EQ(start(Fixture("dvd.iso")), 4);
    EXPECT_EQ(Bytes(resume_location), Bytes(tagNAV_DVD_LOCATION{}));

    std::filesystem::remove(path);
    resume_location = SampleRecord();
    ASSERT_EQ(start(Fixture("dvd.iso")), 4);
    EXPECT_EQ(Bytes(resume_location), Bytes(tagNAV_DVD_LOCATION{}));
}

// A crash between the write of the temporary file and the rename.
TEST_F(StartupTest, LeftoverTemporaryFileLeavesOldRecordInForce) {
    ASSERT_EQ(start(Fixture("dvd.iso")), 4);
    const tagNAV_DVD_LOCATION old = SampleRecord();
    save_location_file(&old);
    tagNAV_DVD_LOCATION newer = old;
    // Cell 9 against the sample's 3 tells the two records apart.
    newer.cell = 9;
    TempRoot::Write(rsm_tmp_file_path, Bytes(newer));

    ASSERT_EQ(start(Fixture("dvd.iso")), 4);
    EXPECT_EQ(Bytes(resume_location), Bytes(old));
    // The start also deletes the leftover, so it cannot get in the way of the next save.
    EXPECT_FALSE(std::filesystem::exists(rsm_tmp_file_path));
}

TEST_F(StartupTest, FailedSaveKeepsOldRecord) {
    ASSERT_EQ(start(Fixture("dvd.iso")), 4);
    const tagNAV_DVD_LOCATION old = SampleRecord();
    save_location_file(&old);
    tagNAV_DVD_LOCATION newer = old;
    newer.cell = 9;

    // The flush fails.
    fail_fsync = true;
    LogCapture cap;
    save_location_file(&newer);
    fail_fsync = false;
    EXPECT_TRUE(cap.contains("previous play location kept"));
    EXPECT_EQ(TempRoot::Read(rsm_file_path), Bytes(old));
    EXPECT_FALSE(std::filesystem::exists(rsm_tmp_file_path));

    // The temporary file cannot be made.
    std::filesystem::create_directory(rsm_tmp_file_path);
    save_location_file(&newer);
    EXPECT_EQ(TempRoot::Read(rsm_file_path), Bytes(old));
    // The directory has to go before the link below can take its name.
    std::filesystem::remove(rsm_tmp_file_path);

    // The medium is full: the write stops short.
    if (std::filesystem::exists("/dev/full")) {
        // /dev/full fails writes with a no-space error, which stands in for a full medium; systems
        // without it skip this step.
        std::filesystem::create_symlink("/dev/full", rsm_tmp_file_path);
        save_location_file(&newer);
        EXPECT_EQ(TempRoot::Read(rsm_file_path), Bytes(old));
    }
}

// A disc whose identifier reads as a path: the record stays in the folder.
TEST_F(StartupTest, IdentifierShapedLikeAPathStaysInTheFolder) {
    ASSERT_EQ(start(Fixture("dvd.iso")), 4);
    const std::string id(reinterpret_cast<const char*>(nav_disc_id), kDiscIdBytes);
    // Sixteen characters, the same length as the identifier, because patched() overwrites in place
    // and must not shift the image.
    const std::string hostile = "../../../../x/..";
    ASSERT_EQ(start(patched(Fixture("dvd.iso"), id, hostile)), 4);
    // Confirms that the patched identifier was the one read; otherwise the path checks below would
    // prove nothing.
    ASSERT_EQ(std::memcmp(nav_disc_id, hostile.data(), kDiscIdBytes), 0);
    const tagNAV_DVD_LOCATION r = SampleRecord();
    save_location_file(&r);
    EXPECT_EQ(std::string(rsm_file_path), folder() + "2E2E2F2E2E2F2E2E2F2E2E2F782F2E2E");
    EXPECT_EQ(TempRoot::Read(rsm_file_path), Bytes(r));
    // Used as a raw path, the identifier would climb four levels out of the folder and name x
    // there.
    EXPECT_FALSE(std::filesystem::exists(disc.temp().dir() + "/x"));
}

}  // namespace
}  // namespace startup_test
