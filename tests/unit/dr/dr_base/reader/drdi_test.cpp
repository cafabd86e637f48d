// The file-access layer: its state, argument checks and log lines, the mapping
// of the source's read results, and a round trip over host files.
#include "dr/dr_base/drdi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

// A source whose answers the test sets; counts what was called.
struct FakeSource {
    // Static because the DRDI table holds plain function pointers, with no object passed to them.
    // The values therefore outlive a test, and the fixture resets them before each one.
    static inline i32 openResult = 0, closeResult = 0, readResult = 0, seekResult = 0, tellResult = 0;
    static inline u32 readGot = 0;
    static inline int opens = 0, reads = 0;
    // No test passes -9 as an origin, so finding it later proves that Seek was not reached.
    static inline i32 lastOrigin = -9;
    static inline i64 lastOffset = 0;
    static void Reset() {
        openResult = closeResult = readResult = seekResult = tellResult = 0;
        readGot = 0;
        opens = reads = 0;
        lastOrigin = -9;
        lastOffset = 0;
    }
    // Stores the file number even when the open is set to fail, so a test can see that the layer
    // goes by the result alone.
    static i32 Open(char*, i32* file) {
        ++opens;
        *file = 77;
        return openResult;
    }
    static i32 Close(i32) { return closeResult; }
    // Sets the byte count whatever the result, which lets a test combine a failing read with bytes
    // delivered.
    static i32 Read(i32, u32, void*, u32* got) {
        ++reads;
        *got = readGot;
        return readResult;
    }
    static i32 Seek(i32, i32 origin, i64 offset) {
        lastOrigin = origin;
        lastOffset = offset;
        return seekResult;
    }
    static i32 Tell(i32, u64* position) {
        *position = 4242;
        return tellResult;
    }
    static constexpr DRDI_CONFIG kConfig{0, 3, &Open, &Close, &Read, &Seek, &Tell};
};

// Gives each test a reset fake, a captured log and a leak check. Tests install a source
// themselves, since some need to start without one.
class DrdiTest : public ::testing::Test {
protected:
    void SetUp() override { FakeSource::Reset(); }
    void TearDown() override {
        u32 type = 0;
        // The installed table is process-wide state, so one left by a test is removed here, before
        // the leak check. Asking for the type first skips the removal when the test has already
        // done it.
        if (DRDIGetSourceType(&type) == DRDI_SUCCESS) (void)DRDIUninitialize();
        leaks_.expectNothingLeft();
    }
    void Install() { ASSERT_EQ(DRDIInitialize(3, &FakeSource::kConfig), 0); }
    // The caller owns the handle and closes it. The name matters beyond opening: read errors quote
    // it in their log lines, and no host file answers to it when the size is asked for.
    DRDI_FILE_HANDLE* OpenFake() {
        DRDI_FILE_HANDLE* handle = nullptr;
        char name[] = "http://host/movie.mp4";
        EXPECT_EQ(DRDIFileOpen(name, 0, &handle), 0);
        return handle;
    }

    OsLeakCheck leaks_;
    LogCapture log_;
};

