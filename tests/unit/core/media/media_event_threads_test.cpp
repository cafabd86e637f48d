// A stop on the messenger task releases the waiting events while the engine's
// position callback takes the one parked for a time: the table's reference
// must go to exactly one of them, whichever wins.
#include <gtest/gtest.h>

#include <atomic>

#include "core/media/media_event.h"
#include "runtime/attached_thread.h"
#include "unit/core/media/media_test_rig.h"

namespace mediatest {
namespace {

using TimedEntry = MediaRig;

TEST_F(TimedEntry, ATakeRacingAStopGetsTheReferenceOrLeavesItToTheStop) {
    manager_->Path().Add(60 * kSecond, 1000, false);
    MediaEventManager& events = *manager_->GetEventManager();
    constexpr int kRounds = 2000;
    auto* event = new MediaEventIDLE(&Clip(0), 1);
    event->AddReference();  // the test's, so a second drop shows as a count

    std::atomic<int> round{-1};
    std::atomic<int> released{-1};
    AttachedThread stop("stop", [&] {
        for (int r = 0; r < kRounds; ++r) {
            while (round.load() != r) (void)OS_TaskYield();
            events.ReleaseWaitingEvents();
            released = r;
        }
    });
    int taken = 0;
    for (int r = 0; r < kRounds; ++r) {
        ASSERT_EQ(events.ExchangeWaitingForTime(event, 5000, 1), nullptr);
        round = r;
        MediaEventPE* took = events.TakeWaitingForTime(5000, 1);
        while (released.load() != r) (void)OS_TaskYield();
        if (took != nullptr) {
            ASSERT_EQ(took, event);
            ++taken;
            ASSERT_EQ(event->ReferenceCount(), 2u) << "round " << r << ": taken and released";
            took->DropReference();
        }
        ASSERT_EQ(event->ReferenceCount(), 1u) << "round " << r;
    }
    event->DropReference();
    RecordProperty("taken", taken);
}

}  // namespace
}  // namespace mediatest
