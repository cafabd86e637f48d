// Stopping the two stream-control tasks while every "PE_CALLBACK" message is
// in use and another taker waits for the next free one.
#include <atomic>

#include "config_fixture.h"

namespace ctrl2_test {
namespace {

constexpr u32 kRateReset = 9;  // the relay pauses 50 ms while handling it
constexpr u32 kNothing = 7;

// Takes the next free message of a stream, as a decoder callback or a caller
// would, and keeps it until the tasks are stopped (or a second has passed).
struct Taker {
    cStream* stream = nullptr;
    std::atomic<bool> tasksStopped{false};
    std::atomic<bool> keptUntilStopped{false};

    static u32 Run(void* argument) {
        auto* self = static_cast<Taker*>(argument);
        u8* message = self->stream->GetMsg(OS_WAIT_FOREVER);
        for (int i = 0; i < 100 && !self->tasksStopped; ++i) (void)OS_TaskDelayMsec(10);
        self->keptUntilStopped = self->tasksStopped.load();
        if (message) self->stream->ReleaseMsg(message);
        return 0;
    }
};

using KillTasks = StrmFixture;

TEST_F(KillTasks, EndsWithoutAFreeCallbackMessage) {
    PostRelay({kRateReset});
    (void)OS_TaskDelayMsec(10);  // the relay is inside that event now
    ASSERT_EQ(FreeCallbackMessages(), PE_ISTREAMCTRL_CALLBACK_DEPTH - 1);
    while (FreeCallbackMessages() > 0) PostRelay({kNothing});
    Taker taker;
    taker.stream = h->pCallbackStream;
    const u32 task = OS_TaskSpawnParam("taker", 128, 32768, &Taker::Run, &taker, 0);
    ASSERT_TRUE(task != 0 && task != OS_INVALID_HANDLE);
    (void)OS_TaskDelayMsec(1);  // the taker waits first

    // The message the relay frees goes to the taker; the relay then sees the
    // exit flag on its own.
    EXPECT_EQ(peiStrmKillTasks(h), PE_SUCCESS);
    taker.tasksStopped = true;
    EXPECT_EQ(h->hCmdTask, 0u);
    EXPECT_EQ(h->hEventTask, 0u);
    (void)OS_TaskJoin(task);
    (void)OS_TaskDelete(task);
    EXPECT_TRUE(taker.keptUntilStopped.load());
}

}  // namespace
}  // namespace ctrl2_test
