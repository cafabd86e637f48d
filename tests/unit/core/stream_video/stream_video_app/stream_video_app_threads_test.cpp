// The navigator's task on the real clock against host threads that query
// and command it and engine threads that raise its callbacks, and stop
// while queries are in flight: every caller comes back, and nothing of the
// OS layer is left.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "pe/pe_app/pe_events.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "recorders/os_leak_check.h"
#include "runtime/attached_thread.h"
#include "runtime/wait_until.h"
#include "stream_video_probe.h"
#include "usrapi/usrapi.h"

namespace {

using Probe = StreamVideoAppProbe;

// Five threads share one app: three query it, one posts play and stop, and one raises engine
// callbacks. The test thread waits until the task has answered 30 times, stops the app under that
// load and only then tells the threads to end, so calls also reach a stopped task.
TEST(StreamVideoAppThreads, QueriesCommandsAndCallbacksAgainstTheTaskThenStop) {
    ASSERT_EQ(UsrInitialize(), 0);
    // Declared outside the inner block, so the app, the playlist and the threads are all destroyed
    // before the check at the end.
    OsLeakCheck leaks;
    {
        StreamingPlaylist playlist;
        playlist.addItem("file:///none.mp4", STREAMING_MEDIA_MP4);
        StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, &playlist);
        ASSERT_EQ(app.start(), 0);
        // The threads use this flag and the counter by reference, so both must be declared before
        // the vector that owns the threads.
        std::atomic<bool> stopping{false};
        std::atomic<u32> answered{0};
        std::vector<std::unique_ptr<AttachedThread>> threads;
        for (int i = 0; i < 3; ++i) {
            threads.push_back(std::make_unique<AttachedThread>("host query", [&] {
                while (!stopping.load()) {
                    // The outputs are marked afresh in each round, so a value left by the previous
                    // round cannot pass for an answer.
                    u32 rate = 0xDEAD, state = 0xDEAD, items = 0xDEAD;
                    app.getPlayRate(&rate);
                    app.getState(&state);
                    app.getNumPlayItems(&items);
                    std::string uri;
                    app.getCurrentURI(&uri);
                    // Answered, the default of a full queue, or untouched once stopped.
                    EXPECT_TRUE(rate == 1000 || rate == 0xDEAD) << rate;
                    // Only a query that the task ran gives 1, the length of the playlist. A full
                    // queue gives 0 and a stopped task leaves 0xDEAD, so neither is counted.
                    if (items == 1) answered.fetch_add(1);
                    (void)OS_TaskDelayMsec(1);
                }
            }));
        }
        threads.push_back(std::make_unique<AttachedThread>("host command", [&] {
            while (!stopping.load()) {
                (void)app.command(ZEBU_COMMAND_PLAY, 0);
                (void)app.command(ZEBU_COMMAND_STOP, 0);
                (void)OS_TaskDelayMsec(1);
            }
        }));
        threads.push_back(std::make_unique<AttachedThread>("engine events", [&] {
            tagPE_ISTREAMCTRL_PTS_RECORD pts{};
            _tagPE_ICONFIGURE_MEDIA_STREAM_INFO header{};
            header.mediaFormat = ZEBU_REPACKAGED_MEDIA_MPEG_9;
            tagPE_EVENT_STREAM_NOTICE notice{3, nullptr};
            // Counting from 1 makes the stamps 1500, 3000 and so on. A stamp of 0 would not move
            // the position.
            for (u32 i = 1; !stopping.load(); ++i) {
                pts.pts = i * 1500;
                (void)app.peEvent(PE_EVENT_PTS, &pts);
                (void)app.peEvent(PE_EVENT_PRES_START, nullptr);
                (void)app.peEvent(PE_EVENT_DECODE_DONE, nullptr);
                (void)app.peEvent(PE_EVENT_MEDIA_HEADER, &header);
                (void)app.peEvent(PE_EVENT_STREAM_NOTICE, &notice);
                (void)app.peEvent(PE_EVENT_END_OF_STREAM, nullptr);
                (void)app.drEvent(DR_EVENT_ERROR, nullptr);
                app.vsyncTimerExpired();
                (void)OS_TaskDelayMsec(1);
            }
        }));
        EXPECT_TRUE(WaitUntil([&] { return answered.load() >= 30; }, 20000));
        // The stop comes before the flag is set. The other way round, the threads could finish
        // first and no call would be in flight during the stop.
        EXPECT_EQ(app.stop(), 0);
        EXPECT_FALSE(app.running());
        stopping.store(true);
        // Clearing the vector waits for the threads to end, so a caller still blocked in a query
        // would hang the test here.
        threads.clear();
        EXPECT_GT(answered.load(), 0u);
    }
    leaks.expectNothingLeft();
    (void)UsrUninitialize();
}

// Stop while several callers wait on their queries: each wakes, with its
// output untouched when its query never ran.
TEST(StreamVideoAppThreads, StopWakesEveryWaitingQuery) {
    OsLeakCheck leaks;
    {
        StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(app.start(), 0);
        std::atomic<int> returned{0};
        std::vector<std::unique_ptr<AttachedThread>> threads;
        for (int i = 0; i < 8; ++i) {
            threads.push_back(std::make_unique<AttachedThread>("host query", [&] {
                for (int n = 0; n < 50; ++n) {
                    u32 out = 0xDEAD;
                    // The value is not checked, since it depends on whether the query ran before
                    // the stop. What matters is that the call returns.
                    app.getShuffleMode(&out);
                    (void)OS_TaskDelayMsec(1);
                }
                returned.fetch_add(1);
            }));
        }
        EXPECT_EQ(app.stop(), 0);
        threads.clear();
        // A thread counts itself only after all 50 of its calls have returned, so 8 means that no
        // query stayed blocked.
        EXPECT_EQ(returned.load(), 8);
    }
    leaks.expectNothingLeft();
}

}  // namespace
