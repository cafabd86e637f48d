// BDAV reading that goes wrong: sectors that fail to read, in linear and in
// trick play; a clip file that ends inside its window; a stop while the
// consumer holds the stream full. Each ends its command (or stops it) with
// DR_EVENT_ERROR and every payload back in the pool, never a hang.
#include <gtest/gtest.h>

#include <filesystem>

#include "rigs/bdav_reader_rig.h"

namespace {

using namespace bdavtest;

class BdavErrors : public BdavReaderTest {};

TEST_F(BdavErrors, FailedSectorsRaiseErrorsAndTheCommandEnds) {
    struct Case {
        const char* name;
        u8 speed;
    };
    // Sectors 40 to 49 of 01001: inside its second to third key frame.
    for (const Case& c : {Case{"linear", 0}, Case{"trick", 1}}) {
        SCOPED_TRACE(c.name);
        events_.clear();
        ASSERT_NO_FATAL_FAILURE(FailSectorsOf(PlayerPath(0, 1001), 40, 10));
        const auto all = PlayToEnd({.clip = 1001, .speed = c.speed});
        DriveClearFaults();
        const auto errors = events_.of(DR_EVENT_ERROR);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), 0);
        EXPECT_EQ(Shape(all).back(), 'E');
        EXPECT_TRUE(log_.contains("Loader file read error"));
        EXPECT_TRUE(events_.of(DR_EVENT_COMMAND_ERROR).empty()) << "a read error is no failed command";
    }
}

TEST_F(BdavErrors, ALinearReadThatFailsAtItsStartSendsTheReadErrorMessage) {
    ASSERT_NO_FATAL_FAILURE(FailSectorsOf(PlayerPath(0, 1001), 0, 4));
    const auto all = PlayToEnd({.clip = 1001});
    DriveClearFaults();
    EXPECT_EQ(Shape(all), "BTRE");
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), (std::vector<intptr_t>{0, -8}));
}

// A window whose last packet comes before its first: on 01004, from the
// second program's first entry point with the first STC sequence named,
// which ends before that entry's packet. The command has begun its stream:
// it ends it, once, with the command error, and reads nothing.
TEST_F(BdavErrors, AnInvertedWindowEndsTheBegunStreamOnceAndReadsNothing) {
    const bdav_layout::Layout listing = Listing("rec");
    const u32 entry = static_cast<u32>(listing.One("ep", {"0", "01004", "1", "0"}).U("time")) & ~0xFFu;
    const u32 out = static_cast<u32>(listing.One("stc", {"0", "01004", "0", "1"}).U("end"));
    const ClipRange window = RangeOf(0, 1004, 0, entry, out);
    ASSERT_LT(window.last, window.first) << "the fixture's window is not inverted";
    const auto all = PlayToEnd({.clip = 1004, .in = entry, .out = out, .connection = 0, .stcId = 0});
    EXPECT_EQ(Shape(all), "BTE");
    EXPECT_TRUE(Data(all).empty());
    EXPECT_TRUE(log_.contains("larger than spnLast"));
    EXPECT_EQ(events_.of(DR_EVENT_COMMAND_ERROR).size(), 1u);
}

// The rec tree's clip information and 01001's stream file cut in the middle
// of its window.
class BdavTruncated : public BdavReaderTest {
protected:
    std::string Tree() const override { return disc_; }
    void SetUp() override {
        namespace fs = std::filesystem;
        disc_ = root_.dir() + "/disc";
        for (const std::string directory : {"BDAV", "BDAV1"}) {
            const fs::path source = TreePath("rec") + "/" + directory;
            fs::create_directories(disc_ + "/" + directory + "/STREAM");
            for (const char* part : {"CLIPINF", "BACKUP", "info.bdav"})
                fs::copy(source / part, disc_ + "/" + directory + "/" + part, fs::copy_options::recursive);
        }
        auto bytes = FileBytes(ClipFileIn(TreePath("rec")), 0, kCut);
        TempRoot::Write(disc_ + "/BDAV/STREAM/01001.m2ts", bytes);
        BdavReaderTest::SetUp();
    }
    static std::string ClipFileIn(const std::string& tree) { return tree + "/" + StreamName(0, 1001); }
    static constexpr u64 kCut = 1200 * kPacket + 100;  // inside a packet, inside the window
    std::string disc_;
};

TEST_F(BdavTruncated, AClipThatEndsInsideItsWindowRaisesAnErrorAndEnds) {
    const auto all = PlayToEnd({.clip = 1001});
    ASSERT_FALSE(events_.of(DR_EVENT_ERROR).empty()) << log_.text().substr(0, 3000);
    EXPECT_EQ(events_.of(DR_EVENT_ERROR).front(), 0);
    EXPECT_TRUE(log_.contains("EOF reached unexpectedly"));
    EXPECT_EQ(Shape(all).back(), 'E');
    const auto bytes = JoinedData(all);
    EXPECT_EQ(bytes, FileBytes(ClipFile(0, 1001), 0, bytes.size())) << "what was there, as it was";
    EXPECT_LE(bytes.size(), kCut);
}

class BdavStop : public BdavReaderTest {
protected:
    BdavStop() { depths_ = {8, 8, 8}; }
};

TEST_F(BdavStop, AStopWhileTheStreamIsFullReturnsEveryPayload) {
    struct Case {
        u32 clip, out;
        u8 speed;
    };
    // 01007 linearly, 01004 by its EP map: either fills the 8 messages.
    for (const Case& c : {Case{1007, 199636, 0}, Case{1004, 243090, 1}}) {
        SCOPED_TRACE(c.clip);
        collectors_[0]->stall(true);
        ASSERT_EQ(Play({.clip = c.clip, .out = c.out, .speed = c.speed}), 0);
        cStream* s = streams_[0]->get();
        ASSERT_TRUE(WaitUntil([&] { return OS_MsgQNumMsgs(s->fullList_) >= 8; }, 10000));
        EXPECT_EQ(DRStop(h_), 0);
        collectors_[0]->stall(false);
        EXPECT_TRUE(WaitUntil([&] { return Idle(0); }, 10000)) << "the stop ended the command";
        EXPECT_EQ(pool_->busyPercent(), 0u);
        EXPECT_NE(Shape(Messages(0)).back(), 'E') << "a stop sends no end of stream";
        collectors_[0]->clear();
        (void)DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_ENABLE);
    }
}

}  // namespace
