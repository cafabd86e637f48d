// What the module manager task tests share: a generated disc in the virtual
// drive with its index, movie-object and sound databases created, status
// events kept, the BD-J module stand-in reset, and the module manager
// created over the recording doubles (task_doubles.h) and deleted again.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "bdj/bdj_control.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "drive/drive_control.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "runtime/temp_root.h"
#include "task_doubles.h"
#include "usrapi/usrapi.h"
#include "util/timing_profiling.h"
#include "vfs/vfs_control.h"

namespace tasktest {

struct Status {
    u32 type;
    uintptr_t p1, p2, p3;
    bool operator==(const Status&) const = default;
};
inline void PrintTo(const Status& s, std::ostream* os) {
    *os << "{" << s.type << ", " << s.p1 << ", " << s.p2 << ", " << s.p3 << "}";
}

inline std::string Tree(const std::string& name) {
    return std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + name;
}

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.made());
        taskdoubles::Reset();
        standin::bdj::Reset();
        standin::vfs::Reset();
        DriveReset();
        DriveSetTimings(0, 0, 0);
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(KeepStatus, this), 0);
        ASSERT_EQ(IndexCreate(), 0);
        ASSERT_EQ(MvObjCreate(), 0);
        ASSERT_EQ(SOUNDDBCreate(), 0);
    }
    void TearDown() override {
        taskdoubles::HoldEvents(false);
        if (hModMgr) {
            EXPECT_EQ(ModMgrDelete(), 0);
        }
        EXPECT_EQ(SOUNDDBDelete(), 0);
        EXPECT_EQ(MvObjDelete(), 0);
        EXPECT_EQ(IndexDelete(), 0);
        (void)UsrRemoveCallback(KeepStatus);
        (void)UsrUninitialize();
        standin::bdj::Reset();
        standin::vfs::Reset();
        DriveReset();
        leaks_.expectNothingLeft();
    }

    // The generated disc `name` in the drive.
    void Insert(const std::string& name) {
        const std::string tree = Tree(name);
        ASSERT_TRUE(std::filesystem::is_directory(tree))
            << tree << ": the build authors it (target fixtures)";
        ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);
    }
    // A copy of the generated disc `name` without the files named, in the drive.
    void InsertWithout(const std::string& name, const std::vector<std::string>& missing) {
        const std::string copy = temp_.dir() + "/" + name;
        std::filesystem::copy(Tree(name), copy, std::filesystem::copy_options::recursive);
        for (const std::string& file : missing)
            ASSERT_TRUE(std::filesystem::remove(copy + "/BDMV/" + file)) << file;
        ASSERT_EQ(DriveInsertDisc(copy.c_str()), DRIVE_OK);
    }
    void Create(u32 bdjEnabled) {
        ASSERT_EQ(ModMgrCreate(&dr_, &pe_, bdjEnabled), 0);
        ASSERT_NE(hModMgr, nullptr);
    }
    // Returns once the task has handled everything posted before: a
    // synchronous user event, whose own call is not kept.
    void Sync() { ASSERT_EQ(ModMgrAddUserEvent(MODMGR_PAUSE_ON, kSyncMark), 0); }
    // The calls noted since the last ClearRecords, the syncs left out.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        for (const std::string& call : taskdoubles::Calls())
            if (call != SyncLine()) calls.push_back(call);
        return calls;
    }
    std::vector<Status> StatusEvents() {
        std::lock_guard lock{statusMutex_};
        return status_;
    }
    void ClearRecords() {
        taskdoubles::Reset();
        std::lock_guard lock{statusMutex_};
        status_.clear();
    }
    // The handle's words the task reads, written as the title switching would.
    void SetTitleState(u32 titleType, u32 state, u32 titleNumber) {
        hModMgr->current.titleNumber = titleNumber;
        modmgr::Write(hModMgr->titleType, titleType);
        modmgr::Write(hModMgr->state, state);
    }

    static constexpr u32 kSyncMark = 0x5C;
    static std::string SyncLine() { return "EventMgrProcessCmd 11 " + std::to_string(kSyncMark); }

    // The process's one timing record, which the BD-J calls' timing fills:
    // made before the leak check counts.
    cTimingProfiling* profile_ = cTimingProfiling::Instance();
    OsLeakCheck leaks_;
    TempRoot temp_{"modmgr_task", "root"};
    LogCapture log_;
    int dr_ = 0;
    int pe_ = 0;

private:
    static i32 KeepStatus(ZEBU_STATUS_EVENT* event, void* self) {
        auto* test = static_cast<TaskTest*>(self);
        std::lock_guard lock{test->statusMutex_};
        test->status_.push_back({event->type, event->p1, event->p2, event->p3});
        return 0;
    }
    std::mutex statusMutex_;
    std::vector<Status> status_;
};

}  // namespace tasktest
