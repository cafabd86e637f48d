// Deleting the handle while callers still wait for their commands, on the
// virtual clock: every waiting caller is answered, and the deletion releases
// nothing while a caller may still touch the handle.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "handle_fixture.h"

namespace {

using strm_test::Caller;
using strm_test::Deleter;
using strm_test::GateConsumer;

class DeleteTest : public strm_test::LiveHandleFixture {};

TEST_F(DeleteTest, EveryWaitingCallerIsAnsweredBeforeTheHandleGoes) { DeleteWithEightWaiters(); }

// Two units of semReplyFree taken by the test stand for callers that were
// answered but have not run yet: until they let go of their reply semaphores
// the deletion must not release the handle. Meanwhile a caller that found
// every reply semaphore owned waits for one, holding no message yet.
TEST_F(DeleteTest, DeletionWaitsForCallersStillHoldingAReplySemaphore) {
    tagISTREAMCTRLHANDLE* h = Create();
    ASSERT_NE(h, nullptr);
    auto* gate = new GateConsumer;
    h->consumer[PE_ISTREAMCTRL_INPUT_MAIN] = gate;
    constexpr u32 kSlow = 2;
    for (u32 i = 0; i < kSlow; ++i)
        ASSERT_EQ(OS_SemTakeTrack(h->semReplyFree, OS_NO_WAIT, __FILE__, __LINE__), 0);
    auto running = StartCaller(h, 60, 1);
    gate->WaitEntered();
    std::vector<std::unique_ptr<Caller>> queued;
    for (u32 i = 0; i < PE_ISTREAMCTRL_REPLY_SEMAPHORES - kSlow - 1; ++i)
        queued.push_back(StartCaller(h, 70, 1));
    ASSERT_TRUE(WaitFor([&] { return h->pCmdStream->NumFull() == queued.size(); }));
    auto starved = StartCaller(h, 70, 1);
    OS_TaskDelayMsec(5);
    EXPECT_EQ(OS_MsgQNumMsgs(h->pCmdStream->freeList_), 1) << "it takes no message before a reply semaphore";
    EXPECT_EQ(h->pCmdStream->NumFull(), queued.size());

    Deleter deleter;
    deleter.h = h;
    deleter.Start();
    ASSERT_TRUE(WaitFor([&] { return h->fExit.load() == 1; }));
    gate->Open();
    running->Join();
    EXPECT_EQ(running->answer.load(), 0u);
    for (auto& caller : queued) {
        caller->Join();
        EXPECT_EQ(caller->answer.load(), PE_FAILURE);
    }
    OS_TaskDelayMsec(200);
    ASSERT_FALSE(deleter.done.load()) << "released while callers still held reply semaphores";
    for (u32 i = 0; i < kSlow; ++i) OS_SemGive(h->semReplyFree);
    deleter.Join();
    EXPECT_EQ(deleter.result.load(), 0u);
    starved->Join();
    EXPECT_EQ(starved->answer.load(), PE_FAILURE);
    delete gate;
}

}  // namespace
