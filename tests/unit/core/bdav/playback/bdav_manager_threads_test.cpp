// A host thread asks for the selection state, the media time and the streams
// at it, and queues thumbnail requests, while the host's command thread starts
// and stops playlists through the messenger task.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "bdav_manager_fixture.h"
#include "core/bdav/playback/bdav_model_guard.h"
#include "core/media/media_streams_array.h"
#include "os/os.h"
#include "runtime/attached_thread.h"
#include "unit/core/bdav/database/bdav_tree_expect.h"

namespace {

// Even rounds start the first playlist and odd ones the second, 25 times each.
constexpr int kRounds = 50;

class BdavManagerThreads : public bdavmgrtest::ManagerTest {
protected:
    // A member, so the disc tree is there before SetUp runs and stays until after TearDown.
    bdavtree::TreeInDrive disc_{"rec"};
};

TEST_F(BdavManagerThreads, HostQueriesWhilePlaylistsStartAndStop) {
    ASSERT_TRUE(disc_.inserted());
    std::atomic<bool> running{true};
    std::atomic<int> reads{0};
    // The threads only count failures; the test checks the total after the block that holds them
    // has ended.
    std::atomic<int> failures{0};
    auto* request = reinterpret_cast<BDAVThumbnailClip*>(0x40);
    {
        AttachedThread host("BdavHostQuery", [&] {
            while (running.load()) {
                BDAVManager* manager = BDAVManager::Instance();
                if (!manager->GetSelectionState().has_value()) failures++;
                BDAVStateManager& state = *manager->GetStateManager();
                state.PushThumbnail(request);
                // Taken before the state lock and kept to the end of the pass, so the streams stay
                // guarded after GiveLock. A pass that does not get it skips the reads and is no
                // failure.
                BDAVModelSharedLock shared;
                if (shared.held()) {
                    state.TakeLock();
                    const unsigned int now = state.GetMediaTime();
                    state.GiveLock();
                    if (MediaStreamsArray* streams = manager->GetStreamsAtTime(now); streams != nullptr)
                        (void)streams->GetNumberOfAudio();
                    reads++;
                }
                // This thread alone queues requests, one a pass, so the oldest must be its own and
                // the count ends at 0.
                if (state.TakeOldestThumbnail() != request) failures++;
                OS_TaskDelayMsec(1);
            }
        });
        AttachedThread commands("BdavHostCommands", [&] {
            for (int round = 0; round < kRounds; ++round) {
                if (StartPlaylist(0, round % 2 == 0 ? "00001.rpls" : "00002.vpls") != 0) failures++;
                if (Host(ZEBU_COMMAND_STOP) != 0) failures++;
            }
            // Ends the host thread's loop once the last stop has returned.
            running = false;
        });
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(State().GetThumbnailCount(), 0u);
}

}  // namespace
