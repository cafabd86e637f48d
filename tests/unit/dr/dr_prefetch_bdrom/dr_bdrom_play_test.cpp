// The BD-ROM prefetcher's commands over the reader on the virtual drive: the
// framing of a command by its connection condition, the range it reads, the
// DR_EVENT_PLAY handshake, commands that fail, and the recovery from read
// errors along a clip's entry points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rigs/bdrom_reader_rig.h"

namespace {

using bdromtest::Command;
using bdromtest::DataOf;
using bdromtest::Folded;
using bdromtest::JoinedData;
using bdromtest::Message;
using bdromtest::Shape;

// The range ClpInfoSet_InOut gives a clip, as the prefetcher binds it.
struct Range {
    // Both bounds are source packet numbers, not bytes: the range test multiplies them by 192 to
    // get file offsets.
    u32 first;
    u32 last;
};
// Works out the expected range with a ClpInfo cursor of its own, apart from the reader's. It
// returns a value, so it can use only EXPECT: a failed load or a refused in/out pair is recorded,
// and the test still runs on with whatever range the cursor gives.
Range ClipRange(u32 clip, u8 stcId, u32 in, u32 out) {
    ClpInfo cursor{};
    EXPECT_EQ(cursor.ClpInfoLoad(clip, -1), 0);
    EXPECT_EQ(cursor.ClpInfoSet_InOut(stcId, in, out), 0);
    // The bounds are copied out before the cursor is unloaded.
    const Range r{cursor.ClpInfoGet_spnFirst(), cursor.ClpInfoGet_spnLast()};
    cursor.ClpInfoUnload();
    return r;
}

class HdmvReader : public bdromtest::BdromReaderTest {
protected:
    std::string Tree() const override { return bdromtest::TreePath("hdmv"); }
};

// ---- framing ---------------------------------------------------------------

struct Framing {
    u32 connection;
    const char* shape;  // folded
};

class FramingByConnection : public HdmvReader, public ::testing::WithParamInterface<Framing> {};

// The shape check comes first because the timing loop further down proves nothing when there is no
// timing message, as with connection 7.
TEST_P(FramingByConnection, FlushAndTimingFollowTheConnectionCondition) {
    const Command c{.clip = 1, .connection = GetParam().connection};
    const std::vector<Message> all = PlayToEnd(c, 0xC1);
    EXPECT_EQ(Folded(Shape(all)), GetParam().shape);
    for (const Message& m : all) EXPECT_EQ(m.m.context, reinterpret_cast<void*>(0xC1));
    for (const Message& t : bdromtest::InfoOf(all, kInfoTimingInformation)) {
        const tagDR_TIMING_INFO info = t.timing();
        EXPECT_EQ(info.firstCode, 1u) << "application type of a main-path clip";
        EXPECT_EQ(info.secondCode, GetParam().connection);
        EXPECT_EQ(info.start, c.in);
        EXPECT_EQ(info.end, c.out);
    }
    EXPECT_EQ(events_.of(DR_EVENT_COMMAND_ERROR), std::vector<intptr_t>{});
}

// Conditions 0, 1 and 8 share one shape, 5 and 6 lack its 'd', and 7 lacks the timing message as
// well.
INSTANTIATE_TEST_SUITE_P(Conditions, FramingByConnection,
                         ::testing::Values(Framing{0, "BTdD+E"}, Framing{1, "BTdD+E"}, Framing{8, "BTdD+E"},
                                           Framing{5, "BTD+E"}, Framing{6, "BTD+E"}, Framing{7, "BD+E"}));

// ---- the range read --------------------------------------------------------

TEST_F(HdmvReader, ReadsExactlyTheRangeOfThePlayItemFromTheRequestedByte) {
    // From the second entry point on: the range starts inside an aligned unit
    // only by chance, so the check is on the bytes and the first ring entry.
    ClpInfo cursor{};
    ASSERT_EQ(cursor.ClpInfoLoad(1, -1), 0);
    // Times run at 45 kHz: 45045 / 2 is 22522 ticks, about 0.5 s, and the item then lasts 45045
    // ticks, about one second.
    const u32 inTime = cursor.ClpInfoGet_ptsFirst() + 45045 / 2;  // half a second in
    cursor.ClpInfoUnload();
    const Command c{.clip = 1, .in = inTime, .out = inTime + 45045};
    const Range r = ClipRange(1, 0, c.in, c.out);
    // An empty range would let the byte comparison pass with nothing read.
    ASSERT_LT(r.first, r.last);

    const std::vector<Message> all = PlayToEnd(c);
    EXPECT_EQ(JoinedData(all), bdromtest::FileBytes(ClipFile(1), u64{r.first} * 192, u64{r.last} * 192));
    const std::vector<Message> data = DataOf(all);
    ASSERT_FALSE(data.empty());
    ASSERT_TRUE(data[0].ring.has_value());
    // The ring entry names the start of the 32-packet unit, not the requested packet: with r.first
    // at 70 it holds 70 / 32 * 32 = 64.
    EXPECT_EQ(data[0].ring->spn, r.first / 32 * 32) << "the aligned unit that holds the first byte";
    EXPECT_EQ(data[0].ring->clipNumber, 1u);
    for (size_t i = 1; i < data.size(); ++i) {
        ASSERT_TRUE(data[i].ring.has_value());
        // Each SPN is the one before it plus the packets delivered since. The first message may
        // begin inside its unit, so the skipped packets are added back for i == 1: with r.first at
        // 70, a ring SPN of 64 and 122 packets delivered, the next SPN is 64 + (122 + 6) = 192.
        EXPECT_EQ(
            data[i].ring->spn,
            data[i - 1].ring->spn + (data[i - 1].bytes.size() + (i == 1 ? (r.first % 32) * 192 : 0)) / 192)
            << "message " << i << " points at the SPN its data starts at";
    }
}

// ---- the DR_EVENT_PLAY handshake ---------------------------------------------

struct Handshake {
    const char* name;
    u32 connection;
    std::vector<u32> replies;  // the last one repeats
    bool queued;               // a message waits on the output stream while asked
    // The exact number of times DR_EVENT_PLAY is asked, the first question included.
    u32 questions;
    bool cancelled;
};

class PlayHandshake : public HdmvReader, public ::testing::WithParamInterface<Handshake> {};

TEST_P(PlayHandshake, AsksAgainWhileDataIsQueuedAndCancelsOnAnyOtherAnswer) {
    const Handshake& h = GetParam();
    // The replies are copied into the handler. The list must hold at least one reply, since size()
    // - 1 would wrap around on an empty one.
    events_.answer([replies = h.replies](u32 question, void*) {
        return replies[std::min<size_t>(question, replies.size() - 1)];
    });
    cStream* output = streams_[0]->get();
    if (h.queued) {
        // The collector is stalled before the filler is sent; otherwise it could take the filler
        // at once, and the reader would find the stream empty and treat a 1 as final.
        collectors_[0]->stall(true);
        u8* slot = output->GetMsg(0);
        ASSERT_NE(slot, nullptr);
        cPEStreamMessage filler{};
        filler.context = reinterpret_cast<void*>(0xF1);
        std::memcpy(slot, &filler, sizeof filler);
        ASSERT_EQ(output->SendMsg(slot, 0), 0);
    }
    const u64 start = OS_GetTicks64();
    ASSERT_EQ(Play({.clip = 1, .connection = h.connection}, 0xC2), 0);
    // Each further question comes after a nap of 500 ms.
    ASSERT_TRUE(WaitUntil([&] { return events_.questions() >= std::min<u32>(h.questions, 2); }, 30000));
    if (h.queued) {
        ASSERT_TRUE(WaitUntil([&] { return events_.questions() >= h.questions; }, 30000));
        // The ticks are compared as microseconds: four questions have three naps between them, so
        // at least 1,500,000 must have passed.
        EXPECT_GE(OS_GetTicks64() - start, u64{h.questions - 1} * 500 * 1000);
        // Released only after the last expected question, because an emptied stream would turn a
        // further 1 into a cancel.
        collectors_[0]->stall(false);
    }
    ASSERT_TRUE(WaitUntil([&] { return Idle(0); }, 60000));
    // Counted again once the stream is idle, so that a question too many also fails the test.
    EXPECT_EQ(events_.questions(), h.questions);
    for (const auto& e : events_.all())
        if (e.code == DR_EVENT_PLAY) {
            EXPECT_EQ(e.data, 0xC2);
        }

    std::vector<Message> all = Messages(0);
    // The filler was queued before the command, so it comes out first and must go before the
    // shapes are compared.
    if (h.queued) all.erase(all.begin());  // the filler
    if (h.cancelled) {
        // A cancelled command still delivers its begin and end of stream, but neither timing nor
        // data.
        EXPECT_EQ(Shape(all), "BE");
        EXPECT_EQ(events_.of(DR_EVENT_COMMAND_ERROR), std::vector<intptr_t>{DR_PLAY_BDROM});
        EXPECT_TRUE(log_.contains("dataRetrieve cancelled due to DR_EVENT_PLAY status"));
    } else {
        // The cases that go through use connections 1 and 5 only. Condition 8 would need the first
        // shape too, so a case with it would not fit this test of h.connection < 2.
        EXPECT_EQ(Folded(Shape(all)), h.connection < 2 ? "BTdD+E" : "BTD+E");
        EXPECT_EQ(events_.of(DR_EVENT_COMMAND_ERROR), std::vector<intptr_t>{});
    }
}

// In "wait_then_go" three 1s and a 0 make four questions. In "wait_then_cancel" the 3 ends the
// wait at the second. In "no_wait_on_0" the first 1 cancels despite the queued filler, so the 0
// behind it is never asked for.
INSTANTIATE_TEST_SUITE_P(
    Answers, PlayHandshake,
    ::testing::Values(Handshake{"go", 1, {0}, false, 1, false}, Handshake{"cancel", 1, {2}, false, 1, true},
                      Handshake{"wait_then_go", 5, {1, 1, 1, 0}, true, 4, false},
                      Handshake{"wait_then_cancel", 5, {1, 3}, true, 2, true},
                      // Nothing queued: there is no data to wait for, so a 1 stays final.
                      Handshake{"wait_on_empty", 5, {1}, false, 1, true},
                      // Connection 0 never waits.
                      Handshake{"no_wait_on_0", 0, {1, 0}, true, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HdmvReader, AStreamThatRunsEmptyWhileTheAnswerIsStillOneCancels) {
    events_.answer([](u32, void*) { return 1u; });
    cStream* output = streams_[0]->get();
    collectors_[0]->stall(true);
    u8* slot = output->GetMsg(0);
    ASSERT_NE(slot, nullptr);
    cPEStreamMessage filler{};
    std::memcpy(slot, &filler, sizeof filler);
    ASSERT_EQ(output->SendMsg(slot, 0), 0);
    ASSERT_EQ(Play({.clip = 1, .connection = 6}), 0);
    // Three questions show that the reader is really waiting on the queued filler before the
    // stream is allowed to run empty.
    ASSERT_TRUE(WaitUntil([&] { return events_.questions() >= 3; }, 30000));
    // The answer stays 1 throughout, so draining the filler is the only change that can end the
    // wait.
    collectors_[0]->stall(false);
    ASSERT_TRUE(WaitUntil([&] { return Idle(0); }, 60000));
    std::vector<Message> all = Messages(0);
    ASSERT_FALSE(all.empty());
    all.erase(all.begin());
    EXPECT_EQ(Shape(all), "BE");
    EXPECT_EQ(events_.of(DR_EVENT_COMMAND_ERROR), std::vector<intptr_t>{DR_PLAY_BDROM});
}

// ---- commands that fail --------------------------------------------------------

struct BadCommand {
    const char* name;
    const char* clipName;
    const char* logged;
};

class FailedCommand : public HdmvReader, public ::testing::WithParamInterface<BadCommand> {};

TEST_P(FailedCommand, EndsWithBeginAndEndOfStreamAndTheCommandError) {
    // The parameters are filled in by hand because Command takes the clip as a number and could
    // not express a name such as ":0000".
    _tagDR_PARAMS_BDROM p{};
    p.connection = 1;
    p.clipName = GetParam().clipName;
    p.outTime = 0xFFFFFFFF;
    p.dependentPid = -1;
    ASSERT_EQ(DRPlay(h_, &p, reinterpret_cast<void*>(0xC3)), 0);
    // Waits for the error event as well as for the idle stream, so the checks below do not depend
    // on which is seen first.
    ASSERT_TRUE(WaitUntil([&] { return Idle(0) && !events_.of(DR_EVENT_COMMAND_ERROR).empty(); }, 30000));
    const std::vector<Message> all = Messages(0);
    EXPECT_EQ(Shape(all), "BE");
    EXPECT_EQ(events_.of(DR_EVENT_COMMAND_ERROR), std::vector<intptr_t>{DR_PLAY_BDROM});
    EXPECT_TRUE(log_.contains(GetParam().logged)) << log_.text();

    // The reader goes on with the next command as if nothing happened.
    EXPECT_EQ(Folded(Shape(PlayToEnd({.clip = 2}))), "BTdD+E");
}

// Both names are five characters long, so length alone does not tell them apart: ':' follows '9'
// in ASCII, which makes ":0000" 10 * 10000 = 100000, while "00077" is a valid number that fails
// only at the lookup of its clip information.
INSTANTIATE_TEST_SUITE_P(
    Inputs, FailedCommand,
    ::testing::Values(BadCommand{"clip_not_loaded", "00077", "no clip information for clip 00077"},
                      // ':' counts as the digit 10: clip 100000 has no five-digit file name.
                      BadCommand{"six_digits", ":0000", "clip number 100000 has more than five digits"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
