// The engine's and the reader's callbacks raise position and clip-read
// events while the messenger task's stand-in unloads and loads the playlist
// again and again: the callbacks read the clips only under the model's
// shared guard, and a record naming a clip of an unloaded playlist is never
// followed into it.
#include <gtest/gtest.h>

#include <atomic>

#include "bdav_event_fixture.h"
#include "core/bdav/playback/bdav_model_guard.h"
#include "os/os.h"
#include "runtime/attached_thread.h"

namespace bdavevttest {
namespace {

using bdavpls::PlayItem;
using bdavtest::ProgramsClip;

constexpr int kRounds = 300;

class BdavEventThreads : public EventTest {};

TEST_F(BdavEventThreads, CallbacksDuringPlaylistReloadsReadOnlyWholePlaylists) {
    WriteClip(0, 1, ProgramsClip({0, 100}));
    WriteClip(0, 2, ProgramsClip({0}));
    bdavpls::Playlist p;
    p.items = {PlayItem{"00001", "M2TS", 1, 0, 0, 199 * kStep}, PlayItem{"00002", "M2TS", 5, 0, 0, 100 * kStep}};
    Load(p);
    // A context taken before the reloads: stale after the first.
    void* stale = &Clip(1);

    std::atomic<bool> loading{true};
    std::atomic<int> events{0};
    {
        AttachedThread engine("BdavEngineCb", [&] {
            for (unsigned i = 0; loading.load(); ++i) {
                const unsigned step = (i * 37) % 199;
                Position((i & 1) != 0 ? stale : nullptr, step * kStep, (step + 1) * kStep);
                {
                    // A reader off the messenger task holds the model's guard.
                    BDAVModelSharedLock hold;
                    (void)MediaTime();
                }
                ++events;
            }
        });
        AttachedThread reader("BdavReaderCb", [&] {
            while (loading.load()) {
                auto* block = static_cast<u32*>(OS_MemAlloc(2 * sizeof(u32)));
                if (block == nullptr) continue;
                block[0] = 150 * kStep;
                block[1] = 0;
                (void)Events().NotifyDREvent(DR_EVENT_CLIP_READ, block);
                ++events;
            }
        });
        AttachedThread messenger("BdavLoader", [&] {
            for (int round = 0; round < kRounds; ++round) clips_->Load(playlist_, 0);
            loading = false;
        });
    }
    EXPECT_GT(events.load(), 0);
    // Whatever ran, the clips are the last load's and whole.
    ASSERT_EQ(clips_->GetPrimaryClipPath()->GetNumberOfClips(), 2u);
    EXPECT_EQ(Clip(1).GetMediaBegin(), 199 * kStep);
    Settle();
}

}  // namespace
}  // namespace bdavevttest
