// Callbacks posting from other OS tasks while "NavTask" runs, and the
// teardown racing them: nothing hangs, nothing is left, and no callback
// touches the queue or the NAV-pack lock after they are gone.
#include <gtest/gtest.h>

#include <atomic>

#include "dvd_app_rig.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"

namespace {

struct Poster {
    std::atomic<bool> stop{false};
    std::atomic<u32> calls{0};
    static u32 Run(void* self) {
        auto* p = static_cast<Poster*>(self);
        tagPE_CONSUMER_EVENT_DECODE_DONE done{1, 0};
        while (!p->stop.load()) {
            dvdPEEventCallback(nullptr, PE_EVENT_DECODE_DONE, &done);
            dvdDREventCallback(nullptr, DR_EVENT_ERROR, nullptr);
            ++p->calls;
            OS_TaskDelayMsec(1);
        }
        return 0;
    }
};

TEST(DvdAppCallbackThreads, PostsWhileTheTaskRunsAndTheTeardownRacesThem) {
    OsLeakCheck leaks;
    {
        dvdapp_test::StatusRecorder status;
        dvdapp_test::EngineHandles engine;
        ASSERT_EQ(DvdAppInitialize(nullptr, engine.dr, engine.pe), 0);
        Poster posters[3];
        u32 tasks[3];
        for (u32 i = 0; i < 3; ++i)
            tasks[i] = OS_TaskSpawnParam("Poster", 100, 65536, &Poster::Run, &posters[i]);
        while (posters[0].calls.load() < 20) OS_TaskDelayMsec(1);
        EXPECT_EQ(DvdAppUnInitialize(), 0);
        for (u32 i = 0; i < 3; ++i) {
            posters[i].stop = true;
            OS_TaskJoin(tasks[i]);
            OS_TaskDelete(tasks[i]);
        }
        EXPECT_EQ(queue_nav.load(), 0u);
        EXPECT_EQ(nvpck_sem.load(), 0u);
    }
    fKillNavTasks = 0;
    leaks.expectNothingLeft();
}

}  // namespace
