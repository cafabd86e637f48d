// "VRMThread": where each message goes, the overflow list that keeps the
// task's own posts from waiting, the flush that keeps the host's operations,
// and a start that fails at any step leaving nothing behind.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/vrm/pbm/vrm_pbm.h"
#include "doubles/nav_engine_calls_impl.h"
#include "doubles/next_symbol.h"
#include "doubles/os_faults.h"
#include "doubles/os_faults_impl.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/vrm_smm_rig.h"

namespace {

struct Seen {
    std::string handler;
    u32 source;
    u32 id;
    uintptr_t a1;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> gSeen;
// While set, the dispatcher holds the task on its first message until the
// test gives the semaphore, so that the queue fills behind it.
u32 gHoldSem = 0;

void See(const char* handler, u32 id, uintptr_t a1 = 0, u32 source = VRM_MSG_SRC_SMM) {
    gSeen.push_back({handler, source, id, a1});
}

}  // namespace

namespace {
// The n-th timer creation of the test thread fails (0: none). os_faults has
// no timer rule, so this binary interposes the one creation path itself.
std::atomic<u32> gFailTimer{0};
std::atomic<u32> gTimersSeen{0};
std::thread::id gTestThread;
}  // namespace

int OS_TimerCreateAny(u32* timer, u32 (*invoke)(void*, void*), void* fn, void* context) {
    using Create = int (*)(u32*, u32(*)(void*, void*), void*, void*);
    static const auto real = NextSymbol<Create>("_Z17OS_TimerCreateAnyPjPFjPvS0_ES0_S0_");
    if (gFailTimer.load() != 0 && std::this_thread::get_id() == gTestThread &&
        gTimersSeen.fetch_add(1) + 1 == gFailTimer.load())
        return -1;
    return real(timer, invoke, fn, context);
}

u32 VRM_MSM_HandleMessage(const tagVRM_MSG* msg) {
    if (const u32 hold = gHoldSem) {
        gHoldSem = 0;
        (void)OS_SemTakeTrack(hold, OS_WAIT_FOREVER, __FILE__, __LINE__);
    }
    if (msg->source == VRM_MSG_SRC_UOP && msg->id == VRM_MSG_EXIT) {
        gsVrmHandle.ulThreadRun.store(0);
        return 0;
    }
    if (msg->source == VRM_MSG_SRC_SMM) return VRM_NOT_TAKEN;
    See("dispatcher", msg->id, msg->a1, msg->source);
    if (msg->source == VRM_MSG_SRC_UOP) smmFreeMsg(*msg);  // the dispatcher owns what it ran
    return 0;
}
u32 VRM_SMM_StillOff(void) {
    See("VRM_SMM_StillOff", VRM_MSG_STILL_TIMEOUT);
    return 0;
}
u32 smmHandleVobDecodeDone(tagVRM_PLAY_CONTEXT* decoded) {
    See("smmHandleVobDecodeDone", VRM_MSG_DECODE_DONE, reinterpret_cast<uintptr_t>(decoded));
    return 0;
}
u32 smmPgPlayState(u32 id) {
    See("smmPgPlayState", id);
    return 0;
}
u32 smmPlPlayState(u32 id) {
    See("smmPlPlayState", id);
    return 0;
}
u32 smmPgTrickState(u32 id) {
    See("smmPgTrickState", id);
    return 0;
}
u32 smmPlTrickState(u32 id) {
    See("smmPlTrickState", id);
    return 0;
}
u32 smmCellTrickState(u32 id) {
    See("smmCellTrickState", id);
    return 0;
}

namespace {

// Lets the task take everything queued.
void LetTaskRun() { ASSERT_EQ(OS_TaskDelayMsec(20), OS_OK); }

struct Route {
    u32 main;
    u32 domain;
    u32 id;
    const char* handler;  // null: dropped
};

TEST(VrmSmmTask, RoutesByStateAndDomain) {
    enum : u32 { I = VRM_SMM_STATE_INIT, S, P, U, T };
    const Route rows[] = {
        {P, 0, 40, "smmPgPlayState"},
        {P, 0, 38, "smmPgPlayState"},
        {P, 0, 41, "smmPgPlayState"},
        {P, 1, 40, "smmPlPlayState"},
        {P, 1, 41, "smmPlPlayState"},
        {T, 0, 40, "smmPgTrickState"},
        {T, 0, 38, "smmPgTrickState"},
        {T, 1, 40, "smmPlTrickState"},
        {T, 1, 41, "smmCellTrickState"},
        {T, 1, 38, "smmCellTrickState"},
        {I, 0, 40, nullptr},
        {S, 0, 41, nullptr},
        {U, 1, 40, nullptr},
        {U, 0, 42, "VRM_SMM_StillOff"},
        {I, 0, 42, "VRM_SMM_StillOff"},
    };
    SmmRig rig;
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "state " << row.main << " domain " << row.domain << " id " << row.id);
        SmmRig::SetMain(row.main);
        gsSmmHandle.aulState[VRM_SMM_VAR_DOMAIN].store(row.domain);
        gSeen.clear();
        ASSERT_EQ(VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, row.id), 0u);
        LetTaskRun();
        if (row.handler) {
            EXPECT_EQ(gSeen, (std::vector<Seen>{{row.handler, VRM_MSG_SRC_SMM, row.id, 0}}));
        } else {
            EXPECT_TRUE(gSeen.empty());
        }
    }
}

