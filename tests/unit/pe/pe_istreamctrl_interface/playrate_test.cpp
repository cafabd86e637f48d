// The play-rate block builder: every band of rates, each with the stream
// types that have rows of their own, at the band edges.
#include <array>

#include "stream_ctrl_fixture.h"

namespace {

// Checks the function that turns a rate, a direction and the handle's stream type into a play-rate
// block. It answers directly, without a command, so the tests set fields of the handle, call it
// and read the block back. One table covers the rate bands; the remaining tests cover direction,
// the 3D flag and missing pointers.
class PlayRate : public StreamCtrlFixture {};

struct RateRow {
    u32 rate;
    u32 direction;
    // Written to the handle before the call, because the builder takes the type from there and not
    // from a parameter.
    i32 type;
    // In order: mode, trickFlag, skipCount, decodeOption, frameParam. Direction and rate are
    // compared separately.
    std::array<u32, 5> words;  // words 1 to 5
    bool trick3D;              // word 7 carries the handle's flag
};

TEST_F(PlayRate, Table) {
    constexpr bool T = true, F = false;
    // Slow rates use whole-number division: 1000 / 3 gives 333 and 1000 / 999 gives 1. In the
    // common rows skipCount grows from band to band as 1, 3, 7, 15, 31, 63. The bands are
    // unsigned, so 0x80000000 belongs to the fastest one rather than being negative. Both sides of
    // a band edge appear, such as 2000 and 2001.
    const RateRow rows[] = {
        // still
        {0, 0, 4, {0, 0, 0, 0, 0}, F},
        {0, 1, 5, {0, 0, 0, 0, 0}, F},
        // single step
        {1, 0, 5, {0, 0, 0, 0, 0}, F},
        {1, 1, 5, {2, 1, 0, 0, 1}, T},
        {1, 1, 10, {2, 1, 0, 0, 1}, T},
        {1, 1, 15, {2, 1, 0, 0, 1}, T},
        {1, 1, 4, {2, 1, 0, 0, 0}, T},
        {1, 1, 6, {2, 1, 0, 0, 0}, T},
        {1, 1, 16, {2, 1, 0, 0, 0}, T},
        // slow: 1000 / rate
        {2, 0, 4, {0, 0, 0, 0, 500}, F},
        {3, 0, 4, {0, 0, 0, 0, 333}, F},
        {500, 0, 4, {0, 0, 0, 0, 2}, F},
        {500, 1, 5, {0, 0, 0, 0, 2}, F},
        {999, 0, 6, {0, 0, 0, 0, 1}, F},
        // normal speed
        {1000, 0, 4, {0, 0, 0, 0, 1}, F},
        {1000, 0, 5, {0, 0, 0, 0, 1}, F},
        {1000, 1, 5, {2, 1, 0, 0, 1}, T},
        {1000, 1, 4, {2, 1, 0, 0, 8}, T},
        {1000, 1, 6, {2, 1, 0, 0, 8}, T},
        // up to double speed: forward decodes every frame for the listed types
        {1001, 0, 0, {0, 0, 0, 1, 1}, F},
        {2000, 0, 1, {0, 0, 0, 1, 1}, F},
        {2000, 0, 5, {0, 0, 0, 1, 1}, F},
        {2000, 0, 6, {0, 0, 0, 1, 1}, F},
        {2000, 0, 10, {0, 0, 0, 1, 1}, F},
        {2000, 0, 15, {0, 0, 0, 1, 1}, F},
        {2000, 0, 4, {2, 1, 0, 0, 8}, T},
        {1500, 0, 2, {2, 1, 0, 0, 8}, T},
        {1500, 0, 16, {2, 1, 0, 0, 8}, T},
        {1500, 0, 17, {2, 1, 0, 0, 8}, T},
        {1001, 1, 5, {2, 1, 0, 0, 1}, T},
        {2000, 1, 0, {2, 1, 0, 0, 8}, T},
        {2000, 1, 6, {2, 1, 0, 0, 8}, T},
        // 2001 to 4000
        {2001, 0, 6, {2, 1, 0, 0, 4}, T},
        {4000, 1, 6, {2, 1, 0, 0, 4}, T},
        {2001, 1, 5, {2, 1, 1, 0, 1}, T},
        {4000, 0, 5, {2, 1, 1, 0, 8}, T},  // DVD forward takes the common row
        {3000, 0, 4, {2, 1, 1, 0, 8}, T},
        {3000, 1, 17, {2, 1, 1, 0, 8}, T},
        // 4001 to 8000
        {4001, 0, 5, {2, 1, 2, 0, 1}, T},
        {8000, 1, 6, {2, 1, 0, 0, 2}, T},
        {4001, 0, 4, {2, 1, 3, 0, 8}, T},
        // 8001 to 16000
        {8001, 0, 5, {2, 1, 5, 0, 1}, T},
        {16000, 0, 6, {2, 1, 1, 0, 4}, T},
        {16000, 1, 12, {2, 1, 7, 0, 8}, T},
        // 16001 to 32000
        {16001, 1, 5, {2, 1, 9, 0, 1}, T},
        {32000, 0, 6, {2, 1, 2, 0, 1}, T},
        {32000, 0, 0, {2, 1, 15, 0, 8}, T},
        // 32001 to 64000
        {32001, 0, 5, {2, 1, 15, 0, 1}, T},
        {64000, 1, 6, {2, 1, 4, 0, 1}, T},
        {64000, 0, 17, {2, 1, 31, 0, 8}, T},
        // above 64000, up to the largest unsigned rate
        {64001, 0, 5, {2, 1, 20, 0, 1}, T},
        {0xFFFFFFFF, 1, 6, {2, 1, 8, 0, 1}, T},
        {64001, 0, 4, {2, 1, 63, 0, 8}, T},
        {0x80000000, 0, 18, {2, 1, 63, 0, 8}, T},  // no stream type configured: the common row
    };
    for (const RateRow& r : rows) {
        h_->StreamType = r.type;
        _tagPE_ISTREAMCTRL_PLAYRATE block;
        // A field the builder forgets keeps 0xEE bytes and fails, even where the expected value is
        // 0.
        std::memset(&block, 0xEE, sizeof block);
        ASSERT_EQ(PEiStreamCtrlConfigPlayRateParam(pe(), r.rate, r.direction, &block), PE_SUCCESS);
        const std::array<u32, 5> words{block.mode, block.trickFlag, block.skipCount, block.decodeOption,
                                       block.frameParam};
        EXPECT_EQ(words, r.words) << "rate " << r.rate << " direction " << r.direction << " type " << r.type;
        EXPECT_EQ(block.direction, r.direction) << r.rate;
        EXPECT_EQ(block.rate, r.rate);
        // The rows marked T need the handle's 3D flag to be on already; this test does not set it.
        EXPECT_EQ(block.trick3D, r.trick3D ? 1u : 0u) << "rate " << r.rate << " type " << r.type;
    }
}

// Direction 7 must be stored as 1, and must also select the backward row: for DVD at 3000, forward
// would give a frameParam of 8.
TEST_F(PlayRate, AnyNonZeroDirectionIsBackward) {
    h_->StreamType = PE_ISTREAMCTRL_STREAM_TYPE_DVD;
    _tagPE_ISTREAMCTRL_PLAYRATE block{};
    ASSERT_EQ(PEiStreamCtrlConfigPlayRateParam(pe(), 3000, 7, &block), PE_SUCCESS);
    EXPECT_EQ(block.direction, 1u);
    EXPECT_EQ(block.skipCount, 1u);
    EXPECT_EQ(block.frameParam, 1u);  // the DVD backward row
}

TEST_F(PlayRate, ThreeDimensionalFlagFollowsTheHandle) {
    h_->StreamType = PE_ISTREAMCTRL_STREAM_TYPE_BDROM;
    // With the handle's flag off, the same rate still sets trickFlag, so the 0 in trick3D comes
    // from the handle and not from a row without trick play.
    h_->f3DTrickPlay = 0;
    _tagPE_ISTREAMCTRL_PLAYRATE block{};
    ASSERT_EQ(PEiStreamCtrlConfigPlayRateParam(pe(), 2000, 0, &block), PE_SUCCESS);
    EXPECT_EQ(block.trickFlag, 1u);
    EXPECT_EQ(block.trick3D, 0u);
}

// The three faults have three different answers: no PE handle, no block, and a PE handle without
// stream control behind it.
TEST_F(PlayRate, MissingHandleOrBlockIsRefused) {
    _tagPE_ISTREAMCTRL_PLAYRATE block{};
    EXPECT_EQ(PEiStreamCtrlConfigPlayRateParam(nullptr, 1000, 0, &block), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiStreamCtrlConfigPlayRateParam(pe(), 1000, 0, nullptr), PE_NULL_POINTER);
    pe_.hIStreamCtrl = nullptr;
    EXPECT_EQ(PEiStreamCtrlConfigPlayRateParam(pe(), 1000, 0, &block), PE_INVALID_STATE);
    // Put back so that the fixture ends with the handle it started with.
    pe_.hIStreamCtrl = h_;
}

}  // namespace
