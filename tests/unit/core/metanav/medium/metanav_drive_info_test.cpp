// The drive's display name, bar code and start/stop command, the chip
// identifier, the boot reason and the start-up figures of the engine object.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/metanav/engine/metanav.h"
#include "decoder/standin_power.h"
#include "drive/drive_control.h"
#include "ident/ident.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "runtime/temp_root.h"
#include "sys/sys.h"
#include "util/timing_profiling.h"

namespace {

// Runs one engine object per test against a drive, an identity service and boot controls that the
// test can set, and compares each answer with what those recorded. SetUp clears the drive and
// identity state and starts the leak check before the engine object is made; TearDown removes the
// loader and the object first and only then looks for leftovers. Tests that need a drive call
// MakeDrive, while the others count on the loader handle being null. The parameterised suites
// derive from this fixture and send tables of cases through the same calls.
class DriveInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.made());
        DriveReset();
        IdentReset();
        ASSERT_NE(cTimingProfiling::Instance(), nullptr);  // made by the host at start-up
        // Renewed here because the member was built with the fixture, before the resets. The
        // profile on the line above is also touched first: it outlives the test, so what it
        // allocates must not count as a leak.
        leaks_ = OsLeakCheck{};
        nav_ = new cMetaNav();
    }
    void TearDown() override {
        // The loader made by MakeDrive belongs to the test. The handle is cleared once the loader
        // is destroyed, so the engine object is never deleted while holding a dead handle.
        if (nav_->m_hLoader) {
            LoaderStop(nav_->Loader());
            LoaderDestroy(nav_->Loader());
            nav_->m_hLoader = nullptr;
        }
        delete nav_;
        leaks_.expectNothingLeft();
        EXPECT_EQ(IdentLiveServices(), 0u);
        IdentReset();
        DriveReset();
    }
    // Places a loader straight into the engine object. With start=false the handle exists but the
    // drive refuses commands, which opens the failure branch behind the null check. A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
    void MakeDrive(bool start = true) {
        nav_->m_hLoader = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
        ASSERT_NE(nav_->Loader(), nullptr);
        if (start) {
            ASSERT_EQ(LoaderStart(nav_->Loader()), LOADER_SUCCESS);
        }
    }
    // A file of `size` bytes i & 0xFF at a player path below the root.
    std::string WriteFile(const char* playerPath, size_t size) {
        FILE* f = std::fopen(root_.host(playerPath).c_str(), "wb");
        for (size_t i = 0; i < size; ++i) std::fputc(static_cast<int>(i & 0xFF), f);
        std::fclose(f);
        return playerPath;
    }
    // Reads the drive's own record, so a test sees what reached the drive and not just what the
    // engine object returned.
    static DRIVE_INFO Info() {
        DRIVE_INFO info{};
        DriveGetInfo(&info);
        return info;
    }

    TempRoot root_{"driveinfo"};
    cMetaNav* nav_ = nullptr;
    OsLeakCheck leaks_;
};

// On a miss the cut identifier itself serves as the name, so name then repeats the start of opu
// and known is false.
struct NameCase {
    const char* opu;
    const char* name;
    bool known;
};

class LoaderNameTest : public DriveInfoTest, public ::testing::WithParamInterface<NameCase> {};

// The identifier ends at its first blank or after 8 characters, whichever comes first, and must
// then match a table entry exactly. "OPU-SL02 9" is cut to "OPU-SL02" and gives "Slim BD Drv 2". A
// miss still returns 0; only the log line tells it from a hit, so the line is checked both ways.
TEST_P(LoaderNameTest, PickUpIdIsCutAndLookedUp) {
    LogCapture log;
    MakeDrive();
    DriveSetOpuString(GetParam().opu);
    char name[32];
    std::memset(name, '#', sizeof name);
    ASSERT_EQ(nav_->GetLoaderName(name, sizeof name), 0u);
    EXPECT_STREQ(name, GetParam().name);
    EXPECT_EQ(log.contains("Unable to find loader name: "), !GetParam().known);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, LoaderNameTest,
    ::testing::Values(NameCase{"VDRV0001 1.0", "Virtual BD", true},
                      NameCase{"OPU-BD01XYZ", "BD-ROM Drive", true},  // 11 characters, no blank: first 8
                      NameCase{"OPU-SL02 9", "Slim BD Drv 2", true},
                      NameCase{"OPU-BD0 2", "OPU-BD0", false},        // cut at the blank: not in the table
                      NameCase{"opu-bd01", "opu-bd01", false},        // case counts
                      NameCase{"ABCDEFGHIJKL", "ABCDEFGH", false}));  // fills all 12 bytes