TEST(VrmSmmTask, DecodeDoneNamesOneOfTheTwoContexts) {
    SmmRig rig;
    gSeen.clear();
    const auto second = reinterpret_cast<uintptr_t>(&gsSmmHandle.asCtx[1]);
    LogCapture log;
    ASSERT_EQ(VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_DECODE_DONE, second), 0u);
    ASSERT_EQ(VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_DECODE_DONE, 0), 0u);
    ASSERT_EQ(VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_DECODE_DONE, second + 8), 0u);
    LetTaskRun();
    EXPECT_EQ(gSeen,
              (std::vector<Seen>{{"smmHandleVobDecodeDone", VRM_MSG_SRC_SMM, VRM_MSG_DECODE_DONE, second}}));
    EXPECT_EQ(log.count("decode done of no play context"), 2u);
}

TEST(VrmSmmTask, StillTimersPostTheirTimeout) {
    SmmRig rig;
    gSeen.clear();
    ASSERT_EQ(OS_TimerSetMsec(gsSmmHandle.ulStillTimer, 300), OS_OK);
    ASSERT_EQ(OS_TimerSetMsec(gsSmmHandle.ulStillTrickTimer, 600), OS_OK);
    ASSERT_EQ(OS_TaskDelayMsec(299), OS_OK);
    EXPECT_TRUE(gSeen.empty());
    ASSERT_EQ(OS_TaskDelayMsec(400), OS_OK);
    EXPECT_EQ(gSeen.size(), 2u);
}

// The task is held on its first message while 45 of its own kind of posts
// arrive: none of them waits, and every one runs, in order, once the task
// goes on.
TEST(VrmSmmTask, PostsNeverWaitWhenTheQueueIsFull) {
    SmmRig rig;
    SmmRig::SetMain(VRM_SMM_STATE_PLAY);
    const u32 hold = OS_SemBCreate(0, 0);
    ASSERT_NE(hold, 0u);
    gHoldSem = hold;
    gSeen.clear();
    ASSERT_EQ(VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_CELL_END, 0), 0u);
    LetTaskRun();  // the task now waits inside the dispatcher
    for (u32 i = 1; i <= 45; ++i)
        ASSERT_EQ(VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_STREAM_BEGIN, i), 0u) << i;
    EXPECT_EQ(OS_MsgQNumMsgs(gsSmmHandle.ulQueue), static_cast<int>(kVrmQueueDepth));
    ASSERT_EQ(OS_SemGive(hold), OS_OK);
    LetTaskRun();
    ASSERT_EQ(gSeen.size(), 46u);
    EXPECT_EQ(gSeen[0].id, VRM_MSG_CELL_END);
    for (u32 i = 1; i <= 45; ++i) EXPECT_EQ(gSeen[i].id, VRM_MSG_STREAM_BEGIN) << i;
    EXPECT_EQ(OS_SemDelete(hold), OS_OK);
}

