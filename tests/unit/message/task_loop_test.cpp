#include "message/task_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "util/log.h"

namespace {

enum : u32 { kWork = 1, kSlow = 2, kExit = 3, kAnswer = 4, kUnknown = 9 };

struct Msg {
    u32 code;
    u32 value;
    u32 semaphore;
};

u32 SemaphoreOf(const Msg& m) { return m.semaphore; }

void Post(u32 queue, Msg m) {
    ASSERT_EQ(OS_MsgQSend(queue, &m, sizeof m, OS_NO_WAIT, OS_MSG_PRI_NORMAL), OS_OK);
}

// A task running one loop over its own queue; the handler keeps what it saw.
class LoopTask {
public:
    explicit LoopTask(TaskLoopPolicy policy = {}, u32 depth = 8) : policy_(policy) {
        queue = OS_MsgQCreate(depth, sizeof(Msg), 0);
    }
    ~LoopTask() {
        join();
        OS_MsgQDelete(queue);
    }
    void start() { task_ = OS_TaskSpawnParam("TestLoopTask", 128, 16384, &LoopTask::Body, this, 0); }
    void join() {
        if (!task_) return;
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
        task_ = 0;
    }

    u32 queue = 0;
    std::vector<u32> seen;  // read after the join
    LoopEnd end = LoopEnd::Handler;

private:
    static u32 Body(void* self) {
        auto* t = static_cast<LoopTask*>(self);
        TaskLoop<Msg> loop(t->queue, t->policy_, SemaphoreOf);
        t->end = loop.Run([t](const Msg& m, TaskReply& reply) {
            t->seen.push_back(m.value);
            switch (m.code) {
                case kSlow:
                    (void)OS_TaskDelayMsec(50);  // senders pile up behind it
                    return LoopStep::Next;
                case kAnswer:
                    reply.Complete(static_cast<i32>(m.value));
                    reply.Complete(99);  // a second answer is ignored
                    return LoopStep::Next;
                case kExit:
                    return LoopStep::End;
                default:
                    return LoopStep::Next;
            }
        });
        return 0;
    }

    TaskLoopPolicy policy_;
    u32 task_ = 0;
};

// An OS task that posts one message with a reply semaphore and waits for it.
class WaitingSender {
public:
    WaitingSender(u32 queue, Msg m) : queue_(queue), msg_(m) {
        msg_.semaphore = OS_SemBCreate(0, 0);
        task_ = OS_TaskSpawnParam("TestWaitingSender", 128, 16384, &WaitingSender::Body, this, 0);
    }
    ~WaitingSender() { finish(); }
    // Joins the sender; its result is then final.
    i32 finish() {
        if (task_) {
            OS_TaskJoin(task_);
            OS_TaskDelete(task_);
            task_ = 0;
            // A second give of the loop would leave the semaphore signalled.
            again_ = OS_SemTakeMsec(msg_.semaphore, 0) == OS_OK;
            OS_SemDelete(msg_.semaphore);
        }
        return result_;
    }
    bool givenAgain() const { return again_; }

private:
    static u32 Body(void* self) {
        auto* s = static_cast<WaitingSender*>(self);
        if (OS_MsgQSend(s->queue_, &s->msg_, sizeof s->msg_, OS_WAIT_FOREVER, OS_MSG_PRI_NORMAL) != OS_OK)
            return 0;
        s->result_ = TaskReplyWait(s->msg_.semaphore);
        return 0;
    }