TEST_F(DriveInfoTest, LoaderNameLongerThanTheBufferIsCutWithoutTerminator) {
    MakeDrive();
    DriveSetOpuString("OPU-BD01 1");  // "BD-ROM Drive"
    char name[8];
    std::memset(name, '#', sizeof name);
    // Only 6 of the 8 bytes are offered. All six take letters, and the two '#' left behind them
    // show that nothing was written past the given size. The comparison uses a fixed length of 8
    // because the text has no terminator.
    ASSERT_EQ(nav_->GetLoaderName(name, 6), 0u);
    EXPECT_EQ(std::string(name, 8), "BD-ROM##");
}

TEST_F(DriveInfoTest, LoaderNameWithoutDriveFails) {
    LogCapture log;
    char name[16] = {};
    EXPECT_EQ(nav_->GetLoaderName(name, sizeof name), 1u);
    EXPECT_TRUE(log.contains("src/core/metanav/metanav::GetLoaderName() -- Unable to get loader name"));
    EXPECT_EQ(nav_->GetLoaderName(nullptr, 16), 1u);
}

struct BarCodeCase {
    size_t size;
    u32 result;
};

class BarCodeTest : public DriveInfoTest, public ::testing::WithParamInterface<BarCodeCase> {};

// Both limits belong to the valid range: 6 and 1024 bytes are written, 5 and 1025 are refused. The
// file's size becomes the bar code's length, and the contents are compared byte by byte, so byte
// 300 must read 300 & 0xFF = 44.
TEST_P(BarCodeTest, FilesOf6To1024BytesAreWrittenAsTheyAre) {
    LogCapture log;
    MakeDrive();
    std::string path = WriteFile("/barcode.bin", GetParam().size);
    EXPECT_EQ(nav_->SetLoaderBarCode(path.data()), GetParam().result);
    const DRIVE_INFO info = Info();
    if (GetParam().result == 0) {
        ASSERT_EQ(info.barcodeLength, GetParam().size);
        for (size_t i = 0; i < GetParam().size; ++i) ASSERT_EQ(info.barcode[i], i & 0xFF) << i;
    } else {
        // A length of 0 shows that the refused file never reached the drive.
        EXPECT_EQ(info.barcodeLength, 0u);
        EXPECT_TRUE(log.contains("Bad file size for file /barcode.bin"));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BarCodeTest,
                         ::testing::Values(BarCodeCase{0, 1}, BarCodeCase{5, 1}, BarCodeCase{6, 0},
                                           BarCodeCase{1024, 0}, BarCodeCase{1025, 1}));

// There is no drive in any of these calls. That the first one logs the open failure shows that the
// file is tried before the absent drive is noticed.
TEST_F(DriveInfoTest, BarCodeFailuresCloseTheFileAndFreeTheBuffer) {
    LogCapture log;
    std::string missing = "/no/such/file";
    EXPECT_EQ(nav_->SetLoaderBarCode(missing.data()), 1u);
    EXPECT_TRUE(log.contains("Unable to open file /no/such/file"));
    EXPECT_EQ(nav_->SetLoaderBarCode(nullptr), 1u);
    // A good file without a drive: read, refused by the drive, cleaned up
    // (the leak check of TearDown sees the file and the buffer).
    std::string path = WriteFile("/barcode.bin", 16);
    EXPECT_EQ(nav_->SetLoaderBarCode(path.data()), 1u);
    EXPECT_TRUE(log.contains("Unable to write barcode"));
}

struct StartStopCase {
    u32 request;
    u32 result;
    u32 bits;  // 0xFFFFFFFF: the drive is not asked
};

class StartStopTest : public DriveInfoTest, public ::testing::WithParamInterface<StartStopCase> {};

// Requests 1 to 4 select stop, start, eject and load. 0 and 5 lie just outside and return 1
// without a command, so the drive's record keeps the 0xFFFFFFFF it has after a reset.
TEST_P(StartStopTest, RequestBecomesStartStopBits) {
    MakeDrive();
    EXPECT_EQ(nav_->SetLoaderStartStopUnit(GetParam().request), GetParam().result);
    EXPECT_EQ(Info().lastStartStopBits, GetParam().bits);
}

INSTANTIATE_TEST_SUITE_P(Requests, StartStopTest,
                         ::testing::Values(StartStopCase{0, 1, 0xFFFFFFFF}, StartStopCase{5, 1, 0xFFFFFFFF},
                                           StartStopCase{1, 0, LOADER_SSU_STOP},
                                           StartStopCase{2, 0, LOADER_SSU_START},
                                           StartStopCase{3, 0, LOADER_SSU_EJECT},
                                           StartStopCase{4, 0, LOADER_SSU_LOAD}));

// Without a loader the call returns 0 and sends nothing, so a 0 does not prove that the drive
// acted. A refusal by the drive and an invalid request both return 1, and only their log lines
// tell them apart.
TEST_F(DriveInfoTest, StartStopWithoutDriveSucceedsAndAFailingDriveFails) {
    LogCapture log;
    EXPECT_EQ(nav_->SetLoaderStartStopUnit(3), 0u);
    EXPECT_EQ(Info().lastStartStopBits, 0xFFFFFFFFu);
    MakeDrive(/*start=*/false);  // a drive that is not started refuses the command
    EXPECT_EQ(nav_->SetLoaderStartStopUnit(3), 1u);
    EXPECT_TRUE(log.contains("cMetaNav::SetLoaderStartStopUnit -- LoaderStartStopUnit Failed!"));
    EXPECT_EQ(nav_->SetLoaderStartStopUnit(9), 1u);
    EXPECT_TRUE(log.contains("cMetaNav::SetLoaderStartStopUnit() - Invalid SCSI Command!"));
}

// The text is two hex digits for each of the 16 identifier bytes, two for their sum modulo 256,
// and a terminator: 32 + 2 + 1 = 35. A buffer of 34 is therefore refused.
TEST_F(DriveInfoTest, ChipIdIsHexWithTheByteSumAndNeeds35Bytes) {
    LogCapture log;
    char buffer[64];
    EXPECT_EQ(nav_->GetChipID(nullptr, 64), 1u);
    EXPECT_EQ(nav_->GetChipID(buffer, 34), 1u);
    EXPECT_TRUE(log.contains("pIDBuffer length is too small, must be >=34 characters"));

    // Sixteen bytes of 1 add up to 16, which is 10 in hex and ends the expected text.
    u8 ones[IDENT_CHIP_ID_SIZE];
    std::memset(ones, 1, sizeof ones);
    IdentSetChipId(ones);
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(nav_->GetChipID(buffer, 35), 0u);
    EXPECT_EQ(std::string(buffer), "0101010101010101010101010101010110");
    EXPECT_EQ(buffer[35], 'x');  // only the 35 bytes given

    IdentReset();  // 00 11 22 ... ff: the sum 2040 is f8 modulo 256
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(nav_->GetChipID(buffer, sizeof buffer), 0u);
    EXPECT_EQ(std::string(buffer), "00112233445566778899aabbccddeefff8");
    for (size_t i = 35; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0) << i;  // the whole buffer cleared
}

// Both failures return 0, so a caller can notice them only by the empty text. The 'x' fill proves
// that the buffer is cleared even when no identifier comes back, and TearDown checks that no
// service stays open after the error.
TEST_F(DriveInfoTest, ChipIdServiceFailureLeavesAnEmptyText) {
    LogCapture log;
    char buffer[40];
    IdentSetCreateFails(1);
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(nav_->GetChipID(buffer, sizeof buffer), 0u);
    for (char c : buffer) ASSERT_EQ(c, 0);

    // Creation has to work again, or the call would stop there and never meet the -5.
    IdentSetCreateFails(0);
    IdentSetFailure(-5);
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(nav_->GetChipID(buffer, sizeof buffer), 0u);
    for (char c : buffer) ASSERT_EQ(c, 0);
    EXPECT_TRUE(log.contains("GetChipID() -- device identity service failed: -5"));
}

TEST_F(DriveInfoTest, BootReasonsBeyond11BecomeTwelve) {
    struct {
        u32 platform, stored;
    } cases[] = {{0, 0}, {7, 7}, {11, 11}, {12, 12}, {200, 12}};
    for (auto c : cases) {
        standin::power::SetBootReason(c.platform);
        // 99 is not expected by any case, so an output that was left unwritten would show.
        tag_ZEBU_BOOT_REASON reason = 99;
        EXPECT_EQ(nav_->GetBootReason(&reason), 0u);
        EXPECT_EQ(reason, c.stored) << c.platform;
    }
    // The fixture does not reset the boot reason, so the test has to put it back itself.
    standin::power::ResetControls();
    EXPECT_EQ(nav_->GetBootReason(nullptr), 1u);
}

// Each point and each status gives its own value, so that a point wired to
// the wrong figure shows. The profile is made afresh (its "loaded" words
// latch) and left fresh for the tests after.
TEST_F(DriveInfoTest, ProfilingFiguresComeFromTheProfile) {
    delete cTimingProfiling::pInstance;
    cTimingProfiling* p = cTimingProfiling::Instance();
    ASSERT_NE(p, nullptr);
    p->noDiscFlag_ = 2;  // passed on as it is
    p->SetTimeOfBDJLoadBDJO(1234);
    p->SetTimeOfBDJTerminateBDJO(56);
    // Nothing played yet: the disc does not count as loaded.
    EXPECT_EQ(nav_->GetProfilingDiscLoadedStatus(ZEBU_PROFILING_NO_DISC_TIME), 2);
    EXPECT_EQ(nav_->GetProfilingDiscLoadedStatus(ZEBU_PROFILING_DISC_LOADED), 0);
    EXPECT_EQ(nav_->GetProfilingDiscLoadedStatus(ZEBU_PROFILING_BDJ_LOADED), 1);
    EXPECT_EQ(nav_->GetProfilingDiscLoadedStatus(3), 0);

    // Each figure is a pair of seconds and microseconds, and a point is the distance between two
    // of them in milliseconds. Point 2 runs from appStart_ to noDisc_: 103.5 - 101 = 2.5 s, or
    // 2500. Point 8 runs from firstDiscLoad_ to firstPresentation_: 126 - 110 = 16 s, or 16000.
    p->startup_ = {100, 0};
    p->appStart_ = {101, 0};
    p->noDisc_ = {103, 500000};
    p->firstDiscLoad_ = {110, 0};
    p->firstDiscReady_ = {114, 0};
    p->firstPlay_ = {119, 500000};
    p->firstPresentation_ = {126, 0};
    // Points 10 and 12 return the two BDJO times set above as they are. Numbers without a figure,
    // such as 4, 11 or 0xFFFFFFFF, give 0 and no error.
    struct {
        u32 point;
        long ms;
    } cases[] = {{1, 1000}, {2, 2500},  {3, 3500},  {5, 4000},  {6, 5500},
                 {7, 6500}, {8, 16000}, {9, 26000}, {10, 1234}, {12, 56},
                 {0, 0},    {4, 0},     {11, 0},    {13, 0},    {0xFFFFFFFFu, 0}};
    for (auto c : cases) EXPECT_EQ(nav_->GetProfilingTime(c.point), c.ms) << c.point;
    EXPECT_EQ(nav_->GetProfilingDiscLoadedStatus(ZEBU_PROFILING_DISC_LOADED), 1);  // played now

    delete p;
    ASSERT_NE(cTimingProfiling::Instance(), nullptr);
}

}  // namespace
