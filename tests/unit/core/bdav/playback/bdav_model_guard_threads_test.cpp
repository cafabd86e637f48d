// Host threads read the clip paths and playmarks under the shared guard while
// the messenger task's stand-in loads and unloads playlist after playlist.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "bdav_model_fixture.h"
#include "core/bdav/playback/bdav_model_guard.h"
#include "core/bdav/playback/bdav_playmark.h"
#include "runtime/attached_thread.h"

namespace {

// Start time of both play items on their own clips; being other than 0, it keeps clip times and
// media times apart.
constexpr u32 kIn = 0x10000;
constexpr int kRounds = 1000;

class BdavModelGuardThreads : public bdavtest::ModelTest {};

TEST_F(BdavModelGuardThreads, ReadersNeverSeeAPlaylistHalfLoaded) {
    bdavpls::Playlist p;
    p.items = {bdavpls::PlayItem{"00001", "M2TS", 1, 0, kIn, kIn + 45000},
               bdavpls::PlayItem{"00002", "M2TS", 1, 0, kIn, kIn + 90000}};
    // Marks at 10 and 60: the first lies 10000 ticks into item 0, the second 15000 into item 1,
    // which is 60000 on the joined line.
    for (u32 s : {10u, 60u}) {
        bdavpls::Mark m;
        m.type = 4;
        m.playItem = s < 45 ? 0 : 1;
        m.time = kIn + (s < 45 ? s : s - 45) * 1000;
        p.marks.push_back(m);
    }
    void* playlist = LoadPlaylist(0, "00001.rpls", p);
    auto clips = std::make_unique<BDAVClipManager>();
    auto marks = std::make_unique<BDAVPlaymarkManager>();
    // The playmark manager finds the clips through this pointer when it loads, so it is set before
    // the threads start.
    host_.clipManager = clips.get();

    std::atomic<bool> loading{true};
    std::atomic<int> fullReads{0};
    std::atomic<int> wrongReads{0};
    const auto reader = [&] {
        while (loading.load()) {
            // Taken afresh on each pass, so that the loader can get in between passes; the path,
            // clips and marks are used inside that one hold.
            BDAVModelSharedLock shared;
            if (!shared.held()) continue;
            BDAVPrimaryClipPath* path = clips->GetPrimaryClipPath();
            if (!path || path->GetNumberOfClips() == 0) continue;
            // Whatever is seen is one whole playlist: two clips end to end.
            unsigned end = 0;
            for (unsigned i = 0; i < path->GetNumberOfClips(); ++i) {
                BDAVPrimaryClip* clip = path->GetClip(i);
                // With items of 45000 and 90000 ticks the first clip must begin at 0 and the
                // second at 45000, where the first ended.
                if (clip->ClipPointToMediaTime(clip->GetBegin()) != end) wrongReads++;
                end = clip->GetMediaEnd();
            }
            if (end != 135000) wrongReads++;
            if (MediaPlaymark* mark = marks->GetPlaymarkAtTime(end)) (void)mark->GetMediaTime();
            fullReads++;
        }
    };
    {
        // The block destroys all three thread objects before the counters are checked and the
        // managers go, since the lambdas use both by reference.
        AttachedThread first("BdavReader1", reader);
        AttachedThread second("BdavReader2", reader);
        AttachedThread messenger("BdavLoader", [&] {
            for (int round = 0; round < kRounds; ++round) {
                // Playmark times are worked out from the clips, so the old marks go before the
                // clips change and the new ones come after.
                marks->Unload();
                clips->Load(playlist, 0);
                marks->Load(playlist);
            }
            loading = false;
        });
    }
    EXPECT_EQ(wrongReads.load(), 0);
    // Without this the test would pass with readers that met nothing but empty paths.
    EXPECT_GT(fullReads.load(), 0);
    host_.clipManager = nullptr;
    marks.reset();
    clips.reset();
    BDAVPlaylistDBUnload(playlist);
}

// The engine's callback and a host query ask the same clip about different
// points at once: each sets its window on its own copy.
TEST_F(BdavModelGuardThreads, ConcurrentQueriesOfOneClipEachSeeTheirOwnPoint) {
    using bdavtest::kStep;
    WriteClip(0, 1, bdavtest::ProgramsClip({0, 100}));
    bdavpls::Playlist p;
    p.items = {bdavpls::PlayItem{"00001", "M2TS", 1, 0, 0, 199 * kStep}};
    void* playlist = LoadPlaylist(0, "00001.rpls", p);
    auto clips = std::make_unique<BDAVClipManager>();
    clips->Load(playlist, 0);
    BDAVPrimaryClip* clip = clips->GetPrimaryClipPath()->GetClip(0);
    std::atomic<int> wrong{0};
    const auto asker = [&](unsigned step, unsigned pid, int last) {
        // step, pid and last are copied because the returned lambda outlives the call to asker;
        // references to them would dangle.
        return [&, step, pid, last] {
            for (int i = 0; i < kRounds; ++i) {
                BDAVModelSharedLock shared;
                BDAVStreamsArray* a = clip->GetStreams(step * kStep);
                if (!a || a->GetVideoPID(0) != pid) wrong++;
                // GetStreams() takes a time on the clip, this call a media time; with a single
                // item whose IN is 0 the two are the same number.
                if (clip->IsLastProgramSequence(step * kStep) != last) wrong++;
            }
        };
    };
    {
        // Step 150 lies in the program that starts at step 100, the last one; step 50 lies in the
        // first.
        AttachedThread engine("BdavPosition", asker(150, 0x1012, 1));
        AttachedThread host("BdavQuery", asker(50, 0x1011, 0));
    }
    EXPECT_EQ(wrong.load(), 0);
    clips.reset();
    BDAVPlaylistDBUnload(playlist);
}

// held() follows the manager's life: false before one is made, true while it lives, also for a
// second hold in the same thread, and false once it is gone.
TEST_F(BdavModelGuardThreads, WithoutManagersThereIsNothingToHold) {
    BDAVModelSharedLock shared;
    EXPECT_FALSE(shared.held());
    auto clips = std::make_unique<BDAVClipManager>();
    {
        BDAVModelSharedLock outer;
        EXPECT_TRUE(outer.held());
        BDAVModelSharedLock inner;  // a query that calls another query
        EXPECT_TRUE(inner.held());
    }
    clips.reset();
    BDAVModelSharedLock after;
    EXPECT_FALSE(after.held());
}

}  // namespace