// The arguments are valid throughout, so the missing source is the only ground for refusal.
TEST_F(DrdiTest, EveryCallAnswersMinusTwoUntilASourceIsInstalled) {
    u32 type = 9;
    u64 position = 0;
    u8 byte = 0;
    DRDI_FILE_HANDLE* handle = nullptr;
    DRDI_FILE_HANDLE fake{};
    DRDI_FILE_INFO info{};
    char name[] = "x";
    EXPECT_EQ(DRDIGetSourceType(&type), -2);
    EXPECT_EQ(DRDIFileOpen(name, 0, &handle), -2);
    EXPECT_EQ(DRDIFileClose(&fake), -2);
    EXPECT_EQ(DRDIFileRead(&fake, 1, &byte, nullptr), -2);
    EXPECT_EQ(DRDIFileSeek(&fake, 0, 0), -2);
    EXPECT_EQ(DRDIFileTell(&fake, &position), -2);
    EXPECT_EQ(DRDIFileGetInformation(&fake, &info), -2);
    for (const char* call : {"DRDIGetSourceType", "DRDIFileOpen", "DRDIFileClose", "DRDIFileRead",
                             "DRDIFileSeek", "DRDIFileTell", "DRDIFileGetInformation"})
        EXPECT_TRUE(log_.contains(std::string(call) + "(): DRDI is un-initialized!\n")) << call;
    // Removing without a source gives the same -2 but a log line of its own, so it stays out of
    // the loop above.
    EXPECT_EQ(DRDIUninitialize(), -2);
    EXPECT_TRUE(log_.contains("DRDIUninitialize(): DRDI is already un-initialized!\n"));
    EXPECT_EQ(FakeSource::opens, 0);
}

TEST_F(DrdiTest, InstallingKeepsTheFirstTableUntilRemoved) {
    DRDI_CONFIG incomplete = FakeSource::kConfig;
    // One missing entry is enough to have the whole table refused.
    incomplete.tell = nullptr;
    struct Case {
        u32 type;
        const DRDI_CONFIG* config;
        const char* line;
    };
    // Each case breaks one condition and expects its own log line, so the captured log needs no
    // clearing between them.
    for (Case c :
         {Case{4, &FakeSource::kConfig,
               "DRDIInitialize(): DRDI may only be configured for HD DVD Advanced Content!\n"},
          Case{3, nullptr, "DRDIInitialize(): DRDI configuration information is NULL!\n"},
          Case{3, &incomplete, "DRDIInitialize(): DRDI configuration information is incomplete!\n"}}) {
        EXPECT_EQ(DRDIInitialize(c.type, c.config), -4);
        EXPECT_TRUE(log_.contains(c.line)) << c.line;
    }
    u32 type = 0;
    EXPECT_EQ(DRDIGetSourceType(&type), -2) << "refusals installed nothing";

    // Type 2 is accepted as well as 3. Installing with 2 and then trying 3 makes it visible which
    // of the two calls took effect.
    ASSERT_EQ(DRDIInitialize(2, &FakeSource::kConfig), 0);
    DRDI_CONFIG other = FakeSource::kConfig;
    // This open always fails, so a successful OpenFake below can only have gone through the first
    // table.
    other.open = [](char*, i32*) -> i32 { return -1; };
    EXPECT_EQ(DRDIInitialize(3, &other), -3);
    EXPECT_TRUE(log_.contains("DRDIInitialize(): DRDI is already initialized!\n"));
    EXPECT_EQ(DRDIGetSourceType(&type), 0);
    EXPECT_EQ(type, 2u) << "the first table stays";
    EXPECT_EQ(DRDIGetSourceType(nullptr), -4);
    EXPECT_TRUE(log_.contains("DRDIGetSourceType(): Source type destination is NULL!\n"));
    DRDI_FILE_HANDLE* handle = OpenFake();
    ASSERT_NE(handle, nullptr) << "opened with the first table's open";
    // The handle stays open while the table is removed and installed again; the close then goes
    // through the new table.
    EXPECT_EQ(DRDIUninitialize(), 0);
    EXPECT_EQ(DRDIGetSourceType(&type), -2);
    ASSERT_EQ(DRDIInitialize(3, &FakeSource::kConfig), 0);
    EXPECT_EQ(DRDIFileClose(handle), 0) << "open handles outlive the table";
}

