// The navigator's random numbers: in range, evenly spread, repeatable with a
// test seed, and shuffles that are permutations.
#include <algorithm>
#include <array>
#include <numeric>
#include <set>

#include "time_rig.h"

namespace vcd_time_test {
namespace {

class RandomTest : public ::testing::Test {
protected:
    void TearDown() override { vcd::com_random_set_test_seed(nullptr); }
    static void Seed(u32 seed) {
        vcd::com_random_set_test_seed(&seed);
        vcd::com_random_seed(OS_GetTicks());
    }
};

TEST_F(RandomTest, DrawsCoverOneToNEvenly) {
    Seed(1);
    for (const u8 n : {1, 2, 3, 6, 99, 255}) {
        std::vector<u32> seen(n + 1u, 0);
        const u32 draws = 600u * n;
        for (u32 i = 0; i < draws; ++i) {
            const u8 r = vcd::com_random_get(n);
            ASSERT_GE(r, 1) << int(n);
            ASSERT_LE(r, n) << int(n);
            ++seen[r];
        }
        // 600 expected each; a fair draw stays well inside 450 to 750.
        const auto [low, high] = std::minmax_element(seen.begin() + 1, seen.end());
        EXPECT_GT(*low, 450u) << int(n);
        EXPECT_LT(*high, 750u) << int(n);
    }
    EXPECT_EQ(vcd::com_random_get(0), 1) << "no range answers its lowest number";
}

TEST_F(RandomTest, TestSeedRepeatsAndOnlyThenDoesTheTickCountSeed) {
    const auto draws = [] {
        std::array<u8, 16> d{};
        for (u8& r : d) r = vcd::com_random_get(200);
        return d;
    };
    Seed(42);
    const auto first = draws();
    vcd::com_random_seed(12345);  // ignored while the test seed holds
    EXPECT_EQ(draws(), first);
    vcd::com_random_set_test_seed(nullptr);
    vcd::com_random_seed(12345);
    const auto own = draws();
    vcd::com_random_seed(12345);
    EXPECT_EQ(draws(), own) << "a seed is a seed";
    EXPECT_NE(own, first);
}

TEST_F(RandomTest, ShuffleIsAPermutationAndNeverWaitsForTheClock) {
    Seed(5);
    for (const u8 n : {1, 2, 32, 255}) {
        std::vector<u16> table(n + 1u, 0xBEEF);
        vcd::com_shuffle_get(n, table.data());
        EXPECT_EQ(table[n], 0xBEEF) << "nothing written past n";
        std::vector<u16> sorted(table.begin(), table.begin() + n);
        std::sort(sorted.begin(), sorted.end());
        std::vector<u16> expected(n);
        std::iota(expected.begin(), expected.end(), u16(1));
        EXPECT_EQ(sorted, expected) << int(n);
    }
    u16 untouched = 0xBEEF;
    vcd::com_shuffle_get(0, &untouched);
    EXPECT_EQ(untouched, 0xBEEF);

    // Every order of three tracks turns up: the shuffle is not stuck on a few.
    std::set<std::vector<u16>> orders;
    for (int i = 0; i < 200; ++i) {
        std::vector<u16> t(3);
        vcd::com_shuffle_get(3, t.data());
        orders.insert(t);
    }
    EXPECT_EQ(orders.size(), 6u);
}

}  // namespace
}  // namespace vcd_time_test
