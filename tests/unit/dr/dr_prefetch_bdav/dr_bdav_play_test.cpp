// The BDAV prefetcher through DRPlay on the writer's rec tree: the bytes of
// a window, from an aligned and an unaligned first packet; the framing and
// timing information; bridge clips in their order both ways; the buffering
// level of the secondary stream.
#include <gtest/gtest.h>

#include <cstring>

#include "rigs/bdav_reader_rig.h"

namespace {

using namespace bdavtest;

class BdavPlay : public BdavReaderTest {};

// The bytes of [first, last) packets of a clip file.
std::vector<u8> Packets(const std::string& file, u32 first, u32 last) {
    return FileBytes(file, u64{first} * kPacket, u64{last} * kPacket);
}

TEST_F(BdavPlay, AWindowSendsExactlyItsPacketsFramedAndTimed) {
    struct Case {
        const char* name;
        u32 in, out;
        u32 connection;
    };
    const bdav_layout::Layout rec = Listing("rec");
    // An IN point at the third key frame starts on a packet that is not on a
    // 32-packet boundary.
    const u32 third = static_cast<u32>(rec.One("ep", {"0", "01001", "0", "2"}).U("time"));
    ASSERT_NE(rec.One("ep", {"0", "01001", "0", "2"}).U("spn") % 32, 0u);
    for (const Case& c : {Case{"whole item", 64501, 244681, 1}, Case{"unaligned start", third, 199636, 3}}) {
        SCOPED_TRACE(c.name);
        const ClipRange range = RangeOf(0, 1001, 0, c.in, c.out);
        const auto all = PlayToEnd({.clip = 1001, .in = c.in, .out = c.out, .connection = c.connection});
        // A connection below 3 makes the first data message a flush point.
        EXPECT_EQ(Folded(Shape(all)), c.connection < 3 ? "BTdD+E" : "BTD+E");
        EXPECT_EQ(JoinedData(all), Packets(ClipFile(0, 1001), range.first, range.last));
        const auto data = Data(all);
        ASSERT_FALSE(data.empty());
        ASSERT_TRUE(data.front().ring);
        // The first entry names the aligned unit the read started from.
        EXPECT_EQ(data.front().ring->spn, range.first / 32 * 32);
        EXPECT_EQ(data.front().ring->clipNumber, 1001u);
        const auto timing = InfoOf(all, kInfoTimingInformation);
        ASSERT_EQ(timing.size(), 1u);
        tagDR_TIMING_INFO t{};
        ASSERT_GE(timing[0].bytes.size(), sizeof t);
        std::memcpy(&t, timing[0].bytes.data(), sizeof t);
        EXPECT_EQ(t.firstCode, 1u) << "the clip's stream type";
        EXPECT_EQ(t.secondCode, c.connection);
        EXPECT_EQ(t.start, c.in);
        EXPECT_EQ(t.end, c.out);
        EXPECT_TRUE(events_.of(DR_EVENT_ERROR).empty());
        EXPECT_TRUE(events_.of(DR_EVENT_COMMAND_ERROR).empty());
    }
}

// The clip numbers of the data messages in order, runs folded to one.
std::vector<u32> ClipOrder(const std::vector<Message>& all) {
    std::vector<u32> out;
    for (const Message& m : all)
        if (m.data() && m.ring && (out.empty() || out.back() != m.ring->clipNumber))
            out.push_back(m.ring->clipNumber);
    return out;
}

TEST_F(BdavPlay, BridgeClipsPlayInTheirOrderBothWays) {
    const bdav_layout::Layout rec = Listing("rec");
    const bdav_layout::Record bridge = rec.One("clip", {"0", "01003"});
    const u32 exit = static_cast<u32>(bridge.U("exit")), entry = static_cast<u32>(bridge.U("entry"));
    // The bridge's two ATC sequences whole: the part after 01001, the part
    // before 01002.
    const auto sequence = [&](u32 atc) {
        const bdav_layout::Record s = rec.One("stc", {"0", "01003", std::to_string(atc), "0"});
        return RangeOf(0, 1003, atc, static_cast<u32>(s.U("start")), static_cast<u32>(s.U("end")));
    };
    const ClipRange afterPart = sequence(0);
    const ClipRange beforePart = sequence(1);
    const ClipRange first = RangeOf(0, 1001, 0, 64501, 244681);
    const ClipRange second = RangeOf(0, 1002, 0, 64501, 199636);

    // 01001 followed by the bridge: the clip up to the bridge's exit, then
    // the bridge's first sequence.
    auto all = PlayToEnd({.clip = 1001, .bridgeAfter = true, .bridgeClip = 1003});
    EXPECT_EQ(ClipOrder(all), (std::vector<u32>{1001, 1003}));
    auto expected = Packets(ClipFile(0, 1001), first.first, exit);
    auto tail = Packets(ClipFile(0, 1003), afterPart.first, afterPart.last);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(JoinedData(all), expected);
    EXPECT_EQ(Shape(all).back(), 'E');

    // 01002 after the bridge: the bridge's second sequence, then the clip
    // from the bridge's entry.
    all = PlayToEnd({.clip = 1002, .out = 199636, .connection = 3, .bridgeBefore = true, .bridgeClip = 1003});
    EXPECT_EQ(ClipOrder(all), (std::vector<u32>{1003, 1002}));
    expected = Packets(ClipFile(0, 1003), beforePart.first, beforePart.last);
    tail = Packets(ClipFile(0, 1002), entry, second.last);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(JoinedData(all), expected);

    // In reverse the bridge's part after the clip comes first.
    all = PlayToEnd({.clip = 1001, .bridgeAfter = true, .bridgeClip = 1003, .reverse = 1, .speed = 1});
    EXPECT_EQ(ClipOrder(all), (std::vector<u32>{1003, 1001}));
    EXPECT_TRUE(events_.of(DR_EVENT_COMMAND_ERROR).empty());
}

// A jump starts a clip afresh at its IN point with the bridge flags of its
// item: the reader takes what of the clip and of the bridge's part lies from
// that point on, and no more.
TEST_F(BdavPlay, FreshStartsAroundTheBridgeReadFromTheirInPoint) {
    struct Case {
        const char* name;
        Command command;
        bool clip;      // the clip's own packets from IN are read
        bool bridge;    // the bridge's part from IN is read
        u32 clipFirst;  // 0: the window's own first packet
    };
    const bdav_layout::Layout rec = Listing("rec");
    const bdav_layout::Record bridge = rec.One("clip", {"0", "01003"});
    const u32 exitSpn = static_cast<u32>(bridge.U("exit")), entrySpn = static_cast<u32>(bridge.U("entry"));
    const auto part = [&](u32 atc, const char* key) {
        return static_cast<u32>(rec.One("stc", {"0", "01003", std::to_string(atc), "0"}).U(key));
    };
    const u32 exitTime = part(0, "start"), entryTime = part(1, "end");
    const Command after{.clip = 1001, .connection = 0, .bridgeAfter = true, .bridgeClip = 1003};
    const Command before{
        .clip = 1002, .out = 199636, .connection = 0, .bridgeBefore = true, .bridgeClip = 1003};
    const auto at = [](Command c, u32 in) {
        c.in = in;
        return c;
    };
    const Case cases[] = {
        {"before the exit: the clip to the exit, then the bridge", at(after, exitTime - 22522), true, true,
         0},
        {"at the exit: the bridge alone", at(after, exitTime), false, true, 0},
        {"past the bridge's second key frame: the bridge alone", at(after, exitTime + 27000), false, true, 0},
        {"inside the bridge's second part: the bridge, then the clip from the entry", at(before, 66002), true,
         true, entrySpn},
        {"at the entry: the clip from there", at(before, entryTime), true, false, 0},
        {"past the entry: the clip from IN, not from the entry", at(before, 132069), true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Command& cmd = c.command;
        const auto all = PlayToEnd(cmd);
        const ClipRange window = RangeOf(0, cmd.clip, 0, cmd.in, cmd.out);
        std::vector<u8> clipBytes, bridgeBytes;
        if (c.clip)
            clipBytes = Packets(ClipFile(0, cmd.clip), c.clipFirst ? c.clipFirst : window.first,
                                cmd.bridgeAfter ? exitSpn : window.last);
        if (c.bridge) {
            const u32 atc = cmd.bridgeAfter ? 0 : 1;
            const ClipRange from =
                RangeOf(0, 1003, atc, std::max(cmd.in, part(atc, "start")), part(atc, "end"));
            bridgeBytes = Packets(ClipFile(0, 1003), from.first, from.last);
        }
        std::vector<u8> expected = cmd.bridgeAfter ? clipBytes : bridgeBytes;
        const std::vector<u8>& tail = cmd.bridgeAfter ? bridgeBytes : clipBytes;
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(JoinedData(all), expected);
        EXPECT_EQ(Shape(all).back(), 'E');
        EXPECT_TRUE(events_.of(DR_EVENT_ERROR).empty()) << "nothing read counts as a failed read";
        EXPECT_TRUE(events_.of(DR_EVENT_COMMAND_ERROR).empty());
        EXPECT_FALSE(log_.contains("larger than spnLast"));
        events_.clear();
    }
}

TEST_F(BdavPlay, ABridgeThatDoesNotJoinTheClipFailsTheCommand) {
    // 01003 names 01001 as the clip it follows, not 01002.
    EXPECT_EQ(Play({.clip = 1002, .out = 199636, .bridgeAfter = true, .bridgeClip = 1003}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !events_.of(DR_EVENT_COMMAND_ERROR).empty(); }, 10000));
    EXPECT_EQ(events_.of(DR_EVENT_COMMAND_ERROR), (std::vector<intptr_t>{DR_PLAY_BDAV}));
    EXPECT_TRUE(log_.contains("the bridge clip does not join the clip"));
    EXPECT_TRUE(WaitUntil([&] { return Idle(0); }));
    EXPECT_TRUE(Data(Messages(0)).empty());
}

TEST_F(BdavPlay, MissingClipInformationOrAFileThatDoesNotOpenFails) {
    struct Case {
        const char* name;
        Command command;
        const char* line;
    };
    for (const Case& c :
         {Case{"no such clip", {.clip = 1099}, "failed to load the clip's information"},
          Case{"no such bridge", {.bridgeAfter = true, .bridgeClip = 1098}, "failed to loac clip interface"},
          Case{"window outside the clip", {.in = 900000, .out = 990000}, "failed to set in/out point"}}) {
        SCOPED_TRACE(c.name);
        events_.clear();
        EXPECT_EQ(Play(c.command), 0);
        ASSERT_TRUE(WaitUntil([&] { return !events_.of(DR_EVENT_COMMAND_ERROR).empty(); }, 10000));
        EXPECT_TRUE(log_.contains(c.line));
        EXPECT_TRUE(WaitUntil([&] { return Idle(0); }));
    }
}

TEST_F(BdavPlay, TheSecondaryStreamQueuesEightMessages) {
    // The send path waits while the level is exceeded and then adds its
    // message: the secondary stream holds 8 or 9, the main stream takes the
    // whole of 01007 (begin, timing, 17 chunks, end).
    struct Case {
        u32 stream;
        u32 atLeast, atMost;
    };
    for (const Case& c : {Case{1, kBdavLevelSecondary, kBdavLevelSecondary + 1}, Case{0, 20, 20}}) {
        SCOPED_TRACE(c.stream);
        collectors_[c.stream]->stall(true);
        ASSERT_EQ(Play({.clip = 1007, .out = 199636, .stream = c.stream}), 0);
        cStream* s = streams_[c.stream]->get();
        ASSERT_TRUE(
            WaitUntil([&] { return static_cast<u32>(OS_MsgQNumMsgs(s->fullList_)) >= c.atLeast; }, 10000));
        OS_TaskDelayMsec(200);
        EXPECT_LE(static_cast<u32>(OS_MsgQNumMsgs(s->fullList_)), c.atMost);
        collectors_[c.stream]->stall(false);
        EXPECT_TRUE(WaitUntil([&] { return Idle(c.stream); }, 30000));
        EXPECT_EQ(Shape(Messages(c.stream)).back(), 'E');
    }
}

}  // namespace
