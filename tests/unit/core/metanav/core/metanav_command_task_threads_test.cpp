// Host threads share the one-deep command queue: whatever was accepted reaches
// the navigator once, in each sender's order; synchronous requests always get
// through; the presentation-engine count stays balanced.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>

#include "core/metanav/engine/metanav.h"
#include "engine/metanav_env.h"
#include "recording_nav.h"

namespace {

constexpr u32 kSenders = 4;
constexpr u32 kPerSender = 100;

struct Sender {
    cMetaNav* engine = nullptr;
    u32 id = 0;
    std::vector<u32> accepted;  // parameters the engine took, in order
};

u32 SendMany(void* arg) {
    auto* s = static_cast<Sender*>(arg);
    for (u32 i = 0; i < kPerSender; ++i) {
        const u32 parameter = s->id * 1000 + i;
        if (s->engine->CommandHandler(ZEBU_COMMAND_NEXT_CHAPTER, parameter) == 0)
            s->accepted.push_back(parameter);
        if (i % 10 == 0) (void)OS_TaskYield();
    }
    return 0;
}

struct Synchronous {
    cMetaNav* engine = nullptr;
    std::atomic<u32> failures{0};
};

u32 SendDarkAndBack(void* arg) {
    auto* s = static_cast<Synchronous*>(arg);
    for (int i = 0; i < 10; ++i) {
        // Dark from drowsy, then back to drowsy by hand: only the command itself is under test.
        if (s->engine->CommandHandler(ZEBU_COMMAND_DARK, 0) != 0) ++s->failures;
        s->engine->m_PowerState = 4;
    }
    return 0;
}

TEST(MetaNavCommandThreads, AcceptedCommandsArriveOnceInEachSendersOrder) {
    MetaNavEnv env;
    ASSERT_EQ(env.Up(), 0u);
    auto record = RecordingNav::Install(*env.engine());
    env.engine()->m_PowerState = 4;

    std::vector<Sender> senders(kSenders);
    std::vector<u32> tasks;
    for (u32 i = 0; i < kSenders; ++i) {
        senders[i].engine = env.engine();
        senders[i].id = i + 1;
        tasks.push_back(OS_TaskSpawnParam("HostSender", 128, 0x10000, SendMany, &senders[i], 0));
    }
    Synchronous sync;
    sync.engine = env.engine();
    tasks.push_back(OS_TaskSpawnParam("HostDark", 128, 0x10000, SendDarkAndBack, &sync, 0));
    for (u32 t : tasks) {
        ASSERT_NE(t, OS_INVALID_HANDLE);
        ASSERT_EQ(OS_TaskJoin(t), 0);
        OS_TaskDelete(t);
    }
    ASSERT_EQ(DrainCommandTask(*env.engine()), 0u);

    EXPECT_EQ(sync.failures.load(), 0u);
    std::map<u32, std::vector<u32>> arrived;
    size_t total = 0;
    for (const auto& [command, parameter] : record->Commands()) {
        ASSERT_EQ(command, static_cast<u32>(ZEBU_COMMAND_NEXT_CHAPTER));
        arrived[parameter / 1000].push_back(parameter);
        ++total;
    }
    size_t accepted = 0;
    for (const auto& s : senders) {
        EXPECT_EQ(arrived[s.id], s.accepted) << "sender " << s.id;
        accepted += s.accepted.size();
    }
    EXPECT_EQ(total, accepted);
    EXPECT_GT(accepted, 0u);
    EXPECT_EQ(env.CountEvents(USR_EVENT_DARK), 10u);

    env.Down();
    env.ExpectNothingLeft();
}

u32 AcquireRelease(void* arg) {
    auto* engine = static_cast<cMetaNav*>(arg);
    for (int i = 0; i < 1000; ++i) {
        (void)engine->AcquirePE();
        (void)engine->ReleasePE();
        (void)engine->ReleasePE();  // one too many: refused, never below zero
    }
    return 0;
}

TEST(MetaNavCommandThreads, PresentationEngineCountStaysBalanced) {
    cMetaNav engine;
    std::vector<u32> tasks;
    for (int i = 0; i < 4; ++i)
        tasks.push_back(OS_TaskSpawnParam("PeUser", 128, 0x10000, AcquireRelease, &engine, 0));
    for (u32 t : tasks) {
        ASSERT_NE(t, OS_INVALID_HANDLE);
        ASSERT_EQ(OS_TaskJoin(t), 0);
        OS_TaskDelete(t);
    }
    EXPECT_EQ(cMetaNav::m_PERefCount.load(), 0u);
}

}  // namespace
