// The stand-in flash partitions: reads with zero-filling, whole updates that
// replace the contents at once, descriptions, and refused names and files.
#include <filesystem>
#include <string>

#include "flash_fixture.h"
#include "recorders/log_capture.h"

namespace {

Bytes Pattern(std::size_t n, unsigned char seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(seed + i * 7);
    return b;
}

TEST_F(FlashTest, AFreshPartitionReadsAsZeros) {
    int result = -2;
    EXPECT_EQ(Load("rawnvr", 36, &result), Bytes(36, 0));
    EXPECT_EQ(result, LK_OK);
}

TEST_F(FlashTest, ReadsGiveThePrefixAndZerosBeyondWhatThePartitionHolds) {
    const Bytes stored = Pattern(36, 1);
    ASSERT_EQ(Store("rawnvr", stored), LK_OK);

    EXPECT_EQ(Load("rawnvr", 36), stored);
    EXPECT_EQ(Load("rawnvr", 10), Bytes(stored.begin(), stored.begin() + 10));
    Bytes longer = stored;
    longer.resize(100, 0);
    EXPECT_EQ(Load("rawnvr", 100), longer);
    EXPECT_EQ(LKReadPartition("rawnvr", nullptr, 0), LK_OK) << "nothing asked, nothing written";
}

TEST_F(FlashTest, AnUpdateReplacesTheWholeContentsAndLeavesNoTemporaryFile) {
    ASSERT_EQ(Store("rawnvr", Pattern(64, 1)), LK_OK);
    const Bytes shorter = Pattern(8, 9);
    ASSERT_EQ(Store("rawnvr", shorter), LK_OK);

    Bytes expected = shorter;
    expected.resize(64, 0);
    EXPECT_EQ(Load("rawnvr", 64), expected) << "the old tail must be gone";

    u32 entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(host(LK_PARTITION_DIR))) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), "rawnvr");
    }
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(Read(host("/mnt/pstor/image.bin")), shorter) << "the source file stays as it was";
}

TEST_F(FlashTest, PartitionsAreKeptApart) {
    ASSERT_EQ(Store("rawnvr", Pattern(16, 1)), LK_OK);
    ASSERT_EQ(Store("pstor", Pattern(16, 50)), LK_OK);
    EXPECT_EQ(Load("rawnvr", 16), Pattern(16, 1));
    EXPECT_EQ(Load("pstor", 16), Pattern(16, 50));
}

TEST_F(FlashTest, AFailedUpdateKeepsTheOldContents) {
    const Bytes stored = Pattern(36, 3);
    ASSERT_EQ(Store("rawnvr", stored), LK_OK);
    LogCapture log;

    EXPECT_EQ(LKUpdatePartition("/mnt/pstor/missing.dat", "rawnvr", 0), LK_ERROR);
    EXPECT_EQ(LKUpdatePartition(nullptr, "rawnvr", 0), LK_ERROR);
    EXPECT_EQ(LKUpdatePartition("", "rawnvr", 0), LK_ERROR);
    Write(host("/mnt/pstor/other.dat"), Pattern(36, 99));
    EXPECT_EQ(LKUpdatePartition("/mnt/pstor/other.dat", "rawnvr", 1), LK_ERROR) << "unknown flags";
    std::filesystem::create_directories(host("/mnt/pstor/adir"));
    EXPECT_EQ(LKUpdatePartition("/mnt/pstor/adir", "rawnvr", 0), LK_ERROR) << "a directory is no image";

    EXPECT_EQ(Load("rawnvr", 36), stored);
    EXPECT_TRUE(log.contains("LKUpdatePartition(rawnvr)")) << log.text();
}

TEST_F(FlashTest, AnUpdateThatCannotWriteFailsCleanly) {
    // The partitions' directory cannot be made: a file has its name.
    Write(host(LK_PARTITION_DIR), Pattern(4, 0));
    Write(host("/mnt/pstor/image.bin"), Pattern(36, 0));
    EXPECT_EQ(LKUpdatePartition("/mnt/pstor/image.bin", "rawnvr", 0), LK_ERROR);
}

TEST_F(FlashTest, AnUnreadablePartitionFailsItsReadWithZeros) {
    std::filesystem::create_directories(host(std::string(LK_PARTITION_DIR) + "/rawnvr"));
    int result = 0;
    EXPECT_EQ(Load("rawnvr", 36, &result), Bytes(36, 0));
    EXPECT_EQ(result, LK_ERROR);
}

TEST_F(FlashTest, ThePartitionInfoTellsWhereAndHowMuch) {
    LK_PARTITION_INFO info{};
    ASSERT_EQ(LKGetPartitionInfo("pstor", &info), LK_OK);
    EXPECT_STREQ(info.name, "pstor");
    EXPECT_EQ(info.size, 0u);
    EXPECT_EQ(std::string(info.device), host(std::string(LK_PARTITION_DIR) + "/pstor"));

    ASSERT_EQ(Store("pstor", Pattern(1000, 0)), LK_OK);
    ASSERT_EQ(LKGetPartitionInfo("pstor", &info), LK_OK);
    EXPECT_EQ(info.size, 1000u);
    EXPECT_EQ(LKGetPartitionInfo("pstor", nullptr), LK_ERROR);
}

TEST_F(FlashTest, BadNamesAndBuffersAreRefused) {
    Write(host("/mnt/pstor/image.bin"), Pattern(8, 0));
    const std::string tooLong(LK_PARTITION_NAME_MAX + 1, 'a');
    const std::string longest(LK_PARTITION_NAME_MAX, 'a');
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {nullptr, false},        {"", false},          {".", false},       {"..", false},
        {"../rawnvr", false},    {"a/b", false},       {"raw nvr", false}, {tooLong.c_str(), false},
        {longest.c_str(), true}, {"raw_nvr-1.b", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        const int expected = c.valid ? LK_OK : LK_ERROR;
        u8 buffer[8];
        LK_PARTITION_INFO info{};
        EXPECT_EQ(LKReadPartition(c.name, buffer, sizeof buffer), expected);
        EXPECT_EQ(LKUpdatePartition("/mnt/pstor/image.bin", c.name, 0), expected);
        EXPECT_EQ(LKGetPartitionInfo(c.name, &info), expected);
    }
    EXPECT_FALSE(std::filesystem::exists(host("/rawnvr"))) << "no name may escape the partitions' directory";
    EXPECT_EQ(LKReadPartition("rawnvr", nullptr, 4), LK_ERROR);
}

}  // namespace
