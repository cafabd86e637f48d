// The ways into the module manager's queue, without its task: what each
// posting function and callback puts on the queue, the full queue, the
// interactive-graphics prefill, and the refusals without a module manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"
#include "recorders/os_leak_check.h"
#include "task_doubles.h"

namespace {

// Posts through each entry point into the module manager's queue and reads the queue back by hand,
// since no task runs. The fixture publishes a handle, gives it a lock and a queue, and Drain turns
// what waits there into Msg values that compare as a whole. With no reader, a synchronous event
// that got onto the queue would leave its sender waiting, so such events are posted only where
// they must be refused or dropped. Return values do not tell every loss, so log lines are checked
// too.
struct Msg {
    uintptr_t type, code, param, semaphore;
    bool operator==(const Msg&) const = default;
};
// GoogleTest finds this by argument lookup for its failure output. The parameter is printed in hex
// because it may be an address or carry bit 31; std::dec must follow, as the base sticks to the
// stream.
void PrintTo(const Msg& m, std::ostream* os) {
    *os << "{" << m.type << ", " << m.code << ", 0x" << std::hex << m.param << std::dec << ", " << m.semaphore
        << "}";
}

// A published handle with a queue of the task's shape and nobody reading it.
class Posting : public ::testing::Test {
protected:
    void SetUp() override {
        taskdoubles::Reset();
        handle_->postLock = OS_SemBCreate(0, 1);
        ASSERT_NE(handle_->postLock, 0u);
        // The message size has to be that of tagMODMGR_MSG, the struct Drain receives into, and
        // the depth is the constant the full-queue test counts up to.
        handle_->queue = OS_MsgQCreate(kModMgrQueueDepth, sizeof(tagMODMGR_MSG), 0);
        ASSERT_NE(handle_->queue, 0u);
    }
    void TearDown() override {
        (void)OS_MsgQDelete(handle_->queue);
        (void)OS_SemDelete(handle_->postLock);
        // Also the semaphores of refused synchronous posts.
        leaks_.expectNothingLeft();
    }
    std::vector<Msg> Drain() {
        std::vector<Msg> all;
        tagMODMGR_MSG m{};
        // OS_NO_WAIT makes the receive fail on an empty queue, which ends the loop; a waiting
        // receive would hang here. Messages are taken off, so a second Drain sees only later
        // posts.
        while (OS_MsgQReceive(handle_->queue, &m, sizeof m, OS_NO_WAIT) == 0)
            all.push_back({m.type, m.code, m.param, m.semaphore});
        return all;
    }

