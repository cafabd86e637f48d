// The task loop's replies with senders on several threads at once: each
// sender reads the answer to its own message, never another's.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "message/task_loop.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"

namespace {

struct Msg {
    u32 value;
    u32 semaphore;
};

constexpr u32 kSenders = 6;
constexpr u32 kEach = 50;
constexpr u32 kExit = 0xFFFFFFFF;

struct Shared {
    u32 queue = 0;
    std::atomic<u32> wrong{0};
    std::atomic<u32> answered{0};
};

struct SenderArg {
    Shared* shared;
    u32 first;
};

u32 LoopBody(void* arg) {
    auto* shared = static_cast<Shared*>(arg);
    TaskLoop<Msg> loop(shared->queue, {.name = "TestLoop"}, [](const Msg& m) { return m.semaphore; });
    (void)loop.Run([](const Msg& m, TaskReply& reply) {
        if (m.value == kExit) return LoopStep::End;
        reply.Complete(static_cast<i32>(m.value));
        return LoopStep::Next;
    });
    return 0;
}

u32 SenderBody(void* arg) {
    auto* a = static_cast<SenderArg*>(arg);
    const u32 semaphore = OS_SemBCreate(0, 0);
    for (u32 v = a->first; v < a->first + kEach; ++v) {
        const Msg m{v, semaphore};
        if (OS_MsgQSend(a->shared->queue, &m, sizeof m, OS_WAIT_FOREVER, OS_MSG_PRI_NORMAL) != OS_OK) break;
        if (TaskReplyWait(semaphore) != static_cast<i32>(v)) ++a->shared->wrong;
        ++a->shared->answered;
    }
    OS_SemDelete(semaphore);
    return 0;
}

TEST(TaskLoopThreads, EverySenderReadsTheAnswerToItsOwnMessage) {
    OsLeakCheck leaks;
    Shared shared;
    shared.queue = OS_MsgQCreate(4, sizeof(Msg), 0);
    const u32 loop = OS_TaskSpawnParam("TestLoop", 128, 16384, LoopBody, &shared, 0);
    std::vector<SenderArg> args;
    for (u32 s = 0; s < kSenders; ++s) args.push_back({&shared, 1 + s * kEach});
    std::vector<u32> senders;
    for (SenderArg& a : args)
        senders.push_back(OS_TaskSpawnParam("TestSender", 128, 16384, SenderBody, &a, 0));
    for (u32 t : senders) {
        EXPECT_EQ(OS_TaskJoin(t), 0);
        OS_TaskDelete(t);
    }
    const Msg exit{kExit, 0};
    ASSERT_EQ(OS_MsgQSend(shared.queue, &exit, sizeof exit, OS_WAIT_FOREVER, OS_MSG_PRI_NORMAL), OS_OK);
    EXPECT_EQ(OS_TaskJoin(loop), 0);
    OS_TaskDelete(loop);
    OS_MsgQDelete(shared.queue);
    EXPECT_EQ(shared.answered.load(), kSenders * kEach);
    EXPECT_EQ(shared.wrong.load(), 0u);
    leaks.expectNothingLeft();
}

}  // namespace
