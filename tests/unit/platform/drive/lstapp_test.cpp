// The drive self-test service: a run, its events, its result records, a
// failing medium, and the calls made in the wrong order.
#include <mutex>

#include "drive_fixture.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace drive_test {
namespace {

struct Event {
    u32 kind, p1, p2, p3;
};
std::mutex gEventsLock;
std::vector<Event> gEvents;

void Collect(u32 kind, u32 p1, u32 p2, u32 p3) {
    std::lock_guard lk(gEventsLock);
    gEvents.push_back({kind, p1, p2, p3});
}

class LstAppTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        {
            std::lock_guard lk(gEventsLock);
            gEvents.clear();
        }
        const fs::path tree = dir_ / "TESTDISC";
        WriteFile(tree / "f", Pattern(1000 * 2048, 5));
        ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);
    }
    void TearDown() override {
        LstAppDestroy();
        DriveTest::TearDown();
    }
    u32 RunToEnd() {
        u32 status = LSTAPP_STATUS_RUNNING;
        for (int i = 0; i < 1000 && status == LSTAPP_STATUS_RUNNING; ++i) {
            OS_TaskDelayMsec(10);
            EXPECT_EQ(LstAppGetStatus(&status), LOADER_SUCCESS);
        }
        return status;
    }
    std::vector<Event> events() {
        std::lock_guard lk(gEventsLock);
        return gEvents;
    }
};

TEST_F(LstAppTest, ReadTestRunsOverTheMediumAndKeepsItsRecords) {
    ASSERT_EQ(LstAppCreate(h_, Collect, "read"), LOADER_SUCCESS);
    EXPECT_STREQ(LstAppGetTestName(), "read");
    EXPECT_STREQ(LstAppGetDiscName(), "TESTDISC");
    u32 status = 9;
    ASSERT_EQ(LstAppGetStatus(&status), LOADER_SUCCESS);
    EXPECT_EQ(status, LSTAPP_STATUS_NONE);
    ASSERT_EQ(LstAppStart(), LOADER_SUCCESS);
    EXPECT_EQ(RunToEnd(), LSTAPP_STATUS_PASSED);

    const std::vector<Event> ev = events();
    ASSERT_EQ(ev.size(), 2u + LSTAPP_RECORDS);
    EXPECT_EQ(ev.front().kind, LSTAPP_EVENT_STARTED);
    EXPECT_EQ(ev.front().p1, LSTAPP_RECORDS);
    for (u32 i = 0; i < LSTAPP_RECORDS; ++i) {
        EXPECT_EQ(ev[1 + i].kind, LSTAPP_EVENT_PROGRESS);
        EXPECT_EQ(ev[1 + i].p1, i + 1);
    }
    EXPECT_EQ(ev.back().kind, LSTAPP_EVENT_FINISHED);
    EXPECT_EQ(ev.back().p1, LSTAPP_STATUS_PASSED);
    EXPECT_EQ(ev.back().p3, 0u);

    ASSERT_EQ(LstAppReadResult(), LOADER_SUCCESS);
    int valid, record, records, errors;
    ASSERT_EQ(LstAppRecordValid(&valid, &record, &records, &errors), LOADER_SUCCESS);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(record, 0);
    EXPECT_EQ(records, static_cast<int>(LSTAPP_RECORDS));
    int value = -1;
    u32 extra = 0;
    ASSERT_EQ(LstAppGetColumn(LSTAPP_COLUMN_START_SECTOR, &value, &extra), LOADER_SUCCESS);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(LstAppSeek(LSTAPP_SEEK_END, -1, 0), LOADER_SUCCESS);
    ASSERT_EQ(LstAppGetColumn(LSTAPP_COLUMN_RECORD, &value, nullptr), LOADER_SUCCESS);
    EXPECT_EQ(value, static_cast<int>(LSTAPP_RECORDS) - 1);
    ASSERT_EQ(LstAppGetColumn(LSTAPP_COLUMN_START_SECTOR, &value, nullptr), LOADER_SUCCESS);
    EXPECT_EQ(static_cast<u32>(value) + 64, info().sectors) << "the last record ends at the last sector";
    EXPECT_EQ(LstAppSeek(LSTAPP_SEEK_CUR, 1, 0), LOADER_INVALID_PARAMETER);
    ASSERT_EQ(LstAppGetColumn(LSTAPP_COLUMN_RECORD, &value, nullptr), LOADER_SUCCESS);
    EXPECT_EQ(value, static_cast<int>(LSTAPP_RECORDS) - 1) << "a refused seek leaves the cursor";
    ASSERT_EQ(LstAppSeek(LSTAPP_SEEK_SET, 2, 0), LOADER_SUCCESS);
    ASSERT_EQ(LstAppGetColumn(LSTAPP_COLUMN_SECTORS, &value, nullptr), LOADER_SUCCESS);
    EXPECT_EQ(value, 64);
    EXPECT_EQ(LstAppGetColumn(5, &value, nullptr), LOADER_INVALID_PARAMETER);

    ASSERT_EQ(LstAppSave("/results.csv"), LOADER_SUCCESS);
    const std::string saved = ReadFile(root_ / "results.csv");
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1 + static_cast<long>(LSTAPP_RECORDS));
    EXPECT_EQ(saved.rfind("record,start_sector", 0), 0u);
    ASSERT_EQ(LstAppDestroy(), LOADER_SUCCESS);
    EXPECT_STREQ(LstAppGetTestName(), "");
}

