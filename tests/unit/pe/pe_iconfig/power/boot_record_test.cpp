// The boot video-format record in the stand-in flash partition "rawnvr",
// below a platform root of its own per test: the record of every host
// format, writing only what differs, a damaged or missing record written
// anew, the choice of the temporary file's directory, and each failure
// leaving the partition as it was.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flash/lk.h"
#include "recorders/log_capture.h"
#include "doubles/next_symbol.h"
#include "pe/pe_iconfig/display/pe_iconfig_boot_record.h"
#include "sys/sys.h"
#include "runtime/temp_root.h"

namespace {

std::atomic<bool> g_refuseUpdate{false};

}  // namespace

// This binary's definition takes precedence over the flash layer's.
extern "C" int LKUpdatePartition(const char* path, const char* name, u32 flags) {
    using Update = int (*)(const char*, const char*, u32);
    static const Update real = NextSymbol<Update>("LKUpdatePartition");
    if (g_refuseUpdate.load()) return LK_ERROR;
    return real(path, name, flags);
}

namespace {

using Bytes = std::vector<u8>;
namespace fs = std::filesystem;

// The record as the boot loader reads it, built here from its layout.
Bytes Expected(u32 mode, u32 second) {
    Bytes r(36, 0);
    std::memcpy(r.data(), "video", 5);
    r[8] = 36;
    auto put = [&r](std::size_t at, u32 v) {
        for (int i = 0; i < 4; ++i) r[at + i] = static_cast<u8>(v >> (8 * i));
    };
    put(16, 3);
    put(20, 3);
    put(24, mode);
    put(28, mode);
    put(32, second);
    return r;
}

class BootRecordTest : public ::testing::Test, protected TempRoot {
protected:
    BootRecordTest() : TempRoot("bootrec") {}
    void SetUp() override { ASSERT_TRUE(made()); }
    void TearDown() override { g_refuseUpdate = false; }

    void MakeDir(const std::string& playerPath) const { fs::create_directories(host(playerPath)); }
    void Remove(const std::string& playerPath) const { fs::remove_all(host(playerPath)); }

    static Bytes Partition() {
        Bytes b(36, 0xA5);
        EXPECT_EQ(LKReadPartition("rawnvr", b.data(), 36), LK_OK);
        return b;
    }
    // Puts bytes into the partition the way an earlier writer would have.
    void StorePartition(const Bytes& bytes) {
        const std::string file = host("/image.bin");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_EQ(LKUpdatePartition("/image.bin", "rawnvr", 0), LK_OK);
    }
    Bytes ReadFile(const std::string& playerPath) const { return Read(host(playerPath)); }

    LogCapture log_;
};

struct FormatRow {
    u32 format;
    u32 mode;
    u32 second;
    bool unknown;
};

TEST_F(BootRecordTest, EveryHostFormatWritesItsDisplayCodes) {
    const FormatRow rows[] = {
        {0, 4, 4, false},  {1, 4, 4, false},  {2, 7, 7, false},  {3, 3, 4, false},         {4, 3, 4, false},
        {5, 3, 4, false},  {6, 8, 7, false},  {7, 2, 4, false},  {8, 2, 4, false},         {9, 1, 4, false},
        {10, 9, 7, false}, {11, 1, 4, false}, {12, 1, 4, false}, {13, 2, 4, false},        {14, 10, 7, false},
        {15, 2, 4, false}, {16, 2, 4, false}, {17, 3, 4, true},  {18, 4, 4, false},        {19, 7, 7, false},
        {20, 7, 7, false}, {21, 3, 4, true},  {22, 3, 4, true},  {0xFFFFFFFF, 3, 4, true},
    };
    MakeDir("/mnt/pstor/ps");
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.format);
        log_.clear();
        EXPECT_EQ(NVSSetRawNvrData(row.format), 0);
        EXPECT_EQ(Partition(), Expected(row.mode, row.second));
        EXPECT_EQ(log_.contains("NVSSetRawNvrData: Unknown Display Resolution!"), row.unknown);
        EXPECT_FALSE(fs::exists(host("/mnt/pstor/rawnvrparam.dat"))) << "the temporary file is removed";
    }
}

