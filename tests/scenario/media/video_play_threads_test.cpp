// The video navigator in the whole engine on the real clock: items played
// through by the real reader, engine and decoder callbacks while host
// threads query the navigator, then the navigation stopped with queries in
// flight. Every caller comes back and nothing of the OS layer is left.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "runtime/attached_thread.h"
#include "video_scenario.h"

namespace {

using video_scenario::VideoScenario;

class VideoPlayThreads : public VideoScenario {};

TEST_F(VideoPlayThreads, HostQueriesWhileItemsPlayAndWhileTheNavigationStops) {
    Add({"clip.mp4", "clip.mkv"});
    ASSERT_TRUE(Start());
    std::atomic<bool> done{false};
    std::atomic<u32> answered{0};
    std::vector<std::unique_ptr<AttachedThread>> threads;
    for (int i = 0; i < 3; ++i) {
        threads.push_back(std::make_unique<AttachedThread>("host query", [&] {
            // The host's getters hold the adapter for each call, as a stop deletes it.
            while (!done.load()) {
                if (engine().GetNavState() == 2) answered.fetch_add(1);
                (void)engine().GetPlayRate();
                (void)engine().GetPlayTime(0);
                (void)engine().GetCurrentChapter();
                (void)engine().GetNumberOfSubtitleStreams();
                (void)OS_TaskDelayMsec(2);
            }
        }));
    }
    ASSERT_TRUE(Play());
    ASSERT_TRUE(Await({USR_EVENT_STOPPED, 0, 0}, 0, 60000));
    ASSERT_TRUE(Play());
    // Stopped while the queries go on.
    ASSERT_EQ(engine().StopNav(), 0u);
    done.store(true);
    threads.clear();
    EXPECT_GT(answered.load(), 0u);
}

}  // namespace
