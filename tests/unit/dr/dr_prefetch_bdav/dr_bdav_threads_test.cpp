// The BDAV prefetcher on the real clock: the main and the secondary stream
// read at once, sharing the drive, each arriving whole; and a stop while both
// run leaves every payload back in the pool.
#include <gtest/gtest.h>

#include "rigs/bdav_reader_rig.h"

namespace {

using namespace bdavtest;

class BdavThreads : public BdavReaderTest {};

TEST_F(BdavThreads, TwoStreamsReadAtOnceEachArriveWhole) {
    const ClipRange main = RangeOf(0, 1001, 0, 64501, 244681);
    const ClipRange audio = RangeOf(0, 1005, 0, 63000, 235800);
    for (auto& c : collectors_) c->clear();
    ASSERT_EQ(Play({.clip = 1001}, 0x11), 0);
    ASSERT_EQ(Play({.clip = 1005, .in = 63000, .out = 235800, .stream = 1}, 0x12), 0);
    ASSERT_TRUE(WaitUntil([&] { return Idle(0) && Idle(1); }, 60000));
    EXPECT_EQ(JoinedData(Messages(0)),
              FileBytes(ClipFile(0, 1001), u64{main.first} * kPacket, u64{main.last} * kPacket));
    EXPECT_EQ(JoinedData(Messages(1)),
              FileBytes(ClipFile(0, 1005), u64{audio.first} * kPacket, u64{audio.last} * kPacket));
    EXPECT_EQ(Shape(Messages(1)).back(), 'E');
    EXPECT_TRUE(events_.of(DR_EVENT_ERROR).empty());
}

TEST_F(BdavThreads, AStopWhileBothStreamsReadReturnsEveryPayload) {
    collectors_[1]->stall(true);
    ASSERT_EQ(Play({.clip = 1007, .out = 199636}, 0x11), 0);
    ASSERT_EQ(Play({.clip = 1001, .stream = 1, .speed = 1}, 0x12), 0);
    ASSERT_TRUE(WaitUntil([&] { return OS_MsgQNumMsgs(streams_[1]->get()->fullList_) >= 8; }, 30000));
    EXPECT_EQ(DRStop(h_), 0);
    collectors_[1]->stall(false);
    EXPECT_TRUE(WaitUntil([&] { return Idle(0) && Idle(1); }, 30000));
    EXPECT_EQ(pool_->busyPercent(), 0u);
}

}  // namespace