TEST_F(BootRecordTest, TheSameFormatAgainWritesNothing) {
    MakeDir("/mnt/psnv/ps");
    ASSERT_EQ(NVSSetRawNvrData(13), 0);
    // Without a storage root a write could not even start: the second call
    // must find the record equal and stop there.
    Remove("/mnt/psnv");
    EXPECT_EQ(NVSSetRawNvrData(13), 0);
    EXPECT_FALSE(log_.contains("Could not determine"));
    EXPECT_EQ(NVSSetRawNvrData(9), 4) << "a different format needs the storage root";
    EXPECT_EQ(Partition(), Expected(2, 4));
}

TEST_F(BootRecordTest, ADamagedOrMissingRecordIsWrittenAnewAndSurvivesARestart) {
    const Bytes valid = Expected(9, 7);
    Bytes flipped = valid;
    flipped[24] ^= 0x01;
    Bytes longer = valid;
    longer.push_back(0x77);  // what follows the record is not the record's
    const std::vector<std::pair<const char*, Bytes>> damaged = {
        {"never written", {}},
        {"cut short", Bytes(valid.begin(), valid.begin() + 20)},
        {"one bit off", flipped},
        {"foreign bytes", Bytes(36, 0xFF)},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        Remove("/flash");
        if (!bytes.empty()) StorePartition(bytes);
        MakeDir("/mnt/pstor/ps");
        EXPECT_EQ(NVSSetRawNvrData(10), 0);
        EXPECT_EQ(Partition(), valid);

        // The next start of the player: a new root setting, no storage root
        // to write through, the record read back as it was left.
        Remove("/mnt/pstor");
        SysSetRootDir("");
        SysSetRootDir(root().c_str());
        EXPECT_EQ(NVSSetRawNvrData(10), 0);
        EXPECT_EQ(Partition(), valid);
    }
    StorePartition(longer);
    EXPECT_EQ(NVSSetRawNvrData(10), 0) << "only the first 36 bytes are the record";
}

struct RootCase {
    const char* name;
    std::vector<const char*> roots;  // which "ps" markers exist
    const char* temporary;
};

void PrintTo(const RootCase& c, std::ostream* os) { *os << c.name; }

class BootRecordRoots : public BootRecordTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(BootRecordRoots, TheTemporaryFileGoesBelowTheFirstStorageRootThatExists) {
    const RootCase& c = GetParam();
    for (const char* root : c.roots) MakeDir(std::string(root) + "/ps");
    // A directory in the temporary file's place makes the write fail and the
    // log name the path that was chosen.
    for (const char* root : c.roots) MakeDir(std::string(root) + "/rawnvrparam.dat");
    EXPECT_EQ(NVSSetRawNvrData(7), 1);
    EXPECT_TRUE(log_.contains(std::string("NVSWrite: failure creating file ") + c.temporary + "!"))
        << log_.text();
    EXPECT_TRUE(log_.contains("NVSSetRawNvrData: Failed to save to temp file!"));
    EXPECT_EQ(Partition(), Bytes(36, 0)) << "the partition is untouched";

    for (const char* root : c.roots) Remove(std::string(root) + "/rawnvrparam.dat");
    EXPECT_EQ(NVSSetRawNvrData(7), 0);
    EXPECT_EQ(Partition(), Expected(2, 4));
    for (const char* root : c.roots) EXPECT_FALSE(fs::exists(host(std::string(root) + "/rawnvrparam.dat")));
}

