// The command transport on the virtual clock: message contents, the rotation
// of the reply semaphores, and that every synchronous caller gets its own
// command's result however many wait at once.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "handle_fixture.h"
#include "recorders/os_leak_check.h"

namespace {

using strm_test::BareHandle;
using strm_test::Caller;
using strm_test::FakePe;
using strm_test::Responder;

class SendTest : public ::testing::Test {
protected:
    void SetUp() override {
        leaks_ = std::make_unique<OsLeakCheck>();
        pe_ = std::make_unique<FakePe>();
        bare_ = std::make_unique<BareHandle>(&pe_->pe);
        h = bare_->h;
    }
    void TearDown() override {
        bare_.reset();
        pe_.reset();
        leaks_->expectNothingLeft();
    }
    std::unique_ptr<OsLeakCheck> leaks_;
    std::unique_ptr<FakePe> pe_;
    std::unique_ptr<BareHandle> bare_;
    tagISTREAMCTRLHANDLE* h = nullptr;
};

TEST_F(SendTest, AsynchronousCommandCarriesItsWordsAndNoReply) {
    for (u32 wait : {0u, 2u}) {  // anything but 1 is asynchronous
        const uintptr_t pointer = reinterpret_cast<uintptr_t>(&wait);
        EXPECT_EQ(peiStrmSendCommand(h, 45, pointer, 2, 3, 4, 5, 0xFFFFFFFFu, wait), 0u);
        u8* raw = nullptr;
        const tagPE_ISTREAMCTRL_CMD cmd = bare_->Take(&raw);
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(cmd.code, 45u);
        EXPECT_EQ(cmd.semReply, 0u);
        EXPECT_EQ(cmd.pResult, nullptr);
        EXPECT_EQ(cmd.a1, pointer) << "a pointer argument travels whole";
        EXPECT_EQ(cmd.a2, 2u);
        EXPECT_EQ(cmd.a5, 5u);
        EXPECT_EQ(cmd.a6, 0xFFFFFFFFu);
        bare_->Release(raw);
    }
}

// The index advances with every command, asynchronous ones included; the
// first after 0 is 1, and after 8 it wraps to 0.
TEST_F(SendTest, ReplyIndexRotatesOverTheNineSemaphores) {
    peiStrmReplyIndex = 0;
    const std::array<u8, 10> expected{1, 2, 3, 4, 5, 6, 7, 8, 0, 1};
    for (u8 want : expected) {
        EXPECT_EQ(peiStrmSendCommand(h, 42, 0, 0, 0, 0, 0, 0, 0), 0u);
        EXPECT_EQ(peiStrmReplyIndex.load(), want);
        u8* raw = nullptr;
        (void)bare_->Take(&raw);
        bare_->Release(raw);
    }
}

// A synchronous command names the semaphore of the advanced index and the
// caller's result word, and returns what the task wrote there.
TEST_F(SendTest, SynchronousCommandWaitsOnTheChosenSemaphoreForItsResult) {
    peiStrmReplyIndex = 4;
    Caller caller;
    caller.h = h;
    caller.code = 42;
    caller.Start("TestCaller");
    u8* raw = nullptr;
    tagPE_ISTREAMCTRL_CMD cmd{};
    while (!(cmd = bare_->Take(&raw), raw)) OS_TaskDelayMsec(1);
    EXPECT_EQ(bare_->ReplyIndexOf(cmd.semReply), 5);
    ASSERT_NE(cmd.pResult, nullptr);
    EXPECT_EQ(*cmd.pResult, 0) << "the result word starts at 0";
    *cmd.pResult = static_cast<i32>(PE_INVALID_STATE);
    OS_SemGive(cmd.semReply);
    bare_->Release(raw);
    caller.Join();
    EXPECT_EQ(caller.answer.load(), PE_INVALID_STATE);
}

struct CrowdCase {
    const char* name;
    u32 callers;
    u32 batch;  // most commands the responder collects before answering them, last first
};

class CrowdTest : public SendTest, public ::testing::WithParamInterface<CrowdCase> {};

// Eight callers fit the eight messages and the nine semaphores; a tenth
// arrives while nine are still waiting for their answers, so it must wait
// for a semaphore of its own instead of sharing the first caller's.
TEST_P(CrowdTest, EveryCallerGetsItsOwnResult) {
    const CrowdCase& c = GetParam();
    std::vector<std::unique_ptr<Caller>> callers;
    {
        Responder responder(h, c.callers, c.batch);
        for (u32 i = 0; i < c.callers; ++i) {
            auto caller = std::make_unique<Caller>();
            caller->h = h;
            caller->a1 = 100 + i;
            caller->Start("TestCaller");
            callers.push_back(std::move(caller));
        }
        for (auto& caller : callers) caller->Join();
    }
    for (const auto& caller : callers)
        EXPECT_EQ(caller->answer.load(), static_cast<u32>(Responder::Expected(caller->a1)))
            << "caller " << caller->a1;
    EXPECT_EQ(h->replyReserved, 0u) << "every semaphore is free again";
}

INSTANTIATE_TEST_SUITE_P(Transport, CrowdTest,
                         ::testing::Values(CrowdCase{"EightAtOnce", 8, 8}, CrowdCase{"NineAtOnce", 9, 9},
                                           CrowdCase{"TenthWaitsForAFreeSemaphore", 10, 10},
                                           CrowdCase{"ManyInWaves", 25, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

// A caller whose command was dropped with the handle (its semaphore deleted)
// is told so instead of reading an unwritten result as success.
TEST_F(SendTest, DroppedCommandIsAFailure) {
    Caller caller;
    caller.h = h;
    caller.Start("TestCaller");
    u8* raw = nullptr;
    tagPE_ISTREAMCTRL_CMD cmd{};
    while (!(cmd = bare_->Take(&raw), raw)) OS_TaskDelayMsec(1);
    bare_->Release(raw);
    const int index = bare_->ReplyIndexOf(cmd.semReply);
    ASSERT_GE(index, 0);
    OS_SemDelete(h->semReply[index]);
    h->semReply[index] = OS_SemBCreate(0, 0);  // the fixture deletes it later
    caller.Join();
    EXPECT_EQ(caller.answer.load(), PE_FAILURE);
}

// A caller waiting for a free reply semaphore when the handle goes away
// (streams first, then the semaphores, as the deletion releases them) gets
// PE_FAILURE and touches nothing of the handle; it takes no message before
// it has a reply semaphore.
TEST_F(SendTest, CallerWaitingForAReplySemaphoreGivesUpWhenTheHandleGoes) {
    for (u32 i = 0; i < PE_ISTREAMCTRL_REPLY_SEMAPHORES; ++i)  // every reply semaphore owned
        ASSERT_EQ(OS_SemTakeTrack(h->semReplyFree, OS_NO_WAIT, __FILE__, __LINE__), 0);
    Caller caller;
    caller.h = h;
    caller.Start("TestCaller");
    OS_TaskDelayMsec(5);
    EXPECT_EQ(OS_MsgQNumMsgs(h->pCmdStream->freeList_), static_cast<int>(PE_ISTREAMCTRL_CMD_DEPTH))
        << "it waits holding no message";
    StreamTearDown(h->pCmdStream, h->pCmdStreamMemory);
    h->pCmdStream = nullptr;
    h->pCmdStreamMemory = nullptr;
    OS_SemDelete(h->semReplyFree);
    caller.Join();
    EXPECT_EQ(caller.answer.load(), PE_FAILURE);
    h->semReplyFree =
        OS_SemCCreateNamed(0, PE_ISTREAMCTRL_REPLY_SEMAPHORES, "PEReplyFree");  // for the fixture
}

TEST_F(SendTest, NoHandleOrStreamIsAFailure) {
    EXPECT_EQ(peiStrmSendCommand(nullptr, 42, 0, 0, 0, 0, 0, 0, 1), PE_FAILURE);
    cStream* stream = h->pCmdStream;
    h->pCmdStream = nullptr;
    EXPECT_EQ(peiStrmSendCommand(h, 42, 0, 0, 0, 0, 0, 0, 0), PE_FAILURE);
    h->pCmdStream = stream;
}

}  // namespace