TEST_F(DrdiTest, OpenChecksItsArgumentsAndCopiesTheName) {
    Install();
    DRDI_FILE_HANDLE* handle = nullptr;
    char name[] = "/mnt/usb/a.mkv";
    EXPECT_EQ(DRDIFileOpen(nullptr, 0, &handle), -4);
    EXPECT_TRUE(log_.contains("DRDIFileOpen(): File URI is NULL!\n"));
    // Mode 2 is refused, while 0 and 1 are both accepted in this test.
    EXPECT_EQ(DRDIFileOpen(name, 2, &handle), -4);
    EXPECT_TRUE(log_.contains("DRDIFileOpen(): DRDI cannot open files for anything other than reading!\n"));
    EXPECT_EQ(DRDIFileOpen(name, 0, nullptr), -4);
    EXPECT_TRUE(log_.contains("DRDIFileOpen(): File handle destination is NULL!\n"));
    EXPECT_EQ(FakeSource::opens, 0) << "refused before the source is asked";
    // A refusal by the source becomes -5, distinct from the -4 for bad arguments, and the caller's
    // handle stays null.
    FakeSource::openResult = -1;
    EXPECT_EQ(DRDIFileOpen(name, 0, &handle), -5);
    EXPECT_TRUE(log_.contains("DRDIFileOpen(): Could not open the specified file!\n"));
    EXPECT_EQ(handle, nullptr);
    FakeSource::openResult = 0;

    // 1,500 characters exceed the name field: 1,023 are kept and the terminator takes the last
    // place. The open still succeeds, with the name silently cut.
    std::string longName(1500, 'n');
    ASSERT_EQ(DRDIFileOpen(longName.data(), 1, &handle), 0);
    EXPECT_EQ(std::string(handle->name), std::string(1023, 'n')) << "copied with a bound of 1,024";
    EXPECT_EQ(handle->mode, 1u);
    EXPECT_EQ(handle->position, 0u);
    EXPECT_EQ(handle->file, 77);
    // A failed close must not free the handle, or the second close would work on freed memory.
    // Once a close succeeds the handle is gone, which the leak check in TearDown confirms.
    FakeSource::closeResult = -1;
    EXPECT_EQ(DRDIFileClose(handle), -1);
    EXPECT_TRUE(log_.contains("DRDIFileClose(): Could not close the specified file!\n"));
    FakeSource::closeResult = 0;
    EXPECT_EQ(DRDIFileClose(handle), 0) << "the handle stayed valid after the failed close";
    EXPECT_EQ(DRDIFileClose(nullptr), -4);
}

// One answer of the source, the result the layer should return for it, and a part of the line it
// should log.
struct ReadCase {
    i32 source;
    i32 result;
    const char* line;  // null: nothing logged
};

class DrdiRead : public DrdiTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(DrdiRead, MapsTheSourcesResult) {
    Install();
    DRDI_FILE_HANDLE* handle = OpenFake();
    FakeSource::readResult = GetParam().source;
    // Fewer bytes than the 16 asked for, so the count must come from the source and not from the
    // request.
    FakeSource::readGot = 5;
    u8 buffer[16];
    u32 got = 0;
    // Drops whatever opening the file logged, since the case without a line expects an empty log.
    log_.clear();
    EXPECT_EQ(DRDIFileRead(handle, 16, buffer, &got), GetParam().result);
    EXPECT_EQ(got, 5u) << "the bytes read are stored whatever the result";
    if (GetParam().line)
        EXPECT_TRUE(log_.contains(GetParam().line)) << log_.text();
    else
        EXPECT_EQ(log_.text(), "");
    EXPECT_EQ(DRDIFileRead(handle, 16, buffer, nullptr), GetParam().result) << "got may be null";
    EXPECT_EQ(DRDIFileClose(handle), 0);
}

