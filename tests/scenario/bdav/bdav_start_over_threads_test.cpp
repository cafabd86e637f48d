// Playlists started over playing ones again and again, and over a stop still
// on its way, while a host thread reads the playback position as the
// application's queries do: each playlist replaced lets go of what it held,
// only the last one plays to its end, and after the tear-down every task,
// queue, semaphore and payload is back.
#include <atomic>
#include <memory>
#include <string>

#include "bdav_nav_rig.h"
#include "core/bdav/playback/bdav_model_guard.h"
#include "runtime/attached_thread.h"

namespace {

struct Title {
    unsigned directory;
    const char* name;
};
// The playlist with the auxiliary audio, a plain one, and the second
// directory's playlist of the same number.
constexpr Title kTitles[] = {{0, "00002.vpls"}, {0, "00001.rpls"}, {1, "00001.rpls"}};
constexpr int kRounds = 3;

// How far the playlist before has got when the next one starts.
enum class Overlap { kJustStarted, kDataOnItsWay, kPresenting };
constexpr Overlap kOverlaps[] = {Overlap::kJustStarted, Overlap::kDataOnItsWay, Overlap::kPresenting};

class BdavStartOverThreads : public bdavnav::BdavNavRig {
protected:
    void SetUp() override {
        BdavNavRig::SetUp();
        reader_ = std::make_unique<AttachedThread>("BdavHostReader", [this] {
            while (!stop_.load()) {
                {
                    BDAVModelSharedLock hold;
                    if (hold.held()) (void)MediaTime();
                }
                (void)OS_TaskDelayMsec(2);
            }
        });
    }
    void TearDown() override {
        stop_ = true;
        reader_.reset();
        BdavNavRig::TearDown();
    }

    void Reach(Overlap overlap) {
        if (overlap == Overlap::kDataOnItsWay) {
            EXPECT_TRUE(WaitUntil([] { return !PoolFull(); }, 60000)) << "no data reached the engine";
        }
        if (overlap == Overlap::kPresenting) {
            // The time the playlist before left moves once this one presents.
            const unsigned int before = MediaTime();
            EXPECT_TRUE(WaitUntil([&] { return MediaTime() != before && MediaTime() > 0; }, 60000))
                << "nothing presented";
        }
    }
    // The fresh start of the playlist's first clip from its own directory,
    // and nothing of the playlist before.
    static void ExpectFreshStart(const Title& title) {
        const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
        ASSERT_FALSE(plays.empty());
        EXPECT_EQ(plays.front().directory, title.directory);
        EXPECT_EQ(plays.front().clip, "01001");
        EXPECT_EQ(plays.front().connection, 0u);
    }

    MEDIA_PLAYBACK_STATE PlaybackState() { return manager_->GetStateManager()->GetPlaybackState(); }

private:
    std::atomic<bool> stop_{false};
    std::unique_ptr<AttachedThread> reader_;
};

TEST_F(BdavStartOverThreads, PlaylistsStartedOverPlayingOnesReplaceThemAndOnlyTheLastEnds) {
    int started = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const Title& title : kTitles) {
            SCOPED_TRACE(std::to_string(round) + " " + std::to_string(title.directory) + "/" + title.name);
            bdavplays::Clear();
            ASSERT_EQ(StartPlaylist(title.directory, title.name), 0);
            ExpectFreshStart(title);
            Reach(kOverlaps[started++ % 3]);
        }
    }
    ASSERT_TRUE(WaitForEnd()) << "the last playlist never ended";
    EXPECT_TRUE(WaitUntil([] { return PoolFull(); }, 30000)) << "payloads held after the end";
    EXPECT_EQ(listener_.completed.load(), 1) << "a playlist replaced does not end";
}

TEST_F(BdavStartOverThreads, APlaylistStartedOverAStopOnItsWayEndsCleanly) {
    for (const Overlap overlap : kOverlaps) {
        SCOPED_TRACE(static_cast<int>(overlap));
        const int ended = listener_.completed.load();
        ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
        Reach(overlap);
        // Queued, not waited for. A start queued behind it is dropped with
        // the rest of the queue when the stop runs (-6, as for any command a
        // stop drops), or runs once the stop is done; the host then starts
        // again.
        ASSERT_EQ(Process(manager_->GetCommand(ZEBU_COMMAND_STOP, 0), false), 0);
        bdavplays::Clear();
        const int behind = StartPlaylist(1, "00001.rpls");
        ASSERT_TRUE(behind == 0 || behind == -6) << behind;
        if (behind != 0) {
            EXPECT_TRUE(bdavplays::OnStream(0).empty()) << "a dropped start plays nothing";
            // Once the stop has emptied the queue; until then it drops this
            // one too.
            ASSERT_TRUE(WaitUntil([this] { return PlaybackState() == MEDIA_PLAYBACK_STOPPED; }, 60000));
            ASSERT_EQ(StartPlaylist(1, "00001.rpls"), 0);
        }
        ExpectFreshStart({1, "00001.rpls"});
        ASSERT_TRUE(WaitForEnd(ended + 1)) << "the playlist started after the stop never ended";
        EXPECT_EQ(listener_.completed.load(), ended + 1) << "the stopped playlist does not end";
        EXPECT_EQ(bdavplays::OnStream(0).size(), 1u) << "nothing of the stopped playlist is played on";
        EXPECT_TRUE(WaitUntil([] { return PoolFull(); }, 30000)) << "payloads held after the end";
    }
}

}  // namespace
