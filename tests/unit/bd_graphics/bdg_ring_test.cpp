// Room in the ring: what fits at once, the wrap to offset 1, the waits for
// the parse task on its previous lap, and a stop during a wait.
#include "bd_graphics/bdg_ring.h"

#include <gtest/gtest.h>

#include <vector>

#include "recorders/log_capture.h"

namespace {

constexpr u32 kSize = 100;

struct RoomCase {
    const char* what;
    u32 write, read, bytes;
    std::vector<u32> readsWhileWaiting;  // where the parse task is at each poll
    bool stopAtPollEnd;                  // the decoder stops once the reads are used up
    BdgRoom room;
    u32 writeAfter;
    u32 polls;
};

const RoomCase kRoomCases[] = {
    {"fits behind the reader", 10, 5, 20, {}, false, BdgRoom::Ready, 10, 0},
    {"reader at the writer", 10, 10, 20, {}, false, BdgRoom::Ready, 10, 0},
    {"too large for any lap", 1, 1, kSize - 1, {}, false, BdgRoom::TooLarge, 1, 0},
    {"largest that fits", 1, 1, kSize - 2, {}, false, BdgRoom::Ready, 1, 0},
    {"past the end, reader beyond the unit: wraps", 90, 30, 20, {}, false, BdgRoom::Ready, 1, 0},
    {"past the end, reader at the writer: wraps", 90, 90, 20, {}, false, BdgRoom::Ready, 1, 0},
    {"reader ahead within the unit: waits until it passes",
     10,
     15,
     20,
     {20, 31},
     false,
     BdgRoom::Ready,
     10,
     2},
    // The reader catches up with the writer after the last unit of its lap.
    {"reader ahead catches up (r == w)", 10, 15, 20, {10}, false, BdgRoom::Ready, 10, 1},
    {"past the end, reader on its lap: waits for its wrap, then room",
     90,
     95,
     20,
     {97, 3, 22},
     false,
     BdgRoom::Ready,
     1,
     3},
    {"stopped while waiting", 10, 15, 20, {16}, true, BdgRoom::Stopped, 10, 2},
};

TEST(BdgRing, RoomForTheNextUnit) {
    for (const RoomCase& c : kRoomCases) {
        SCOPED_TRACE(c.what);
        u32 write = c.write;
        std::atomic<u32> read{c.read};
        u8 bytes[kSize] = {};
        bool running = true;
        u32 polls = 0;
        const BdgRoom room = BdgWaitForRoom(
            BdgRing{bytes, kSize, write, read}, c.bytes, [&] { return running; },
            [&] {
                if (polls < c.readsWhileWaiting.size()) {
                    read = c.readsWhileWaiting[polls];
                } else {
                    if (!c.stopAtPollEnd) ADD_FAILURE() << "still waiting after the last scripted read";
                    running = false;
                }
                ++polls;
            });
        EXPECT_EQ(room, c.room);
        EXPECT_EQ(write, c.writeAfter);
        EXPECT_EQ(polls, c.polls);
    }
}

TEST(BdgRing, StoppedDecoderHasNoRoomEvenWhenItFits) {
    u32 write = 10;
    std::atomic<u32> read{5};
    u8 bytes[kSize] = {};
    EXPECT_EQ(BdgWaitForRoom(
                  BdgRing{bytes, kSize, write, read}, 20, [] { return false; }, [] {}),
              BdgRoom::Stopped);
}

// The platform's copy refuses memory that is not graphics memory, as the
// chip's would: the write answers false and the offset moves all the same,
// so that the units posted after it keep their places.
TEST(BdgRing, WritesMoveTheOffsetOnEitherPath) {
    u32 write = 1;
    std::atomic<u32> read{1};
    u8 bytes[kSize] = {};
    const u8 data[] = {7, 8, 9};
    EXPECT_TRUE(BdgRingWrite(BdgRing{bytes, kSize, write, read}, data, 3, false));
    LogCapture log;
    EXPECT_FALSE(BdgRingWrite(BdgRing{bytes, kSize, write, read}, data, 2, true));
    EXPECT_TRUE(log.contains("not in graphics memory")) << log.text();
    EXPECT_EQ(write, 6u);
    EXPECT_EQ((std::vector<u8>(bytes, bytes + 7)), (std::vector<u8>{0, 7, 8, 9, 0, 0, 0}));
}

}  // namespace