// A flush drops the events of the previous play but keeps a stop and a
// thumbnail request the host had already been told were accepted.
TEST(VrmSmmTask, FlushKeepsTheHostsOperations) {
    OsLeakCheck leaks;
    {
        SmmRig rig;
        SmmRig::SetMain(VRM_SMM_STATE_PLAY);
        const u32 hold = OS_SemBCreate(0, 0);
        gHoldSem = hold;
        gSeen.clear();
        ASSERT_EQ(VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_CELL_END), 0u);
        LetTaskRun();
        auto* request = static_cast<tagVRM_THUMBNAIL_REQUEST*>(OS_MemAlloc(sizeof(tagVRM_THUMBNAIL_REQUEST)));
        const auto thumb = reinterpret_cast<uintptr_t>(request);
        const tagVRM_MSG posts[] = {
            {VRM_MSG_SRC_SMM, VRM_MSG_CELL_END, 0, 0},     {VRM_MSG_SRC_UOP, VRM_MSG_STOP, 0, 0},
            {VRM_MSG_SRC_DAM, VRM_MSG_DAM_CELL, 2, 0},     {VRM_MSG_SRC_UOP, VRM_MSG_PG_THUMBNAIL, thumb, 0},
            {VRM_MSG_SRC_SMM, VRM_MSG_STREAM_BEGIN, 0, 0},
        };
        for (const auto& msg : posts) ASSERT_EQ(VRM_SMM_PostMsg(&msg), 0u);
        // Past the queue's depth too, so the list is flushed as well.
        for (u32 i = 0; i < kVrmQueueDepth; ++i)
            ASSERT_EQ(VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_STREAM_BEGIN), 0u);
        ASSERT_EQ(VRM_SMM_PostMsg(VRM_MSG_SRC_UOP, VRM_MSG_SUBPIC_ON), 0u);
        EXPECT_NE(VRM_SMM_FlushMsg(), 0u);
        ASSERT_EQ(OS_SemGive(hold), OS_OK);
        LetTaskRun();
        EXPECT_EQ(gSeen, (std::vector<Seen>{{"smmPgPlayState", VRM_MSG_SRC_SMM, VRM_MSG_CELL_END, 0},
                                            {"dispatcher", VRM_MSG_SRC_UOP, VRM_MSG_STOP, 0},
                                            {"dispatcher", VRM_MSG_SRC_UOP, VRM_MSG_PG_THUMBNAIL, thumb},
                                            {"dispatcher", VRM_MSG_SRC_UOP, VRM_MSG_SUBPIC_ON, 0}}));
        EXPECT_NE(VRM_SMM_FlushMsg(), 0u);  // empty: the receive's refusal
        EXPECT_EQ(OS_SemDelete(hold), OS_OK);
    }
    leaks.expectNothingLeft();
}

// Messages still queued when the navigator stops are dropped with what they
// own.
TEST(VrmSmmTask, DeinitFreesWhatQueuedMessagesOwn) {
    OsLeakCheck leaks;
    {
        SmmRig rig;
        const u32 hold = OS_SemBCreate(0, 0);
        gHoldSem = hold;
        ASSERT_EQ(VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_CELL_END), 0u);
        LetTaskRun();
        for (u32 i = 0; i < kVrmQueueDepth + 3; ++i) {
            void* request = OS_MemAlloc(sizeof(tagVRM_THUMBNAIL_REQUEST));
            ASSERT_EQ(
                VRM_SMM_PostMsg(VRM_MSG_SRC_UOP, VRM_MSG_PL_THUMBNAIL, reinterpret_cast<uintptr_t>(request)),
                0u);
        }
        ASSERT_EQ(OS_SemGive(hold), OS_OK);
        gHoldSem = 0;
        // The task runs one and is told to end; Deinit drops the rest.
        gsVrmHandle.ulThreadRun.store(0);
        LetTaskRun();
        EXPECT_EQ(OS_SemDelete(hold), OS_OK);
    }
    leaks.expectNothingLeft();
}