    u32 queue_;
    Msg msg_;
    u32 task_ = 0;
    i32 result_ = 1;  // neither answer: the sender never woke
    bool again_ = false;
};

class TaskLoopTest : public ::testing::Test {
protected:
    void TearDown() override { leaks_.expectNothingLeft(); }
    OsLeakCheck leaks_;
};

TEST_F(TaskLoopTest, HandlersRunInPostingOrderOnTheTask) {
    LoopTask t;
    for (u32 v : {10u, 11u, 12u}) Post(t.queue, {kWork, v, 0});
    Post(t.queue, {kExit, 13, 0});
    Post(t.queue, {kWork, 14, 0});  // behind the exit: never handled
    t.start();
    t.join();
    EXPECT_EQ(t.seen, (std::vector<u32>{10, 11, 12, 13}));
    EXPECT_EQ(t.end, LoopEnd::Handler);
    EXPECT_EQ(OS_MsgQNumMsgs(t.queue), 0) << "what was behind the exit is drained unrun";
}

TEST_F(TaskLoopTest, ExitDrainsAndWakesEveryWaitingSenderWithStopped) {
    LoopTask t;
    t.start();
    Post(t.queue, {kSlow, 1, 0});
    (void)OS_TaskDelayMsec(1);  // the task is inside the slow handler
    WaitingSender ran(t.queue, {kWork, 2, 0});
    (void)OS_TaskDelayMsec(1);
    Post(t.queue, {kExit, 3, 0});
    (void)OS_TaskDelayMsec(1);
    std::vector<WaitingSender*> late;
    for (u32 v : {4u, 5u, 6u}) {
        late.push_back(new WaitingSender(t.queue, {kWork, v, 0}));
        (void)OS_TaskDelayMsec(1);
    }
    t.join();
    EXPECT_EQ(t.seen, (std::vector<u32>{1, 2, 3}));
    EXPECT_EQ(ran.finish(), kTaskReplyDone);
    for (WaitingSender* s : late) {
        EXPECT_EQ(s->finish(), kTaskReplyStopped);
        EXPECT_FALSE(s->givenAgain());
        delete s;
    }
    EXPECT_EQ(OS_MsgQNumMsgs(t.queue), 0);
}

// A drain takes what is queued in order and says what ended it: an empty
// queue, or a queue that is gone.
TEST_F(TaskLoopTest, ADrainTakesWhatIsQueuedAndGivesTheStatusThatEndedIt) {
    const u32 queue = OS_MsgQCreate(4, sizeof(Msg), 0);
    ASSERT_NE(queue, 0u);
    for (u32 v : {7u, 8u}) Post(queue, {kWork, v, 0});
    TaskLoop<Msg> loop(queue, TaskLoopPolicy{});
    std::vector<u32> taken;
    int status = OS_OK;
    EXPECT_EQ(loop.Drain([&taken](const Msg& m) { taken.push_back(m.value); }, &status), 2u);
    EXPECT_EQ(taken, (std::vector<u32>{7, 8}));
    EXPECT_EQ(status, OS_TIMEOUT);
    ASSERT_EQ(OS_MsgQDelete(queue), OS_OK);
    EXPECT_EQ(loop.Drain([](const Msg&) {}, &status), 0u);
    EXPECT_NE(status, OS_OK);
    EXPECT_NE(status, OS_TIMEOUT);
}

TEST_F(TaskLoopTest, AReplyIsDeliveredOnceWithTheHandlersResult) {
    LoopTask t;
    t.start();
    WaitingSender answered(t.queue, {kAnswer, 42, 0});
    WaitingSender plain(t.queue, {kWork, 7, 0});
    EXPECT_EQ(answered.finish(), 42);
    EXPECT_FALSE(answered.givenAgain()) << "neither the second Complete nor the loop gave it again";
    EXPECT_EQ(plain.finish(), kTaskReplyDone);
    EXPECT_FALSE(plain.givenAgain());
    Post(t.queue, {kExit, 0, 0});
}

void LogReceiveFailure(int) { AppLog("TestLoop: receive FAILED"); }

// A queue deleted under the loop fails every receive from then on.
TEST_F(TaskLoopTest, ABrokenQueueEndsTheLoopUnderEveryPolicyAndTheJoinReturns) {
    struct Case {
        ReceiveFailure onFailure;
        u32 retryMsec;
        LoopEnd end;
        size_t failuresLogged;
    };
    const Case cases[] = {
        {ReceiveFailure::End, 0, LoopEnd::Queue, 1},
        {ReceiveFailure::GoOn, 0, LoopEnd::BrokenQueue, 5},
        {ReceiveFailure::Retry, 100, LoopEnd::BrokenQueue, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.onFailure));
        LogCapture log;
        LoopTask t({.name = "TestLoop",
                    .onFailure = c.onFailure,
                    .logFailure = LogReceiveFailure,
                    .retryMsec = c.retryMsec,
                    .failureLimit = 5});
        const u32 queue = t.queue;
        const u64 before = OS_GetTicks64();
        t.start();
        (void)OS_TaskDelayMsec(1);
        OS_MsgQDelete(queue);
        t.queue = 0;
        t.join();
        EXPECT_EQ(t.end, c.end);
        EXPECT_EQ(log.count("TestLoop: receive FAILED"), c.failuresLogged);
        EXPECT_EQ(log.contains("TestLoop: queue failed 5 times in a row, task ends"),
                  c.end == LoopEnd::BrokenQueue);
        if (c.onFailure == ReceiveFailure::Retry) {
            EXPECT_GE(OS_GetTicks64() - before, u64{4} * 100 * OS_GetTickRate() / 1000)
                << "pauses between tries";
        }
    }
}

TEST_F(TaskLoopTest, TimeoutHandlerFiresOnTheVirtualClock) {
    const u32 queue = OS_MsgQCreate(4, sizeof(Msg), 0);
    Post(queue, {kWork, 1, 0});
    std::vector<u64> fired;
    std::vector<u32> seen;
    const u64 start = OS_GetTicks64();
    TaskLoop<Msg> loop(queue, {});
    const LoopEnd end =
        loop.Run([&](const Msg& m) { seen.push_back(m.value); },
                 [] {
                     return ReceiveStep{static_cast<i32>(OS_GetTickRate() / 10), ReceiveFailure::End};
                 },
                 [&] {
                     fired.push_back((OS_GetTicks64() - start) * 1000 / OS_GetTickRate());
                     return fired.size() == 3 ? LoopStep::End : LoopStep::Next;
                 });
    OS_MsgQDelete(queue);
    EXPECT_EQ(end, LoopEnd::Handler);
    EXPECT_EQ(seen, std::vector<u32>{1});
    EXPECT_EQ(fired, (std::vector<u64>{100, 200, 300})) << "one wait of 100 ms per receive, in virtual time";
}

TEST_F(TaskLoopTest, FindHandlerReadsTheTasksMessageList) {
    using Handler = u32 (*)();
    static constexpr HandlerRow<u32, Handler> kRows[] = {
        {kWork, [] { return 1u; }},
        {kExit, [] { return 3u; }},
    };
    ASSERT_NE(FindHandler(kRows, u32{kExit}), nullptr);
    EXPECT_EQ((*FindHandler(kRows, u32{kExit}))(), 3u);
    EXPECT_EQ(FindHandler(kRows, u32{kUnknown}), nullptr);
}

}  // namespace