TEST_F(LstAppTest, UnreadableSectorsFailTheTestAndAreCounted) {
    ASSERT_EQ(DriveFailSectors(0, 3), DRIVE_OK);                   // inside the first record
    ASSERT_EQ(DriveFailSectors(info().sectors - 1, 1), DRIVE_OK);  // inside the last
    ASSERT_EQ(LstAppCreate(h_, Collect, nullptr), LOADER_SUCCESS);
    ASSERT_EQ(LstAppStart(), LOADER_SUCCESS);
    EXPECT_EQ(RunToEnd(), LSTAPP_STATUS_FAILED);
    EXPECT_EQ(events().back().p3, 4u);
    ASSERT_EQ(LstAppReadResult(), LOADER_SUCCESS);
    int valid, record, records, errors;
    ASSERT_EQ(LstAppRecordValid(&valid, &record, &records, &errors), LOADER_SUCCESS);
    EXPECT_EQ(errors, 3);
}

TEST_F(LstAppTest, CallsOutOfOrderAreRefused) {
    LogCapture log;
    u32 status;
    int a, b, c, d;
    EXPECT_EQ(LstAppStart(), LOADER_FAILURE);
    EXPECT_EQ(LstAppGetStatus(&status), LOADER_FAILURE);
    EXPECT_EQ(LstAppReadResult(), LOADER_FAILURE);
    EXPECT_EQ(LstAppDestroy(), LOADER_FAILURE);
    EXPECT_TRUE(log.contains("no self-test service"));
    EXPECT_EQ(LstAppCreate(nullptr, Collect, nullptr), LOADER_NULL_PTR);
    EXPECT_EQ(LstAppCreate(h_, Collect, "seek"), LOADER_INVALID_PARAMETER);
    ASSERT_EQ(LstAppCreate(h_, Collect, ""), LOADER_SUCCESS);
    EXPECT_EQ(LstAppCreate(h_, Collect, ""), LOADER_FAILURE) << "one service at a time";
    EXPECT_EQ(LstAppReadResult(), LOADER_FAILURE) << "nothing has run";
    EXPECT_EQ(LstAppRecordValid(&a, &b, &c, &d), LOADER_FAILURE);
    EXPECT_EQ(LstAppGetStatus(nullptr), LOADER_NULL_PTR);
    ASSERT_EQ(DriveEject(), DRIVE_OK);
    EXPECT_EQ(LstAppStart(), LOADER_NOT_READY);
    ASSERT_EQ(LstAppGetStatus(&status), LOADER_SUCCESS);
    EXPECT_EQ(status, LSTAPP_STATUS_NONE);
    EXPECT_STREQ(LstAppGetDiscName(), "");
}

TEST_F(LstAppTest, DestroyDuringARunAbortsIt) {
    OsLeakCheck leaks;
    DriveSetReadDelay(20000, 0);
    ASSERT_EQ(LstAppCreate(h_, Collect, "read"), LOADER_SUCCESS);
    ASSERT_EQ(LstAppStart(), LOADER_SUCCESS);
    OS_TaskDelayMsec(100);
    ASSERT_EQ(LstAppDestroy(), LOADER_SUCCESS);
    const std::vector<Event> ev = events();
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back().kind, LSTAPP_EVENT_FINISHED);
    EXPECT_EQ(ev.back().p1, LSTAPP_STATUS_ABORTED);
    leaks.expectNothingLeft();
}

}  // namespace
}  // namespace drive_test