// End of file (-7) and error (-6) pass through, and -3 becomes -1. Any other nonzero value is
// logged in hexadecimal but returned as 0, so the caller sees success: -2 appears as 0xfffffffe,
// its 32-bit pattern.
INSTANTIATE_TEST_SUITE_P(
    Results, DrdiRead,
    ::testing::Values(
        ReadCase{0, 0, nullptr},
        ReadCase{-7, -7, "DRDIFileRead(): File http://host/movie.mp4, OS_FileRead returned OS_FILE_EOF!\n"},
        ReadCase{-6, -6, "DRDIFileRead(): File http://host/movie.mp4, OS_FileRead returned OS_FILE_ERROR!\n"},
        ReadCase{-3, -1, "DRDIFileRead(): OS_FileRead returned LOADER_NULL_PTR!\n"},
        ReadCase{-2, 0,
                 "DRDIFileRead(): File http://host/movie.mp4, OS_FileRead returned UNKNOWN STATUS "
                 "(0xfffffffe)!\n"},
        ReadCase{5, 0, "OS_FileRead returned UNKNOWN STATUS (0x00000005)!\n"}));

TEST_F(DrdiTest, ReadSeekTellAndInformationRefuseBadArguments) {
    Install();
    DRDI_FILE_HANDLE* handle = OpenFake();
    u8 byte = 0;
    // A value no read here would store, so that an untouched count can be recognised.
    u32 got = 99;
    EXPECT_EQ(DRDIFileRead(nullptr, 1, &byte, &got), -4);
    EXPECT_TRUE(log_.contains("DRDIFileRead(): File handle is NULL!\n"));
    EXPECT_EQ(DRDIFileRead(handle, 1, nullptr, &got), -4);
    EXPECT_TRUE(log_.contains("DRDIFileRead(): Destination of the read result data is NULL!\n"));
    // A size of zero succeeds without asking the source. The count is not set to 0 either, so a
    // caller cannot rely on it after such a read.
    EXPECT_EQ(DRDIFileRead(handle, 0, &byte, &got), 0);
    EXPECT_EQ(got, 99u) << "a read of nothing touches nothing";
    EXPECT_EQ(FakeSource::reads, 0);

    // The nearest values on either side of the accepted origins, 0 to 2.
    for (i32 origin : {3, -1}) {
        EXPECT_EQ(DRDIFileSeek(handle, origin, 0), -4);
        EXPECT_TRUE(log_.contains("DRDIFileSeek(): Invalid seek origin (" + std::to_string(origin) + ")!\n"));
    }
    EXPECT_EQ(FakeSource::lastOrigin, -9) << "not passed on";
    // Origin and negative offset reach the source unchanged; the layer does not work out an
    // absolute position.
    EXPECT_EQ(DRDIFileSeek(handle, 2, -100), 0);
    EXPECT_EQ(FakeSource::lastOrigin, 2);
    EXPECT_EQ(FakeSource::lastOffset, -100);
    FakeSource::seekResult = -1;
    EXPECT_EQ(DRDIFileSeek(handle, 0, 0), -1);
    EXPECT_TRUE(log_.contains("DRDIFileSeek(): Could not seek to the specified file location!\n"));
    EXPECT_EQ(DRDIFileSeek(nullptr, 0, 0), -4);

    u64 position = 0;
    EXPECT_EQ(DRDIFileTell(handle, nullptr), -4);
    EXPECT_TRUE(log_.contains("DRDIFileTell(): Destination of the current file pointer location is NULL!\n"));
    EXPECT_EQ(DRDIFileTell(handle, &position), 0);
    EXPECT_EQ(position, 4242u);
    FakeSource::tellResult = -1;
    EXPECT_EQ(DRDIFileTell(handle, &position), -1);
    EXPECT_TRUE(log_.contains("DRDIFileTell(): Could not find the current file location!\n"));
    EXPECT_EQ(DRDIFileTell(nullptr, &position), -4);

    DRDI_FILE_INFO info{};
    EXPECT_EQ(DRDIFileGetInformation(nullptr, &info), -4);
    EXPECT_EQ(DRDIFileGetInformation(handle, nullptr), -4);
    EXPECT_TRUE(log_.contains("DRDIFileGetInformation(): Destination of the file information is NULL!\n"));
    // The size is looked up by the handle's name on the host, not asked of the source, so a web
    // address fails here although the open succeeded.
    EXPECT_EQ(DRDIFileGetInformation(handle, &info), -1) << "no such host file to size";
    EXPECT_TRUE(log_.contains("DRDIFileGetInformation(): Could not load the file size!\n"));
    // The handle is filled in before the size lookup, so a failed call still leaves the structure
    // partly written.
    EXPECT_EQ(info.handle, handle);
    EXPECT_EQ(DRDIFileClose(handle), 0);
}

