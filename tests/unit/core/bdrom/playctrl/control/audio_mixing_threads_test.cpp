// Concurrent openers of interactive sounds on real tasks: however many
// threads open at once, no two get the same effect slot, and with more
// openers than slots exactly the surplus is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "audio_mixing_fixture.h"
#include "runtime/attached_thread.h"

namespace {

// Starts `openers` threads at once, each opening one sound; their ids (-1 for
// a refused open).
std::vector<i32> OpenAtOnce(u32 openers, const std::vector<u8>& samples) {
    std::vector<i32> ids(openers, -1);
    std::atomic<u32> ready{0};
    {
        std::vector<std::unique_ptr<AttachedThread>> threads;
        for (u32 n = 0; n < openers; ++n)
            threads.push_back(std::make_unique<AttachedThread>("sound opener", [&, n] {
                ready.fetch_add(1);
                // Through the OS layer, which hands the turn on while the
                // others arrive on the virtual clock.
                while (ready.load() < openers) OS_TaskYield();
                i32 id = -1;
                if (PlayCtrlAMOpenSound(0, 1, samples.data(), static_cast<u32>(samples.size()), &id) == 0)
                    ids[n] = id;
            }));
    }
    return ids;
}

TEST_F(AudioMixingTest, OpenersAtOnceNeverShareASlot) {
    const std::vector<u8> samples(9600);
    for (const u32 openers : {2u, 8u, 9u, 12u}) {
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE(std::to_string(openers) + " openers, round " + std::to_string(round));
            std::vector<i32> ids = OpenAtOnce(openers, samples);
            std::vector<i32> taken;
            for (i32 id : ids)
                if (id != -1) taken.push_back(id);
            std::sort(taken.begin(), taken.end());
            EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end()) << "a slot given twice";
            EXPECT_EQ(taken.size(), std::min(openers, 8u));
            for (i32 id : taken) {
                EXPECT_GE(id, 2);
                EXPECT_LE(id, 9);
                EXPECT_EQ(config().soundState[id], PE_SOUND_STATE_OPEN);
                ASSERT_EQ(PlayCtrlAMCloseSound(id), 0);
            }
        }
    }
}

}  // namespace