    // Declared first, so it counts before handle_ and SetUp create anything; TearDown compares
    // after both deletions.
    OsLeakCheck leaks_;
    ModMgrHandle handle_{MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE};
    LogCapture log_;
};

TEST_F(Posting, EachWayInPutsItsTypeCodeAndWholeParameterOnTheQueue) {
    int record = 0;
    ASSERT_EQ(ModMgrAddUserEvent(MODMGR_MOVE_UP_SELECTED_BUTTON, 4), 0);
    ASSERT_EQ(ModMgrAddHDMVEvent(MODMGR_HDMV_JUMP_TITLE, 2), 0);
    // A title change without a package update: bit 31 is a flag, never a sign.
    ASSERT_EQ(ModMgrAddBDJEvent(MODMGR_BDJ_TITLECHANGE, static_cast<int>(0x8000FFFEu), false), 0);
    ASSERT_EQ(ModMgrAddVFSEvent(MODMGR_VFS_DELETE_LIST, &record), 0);
    // The codes are written as numbers, so renumbering the enum fails here. Had the BD-J parameter
    // been sign-extended to a 64-bit word, 0x8000FFFE would arrive as 0xFFFFFFFF8000FFFE. The last
    // column is 0 because none of these four senders waits.
    EXPECT_EQ(Drain(), (std::vector<Msg>{{MODMGR_MSGTYPE_USER, 17, 4, 0},
                                         {MODMGR_MSGTYPE_HDMV, 46, 2, 0},
                                         {MODMGR_MSGTYPE_BDJ, 50, 0x8000FFFEu, 0},
                                         {MODMGR_MSGTYPE_VFS, 53, reinterpret_cast<uintptr_t>(&record), 0}}));
}

TEST_F(Posting, TheHdmvModulesEventsBecomeTheTasksCommands) {
    struct Case {
        HDMVMOD_EVENT event;
        uintptr_t code;
    };
    for (const Case& c :
         {Case{HDMVMOD_EVENT_PROGRAM_END, MODMGR_HDMV_TERMINATE}, Case{HDMVMOD_EVENT_RESUME, MODMGR_RESUME},
          Case{HDMVMOD_EVENT_JUMP_OBJECT, MODMGR_HDMV_JUMP_OBJECT},
          Case{HDMVMOD_EVENT_CALL_OBJECT, MODMGR_HDMV_CALL_OBJECT},
          Case{HDMVMOD_EVENT_JUMP_TITLE, MODMGR_HDMV_JUMP_TITLE},
          Case{HDMVMOD_EVENT_CALL_TITLE, MODMGR_HDMV_CALL_TITLE}}) {
        ModMgrHdmvCallback(nullptr, c.event, 7);
        EXPECT_EQ(Drain(), (std::vector<Msg>{{MODMGR_MSGTYPE_HDMV, c.code, 7, 0}})) << "event " << c.event;
    }
    ModMgrHdmvCallback(nullptr, static_cast<HDMVMOD_EVENT>(6), 7);
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(log_.contains("ModMgrHdmvCallback: unsupported hdmv event!"));
}

TEST_F(Posting, TheBdjModulesEventsBecomeTheTasksCommandsAndOthersAreRefused) {
    struct Case {
        BDJ_CallbackEvent event;
        uintptr_t code;
    };
    for (const Case& c :
         {Case{BDJ_CB_TITLE_CHANGE, MODMGR_BDJ_TITLECHANGE}, Case{BDJ_CB_TITLE_END, MODMGR_BDJ_TITLE_END},
          Case{BDJ_CB_SPLASH, MODMGR_BDJ_SPLASH}}) {
        EXPECT_EQ(ModMgrBdjCallback(c.event, 0x80000003u, 0), 0);
        EXPECT_EQ(Drain(), (std::vector<Msg>{{MODMGR_MSGTYPE_BDJ, c.code, 0x80000003u, 0}}))
            << "event " << c.event;
    }
    // A refused event still answers 0, so only the empty queue and the log show the refusal. The
    // count of 1 also proves that the three accepted events did not write the line.
    EXPECT_EQ(ModMgrBdjCallback(static_cast<BDJ_CallbackEvent>(7), 3, 1), 0);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(log_.count("ModMgrBdjCallback: modmgr not initialized or cmd is an invalid command!"), 1u);
}

TEST_F(Posting, AFullQueueLosesTheEventWithTheSendersLine) {
    // The filler has to be an asynchronous code, or the first post would wait for a task.
    for (u32 i = 0; i < kModMgrQueueDepth; ++i)
        ASSERT_EQ(ModMgrAddUserEvent(MODMGR_MOVE_DOWN_SELECTED_BUTTON, i), 0);
    // A synchronous code fails as well, and does not wait for room.
    EXPECT_EQ(ModMgrAddUserEvent(MODMGR_STOP, 0), -1);
    EXPECT_EQ(ModMgrAddHDMVEvent(MODMGR_HDMV_TERMINATE, 0), -1);
    EXPECT_EQ(ModMgrAddBDJEvent(MODMGR_BDJ_TITLE_END, 0, true), -1);
    EXPECT_EQ(ModMgrAddVFSEvent(MODMGR_VFS_DELETE_LIST, nullptr), -1);
    ModMgrHdmvCallback(nullptr, HDMVMOD_EVENT_JUMP_TITLE, 1);
    // The BD-J callback answers 0 even when its message is lost; its log line is what tells.
    EXPECT_EQ(ModMgrBdjCallback(BDJ_CB_TITLE_END, 0, 1), 0);
    for (const char* line :
         {"ModMgrAddUserEvent: Failure sending message!", "ModMgrAddHDMVEvent: Failure sending message!",
          "ModMgrAddBDJEvent: Failure sending message!", "ModMgrAddVFSEvent: Failure sending message!",
          "ModMgrHdmvCallback: failed to send command to modmgr task!",
          "ModMgrBDJCallback: failed to send command to modmgr task!"})
        EXPECT_TRUE(log_.contains(line)) << line;
    // The count is unchanged: no refused post added a message or pushed one out.
    EXPECT_EQ(Drain().size(), kModMgrQueueDepth);
}

TEST_F(Posting, OnceTheTaskQuitsEveryPostIsRefusedAndNoSenderWaits) {
    // The queue is empty and has room, so the refusals below come from this flag alone.
    handle_->quitting = 1;
    // Synchronous ones too: nobody would give their semaphore.
    EXPECT_EQ(ModMgrAddUserEvent(MODMGR_STOP, 0), -1);
    EXPECT_EQ(ModMgrAddHDMVEvent(MODMGR_HDMV_TERMINATE, 0), -1);
    EXPECT_EQ(ModMgrAddBDJEvent(MODMGR_BDJ_TITLE_END, 0, true), -1);
    EXPECT_EQ(ModMgrAddVFSEvent(MODMGR_VFS_DELETE_LIST, nullptr), -1);
    EXPECT_EQ(ModMgrBdjCallback(BDJ_CB_TITLE_CHANGE, 3, 1), 0);
    for (const char* name :
         {"ModMgrAddUserEvent", "ModMgrAddHDMVEvent", "ModMgrAddBDJEvent", "ModMgrAddVFSEvent"})
        EXPECT_TRUE(log_.contains(std::string(name) + ": Module Manager is quitting!")) << name;
    EXPECT_TRUE(log_.contains("ModMgrBDJCallback: failed to send command to modmgr task!"));
    EXPECT_FALSE(log_.contains("Failure sending message!"));
    EXPECT_TRUE(Drain().empty());
}

TEST_F(Posting, UserEventsWhileTheMenuIsPrefilledAreDropped) {
    taskdoubles::SetPrefillFlag(1);
    // Play would wait for a task that is not there were it posted.
    EXPECT_EQ(ModMgrAddUserEvent(MODMGR_PLAY, 0), 0);
    EXPECT_EQ(ModMgrAddUserEvent(MODMGR_ACTIVATE_BUTTON, 0), 0);
    EXPECT_TRUE(Drain().empty());
    // Only user events: the title switching goes on.
    EXPECT_EQ(ModMgrAddHDMVEvent(MODMGR_HDMV_TERMINATE, 0), 0);
    EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(Posting, AHandleWithoutQueueRefusesEveryPost) {
    const u32 queue = handle_->queue;
    handle_->queue = 0;
    EXPECT_EQ(ModMgrAddUserEvent(MODMGR_MENU_CALL, 0), -1);
    EXPECT_EQ(ModMgrAddHDMVEvent(MODMGR_RESUME, 0), -1);
    EXPECT_EQ(ModMgrAddBDJEvent(MODMGR_BDJ_SPLASH, 0, false), -1);
    EXPECT_EQ(ModMgrAddVFSEvent(MODMGR_VFS_DELETE_LIST, nullptr), -1);
    // Put back before TearDown, which deletes the queue through the handle; left at 0, the real
    // queue would show up as a leak.
    handle_->queue = queue;
    for (const char* name :
         {"ModMgrAddUserEvent", "ModMgrAddHDMVEvent", "ModMgrAddBDJEvent", "ModMgrAddVFSEvent"})
        EXPECT_TRUE(log_.contains(std::string(name) + ": Msg queue not created!")) << name;
}

TEST(PostingWithoutModuleManager, EveryWayInIsRefused) {
    LogCapture log;
    // No fixture here, as it would publish a handle. One left over from an earlier test would
    // change what the lines below check.
    ASSERT_EQ(hModMgr, nullptr);
    EXPECT_EQ(ModMgrAddUserEvent(MODMGR_PLAY, 0), -1);
    EXPECT_EQ(ModMgrAddHDMVEvent(MODMGR_RESUME, 0), -1);
    EXPECT_EQ(ModMgrAddBDJEvent(MODMGR_BDJ_TITLE_END, 0, true), -1);
    EXPECT_EQ(ModMgrAddVFSEvent(MODMGR_VFS_DELETE_LIST, nullptr), -1);
    EXPECT_EQ(ModMgrDelete(), -1);
    for (const char* name :
         {"ModMgrAddUserEvent", "ModMgrAddHDMVEvent", "ModMgrAddBDJEvent", "ModMgrAddVFSEvent"})
        EXPECT_TRUE(log.contains(std::string(name) + ": Module Manager not created!")) << name;
    EXPECT_TRUE(log.contains("ModMgrDelete: Not created!"));
    // The HDMV module's results are dropped silently, the BD-J module's with a line.
    log.clear();
    ModMgrHdmvCallback(nullptr, HDMVMOD_EVENT_JUMP_TITLE, 1);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(ModMgrBdjCallback(BDJ_CB_TITLE_CHANGE, 1, 1), 0);
    // The same line as for an unsupported event: the callback has one message for both causes.
    EXPECT_TRUE(log.contains("ModMgrBdjCallback: modmgr not initialized or cmd is an invalid command!"));
}

}  // namespace
