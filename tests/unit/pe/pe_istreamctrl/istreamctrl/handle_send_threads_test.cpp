// The command transport on the real clock: callers on their own threads
// racing for messages and reply semaphores, against the real command task and
// against a responder that answers out of order.
#include <gtest/gtest.h>

#include <memory>

#include "handle_fixture.h"
#include "recorders/os_leak_check.h"

namespace {

using strm_test::BareHandle;
using strm_test::Caller;
using strm_test::EngineTask;
using strm_test::FakePe;
using strm_test::Responder;

std::vector<std::unique_ptr<Caller>> StartCallers(tagISTREAMCTRLHANDLE* h, u32 count, u32 code) {
    std::vector<std::unique_ptr<Caller>> callers;
    for (u32 i = 0; i < count; ++i) {
        auto caller = std::make_unique<Caller>();
        caller->h = h;
        caller->code = code;
        caller->a1 = 1000 + i;
        caller->Start("TestCaller");
        callers.push_back(std::move(caller));
    }
    return callers;
}

// Up to ten callers at once, answered out of order, over many rounds: none
// ever reads another's answer or an answer that was not written.
TEST(SendThreads, OutOfOrderAnswersReachTheirOwnCallers) {
    OsLeakCheck leaks;
    {
        FakePe pe;
        BareHandle bare(&pe.pe);
        for (u32 round = 0; round < 30; ++round) {
            const u32 count = 8 + round % 3;  // 8, 9 and 10 callers
            std::vector<std::unique_ptr<Caller>> callers;
            {
                Responder responder(bare.h, count, count);
                callers = StartCallers(bare.h, count, 100);
                for (auto& caller : callers) caller->Join();
            }
            for (const auto& caller : callers)
                ASSERT_EQ(caller->answer.load(), static_cast<u32>(Responder::Expected(caller->a1)))
                    << "round " << round << ", caller " << caller->a1;
        }
    }
    leaks.expectNothingLeft();
}

// The real command task: twelve callers at once, each asking for the engine
// state into its own word, all answered; then command 0 ends the task.
TEST(SendThreads, CommandTaskAnswersEveryConcurrentCaller) {
    OsLeakCheck leaks;
    {
        FakePe pe;
        BareHandle bare(&pe.pe);
        bare.h->EngineState = PE_ENGINE_STATE_READY;
        EngineTask engine(bare.h);
        for (u32 round = 0; round < 10; ++round) {
            auto callers = StartCallers(bare.h, 12, 70);  // picture-in-picture mode a1: always accepted
            for (auto& caller : callers) caller->Join();
            for (const auto& caller : callers)
                ASSERT_EQ(caller->answer.load(), 0u) << "caller " << caller->a1;
        }
        engine.Stop();
        EXPECT_EQ(bare.h->replyReserved, 0u);
    }
    leaks.expectNothingLeft();
}

}  // namespace
