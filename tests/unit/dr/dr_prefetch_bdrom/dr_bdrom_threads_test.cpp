// The BD-ROM prefetcher on the real clock: the two clips of a playlist
// queued back to back while the reader and the consumer run, and a command
// held back by the DR_EVENT_PLAY handshake while the output is full.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "rigs/bdrom_reader_rig.h"

namespace {

using bdromtest::Command;
using bdromtest::Message;

class HdmvThreads : public bdromtest::BdromReaderTest {
protected:
    std::string Tree() const override { return bdromtest::TreePath("hdmv"); }
};

// The range ClpInfoSet_InOut gives a whole clip.
std::pair<u32, u32> WholeClip(u32 clip) {
    ClpInfo cursor{};
    EXPECT_EQ(cursor.ClpInfoLoad(clip, -1), 0);
    EXPECT_EQ(cursor.ClpInfoSet_InOut(0, 0, 0xFFFFFFFF), 0);
    const std::pair<u32, u32> r{cursor.ClpInfoGet_spnFirst(), cursor.ClpInfoGet_spnLast()};
    cursor.ClpInfoUnload();
    return r;
}

TEST_F(HdmvThreads, ClipsQueuedBackToBackArriveWholeAndInOrder) {
    // Each command is queued once the task took the one before (a new
    // command drops one still queued); the handshake is answered 0.
    auto taken = [&] {
        uintptr_t queues = 2;
        return DRGetStatus(h_, DR_STREAM_0, DR_STAT_QUEUES, &queues) == 0 && (queues & 2) == 0;
    };
    ASSERT_EQ(Play({.clip = 1, .connection = 1}, 0x11), 0);
    ASSERT_TRUE(WaitUntil(taken, 30000));
    ASSERT_EQ(Play({.clip = 2, .connection = 5}, 0x12), 0);
    ASSERT_TRUE(WaitUntil(taken, 30000));
    ASSERT_EQ(Play({.clip = 3, .connection = 0}, 0x13), 0);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Idle(0) && Messages(0).size() > 3 && Messages(0).back().m.endOfStream &&
                   Messages(0).back().m.context == reinterpret_cast<void*>(0x13);
        },
        60000));
    const std::vector<Message> all = Messages(0);
    u32 clip = 0;
    std::vector<u8> bytes;
    std::vector<std::vector<u8>> perClip;
    for (const Message& m : all) {
        if (m.m.beginOfStream) bytes.clear();
        if (m.data()) bytes.insert(bytes.end(), m.bytes.begin(), m.bytes.end());
        if (m.m.endOfStream) perClip.push_back(bytes), ++clip;
    }
    ASSERT_EQ(perClip.size(), 3u);
    for (u32 c = 1; c <= 3; ++c) {
        const auto [first, last] = WholeClip(c);
        EXPECT_EQ(perClip[c - 1], bdromtest::FileBytes(ClipFile(c), u64{first} * 192, u64{last} * 192)) << c;
    }
    EXPECT_EQ(events_.of(DR_EVENT_PLAY), (std::vector<intptr_t>{0x11, 0x12, 0x13}));
    EXPECT_EQ(events_.of(DR_EVENT_COMMAND_ERROR), std::vector<intptr_t>{});
}

TEST_F(HdmvThreads, AHeldCommandGoesOnOnceTheListenerSaysSo) {
    std::atomic<u32> answer{0};
    events_.answer([&](u32, void*) { return answer.load(); });
    collectors_[0]->stall(true);
    // The first command fills the stream, which nobody empties.
    ASSERT_EQ(Play({.clip = 1, .connection = 1}, 0x21), 0);
    ASSERT_TRUE(WaitUntil([&] { return OS_MsgQNumMsgs(streams_[0]->get()->fullList_) > 2; }, 30000));
    answer = 1;
    ASSERT_EQ(Play({.clip = 2, .connection = 6}, 0x22), 0);
    ASSERT_TRUE(WaitUntil([&] { return events_.questions() >= 3; }, 30000)) << "asked again every 500 ms";
    answer = 0;
    ASSERT_TRUE(WaitUntil([&] { return events_.questions() >= 4; }, 30000));
    collectors_[0]->stall(false);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Idle(0) && !Messages(0).empty() && Messages(0).back().m.endOfStream &&
                   Messages(0).back().m.context == reinterpret_cast<void*>(0x22);
        },
        60000));
    EXPECT_EQ(events_.of(DR_EVENT_COMMAND_ERROR), std::vector<intptr_t>{});
    u32 ends = 0;
    for (const Message& m : Messages(0)) ends += m.m.endOfStream;
    EXPECT_EQ(ends, 2u);
}

}  // namespace