INSTANTIATE_TEST_SUITE_P(
    BootRecord, BootRecordRoots,
    ::testing::Values(RootCase{"PsnvOnly", {"/mnt/psnv"}, "/mnt/psnv/rawnvrparam.dat"},
                      RootCase{"PstorOnly", {"/mnt/pstor"}, "/mnt/pstor/rawnvrparam.dat"},
                      RootCase{"Both", {"/mnt/psnv", "/mnt/pstor"}, "/mnt/psnv/rawnvrparam.dat"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootRecordTest, WithoutAStorageRootNothingIsWritten) {
    MakeDir("/mnt/pstor");  // the directory alone is not the marker
    EXPECT_EQ(NVSSetRawNvrData(13), 4);
    EXPECT_TRUE(log_.contains("NVSSetRawNvrData: Could not determine sotrage path!"));
    EXPECT_EQ(Partition(), Bytes(36, 0));
    EXPECT_FALSE(fs::exists(host(LK_PARTITION_DIR))) << "no partition was created";
}

TEST_F(BootRecordTest, AnUnreadablePartitionStopsBeforeAnythingElse) {
    MakeDir(std::string(LK_PARTITION_DIR) + "/rawnvr");  // a directory cannot be read as a partition
    EXPECT_EQ(NVSSetRawNvrData(13), 1) << "1, not the 4 of the missing storage root: the read comes first";
    EXPECT_TRUE(log_.contains("NVSSetRawNvrData: Failure reading rawnvr partition!"));
    EXPECT_FALSE(log_.contains("Could not determine"));
}

TEST_F(BootRecordTest, AFailedUpdateKeepsTheOldRecordAndLeavesTheTemporaryFile) {
    MakeDir("/mnt/pstor/ps");
    ASSERT_EQ(NVSSetRawNvrData(2), 0);
    g_refuseUpdate = true;
    EXPECT_EQ(NVSSetRawNvrData(14), 1);
    EXPECT_TRUE(log_.contains("NVSSetRawNvrData: Failure writing to rawnvr partition!"));
    EXPECT_EQ(Partition(), Expected(7, 7)) << "the old record stays";
    EXPECT_EQ(ReadFile("/mnt/pstor/rawnvrparam.dat"), Expected(10, 7));

    g_refuseUpdate = false;
    EXPECT_EQ(NVSSetRawNvrData(15), 0) << "the left-over file is overwritten";
    EXPECT_EQ(Partition(), Expected(2, 4));
    EXPECT_FALSE(fs::exists(host("/mnt/pstor/rawnvrparam.dat")));
}

TEST_F(BootRecordTest, NVSWriteReportsEachFailingStep) {
    const u8 data[5] = {1, 2, 3, 4, 5};
    MakeDir("/mnt/pstor");
    EXPECT_EQ(NVSWrite("/mnt/pstor/x.bin", data, sizeof data), 0);
    EXPECT_EQ(ReadFile("/mnt/pstor/x.bin"), Bytes(data, data + 5));
    EXPECT_EQ(NVSWrite("/mnt/pstor/x.bin", data, 2), 0);
    EXPECT_EQ(ReadFile("/mnt/pstor/x.bin"), Bytes(data, data + 2)) << "an existing file is truncated";

    EXPECT_EQ(NVSWrite("/mnt/missing/x.bin", data, sizeof data), 4);
    EXPECT_TRUE(log_.contains("NVSWrite: failure creating file /mnt/missing/x.bin!"));

    // A device that takes no bytes: the write is buffered, the flush fails.
    MakeDir("/dev");
    fs::create_symlink("/dev/full", host("/dev/full"));
    EXPECT_EQ(NVSWrite("/dev/full", data, sizeof data), 4);
    EXPECT_TRUE(log_.contains("NVSStore: failure flushing file stream!"));

    EXPECT_EQ(NVSWrite("/mnt/pstor/y.bin", nullptr, 3), 4);
    EXPECT_FALSE(fs::exists(host("/mnt/pstor/y.bin")));
}

}  // namespace
