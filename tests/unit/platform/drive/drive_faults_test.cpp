// Injected faults: unreadable sectors, slow reads on the virtual clock, a tray
// opened while a read runs, an unreadable table of contents.
#include "drive_fixture.h"
#include "recorders/log_capture.h"

namespace drive_test {
namespace {

class FaultTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        const fs::path tree = dir_ / "disc";
        WriteFile(tree / "f", Pattern(200 * 2048, 5));
        ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);
    }
};

TEST_F(FaultTest, ChosenSectorsFailEveryReadThatCoversThem) {
    ASSERT_EQ(DriveFailSectors(100, 2), DRIVE_OK);
    ASSERT_EQ(DriveFailSectors(150, 1), DRIVE_OK);
    struct Case {
        u32 first, count;
        int expected;
    };
    LogCapture log;
    for (const Case c :
         {Case{98, 2, LOADER_SUCCESS}, Case{99, 2, LOADER_READ_ERROR}, Case{101, 1, LOADER_READ_ERROR},
          Case{102, 48, LOADER_SUCCESS}, Case{140, 16, LOADER_READ_ERROR}, Case{151, 1, LOADER_SUCCESS}}) {
        int r = 0;
        readSectors(c.first, c.count, &r);
        EXPECT_EQ(r, c.expected) << c.first << "+" << c.count;
    }
    EXPECT_TRUE(log.contains("LoaderSectorRead: read error, sector 99, 2 sectors"));
    EXPECT_EQ(info().failedReads, 3u);
    DriveClearFaults();
    int r = 0;
    EXPECT_EQ(readSectors(99, 4, &r), Pattern(200 * 2048, 5).substr((99 - 32) * 2048, 4 * 2048));
    EXPECT_EQ(r, LOADER_SUCCESS);
}

// Time that a read takes passes on the OS clock, so the virtual clock counts it.
TEST_F(FaultTest, SlowReadsTakeTheirTimeOnTheOsClock) {
    DriveSetReadDelay(1000, 500);
    const u64 before = OS_GetTicks64();
    int r = 0;
    readSectors(40, 4, &r);
    ASSERT_EQ(r, LOADER_SUCCESS);
    const u64 took = OS_GetTicks64() - before;
    EXPECT_GE(took, 3000u);
    EXPECT_LT(took, 3100u);
}

TEST_F(FaultTest, TrayOpenedDuringAReadFailsIt) {
    DriveOpenTrayDuringNextRead();
    int r = 0;
    readSectors(40, 1, &r);
    EXPECT_EQ(r, LOADER_NOT_READY);
    u32 s[2];
    ASSERT_EQ(LoaderGetStatus(h_, s), LOADER_SUCCESS);
    EXPECT_EQ(s[1], LOADER_TRAY_OPEN);
    readSectors(40, 1, &r);
    EXPECT_EQ(r, LOADER_NOT_READY);
    ASSERT_EQ(DriveCloseTray(), DRIVE_OK);
    readSectors(40, 1, &r);
    EXPECT_EQ(r, LOADER_SUCCESS) << "one read only";
}

struct SlowRead {
    LOADER_HANDLE h;
    int result = 99;
};

u32 ReadTask(void* arg) {
    auto* job = static_cast<SlowRead*>(arg);
    std::string buf(2048, '\0');
    job->result = LoaderSectorReadAV(job->h, 40, buf.data(), 1);
    return 0;
}

// Another thread (here the test) opens the tray while a task waits in a slow read.
TEST_F(FaultTest, TrayOpenedByTheHostWhileATaskReads) {
    DriveSetReadDelay(100000, 0);
    SlowRead job{h_};
    const u32 task = OS_TaskSpawnParam("DriveReader", 100, 0x10000, ReadTask, &job, 0);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    OS_TaskDelayMsec(50);
    ASSERT_EQ(DriveOpenTray(), DRIVE_OK);
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_EQ(job.result, LOADER_NOT_READY);
}

TEST_F(FaultTest, UnreadableTableOfContents) {
    const fs::path cue = dir_ / "a.cue";
    WriteFile(dir_ / "a.bin", SineSectors(20, 440));
    WriteFile(cue, "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    ASSERT_EQ(DriveInsertDisc(cue.c_str()), DRIVE_OK);
    u8 head[4];
    ASSERT_EQ(LoaderGetTOC(h_, 2, 0, 0, head, 4), LOADER_SUCCESS);
    DriveSetTocUnreadable(1);
    EXPECT_EQ(LoaderGetTOC(h_, 2, 0, 0, head, 4), LOADER_READ_ERROR);
    EXPECT_EQ(LoaderGetTOC(h_, 5, 1, 2, head, 4), LOADER_READ_ERROR);
    std::string buf(2352, '\0');
    EXPECT_EQ(LoaderCDRead(h_, 0, 1, 1, 16, buf.data(), 2352), LOADER_SUCCESS) << "sectors still read";
    DriveClearFaults();
    EXPECT_EQ(LoaderGetTOC(h_, 2, 0, 0, head, 4), LOADER_SUCCESS);
}

}  // namespace
}  // namespace drive_test

namespace drive_test {
namespace {

// A file read fails only on the sectors of bytes the file holds: a long read
// of a one-sector file ends at its end and never reaches the next file.
TEST_F(DriveTest, FileReadsFailOnlyOnTheSectorsOfTheirOwnBytes) {
    const fs::path tree = dir_ / "twins";
    WriteFile(tree / "a", Pattern(100, 1));       // sector 32 alone
    WriteFile(tree / "b", Pattern(3 * 2048, 2));  // sectors 33 to 35
    ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);
    struct Case {
        const char* file;
        u32 badSector;
        u64 at;
        u32 size;
        int expected;
        u32 got;
    };
    for (const Case c : {Case{"a", 33, 0, 64 * 1024, OS_FILE_EOF, 100},  // its neighbour's sector
                         Case{"a", 32, 0, 64 * 1024, OS_FILE_ERROR, 0},  // its own
                         Case{"a", 33, 100, 64 * 1024, OS_FILE_EOF, 0},  // at its end: nothing to touch
                         Case{"b", 35, 0, 2 * 2048, 0, 2 * 2048},        // stops short of the bad one
                         Case{"b", 35, 2048, 64 * 1024, OS_FILE_ERROR, 0}}) {
        SCOPED_TRACE(testing::Message() << c.file << " with sector " << c.badSector << " bad, " << c.size
                                        << " bytes at " << c.at);
        DriveClearFaults();
        ASSERT_EQ(DriveFailSectors(c.badSector, 1), DRIVE_OK);
        u32 file = 0;
        ASSERT_EQ(OS_FileOpen((std::string(DRIVE_MOUNT_POINT) + "/" + c.file).c_str(), &file), 0);
        ASSERT_EQ(OS_FileSeek(file, OS_SEEK_SET, c.at), 0);
        std::vector<u8> buffer(c.size);
        u32 got = 12345;
        EXPECT_EQ(OS_FileRead(file, buffer.data(), c.size, &got), c.expected);
        EXPECT_EQ(got, c.got);
        EXPECT_EQ(OS_FileClose(file), 0);
    }
}

}  // namespace
}  // namespace drive_test
