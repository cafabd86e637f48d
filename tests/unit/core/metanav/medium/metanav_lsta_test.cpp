// The drive self-test through the engine object: the calls pass through to
// the self-test service, and its notifications come back as status events.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "core/metanav/engine/metanav.h"
#include "drive/drive_control.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "sys/sys.h"
#include "runtime/temp_root.h"
#include "usrapi/usrapi.h"

namespace {

// Sends the engine object's self-test calls to the real service interface and collects the status
// events that come back. The fixture registers a callback that stores a plain copy of each event
// under a lock, and tests read the list through a copy taken under the same lock. One test feeds
// notifications in directly, one follows a read test from creation to the saved result, and one
// walks through the refusals. The self-test and the event interface are shared by the process, so
// each test opens and closes them around itself.
struct Recorded {
    u32 type;
    uintptr_t p1, p2, p3;
};

class LstaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.made());
        DriveReset();
        ASSERT_EQ(UsrInitialize(), 0);
        // The callback is a static function, so the fixture travels as its context. It is
        // registered before the engine object exists, so no early event is missed.
        ASSERT_EQ(UsrRegisterCallback(&LstaTest::OnEvent, this), 0);
        nav_ = new cMetaNav();
    }
    // The self-test goes first because it works on the loader, then the loader, the engine object
    // and last the event interface its notices go to. The result of the first call is dropped,
    // since some tests have no self-test left by then.
    void TearDown() override {
        (void)LstAppDestroy();
        if (nav_->m_hLoader) {
            LoaderStop(nav_->Loader());
            LoaderDestroy(nav_->Loader());
            nav_->m_hLoader = nullptr;
        }
        delete nav_;
        UsrUninitialize();
        DriveReset();
    }
    // Returns a copy, because a push_back from the callback could move the elements while a test
    // walks through them.
    std::vector<Recorded> Events() {
        std::lock_guard lock(m_);
        return events_;
    }
    static i32 OnEvent(ZEBU_STATUS_EVENT* e, void* context) {
        auto* self = static_cast<LstaTest*>(context);
        std::lock_guard lock(self->m_);
        self->events_.push_back({e->type, e->p1, e->p2, e->p3});
        return 0;
    }

    TempRoot root_{"lsta"};
    cMetaNav* nav_ = nullptr;
    std::mutex m_;
    std::vector<Recorded> events_;
};

// An unknown kind is still sent, as USR_EVENT_PROHIBITED. Each parameter has its own offset, so a
// swap would show: kind 7 must arrive with 17, 27 and 37.
TEST_F(LstaTest, NotificationKindsBecomeEventTypes) {
    struct {
        u32 kind, type;
    } cases[] = {{LSTAPP_EVENT_STARTED, USR_EVENT_SELFTEST_STARTED},
                 {LSTAPP_EVENT_PROGRESS, USR_EVENT_SELFTEST_PROGRESS},
                 {LSTAPP_EVENT_FINISHED, USR_EVENT_SELFTEST_FINISHED},
                 {7, USR_EVENT_PROHIBITED}};
    for (auto c : cases) metanavLstAppCallback(c.kind, 10 + c.kind, 20 + c.kind, 30 + c.kind);
    const auto events = Events();
    // Nothing waits before this check, so it also requires that events are delivered before
    // metanavLstAppCallback returns.
    ASSERT_EQ(events.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].type, cases[i].type);
        EXPECT_EQ(events[i].p1, 10 + cases[i].kind);
        EXPECT_EQ(events[i].p2, 20 + cases[i].kind);
        EXPECT_EQ(events[i].p3, 30 + cases[i].kind);
    }
    LogCapture log;
    UsrUninitialize();
    metanavLstAppCallback(LSTAPP_EVENT_STARTED, 0, 0, 0);
    EXPECT_TRUE(
        log.contains("src/core/metanav/metanav::metanavLstAppCallback() -- Unable to send LST event"));
}

