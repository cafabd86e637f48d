// The stand-in repackager's demuxer task and its caller: a play from a task
// of its own (as the prefetcher's), and stops in the middle of a play, each
// leaving no task or semaphore and every buffer handed back.
#include <gtest/gtest.h>

#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "repackage_rig.h"

using namespace repackage_rig;

namespace {

struct TaskPlay {
    std::string path;
    bool played = false;
    size_t bytes = 0;
    size_t left = 1;
    static u32 Run(void* self) {
        auto* me = static_cast<TaskPlay*>(self);
        {
            Session s(me->path);
            if (s.api && s.api->start(s.api) == 0) me->played = s.player.Play(s.api, me->path);
            me->bytes = s.player.output.size();
            if (s.api) s.api->stop(s.api);
            me->left = s.player.outstanding.size();
        }
        return 0;
    }
};

TEST(RepackageThreads, PlaysFromAnotherTask) {
    OsLeakCheck leaks;
    for (const char* file : {"video/clip.mkv", "video/clip.ts", "damaged/damaged.avi"}) {
        SCOPED_TRACE(file);
        TaskPlay play{Media(file)};
        const u32 task = OS_TaskSpawnParam("repackage caller", 50, 65536, TaskPlay::Run, &play, 0);
        ASSERT_NE(task, 0xFFFFFFFFu);
        ASSERT_EQ(OS_TaskJoin(task), 0);
        OS_TaskDelete(task);
        EXPECT_TRUE(play.played);
        EXPECT_GT(play.bytes, 0u);
        EXPECT_EQ(play.left, 0u);
    }
    leaks.expectNothingLeft();
}

// Stopped after some calls, at each of the points a play passes: before the
// first request, while a request is half answered, while output is waiting.
TEST(RepackageThreads, StopInTheMiddleReturnsEverything) {
    OsLeakCheck leaks;
    for (int stopAfter : {0, 1, 2, 5, 20, 200}) {
        for (bool close : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "after " << stopAfter << " calls, close " << close);
            const std::string path = Media("video/clip.mp4");
            auto* s = new Session(path);
            ASSERT_NE(s->api, nullptr);
            ASSERT_EQ(s->api->start(s->api), 0);
            s->player.takeAtMost = 700;  // output left waiting between calls
            FILE* f = std::fopen(path.c_str(), "rb");
            for (int i = 0; i < stopAfter; ++i) {
                (void)s->api->process(s->api, false);
                if (s->player.pendingRequest) {
                    s->player.pendingRequest = false;
                    void* buf = std::malloc(1000);
                    fseeko(f, s->player.pending.u.input_request.offset, SEEK_SET);
                    const size_t got = std::fread(buf, 1, 1000, f);
                    s->player.outstanding.insert(buf);
                    EXPECT_EQ(s->api->feed(s->api, buf, static_cast<u32>(got), 0), 0);
                }
            }
            std::fclose(f);
            if (!close) {
                EXPECT_EQ(s->api->stop(s->api), 0);
            }
            EXPECT_EQ(s->api->close(s->api), 0);
            s->api = nullptr;
            EXPECT_TRUE(s->player.outstanding.empty());
            delete s;
        }
    }
    leaks.expectNothingLeft();
}

}  // namespace
