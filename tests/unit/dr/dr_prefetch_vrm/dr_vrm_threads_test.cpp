// The DVD-VR prefetcher against the tasks around it: a stop and a detach
// while it waits for pool buffers or for room in the stream give
// every payload back, and the next command arrives whole; both streams
// read at once.
#include <gtest/gtest.h>

#include "dr_vrm_test_support.h"

namespace {

using vrmtest::JoinedData;
using vrmtest::Message;
using vrmtest::Request;
using vrmtest::Shape;
using vrmtest::Squeezed;

struct Load {
    const char* what;
    u32 buffers;
    i32 depth;
    const char* waitLine;  // what the prefetcher logs while it waits, or null
};

class VrmUnderLoad : public vrmtest::VrmReaderTest, public ::testing::WithParamInterface<Load> {
protected:
    VrmUnderLoad() {
        poolBuffers_ = GetParam().buffers;
        streamDepth_ = GetParam().depth;
    }
    Request Whole() const {
        return {.first = 0,
                .extent = static_cast<u32>(layout_.files.at("VR_MOVIE.VRO") / kVrmSectorBytes) - 1};
    }
    // A command that cannot finish: the consumer takes nothing.
    void Stuck() {
        collector_->stall(true);
        ASSERT_EQ(Play(Whole()), 0);
        if (GetParam().waitLine) {
            ASSERT_TRUE(WaitUntil([&] { return log_.contains(GetParam().waitLine); }));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return streams_[0]->numFree() == 0; }));
        }
        uintptr_t busy = 0;
        ASSERT_EQ(DRGetStatus(h_, DR_STREAM_0, DR_STAT_BUSY, &busy), 0);
        ASSERT_EQ(busy, 1u);
    }
    void ExpectPlaysWhole(u32 first, u32 last) {
        collector_->stall(false);
        const std::vector<Message> all = PlayToEnd({.first = first, .extent = last});
        EXPECT_EQ(JoinedData(all), MovieBytes(first, last));
        EXPECT_EQ(Squeezed(Shape(all)), "BTDZ");
        for (const Message& m : all) EXPECT_EQ(m.m.errorFlag, 0u) << "a stop is no read error";
    }
};

TEST_P(VrmUnderLoad, StopReturnsEveryPayload) {
    Stuck();
    ASSERT_EQ(DRStop(h_), 0);
    EXPECT_TRUE(WaitUntil([&] { return PoolFull(); })) << "the stop flushed what the consumer left";
    ExpectPlaysWhole(300, 400);
    EXPECT_TRUE(Errors().empty());
}

TEST_P(VrmUnderLoad, DetachReturnsEveryPayload) {
    Stuck();
    // Stream 0 goes last.
    ASSERT_EQ(DRDetachStream(h_, DR_STREAM_1), 0);
    ASSERT_EQ(DRDetachStream(h_, DR_STREAM_0), 0);
    collector_->stall(false);
    EXPECT_TRUE(WaitUntil([&] { return PoolFull(); }));
}

const Load kWaits[] = {{"PoolEmpty", 3, 16, "SYSTEM OUT OF PAYLOADS!!"}, {"StreamFull", 32, 2, nullptr}};
std::string WaitName(const ::testing::TestParamInfo<Load>& info) { return info.param.what; }

INSTANTIATE_TEST_SUITE_P(Waits, VrmUnderLoad, ::testing::ValuesIn(kWaits), WaitName);

// Both streams at once: a movie on stream 0 and additional audio on stream 1
// each arrive whole on their own stream.
class VrmBothStreams : public vrmtest::VrmReaderTest {
protected:
    std::string DiscName() override { return "pal"; }
};

TEST_F(VrmBothStreams, EachStreamGetsItsOwnFile) {
    const auto& unit = layout_.units.at(0);
    const u32 last = layout_.vobs.at(0).sectors - 1;
    collector_->clear();
    second_->clear();
    ASSERT_EQ(Play({.first = 0, .extent = last}), 0);
    ASSERT_EQ(Play({.stream = 1, .playType = 3, .first = unit.sector, .extent = unit.sectors}), 0);
    ASSERT_TRUE(WaitUntil([&] { return StreamIdle(DR_STREAM_0) && StreamIdle(DR_STREAM_1); }, 30000));
    EXPECT_EQ(JoinedData(collector_->all()), MovieBytes(0, last));
    EXPECT_EQ(JoinedData(second_->all()),
              dvdvr_layout::Dd(Vro("VR_AUDIO.VRO"), unit.sector, unit.sector + unit.sectors - 1));
}

}  // namespace