TEST_F(LstaTest, ReadTestRunsThroughTheEngineObject) {
    ASSERT_EQ(DriveInsertDisc((std::string(METANAV_FIXTURES_DIR) + "/dvd.iso").c_str()), DRIVE_OK);
    nav_->m_hLoader = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
    ASSERT_EQ(LoaderStart(nav_->Loader()), LOADER_SUCCESS);
    OS_TaskDelayMsec(1000);  // spin-up

    // A null argument selects the "read" mode. The disc has to be in and the drive spun up by now,
    // because the disc name is asked for right after.
    ASSERT_EQ(nav_->LstaCreate(nullptr), 0u);
    EXPECT_STREQ(nav_->LstaGetTestMode(), "read");
    EXPECT_STREQ(nav_->LstaGetDiscName(), "METANAV_DVD");
    tagZEBU_LST_TEST_STATUS status = 77;
    ASSERT_EQ(nav_->LstaGetStatus(&status), 0u);
    EXPECT_EQ(status, static_cast<u32>(LSTAPP_STATUS_NONE));
    ASSERT_EQ(nav_->LstaStart(), 0u);
    // Polls for at least 30 seconds, 600 times 50 ms, and ends early only on a pass. A test that
    // ends otherwise uses up the loop and is caught by the assertion after it.
    for (int i = 0; i < 600 && status != LSTAPP_STATUS_PASSED; ++i) {
        OS_TaskDelayMsec(50);
        ASSERT_EQ(nav_->LstaGetStatus(&status), 0u);
    }
    ASSERT_EQ(status, static_cast<u32>(LSTAPP_STATUS_PASSED));
    const auto events = Events();
    ASSERT_FALSE(events.empty());
    // Only the first and last events are fixed; how many progress events lie between them is left
    // open.
    EXPECT_EQ(events.front().type, USR_EVENT_SELFTEST_STARTED);
    EXPECT_EQ(events.back().type, USR_EVENT_SELFTEST_FINISHED);
    EXPECT_EQ(events.back().p1, static_cast<uintptr_t>(LSTAPP_STATUS_PASSED));

    // The records can be examined only after the result has been read in, which also leaves the
    // cursor on record 0.
    ASSERT_EQ(nav_->LstaReadResult(), 0u);
    int valid = 0, record = -1, records = 0, errors = -1;
    ASSERT_EQ(nav_->LstaRecordValid(&valid, &record, &records, &errors), 0u);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(record, 0);
    EXPECT_EQ(records, LSTAPP_RECORDS);
    // Whence 2 counts from the end, any value but 0 and 2 from the cursor.
    EXPECT_EQ(nav_->LstaSeek(2, -1, 0), 0);
    ASSERT_EQ(nav_->LstaRecordValid(&valid, &record, &records, &errors), 0u);
    EXPECT_EQ(record, LSTAPP_RECORDS - 1);
    // Sets the cursor to 2; the next call, with whence 7, moves on from there by 3, so the record
    // column must read 5.
    EXPECT_EQ(nav_->LstaSeek(0, 2, 0), 0);
    EXPECT_EQ(nav_->LstaSeek(7, 3, 0), 0);
    int value = -1;
    ASSERT_EQ(nav_->LstaGetColumn(LSTAPP_COLUMN_RECORD, &value, nullptr), 0u);
    EXPECT_EQ(value, 5);
    EXPECT_NE(nav_->LstaSeek(0, LSTAPP_RECORDS, 0), 0);  // the service's own refusal, unchanged
    // Unlike LstaSeek, which hands on the service's own code, this call turns a failure into 1.
    EXPECT_EQ(nav_->LstaGetColumn(99, &value, nullptr), 1u);

    std::string out = "/lst.txt";
    ASSERT_EQ(nav_->LstaSave(out.data()), 0u);
    EXPECT_EQ(nav_->LstaDestroy(), 0u);
}

TEST_F(LstaTest, ServiceFailuresAreOneLineAndOne) {
    LogCapture log;
    tagZEBU_LST_TEST_STATUS status = 77;
    EXPECT_EQ(nav_->LstaCreate(nullptr), 1u);  // no drive
    EXPECT_TRUE(log.contains("src/core/metanav/metanav::LstaCreate() -- Unable to create LSTA "));
    // A failed query still writes its output: the 77 is replaced by 1.
    EXPECT_EQ(nav_->LstaGetStatus(&status), 1u);
    EXPECT_EQ(status, 1u);
    EXPECT_TRUE(log.contains("LstaGetStatus() -- Unable to get LSTA status"));
    EXPECT_EQ(nav_->LstaStart(), 1u);
    EXPECT_EQ(nav_->LstaReadResult(), 1u);
    EXPECT_EQ(nav_->LstaDestroy(), 1u);
    EXPECT_TRUE(log.contains("LstaDestroy() -- Unable to close LSTA "));

    // Created but never started: enough for LstaCreate, not for LstaStart.
    nav_->m_hLoader = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
    std::string bogus = "bogus";
    EXPECT_EQ(nav_->LstaCreate(bogus.data()), 1u);
    // Succeeds right after the refused mode, so a failed creation does not block the next one.
    ASSERT_EQ(nav_->LstaCreate(nullptr), 0u);
    EXPECT_EQ(nav_->LstaReadResult(), 1u);  // nothing run yet
    EXPECT_TRUE(log.contains("LstaReadResult() -- Unable to read LSTA result"));
    EXPECT_EQ(nav_->LstaStart(), 1u);  // not started: no readable medium
    EXPECT_EQ(nav_->LstaDestroy(), 0u);
}

}  // namespace
