// "ModMgrTask" carrying out its messages: which posts wait for the task,
// the HDMV module's results and a failed transition, the BD-J module's title
// change, title end and splash notice, and messages the task does not know.
#include <gtest/gtest.h>

#include <atomic>

#include "bdj/bdj_control.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "runtime/attached_thread.h"
#include "runtime/wait_until.h"
#include "task_fixture.h"

namespace tasktest {
namespace {

using CallList = std::vector<std::string>;

// The tests post messages to a running "ModMgrTask" and compare the calls noted by the doubles,
// the log lines and the notices to the host. The fixture creates the module manager over a disc
// and then clears the records, so that a test sees only what its own messages cause. Some posts
// return once the task has handled them; after the others a test calls Sync() before it reads the
// records. To look at the task in the middle of an event, a test holds it there with HoldEvents
// and lets it go through ReleaseOnExit.
class TaskEvents : public TaskTest {
protected:
    void SetUp() override {
        TaskTest::SetUp();
        // A failed assertion in the base SetUp only returns from that function, so without this
        // check the disc would be inserted into a half-built fixture.
        if (HasFatalFailure()) return;
        Insert(disc_);
        Create(1);
        ClearRecords();
    }
    // Waits for a line that starts with `call`, so the parameter may be left out:
    // "EventMgrProcessCmd 19" is enough for "EventMgrProcessCmd 19 0".
    bool Noted(const std::string& call) const {
        return WaitUntil([&] { return !taskdoubles::CallsOf(call).empty(); });
    }
    // Read in SetUp, which runs after construction, so a derived fixture can choose another disc
    // in its constructor.
    std::string disc_ = "hdmv_mini";
};

// Lets the task go on however the scope is left: declared after the threads
// of a scope, it goes before them, so that a failed assertion cannot leave
// a thread waiting for a task that is held.
struct ReleaseOnExit {
    ~ReleaseOnExit() { taskdoubles::HoldEvents(false); }
};

TEST_F(TaskEvents, StopReturnsOnceHandledWhileAMoveKeyReturnsWhenQueued) {
    // Set before the host thread starts; otherwise the stop could be over before the test looks.
    taskdoubles::HoldEvents(true);
    std::atomic<bool> stopped{false};
    {
        AttachedThread host("host", [&] {
            EXPECT_EQ(ModMgrAddUserEvent(MODMGR_STOP, 0), 0);
            stopped = true;
        });
        ReleaseOnExit release;
        ASSERT_TRUE(Noted("EventMgrProcessCmd 10 0"));
        (void)OS_TaskDelayMsec(50);
        // The delay gives a stop that returns too early the time to show itself. A correct one
        // cannot fail here, since the task stays held until the scope ends.
        EXPECT_FALSE(stopped) << "stop returned while the task still handled it";
        // Queued behind the stop the task is held on, not handled.
        EXPECT_EQ(ModMgrAddUserEvent(MODMGR_MOVE_UP_SELECTED_BUTTON, 0), 0);
        EXPECT_TRUE(taskdoubles::CallsOf("EventMgrProcessCmd 17").empty());
    }
    EXPECT_TRUE(stopped);
    // The move key was posted without waiting, so it may still be in the queue when the scope
    // ends.
    Sync();
    EXPECT_EQ(Calls(), (CallList{"EventMgrProcessCmd 10 0", "EventMgrProcessCmd 17 0"}));
}

TEST_F(TaskEvents, PlayStopPauseAndTrickPlaysWaitForTheTaskOtherUserEventsDoNot) {
    struct Case {
        u32 code;
        bool waits;
    };
    for (const Case& c :
         {Case{MODMGR_PLAY, true}, Case{MODMGR_PLAY_LOCATION, true}, Case{MODMGR_STOP, true},
          Case{MODMGR_PAUSE_ON, true}, Case{MODMGR_PAUSE_OFF, true}, Case{MODMGR_FORWARD_PLAY, true},
          Case{MODMGR_BACKWARD_PLAY, true}, Case{MODMGR_MENU_CALL, false}, Case{MODMGR_STILL_OFF, false},
          Case{MODMGR_RESUME, false}, Case{MODMGR_ACTIVATE_BUTTON, false}}) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        ClearRecords();
        taskdoubles::HoldEvents(true);
        std::atomic<bool> returned{false};
        {
            AttachedThread host("host", [&] {
                EXPECT_EQ(ModMgrAddUserEvent(c.code, 2), 0);
                returned = true;
            });
            ReleaseOnExit release;
            ASSERT_TRUE(Noted("EventMgrProcessCmd " + std::to_string(c.code) + " 2"));
            (void)OS_TaskDelayMsec(20);
            // Checks both directions: a waiting sender must still be blocked, while one that does
            // not wait must have returned within the delay, although the task is still held on its
            // event.
            EXPECT_EQ(returned.load(), !c.waits);
        }
        EXPECT_TRUE(returned);
        Sync();  // the task is out of the event before the next case holds it
    }
}

TEST_F(TaskEvents, ASenderWaitingBehindTheQuitIsLetGoWithStoppedAndItsEventNotCarriedOut) {
    taskdoubles::HoldEvents(true);
    // A move key does not make its sender wait, so this thread can park the task on it and go on.
    ASSERT_EQ(ModMgrAddUserEvent(MODMGR_MOVE_LEFT_SELECTED_BUTTON, 0), 0);
    ASSERT_TRUE(Noted("EventMgrProcessCmd 19"));
    // Copied while the module manager exists: the predicates below run while another thread is
    // deleting it, and hModMgr is null afterwards.
    const u32 queue = hModMgr->queue;
    std::atomic<bool> stopped{false};
    {
        AttachedThread lead("lead", [] { EXPECT_EQ(ModMgrDelete(), 0); });
        ReleaseOnExit releaseLead;
        // The move key has already left the queue, so a count of 1 is the quit alone. The stop is
        // sent only after this, which fixes the order of the two.
        ASSERT_TRUE(WaitUntil([&] { return OS_MsgQNumMsgs(queue) == 1; })) << "the quit is queued";
        AttachedThread host("host", [&] {
            EXPECT_EQ(ModMgrAddUserEvent(MODMGR_STOP, 0), kTaskReplyStopped);
            stopped = true;
        });
        // Locals go in reverse order, so this one releases the task before `host` is destroyed.
        // releaseLead would come only after `host`; it serves the case where the assertion above
        // fails and this line is never reached.
        ReleaseOnExit releaseHost;
        ASSERT_TRUE(WaitUntil([&] { return OS_MsgQNumMsgs(queue) == 2; })) << "the stop is queued behind it";
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(hModMgr, nullptr);
    EXPECT_TRUE(taskdoubles::CallsOf("EventMgrProcessCmd 10").empty());
}

TEST_F(TaskEvents, AFileSystemNoticeBehindTheQuitHasItsRecordDropped) {
    taskdoubles::HoldEvents(true);
    ASSERT_EQ(ModMgrAddUserEvent(MODMGR_MOVE_LEFT_SELECTED_BUTTON, 0), 0);
    ASSERT_TRUE(Noted("EventMgrProcessCmd 19"));
    const u32 queue = hModMgr->queue;
    // Only the address matters: the doubles note it as a number and do not read what it points to.
    int record = 0;
    const auto whole = reinterpret_cast<uintptr_t>(&record);
    {
        AttachedThread lead("lead", [] { EXPECT_EQ(ModMgrDelete(), 0); });
        ReleaseOnExit releaseLead;
        ASSERT_TRUE(WaitUntil([&] { return OS_MsgQNumMsgs(queue) == 1; })) << "the quit is queued";
        // Sent from this thread while the task is held, so it must return without waiting for the
        // task. It is accepted although a quit is already queued ahead of it.
        ASSERT_EQ(ModMgrAddVFSEvent(MODMGR_VFS_DELETE_LIST, &record), 0);
    }
    EXPECT_EQ(hModMgr, nullptr);
    EXPECT_TRUE(taskdoubles::CallsOf("HandleVFSEvent").empty());
    EXPECT_EQ(taskdoubles::CallsOf("DropVFSEvent"), (CallList{"DropVFSEvent 53 " + std::to_string(whole)}));
}

TEST_F(TaskEvents, AFailedUserEventIsLoggedItsWaiterReleasedAndUnknownTypesDropped) {
    taskdoubles::SetResult("EventMgrProcessCmd", -1);
    // The post returns 0 although the event manager answered -1: the failure shows in the log, not
    // in the sender's result.
    EXPECT_EQ(ModMgrAddUserEvent(MODMGR_PLAY, 0), 0);  // waits: returns only if the task gives the semaphore
    EXPECT_TRUE(log_.contains("ModMgrTask: failed to process user event!"));
    // The second type does not fit in 32 bits: cut to its low half it would read as 7, so the task
    // has to compare the full width.
    for (uintptr_t type : {uintptr_t{MODMGR_MSGTYPE_LIMIT}, uintptr_t{0x100000007}}) {
        const tagMODMGR_MSG odd{type, MODMGR_PLAY, 0, 0};
        ASSERT_EQ(OS_MsgQSend(hModMgr->queue, &odd, sizeof odd, OS_NO_WAIT, OS_MSG_PRI_NORMAL), 0);
    }
    Sync();
    EXPECT_EQ(log_.count("ModMgrTask: Invalid message type!"), 2u);
    // Both odd messages carry the code of a play, so a second line would appear here if the task
    // looked at the code without refusing the type.
    EXPECT_EQ(Calls(), (CallList{"EventMgrProcessCmd 8 0"}));
}

TEST_F(TaskEvents, FileSystemAndDiscMessagesGoToTheDiscHandlingWithTheirParameterWhole) {
    int record = 0;
    const auto whole = reinterpret_cast<uintptr_t>(&record);
    ASSERT_EQ(ModMgrAddVFSEvent(MODMGR_VFS_LOCAL_STORAGE_CHANGE, &record), 0);
    const tagMODMGR_MSG inserted{MODMGR_MSGTYPE_DISC_INSERTED, 0, 0, 0};
    ASSERT_EQ(OS_MsgQSend(hModMgr->queue, &inserted, sizeof inserted, OS_NO_WAIT, OS_MSG_PRI_NORMAL), 0);
    // An eject is answered: its sender waits.
    const u32 answer = OS_SemBCreate(0, 0);
    ASSERT_NE(answer, 0u);
    const tagMODMGR_MSG ejected{MODMGR_MSGTYPE_DISC_EJECTED, 0, whole, answer};
    ASSERT_EQ(OS_MsgQSend(hModMgr->queue, &ejected, sizeof ejected, OS_NO_WAIT, OS_MSG_PRI_NORMAL), 0);
    // The eject was posted last, so its answer also means that the two messages before it are
    // done, and no Sync() is needed.
    EXPECT_EQ(OS_SemTakeTrack(answer, 10000, __FILE__, __LINE__), 0);
    (void)OS_SemDelete(answer);
    EXPECT_EQ(Calls(), (CallList{"HandleVFSEvent 54 " + std::to_string(whole), "HandleDiscInserted 0",
                                 "HandleDiscEjected " + std::to_string(whole)}));
}

// In an HDMV title each result starts its object or title; in any other
// title (one left while the result was on its way) it is dropped.
TEST_F(TaskEvents, TheHdmvModulesResultsStartObjectsAndTitles) {
    struct Case {
        HDMVMOD_EVENT event;
        const char* call;
    };
    for (const u32 titleType : {MODMGR_TITLE_HDMV_MOVIE, MODMGR_TITLE_HDMV_INTERACTIVE,
                                MODMGR_TITLE_BDJ_MOVIE, MODMGR_TITLE_BDJ_INTERACTIVE, MODMGR_TITLE_NONE}) {
        modmgr::Write(hModMgr->titleType, titleType);
        const bool hdmv = modmgr::IsHdmvTitle(titleType);
        // The 4 is the object or title number. The word after it is 1 for a call and 0 for a jump;
        // resume and program end do not pass the number on.
        for (const Case& c : {Case{HDMVMOD_EVENT_RESUME, "ModMgrResume 1"},
                              Case{HDMVMOD_EVENT_JUMP_OBJECT, "ModMgrStartObj 4 0"},
                              Case{HDMVMOD_EVENT_CALL_OBJECT, "ModMgrStartObj 4 1"},
                              Case{HDMVMOD_EVENT_JUMP_TITLE, "ModMgrStartTitle 4 0 1"},
                              Case{HDMVMOD_EVENT_CALL_TITLE, "ModMgrStartTitle 4 1 1"},
                              Case{HDMVMOD_EVENT_PROGRAM_END, "ModMgrTerminate 1"}}) {
            ClearRecords();
            log_.clear();
            ModMgrHdmvCallback(nullptr, c.event, 4);
            Sync();
            EXPECT_EQ(Calls(), hdmv ? CallList{c.call} : CallList{})
                << "event " << c.event << " in title type " << titleType;
            EXPECT_EQ(log_.contains("without an HDMV title, dropped!"), !hdmv) << "title type " << titleType;
        }
    }
    // An HDMV title is set so that the event is not dropped for want of one: what is refused below
    // is the code itself.
    modmgr::Write(hModMgr->titleType, static_cast<u32>(MODMGR_TITLE_HDMV_MOVIE));
    ClearRecords();
    ASSERT_EQ(ModMgrAddHDMVEvent(MODMGR_MOVE_UP_SELECTED_BUTTON, 0), 0);
    Sync();
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(log_.contains("ModMgrTask: unsupported HDMV event!"));
}

TEST_F(TaskEvents, AFailedTransitionKeepsWhatPlaysOrEndsTheTitle) {
    struct Case {
        u32 playCtrlState;
        u32 hdmvState;
        u32 stateAfterStart;  // the module manager's state the failed start left
        CallList after;       // the calls after the failed start
        std::vector<Status> status;
    };
    // With playback state 2 the title goes on and the host is told that the operation is
    // prohibited. With state 0 the title is ended, and the movie object is terminated first only
    // if the HDMV module's state is 1. The 1 after PlayCtrlGetState says that it was read under
    // the semaphore. With no title left, neither state is looked at.
    const Case cases[] = {
        {2, 1, MODMGR_STATE_TITLE_ACTIVE, {"PlayCtrlGetState 1"}, {{USR_EVENT_PROHIBITED, 0, 0, 0}}},
        {0,
         1,
         MODMGR_STATE_TITLE_ACTIVE,
         {"PlayCtrlGetState 1", "HdmvModTerminateMobj", "ModMgrTerminate 1"},
         {}},
        {0, 0, MODMGR_STATE_TITLE_ACTIVE, {"PlayCtrlGetState 1", "ModMgrTerminate 1"}, {}},
        // A BD-J title whose object did not load or run has been ended by
        // the start, which told the host: no second end, no second notice.
        {0, 1, MODMGR_STATE_NO_TITLE, {}, {}},
        {2, 1, MODMGR_STATE_NO_TITLE, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("playback control state " + std::to_string(c.playCtrlState) + ", module manager state " +
                     std::to_string(c.stateAfterStart));
        ClearRecords();
        log_.clear();
        // The start is a double that changes nothing: the state it would
        // leave is set beforehand, in an HDMV title, whose results the task
        // carries out.
        SetTitleState(MODMGR_TITLE_HDMV_MOVIE, c.stateAfterStart, 1);
        taskdoubles::SetResult("ModMgrStartTitle", -1);
        taskdoubles::SetPlayCtrlState(c.playCtrlState);
        taskdoubles::SetHdmvState(c.hdmvState);
        ModMgrHdmvCallback(nullptr, HDMVMOD_EVENT_JUMP_TITLE, 2);
        Sync();
        CallList expected{"ModMgrStartTitle 2 0 1"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(Calls(), expected);
        EXPECT_EQ(StatusEvents(), c.status);
        // The failure is logged once in every case, including those where the start has already
        // ended the title.
        EXPECT_EQ(log_.count("ModMgrTask: failed to transition to movie object!"), 1u);
    }
    // A terminate that fails, and an unsupported event, are no transitions.
    ClearRecords();
    log_.clear();
    taskdoubles::SetResult("ModMgrTerminate", -1);
    ModMgrHdmvCallback(nullptr, HDMVMOD_EVENT_PROGRAM_END, 0);
    ASSERT_EQ(ModMgrAddHDMVEvent(MODMGR_COLOUR_KEY, 0), 0);
    Sync();
    // Had the failed terminate been taken for a failed transition, a PlayCtrlGetState line would
    // follow it.
    EXPECT_EQ(Calls(), (CallList{"ModMgrTerminate 1"}));
    EXPECT_FALSE(log_.contains("failed to transition"));
}

TEST_F(TaskEvents, ABdjTitleChangeResumesOrJumpsWithTheUpdateModeOfBit31) {
    struct Case {
        u32 parameter;
        const char* call;
        const char* failureLine;
    };
    // The low bits name the target, 0xFFFE meaning resume, and bit 31 turns the last argument from
    // 1 to 0: 0x80000003 starts title 3 with mode 0. The failure line prints the whole parameter
    // as a signed number, so the same value appears there as -2147483648 + 3 = -2147483645.
    for (const Case& c :
         {Case{0x8000FFFEu, "ModMgrResume 0",
               "ModMgrTask: MODMGR_BDJ_TITLECHANGE: failed to resume HDMV title!"},
          Case{0x0000FFFEu, "ModMgrResume 1",
               "ModMgrTask: MODMGR_BDJ_TITLECHANGE: failed to resume HDMV title!"},
          Case{3, "ModMgrStartTitle 3 0 1", "ModMgrTask: MODMGR_BDJ_TITLECHANGE: failed to jump title 3!\n"},
          Case{0x80000003u, "ModMgrStartTitle 3 0 0",
               "ModMgrTask: MODMGR_BDJ_TITLECHANGE: failed to jump title -2147483645!\n"}}) {
        SCOPED_TRACE(c.call);
        ClearRecords();
        log_.clear();
        // With wait: the callback returns once the task has handled it.
        EXPECT_EQ(ModMgrBdjCallback(BDJ_CB_TITLE_CHANGE, c.parameter, 1), 0);
        EXPECT_EQ(Calls(), (CallList{c.call}));
        // Both are made to fail, so that the repeated callback fails whichever of the two the case
        // leads to; it still returns 0.
        taskdoubles::SetResult("ModMgrResume", -1);
        taskdoubles::SetResult("ModMgrStartTitle", -1);
        EXPECT_EQ(ModMgrBdjCallback(BDJ_CB_TITLE_CHANGE, c.parameter, 1), 0);
        EXPECT_TRUE(log_.contains(c.failureLine));
        EXPECT_FALSE(log_.contains("failed to transition")) << "a BD-J title change is no HDMV transition";
    }
}

TEST_F(TaskEvents, ABdjTitleEndWithoutRepeatEndsTheTitle) {
    SetTitleState(MODMGR_TITLE_BDJ_MOVIE, MODMGR_STATE_TITLE_ACTIVE, 3);
    EXPECT_EQ(ModMgrBdjCallback(BDJ_CB_TITLE_END, 0, 1), 0);
    // The stream is stopped before the cleanup, and the title is terminated last, with 0 where an
    // HDMV program end passes 1.
    EXPECT_EQ(Calls(), (CallList{"PEiStreamCtrlStop 0", "ModMgrBDJCleanup", "ModMgrTerminate 0"}));
}

TEST_F(TaskEvents, TheSplashNoticeReachesTheHostUnlessNothingPlaysAndNoTitleIsSet) {
    struct Case {
        u32 playCtrlState;
        u32 titleType;
        bool sent;
    };
    // The notice is held back only when both conditions meet: state 0 with no title. Either a
    // playing state or a title type is enough to send it.
    for (const Case& c : {Case{0, MODMGR_TITLE_NONE, false}, Case{2, MODMGR_TITLE_NONE, true},
                          Case{0, MODMGR_TITLE_BDJ_INTERACTIVE, true}}) {
        ClearRecords();
        taskdoubles::SetPlayCtrlState(c.playCtrlState);
        SetTitleState(c.titleType, MODMGR_STATE_TITLE_ACTIVE, 1);
        EXPECT_EQ(ModMgrBdjCallback(BDJ_CB_SPLASH, 0, 1), 0);
        const std::vector<Status> splash{{USR_EVENT_SPLASH_SCREEN, 6, 0, 0}};
        EXPECT_EQ(StatusEvents(), c.sent ? splash : std::vector<Status>{})
            << "state " << c.playCtrlState << ", title type " << c.titleType;
        // Exactly one read, made under the semaphore, also in the case where nothing is sent.
        EXPECT_EQ(taskdoubles::CallsOf("PlayCtrlGetState"), (CallList{"PlayCtrlGetState 1"}));
    }
}

class TaskEventsOnBdjDisc : public TaskEvents {
protected:
    TaskEventsOnBdjDisc() { disc_ = "bdj"; }
};

TEST_F(TaskEventsOnBdjDisc, ABdjTitleEndWithRepeatLoadsTheObjectOfTheTitlePlaying) {
    standin::bdj::ObjectConfig unbound;
    // Only object 00000 is marked disc-unbound, so the flag tells which object was loaded last.
    unbound.discUnbound = 1;
    standin::bdj::SetObject("00000", unbound);
    struct Case {
        u32 title;           // PSR 4
        const char* object;  // "" none
    };
    // bdj.desc: First Playback 00000, Top Menu 00001, title 1 00002, title 2 HDMV.
    for (const Case& c : {Case{kModMgrFirstPlayback, "00000"}, Case{kModMgrTopMenu, "00001"},
                          Case{1, "00002"}, Case{2, ""}, Case{9, ""}}) {
        SCOPED_TRACE("title " + std::to_string(c.title));
        ClearRecords();
        log_.clear();
        taskdoubles::SetTitle(c.title);
        SetTitleState(MODMGR_TITLE_BDJ_MOVIE, MODMGR_STATE_TITLE_ACTIVE, c.title);
        // With the repeat flag set, the title end loads an object again instead of ending the
        // title, so no ModMgrTerminate line is expected.
        modmgr::Write(hModMgr->bdjTitleRepeat, u32{1});
        EXPECT_EQ(ModMgrBdjCallback(BDJ_CB_TITLE_END, 0, 1), 0);
        if (*c.object) {
            // The file system gets the title number before the object is loaded from the disc.
            EXPECT_EQ(Calls(),
                      (CallList{"SetTitleNumber " + std::to_string(c.title),
                                "BDJ_LoadBDJO /mnt/cdrom/BDMV/BDJO/" + std::string(c.object) + ".bdjo"}));
            EXPECT_TRUE(
                log_.contains("ModMgrTask: BDJ_LoadBDJO( bdj_handle, bdjo_path, &disc_unbound_app ) took "));
        } else {
            // Title 2 is an HDMV title and the disc has no title 9, so not even the title number
            // is set.
            EXPECT_TRUE(Calls().empty()) << "an entry that is missing or not BD-J changes nothing";
        }
    }
    // 00000 set the flag in the first case and the later loads cleared it again, so it is
    // overwritten by each load rather than kept once set.
    EXPECT_EQ(modmgr::Read(disc_unbound_app), 0u) << "the last object loaded is not disc-unbound";
    // Only the answer of ModMgrGetTitle changes here, while SetTitleState was last given 9: the
    // object is chosen by that answer. The repeat flag from the loop still applies, so 00000 is
    // loaded again.
    taskdoubles::SetTitle(kModMgrFirstPlayback);
    EXPECT_EQ(ModMgrBdjCallback(BDJ_CB_TITLE_END, 0, 1), 0);
    EXPECT_EQ(modmgr::Read(disc_unbound_app), 1u) << "the flag of the object loaded";
}

}  // namespace
}  // namespace tasktest