// A source over host files, as a navigator installs one for local media.
struct HostSource {
    static i32 Open(char* name, i32* file) {
        u32 id = 0;
        // Any failure of the OS call is reduced to -1, and the file number is then left unset.
        if (OS_FileOpen(name, &id) != 0) return -1;
        *file = static_cast<i32>(id);
        return 0;
    }
    static i32 Close(i32 file) { return OS_FileClose(static_cast<u32>(file)); }
    static i32 Read(i32 file, u32 size, void* buffer, u32* got) {
        // The buffer and size trade places: the DRDI table passes the size first, OS_FileRead
        // takes the buffer first.
        return OS_FileRead(static_cast<u32>(file), buffer, size, got);
    }
    static i32 Seek(i32 file, i32 origin, i64 offset) {
        // The cast to unsigned keeps the bit pattern of a negative offset, so -100 becomes 2^64 -
        // 100.
        return OS_FileSeek(static_cast<u32>(file), static_cast<u32>(origin), static_cast<u64>(offset));
    }
    static i32 Tell(i32 file, u64* position) { return OS_FileTell(static_cast<u32>(file), position); }
    static constexpr DRDI_CONFIG kConfig{0, 3, &Open, &Close, &Read, &Seek, &Tell};
};

// Follows one position through a seek, a read, an information call and a read past the end, with
// real OS file calls beneath the layer.
TEST_F(DrdiTest, ReadsAHostFileToItsEnd) {
    const std::string path = std::filesystem::temp_directory_path() / "metanav_drdi_test.bin";
    {
        std::ofstream out(path, std::ios::binary);
        // Each byte is its own offset modulo 256, so a byte read back tells where it came from.
        for (int i = 0; i < 300; ++i) out.put(static_cast<char>(i));
    }
    ASSERT_EQ(DRDIInitialize(3, &HostSource::kConfig), 0);
    DRDI_FILE_HANDLE* handle = nullptr;
    // The open takes a non-const char pointer, hence a writable copy of the path.
    std::string name = path;
    ASSERT_EQ(DRDIFileOpen(name.data(), 0, &handle), 0);
    ASSERT_EQ(DRDIFileSeek(handle, DRDI_SEEK_SET, 100), 0);
    u8 buffer[256];
    u32 got = 0;
    ASSERT_EQ(DRDIFileRead(handle, 50, buffer, &got), 0);
    EXPECT_EQ(got, 50u);
    EXPECT_EQ(buffer[0], 100);
    DRDI_FILE_INFO info{};
    ASSERT_EQ(DRDIFileGetInformation(handle, &info), 0);
    EXPECT_EQ(info.size, 300u);
    // Seeking to 100 and reading 50 gives 150. The size lookup must not move this position, as the
    // next read depends on it.
    EXPECT_EQ(info.position, 150u);
    EXPECT_EQ(info.mode, 0u);
    // Of the 256 bytes asked for, 300 - 150 = 150 remain. They are delivered together with the
    // end-of-file result, so a caller that drops the data on -7 loses the tail of the file.
    EXPECT_EQ(DRDIFileRead(handle, 256, buffer, &got), -7) << "the end came first";
    EXPECT_EQ(got, 150u);
    // The final byte sits at offset 150 + 149 = 299, which was written as 299 - 256 = 43.
    EXPECT_EQ(buffer[149], static_cast<u8>(299));
    EXPECT_EQ(DRDIFileClose(handle), 0);
    std::remove(path.c_str());
}

}  // namespace