TEST(VrmSmmTask, DeinitBeforeInit) {
    LogCapture log;
    EXPECT_EQ(VRM_SMM_Deinit(), 0u);
    EXPECT_TRUE(log.contains("VRM_SMM_Deinit(): SMM Module is NOT INTIALISED "));
}

struct InitFault {
    const char* what;
    os_faults::Rule rule;
    const char* line;
};

// Each step of the start failing: the start says which, and what the earlier
// steps made is gone again.
TEST(VrmSmmTask, FailedInitUndoesItsSteps) {
    const InitFault rows[] = {
        {"overflow lock", {os_faults::Call::SemB, 1}, "VRM_SMM_Init(): OS_SemBCreate() API Failed "},
        {"queue", {os_faults::Call::MsgQ, 1}, "VRM_SMM_Init(): OS_MsgQCreate() API Failed "},
        {"task",
         {os_faults::Call::Spawn, 1, 0, -1, "VRMThread", 0xFFFFFFFFu},
         "VRM_SMM_Init(): OS_TaskSpawnParam() API Failed "},
        {"state semaphore", {os_faults::Call::SemB, 2}, "VRM_SMM_Init(): OS_SemBCreate() API Failed "},
        {"data semaphore", {os_faults::Call::SemB, 3}, "VRM_SMM_Init(): OS_SemBCreate() API Failed "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OsLeakCheck leaks;
        LogCapture log;
        os_faults::Arm(row.rule);
        EXPECT_EQ(VRM_SMM_Init(), 1u);
        EXPECT_TRUE(os_faults::Disarm());
        EXPECT_TRUE(log.contains(row.line));
        EXPECT_EQ(gsVrmHandle.ulSmmInit.load(), 0u);
        EXPECT_EQ(gsVrmHandle.ulDataSem.load(), 0u);
        EXPECT_EQ(VRM_SMM_Deinit(), 0u);
        leaks.expectNothingLeft();
    }
    for (u32 nth : {1u, 2u}) {
        SCOPED_TRACE(nth == 1 ? "still timer" : "still-trick timer");
        OsLeakCheck leaks;
        LogCapture log;
        gTestThread = std::this_thread::get_id();
        gTimersSeen.store(0);
        gFailTimer.store(nth);
        EXPECT_EQ(VRM_SMM_Init(), 1u);
        gFailTimer.store(0);
        EXPECT_TRUE(log.contains("VRM_SMM_Init(): OS_TimerCreate() API Failed "));
        EXPECT_EQ(VRM_SMM_Deinit(), 0u);
        leaks.expectNothingLeft();
    }
    // And a start after them works.
    SmmRig rig;
    EXPECT_EQ(gsVrmHandle.ulSmmInit.load(), 1u);
}

TEST(VrmSmmTask, ManyStartsAndStopsLeaveNothing) {
    OsLeakCheck leaks;
    for (int i = 0; i < 200; ++i) {
        SmmRig rig;
        ASSERT_EQ(VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_CELL_END), 0u);
        ASSERT_EQ(VRM_SMM_PostMsg(VRM_MSG_SRC_UOP, VRM_MSG_PG_THUMBNAIL,
                                  reinterpret_cast<uintptr_t>(OS_MemAlloc(sizeof(tagVRM_THUMBNAIL_REQUEST)))),
                  0u);
    }
    leaks.expectNothingLeft();
}

}  // namespace
