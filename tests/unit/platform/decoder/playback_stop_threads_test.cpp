// A playback channel stopped while a feeder keeps it busy and its callback
// runs on the platform's task, on the real clock: once stop has returned the
// callback's context is freed, as the engine frees its consumer, and no call
// may touch it afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "decode_harness.h"
#include "recorders/os_leak_check.h"

using namespace harness;

namespace {

struct Context {
    std::atomic<u32> calls{0};
    std::atomic<bool> stopped{false};
    std::atomic<u32> lateCalls{0};  // calls that began after stop returned
    static void Done(void* c) {
        auto* self = static_cast<Context*>(c);
        if (self->stopped.load()) ++self->lateCalls;
        ++self->calls;
        OS_TaskDelay(100);  // a moment inside, through the OS
    }
};

struct FeedTask {
    bdvd_playback* playback = nullptr;
    std::atomic<bool> quit{false};
    std::vector<u8> bytes = std::vector<u8>(512, 0);
    static u32 Run(void* self) {
        auto* me = static_cast<FeedTask*>(self);
        while (!me->quit.load()) {
            (void)bdvd_playback_add_buffer(me->playback, me->bytes.data(), 512);
            OS_TaskDelayMsec(1);
        }
        OS_TaskExit();
        return 0;
    }
};

TEST(PlaybackStopThreads, NoCallbackRunsOnceStopHasReturned) {
    OsLeakCheck leaks;
    {
        Platform platform(Pacing::Free);
        const bdvd_playback_open_settings s{{0, 0}, 4, bdvd_playback_stream_type_elementary};
        bdvd_playback* p = bdvd_playback_open(1, &s);
        ASSERT_NE(p, nullptr);
        FeedTask feeder;
        feeder.playback = p;
        const u32 task = OS_TaskSpawnParam("test playback feeder", 120, 32768, &FeedTask::Run, &feeder);
        ASSERT_NE(task, OS_INVALID_HANDLE);
        for (int round = 0; round < 50; ++round) {
            auto context = std::make_unique<Context>();
            const bdvd_playback_callback record{&Context::Done, context.get()};
            ASSERT_EQ(bdvd_playback_start(p, &record), bdvd_ok);
            while (context->calls.load() < 3) OS_TaskDelayMsec(1);
            if (round % 2) {
                ASSERT_EQ(bdvd_playback_flush(p), bdvd_ok);
            }
            ASSERT_EQ(bdvd_playback_stop(p), bdvd_ok);
            context->stopped = true;
            if (round % 3 == 0) {
                ASSERT_EQ(bdvd_playback_flush(p), bdvd_ok);
            }
            OS_TaskDelayMsec(2);
            EXPECT_EQ(context->lateCalls.load(), 0u) << "round " << round;
            context.reset();  // a late call would now read freed memory
        }
        feeder.quit = true;
        OS_TaskJoin(task);
        OS_TaskDelete(task);
        EXPECT_EQ(bdvd_playback_close(p), bdvd_ok);
    }
    leaks.expectNothingLeft();
}

}  // namespace
