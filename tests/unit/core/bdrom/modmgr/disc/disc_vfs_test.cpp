// The file system's notices and the refusals of the disc calls, without the
// module manager's task: what the callback posts (copies, or the empty event
// 56 when something cannot be had), what the task's handling does with each
// record, the local-storage change's order of steps, and the calls refused
// for a missing manager, queue or pointer.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include "bdj/bdj_control.h"
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "disc_doubles.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"
#include "doubles/os_faults.h"
#include "recorders/os_leak_check.h"
#include "vfs/vfs_control.h"

namespace {

struct Posted {
    u32 code;
    void* record;
};
std::mutex gPostedLock;
std::vector<Posted> gPosted;

std::vector<Posted> TakePosted() {
    std::lock_guard hold(gPostedLock);
    return std::exchange(gPosted, {});
}

// The records as the callback lays them out.
struct DeleteRecord {
    char* language;
    char* message;
};
struct LocalStorageRecord {
    u32 kind, parameter, unused;
};

NS_VFS::nav_callback_info_t DeleteList(const char* language, const char* message) {
    NS_VFS::nav_callback_info_t info{};
    info.deleteList = {language, message};
    return info;
}
NS_VFS::nav_callback_info_t LocalStorage(u32 kind, u32 parameter, u32 unused) {
    NS_VFS::nav_callback_info_t info{};
    info.localStorage = {kind, parameter, unused};
    return info;
}

class DiscVfs : public ::testing::Test {
protected:
    void SetUp() override {
        disctest::Reset();
        standin::vfs::Reset();
        standin::bdj::Reset();
        (void)TakePosted();
    }
    void TearDown() override {
        disctest::Reset();
        standin::vfs::Reset();
    }
    LogCapture log_;
};

}  // namespace

// The task's queue is not there: what the callback posts is taken here.
extern "C" i32 ModMgrAddVFSEvent(u32 code, void* parameter) {
    std::lock_guard hold(gPostedLock);
    gPosted.push_back({code, parameter});
    return 0;
}

