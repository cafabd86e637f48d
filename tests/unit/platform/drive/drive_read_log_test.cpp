// The read log: every sector-read call, failed and refused ones included, in
// the order made, emptied by an insertion, DriveReset and DriveClearReadLog,
// and the last DRIVE_READ_LOG_ENTRIES calls kept when more were made.
#include <array>
#include <functional>

#include "drive_fixture.h"

namespace drive_test {
namespace {

// Gives each test a directory disc with one 64-sector file, inserted afresh so that the log starts
// out empty. The helper log() fetches the entries, and Entries reduces them to first sector, count
// and failed flag for comparison.
class ReadLogTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        tree_ = dir_ / "disc";
        WriteFile(tree_ / "f", Pattern(64 * 2048, 3));
        ASSERT_EQ(DriveInsertDisc(tree_.c_str()), DRIVE_OK);
    }
    static std::vector<DRIVE_READ> log() {
        // The call with no buffer answers the number of entries held, which sizes the vector for
        // the second call.
        std::vector<DRIVE_READ> out(DriveGetReadLog(nullptr, 0));
        EXPECT_EQ(DriveGetReadLog(out.data(), static_cast<u32>(out.size())), out.size());
        return out;
    }
    fs::path tree_;
};

std::vector<std::array<u32, 3>> Entries(const std::vector<DRIVE_READ>& log) {
    std::vector<std::array<u32, 3>> out;
    for (const DRIVE_READ& r : log) out.push_back({r.first, r.count, r.failed});
    return out;
}

TEST_F(ReadLogTest, EveryCallIsLoggedWithItsOutcome) {
    // One bad sector fails the whole call that covers it: the read of 48 to 51 includes 50 and is
    // logged as a single failed entry.
    ASSERT_EQ(DriveFailSectors(50, 1), DRIVE_OK);
    std::string buf(16 * 2048, '\0');
    EXPECT_EQ(LoaderSectorRead(h_, 40, buf.data(), 4), LOADER_SUCCESS);
    EXPECT_EQ(LoaderSectorReadAV(h_, 48, buf.data(), 4), LOADER_READ_ERROR);
    EXPECT_EQ(LoaderSectorReadAV(h_, 90, buf.data(), 16), LOADER_INVALID_PARAMETER) << "past the disc's end";
    EXPECT_EQ(LoaderSectorRead(h_, 41, nullptr, 1), LOADER_NULL_PTR);
    EXPECT_EQ(LoaderSectorReadAV(h_, 32, buf.data(), 16), LOADER_SUCCESS);
    const std::vector<std::array<u32, 3>> expected = {
        {40, 4, 0}, {48, 4, 1}, {90, 16, 1}, {41, 1, 1}, {32, 16, 0}};
    EXPECT_EQ(Entries(log()), expected);

    DRIVE_READ two[2] = {};
    EXPECT_EQ(DriveGetReadLog(two, 2), 5u) << "answers what it holds, copies what fits";
    EXPECT_EQ(two[1].first, 48u);
}

TEST_F(ReadLogTest, InsertionResetAndClearEmptyIt) {
    std::string buf(2048, '\0');
    const std::vector<std::pair<const char*, std::function<void()>>> emptiers = {
        {"DriveClearReadLog", [] { DriveClearReadLog(); }},
        {"DriveInsertDisc", [&] { ASSERT_EQ(DriveInsertDisc(tree_.c_str()), DRIVE_OK); }},
        {"DriveReset", [] { DriveReset(); }},
    };
    for (const auto& [name, empty] : emptiers) {
        // Puts an entry in first; without it the check after emptying would pass on a log that had
        // been empty all along.
        LoaderSectorRead(h_, 33, buf.data(), 1);
        ASSERT_FALSE(log().empty()) << name;
        empty();
        EXPECT_TRUE(log().empty()) << name;
    }
    EXPECT_EQ(DriveEject(), DRIVE_OK);
    LoaderSectorRead(h_, 33, buf.data(), 1);
    EXPECT_EQ(Entries(log()), (std::vector<std::array<u32, 3>>{{33, 1, 1}})) << "no disc: a failed call";
}

TEST_F(ReadLogTest, KeepsTheLatestCallsOnceFull) {
    std::string buf(2 * 2048, '\0');
    // Three calls more than the log holds, so calls 0, 1 and 2 drop out and held[k] is call k + 3.
    const u32 calls = DRIVE_READ_LOG_ENTRIES + 3;
    for (u32 i = 0; i < calls; ++i)
        LoaderSectorRead(h_, 32 + i % 64, buf.data(), 1 + i / DRIVE_READ_LOG_ENTRIES);
    const std::vector<DRIVE_READ> held = log();
    ASSERT_EQ(held.size(), DRIVE_READ_LOG_ENTRIES);
    for (u32 k = 0; k < held.size(); ++k) {
        const u32 i = k + 3;
        ASSERT_EQ(held[k].first, 32 + i % 64) << k;
        // Start sectors repeat every 64 calls, so the count tells old from new: 1 for the first
        // DRIVE_READ_LOG_ENTRIES calls and 2 for the last three.
        ASSERT_EQ(held[k].count, 1 + i / DRIVE_READ_LOG_ENTRIES) << k;
    }
}

}  // namespace
}  // namespace drive_test
