// Stops of the audio CD prefetcher while it plays: one that finds it waiting
// for a pool buffer, and stops at each speed; after each every buffer is back
// in the pool and the next command plays from its start.
#include <gtest/gtest.h>

#include "dr_cdda_test_support.h"

namespace {

using cddatest::BinSectors;
using cddatest::Command;
using cddatest::Message;

class CddaStops : public cddatest::CddaReaderTest {
protected:
    CddaStops() { poolBuffers_ = 3; }

    bool Busy() {
        uintptr_t busy = 1;
        return DRGetStatus(h_, DR_STREAM_0, DR_STAT_BUSY, &busy) != 0 || busy != 0;
    }
    // After a stop: nothing under way, every buffer back, and a new command
    // plays its range whole from a flush point.
    void ExpectCleanRestart() {
        EXPECT_FALSE(Busy());
        EXPECT_TRUE(WaitUntil([&] { return Idle(); })) << "every buffer back in the pool";
        const std::vector<Message> all = PlayToEnd({300, 330});
        EXPECT_EQ(cddatest::JoinedData(all), BinSectors(300, 31));
        const std::vector<Message> data = cddatest::DataOf(all);
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(data.front().m.flushFlag, 1u);
        EXPECT_EQ(data.back().m.endOfStream, 1u);
    }
};

TEST_F(CddaStops, AStopWhileWaitingForAPoolBufferEndsTheCommand) {
    collector_->stall(true);
    ASSERT_EQ(Play({0, 749}), 0);
    ASSERT_TRUE(WaitUntil([&] { return log_.contains("SYSTEM OUT OF PAYLOADS!!"); }));
    EXPECT_EQ(DRStop(h_), 0);
    EXPECT_FALSE(Busy());
    collector_->stall(false);
    ExpectCleanRestart();
}

TEST_F(CddaStops, AStopDuringPlayLeavesThePoolFull) {
    for (const i16 speed : {1, 2, -1, -5}) {
        SCOPED_TRACE(speed);
        collector_->clear();
        const Command c = speed > 0 ? Command{0, 749, speed} : Command{749, 0, speed};
        ASSERT_EQ(Play(c), 0);
        ASSERT_TRUE(WaitUntil([&] { return collector_->count() >= 4; }));
        EXPECT_EQ(DRStop(h_), 0);
        ExpectCleanRestart();
    }
}

}  // namespace