namespace {

TEST_F(DiscVfs, TheCallbackPostsCopiesOfWhatTheFileSystemReportsAndTheTaskFreesThem) {
    ModMgrHandle handle(MODMGR_TITLE_NONE, MODMGR_STATE_NO_TITLE);
    const OsLeakCheck leaks;
    char language[] = "eng", message[] = "old clips";
    struct Case {
        NS_VFS::eNavCallbackCode code;
        NS_VFS::nav_callback_info_t info;
        u32 posted;
        const char* logged;  // by the task's handling
    };
    const Case cases[] = {
        {NS_VFS::NAV_CB_LOCAL_STORAGE_CHANGED, LocalStorage(1, 7, 9), MODMGR_VFS_LOCAL_STORAGE_CHANGE, nullptr},
        {NS_VFS::NAV_CB_DELETE_LIST_1, DeleteList(language, message), MODMGR_VFS_DELETE_LIST,
         "ModMgrVFSDeleteList, lang: eng, text: old clips"},
        {NS_VFS::NAV_CB_DELETE_LIST_2, DeleteList(nullptr, message), MODMGR_VFS_DELETE_LIST,
         "ModMgrVFSDeleteList, lang: , text: old clips"},
        {NS_VFS::NAV_CB_DELETE_LIST_1, DeleteList(language, nullptr), MODMGR_VFS_DELETE_LIST,
         "ModMgrVFSDeleteList, lang: eng, text: \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        NS_VFS::nav_callback_info_t info = c.info;
        ModMgrVFSCallback(c.code, &info, nullptr);
        const std::vector<Posted> posted = TakePosted();
        ASSERT_EQ(posted.size(), 1u);
        ASSERT_EQ(posted[0].code, c.posted);
        ASSERT_NE(posted[0].record, nullptr);
        if (c.posted == MODMGR_VFS_DELETE_LIST) {
            const auto* record = static_cast<const DeleteRecord*>(posted[0].record);
            EXPECT_STREQ(record->language, c.info.deleteList.language ? "eng" : "");
            EXPECT_STREQ(record->message, c.info.deleteList.message ? "old clips" : "");
            EXPECT_NE(record->language, language) << "a copy, not the file system's text";
            EXPECT_NE(record->message, message);
        } else {
            const auto* record = static_cast<const LocalStorageRecord*>(posted[0].record);
            EXPECT_EQ(record->kind, 1u);
            EXPECT_EQ(record->parameter, 7u);
            EXPECT_EQ(record->unused, 9u);
        }
        // The file system's information is gone after the callback.
        std::memset(language, 'x', 3);
        std::memset(message, 'y', 3);
        disctest::StartTrail();
        modmgr::HandleVFSEvent(c.posted, reinterpret_cast<uintptr_t>(posted[0].record));
        if (c.logged) {
            EXPECT_TRUE(log_.contains(c.logged)) << log_.text();
        } else {
            EXPECT_EQ(disctest::Trail(), (std::vector<std::string>{"mount"})) << "BD-J disabled";
        }
        std::memcpy(language, "eng", 3);
        std::memcpy(message, "old", 3);
    }
    leaks.expectNothingLeft();
}

TEST_F(DiscVfs, AnUnknownCodeOrANullInformationPostsTheEmptyEvent) {
    NS_VFS::nav_callback_info_t info = LocalStorage(1, 2, 3);
    ModMgrVFSCallback(static_cast<NS_VFS::eNavCallbackCode>(3), &info, nullptr);
    EXPECT_TRUE(log_.contains("ModMgrVFSCallback: Unknown VFS event received!"));
    ModMgrVFSCallback(NS_VFS::NAV_CB_DELETE_LIST_1, nullptr, nullptr);
    const std::vector<Posted> posted = TakePosted();
    ASSERT_EQ(posted.size(), 2u);
    for (const Posted& p : posted) {
        EXPECT_EQ(p.code, MODMGR_INVALID);
        EXPECT_EQ(p.record, nullptr);
    }
    // The task drops it, and a record-less notice of a known code.
    modmgr::HandleVFSEvent(MODMGR_INVALID, 0);
    modmgr::HandleVFSEvent(MODMGR_VFS_DELETE_LIST, 0);
    modmgr::HandleVFSEvent(MODMGR_VFS_LOCAL_STORAGE_CHANGE, 0);
}

// Each block the callback needs, refused in turn: the empty event goes
// instead, with the line naming the block, and nothing stays allocated.
TEST_F(DiscVfs, AnAllocationThatFailsPostsTheEmptyEventAndLeavesNothingAllocated) {
    char language[] = "fra", message[] = "farewell";
    struct Case {
        NS_VFS::eNavCallbackCode code;
        u32 size;
        const char* line;
    };
    const Case cases[] = {
        {NS_VFS::NAV_CB_LOCAL_STORAGE_CHANGED, sizeof(LocalStorageRecord),
         "ModMgrVFSCallback: Can't allocate p_localStorChange!"},
        {NS_VFS::NAV_CB_DELETE_LIST_1, sizeof(DeleteRecord), "ModMgrVFSCallback: Can't allocate p_deleteDesc!"},
        {NS_VFS::NAV_CB_DELETE_LIST_2, sizeof language, "ModMgrVFSCallback: Can't allocate p_deleteDesc->language!"},
        {NS_VFS::NAV_CB_DELETE_LIST_1, sizeof message, "ModMgrVFSCallback: Can't allocate p_deleteDesc->message!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const OsLeakCheck leaks;
        log_.clear();
        NS_VFS::nav_callback_info_t info =
            c.code == NS_VFS::NAV_CB_LOCAL_STORAGE_CHANGED ? LocalStorage(1, 2, 3) : DeleteList(language, message);
        os_faults::Arm({os_faults::Call::MemAlloc, 1, c.size});
        ModMgrVFSCallback(c.code, &info, nullptr);
        EXPECT_TRUE(os_faults::Disarm());
        EXPECT_TRUE(log_.contains(c.line)) << log_.text();
        const std::vector<Posted> posted = TakePosted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].code, MODMGR_INVALID);
        EXPECT_EQ(posted[0].record, nullptr);
        leaks.expectNothingLeft();
    }
}

// A disc that may use local storage (profile 11 and up) does not go on
// playing a title over a changed storage: the host hears there is no
// resume, the title stops fully, and only then is the storage mounted again
// and the BD-J module told (33 for kind 1, 34 for kind 2).
TEST_F(DiscVfs, ALocalStorageChangeEndsARunningTitleOfAProfile11DiscBeforeTheMount) {
    struct Case {
        int profile;
        u32 state, kind, bdjEnabled;
        std::vector<std::string> trail;
    };
    const Case cases[] = {
        {11, MODMGR_STATE_TITLE_ACTIVE, 1, 1, {"status 3 1 0", "ModMgrUOPStop 2", "mount", "bdj 33 7"}},
        {12, MODMGR_STATE_STOPPED, 2, 1, {"status 3 1 0", "ModMgrUOPStop 2", "mount", "bdj 34 7"}},
        {11, MODMGR_STATE_NO_TITLE, 2, 1, {"mount", "bdj 34 7"}},
        {10, MODMGR_STATE_TITLE_ACTIVE, 1, 1, {"mount", "bdj 33 7"}},
        {11, MODMGR_STATE_TITLE_ACTIVE, 3, 1, {"status 3 1 0", "ModMgrUOPStop 2", "mount"}},
        {11, MODMGR_STATE_TITLE_ACTIVE, 1, 0, {"status 3 1 0", "ModMgrUOPStop 2", "mount"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "profile " << c.profile << " state " << c.state << " kind " << c.kind
                                          << " bdj " << c.bdjEnabled);
        ModMgrHandle handle(MODMGR_TITLE_NONE, c.state, nullptr, c.bdjEnabled);
        standin::vfs::SetBDProfile(c.profile);
        const unsigned mounts = standin::vfs::LocalStorageMounts();
        disctest::StartTrail();
        ModMgrVFSLocalStorageChange(c.kind, 7, 0xDEAD);
        EXPECT_EQ(disctest::Trail(), c.trail);
        EXPECT_EQ(standin::vfs::LocalStorageMounts(), mounts + 1);
    }
}

TEST_F(DiscVfs, DiscCallsWithoutAManagerQueueOrPointerAreRefused) {
    EXPECT_EQ(ModMgrDiscEject(nullptr), -2);
    u32 unbound = 5;
    EXPECT_EQ(ModMgrDiscEject(&unbound), -1);
    EXPECT_TRUE(log_.contains("ModMgrDiscEject: Module Manager not created!"));
    EXPECT_EQ(ModMgrDiscInsert(), -1);
    EXPECT_TRUE(log_.contains("ModMgrDiscInsert: Module Manager not created!"));
    tagMODMGR_LOCATION location{};
    EXPECT_EQ(ModMgrGetLocation(nullptr, kModMgrLocationSize), -2);
    EXPECT_TRUE(log_.contains("ModMgrGetLocation: NULL pointer!"));
    EXPECT_EQ(ModMgrGetLocation(&location, kModMgrLocationSize), -1);
    EXPECT_TRUE(log_.contains("ModMgrGetLocation: Module Manager not created!"));
    EXPECT_EQ(ModMgrUOPPlayLocation(nullptr), -2);
    EXPECT_TRUE(log_.contains("ModMgrUOPPlayLocation: NULL location handle!"));

    ModMgrHandle handle;  // published, but without a queue
    EXPECT_EQ(ModMgrDiscInsert(), -1);
    EXPECT_TRUE(log_.contains("ModMgrDiscInsert: Msg queue not created!"));
    EXPECT_EQ(ModMgrDiscEject(&unbound), -1);
    EXPECT_TRUE(log_.contains("ModMgrDiscEject: Msg queue not created!"));
    location.size = kModMgrLocationSize - 1;
    EXPECT_EQ(ModMgrUOPPlayLocation(&location), -1);
    EXPECT_TRUE(log_.contains("ModMgrUOPPlayLocation: Invalid location handle size!"));
    location.size = kModMgrLocationSize;
    EXPECT_EQ(ModMgrUOPPlayLocation(&location), 1) << "not filled";
    modmgr::HandleDiscEjected(0);
    EXPECT_TRUE(log_.contains("ModMgrTask: Null pointer!"));

    // With a queue but no semaphore to wait on, nothing is sent and the
    // caller's flag is left alone.
    handle->queue = OS_MsgQCreate(kModMgrQueueDepth, sizeof(tagMODMGR_MSG), 0);
    ASSERT_NE(handle->queue, 0u);
    os_faults::Arm({.call = os_faults::Call::SemB});
    EXPECT_EQ(ModMgrDiscEject(&unbound), -1);
    EXPECT_TRUE(os_faults::Disarm());
    EXPECT_TRUE(log_.contains("ModMgrDiscEject: Failure creating semaphore!"));
    EXPECT_EQ(unbound, 5u);
    EXPECT_EQ(OS_MsgQNumMsgs(handle->queue), 0);
    EXPECT_EQ(OS_MsgQDelete(handle->queue), 0);
}

}  // namespace
