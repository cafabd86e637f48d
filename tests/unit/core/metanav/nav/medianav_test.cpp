/*
 * Checks how constructing a MetaNav adapter fills cMediaNav's two static stream tables and how
 * deleting it empties them again. RecordingNav is the concrete adapter the tests build. One test
 * examines a complete construction; the parameterised one makes a single allocation fail, chosen
 * by size and count, and expects the adapter object to exist, report itself not alive and leave no
 * table entry behind. Both end with a leak check, so the adapter has to be deleted first.
 */
#include "core/metanav/adapters/medianav.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cPEStreamMessage.h"
#include "recorders/log_capture.h"
#include "nav_doubles.h"
#include "recorders/os_leak_check.h"

namespace {

using navtest::RecordingNav;

MetaNavAdapterArgs NoHandles() { return MetaNavAdapterArgs{}; }

// Looks at every entry of both tables, so it also covers the high bitrate entries that
// construction leaves unused.
bool AllEmpty() {
    for (u32 i = 0; i < cMediaNav::kStreamEntries; ++i) {
        const auto& low = cMediaNav::m_DataStreamLowBitrate[i];
        const auto& high = cMediaNav::m_DataStreamHighBitrate[i];
        if (low.stream || low.messageBlock || high.stream || high.messageBlock) return false;
    }
    return true;
}

class MediaNavStreams : public ::testing::Test {
protected:
    void SetUp() override { navtest::Reset(); }
    void TearDown() override {
        // Repeated here so that a failure armed by one test cannot reach the next.
        faults::ClearAllocationFailure();
        navtest::RemoveMakers();
    }
};

TEST_F(MediaNavStreams, EveryAdapterBuildsFourSmallAndTwoLargeStreamsAndItsDestructionFreesThem) {
    OsLeakCheck leaks;
    {
        MetaNavAdapterArgs args = NoHandles();
        int loader = 0, dr = 0, pe = 0;
        args.loader = &loader;
        args.dr = &dr;
        args.pe = &pe;
        auto* nav = new RecordingNav(args);
        ASSERT_NE(nav, nullptr);
        EXPECT_EQ(nav->IsAlive(), 1u);
        struct Expect {
            const tagREADER_STREAM_ENTRY& entry;
            i32 depth;
        };
        const Expect built[] = {
            {cMediaNav::m_DataStreamLowBitrate[0], 8},    {cMediaNav::m_DataStreamLowBitrate[1], 8},
            {cMediaNav::m_DataStreamLowBitrate[2], 8},    {cMediaNav::m_DataStreamLowBitrate[3], 8},
            {cMediaNav::m_DataStreamHighBitrate[0], 135}, {cMediaNav::m_DataStreamHighBitrate[1], 135}};
        for (const auto& [entry, depth] : built) {
            ASSERT_NE(entry.stream, nullptr);
            EXPECT_EQ(entry.stream->block_, entry.messageBlock);
            EXPECT_EQ(entry.stream->depth_, depth);
            EXPECT_EQ(entry.stream->msgSize_, kStreamMessageSize);
            EXPECT_STREQ(entry.stream->name_, "DRStream");
            // Every message of the block is free to be taken.
            EXPECT_NE(entry.stream->GetMsg(0), nullptr);
        }
        for (u32 i : {2u, 3u}) {
            EXPECT_EQ(cMediaNav::m_DataStreamHighBitrate[i].stream, nullptr);
            EXPECT_EQ(cMediaNav::m_DataStreamHighBitrate[i].messageBlock, nullptr);
        }
        // The tables are static and outlive the adapter, so they can still be inspected after the
        // delete.
        delete nav;
        EXPECT_TRUE(AllEmpty());
    }
    leaks.expectNothingLeft();
}

struct AllocationFault {
    const char* what;
    u32 size;
    // Counts only allocations of this size, from 1. Stream objects come in the order low 0, high
    // 0, low 1, high 1, low 2, low 3, so the third low object is number 5 and the fourth number 6.
    u32 nth;
};

class MediaNavStreamFaults : public MediaNavStreams, public ::testing::WithParamInterface<AllocationFault> {};

// Allocation order: per entry the low stream (object, block), then for the
// first two entries the high one (object, block).
TEST_P(MediaNavStreamFaults, AFailedAllocationDeletesWhatWasBuiltAndTheAdapterIsNotAlive) {
    const AllocationFault fault = GetParam();
    OsLeakCheck leaks;
    LogCapture log;
    faults::FailAllocation(fault.size, fault.nth);
    auto* nav = new RecordingNav(NoHandles());
    // Cleared before the checks, whose own allocations should not meet the failure.
    faults::ClearAllocationFailure();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->IsAlive(), 0u);
    EXPECT_TRUE(AllEmpty()) << fault.what;
    EXPECT_TRUE(log.contains("Failed to create DR Stream!"));
    EXPECT_TRUE(log.contains("cMetaNav::Initialize() --  COULD NOT CREATE STREAMS"));
    delete nav;
    leaks.expectNothingLeft();
}

constexpr u32 kLowBlock = 8 * kStreamMessageSize;
constexpr u32 kHighBlock = 135 * kStreamMessageSize;
// The faults pick allocations by size: no other allocation of the
// construction may share one.
static_assert(sizeof(cStream) != 8 * sizeof(u8*) && sizeof(cStream) != 135 * sizeof(u8*));
// The adapter itself is allocated with new while the failure is armed. With equal sizes it would
// count as the first stream object and shift every nth by one.
static_assert(sizeof(cStream) != sizeof(RecordingNav));

INSTANTIATE_TEST_SUITE_P(Allocations, MediaNavStreamFaults,
                         ::testing::Values(AllocationFault{"FirstLowStreamObject", sizeof(cStream), 1},
                                           AllocationFault{"FirstHighBlock", kHighBlock, 1},
                                           AllocationFault{"ThirdLowStreamObject", sizeof(cStream), 5},
                                           AllocationFault{"ThirdLowBlock", kLowBlock, 3},
                                           AllocationFault{"FourthLowStreamObject", sizeof(cStream), 6}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
