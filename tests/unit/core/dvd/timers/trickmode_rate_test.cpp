// Trick play against the recorder of the reader's and the engine's calls: when
// a rate change restarts the stream, what is asked of whom in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "recorders/log_capture.h"
#include "doubles/nav_engine_calls.h"
#include "neighbours.h"
#include "os/os.h"

namespace {

using Rate = _tagPE_ISTREAMCTRL_PLAYRATE;

// Two different values, so the offset noted at the cell restart tells which of the two globals it
// came from.
constexpr u32 kRewindOffset = 0x1234;
constexpr u32 kOffset = 0x99;

// Fills in the four fields the tests vary and leaves the others 0. Words picks out the same four
// for comparing with the recorded calls.
Rate Record(u32 direction, u32 trick, u32 skip, u32 rate) {
    return {direction, 0, trick, skip, 0, 0, rate, 0};
}

const std::vector<std::string> kRateCalls = {"PEiStreamCtrlGetRate", "PEiStreamCtrlConfigPlayRateParam",
                                             "PEiStreamCtrlSetRate"};
// The order matters: playback is paused and the reader stopped before the engine stops, and the
// new rate is set only on a stopped stream, ahead of the prefill. The cell restart goes to the
// neighbours recorder instead, so its place in this order is not checked.
const std::vector<std::string> kRestartCalls = {"PEiStreamCtrlGetRate", "PEiStreamCtrlConfigPlayRateParam",
                                                "PEiStreamCtrlPause",   "DRStop",
                                                "PEiStreamCtrlStop",    "PEiStreamCtrlSetRate",
                                                "DRSetDVDSpeed",        "PEiStreamCtrlPrefill"};

class TrickPlay : public ::testing::Test {
protected:
    void SetUp() override {
        semPlayrate = OS_SemBCreate(0, 1);
        ASSERT_NE(semPlayrate, 0u);
        navcalls::Record();
        // Sub-picture decoding starts switched on, so a test that asks for a fast rate sees a stop
        // without further setup.
        neighbours::Reset(true);
        angle_change = 0;
        trick_rsm = 0;
        trick_resume_offset = kOffset;
        trick_resume_offset_rewind = kRewindOffset;
        // A restart plays the current cell again: one of the loaded PGC's.
        pgc_gi = {};
        pgc_gi.number_of_cells = 1;
        next_cell = 1;
    }
    void TearDown() override {
        pgc_gi = {};
        next_cell = 0;
        navcalls::PassThrough();
        OS_SemDelete(semPlayrate);
        semPlayrate = 0;
    }
    static std::vector<u64> Words(const Rate& r) { return {r.direction, r.trickFlag, r.skipCount, r.rate}; }
};

// The rows fit a simple pattern. Up to s 15 the forward code is 20 - s, so s 2 gives 18 and s 15
// gives 5; from 16, 20, 60 and 120 on it is 4, 3, 2 and 1. The backward code is 41 less the
// forward one, as with 18 and 23.
TEST_F(TrickPlay, SkipCodesFollowTheSkipFactor) {
    struct Row {
        u32 s;  // the skip factor plus one, 0 for none
        u32 forward;
        u32 backward;
    };
    const Row rows[] = {{0, 20, 21}, {2, 18, 23}, {15, 5, 36},  {16, 4, 37},  {19, 4, 37},  {20, 3, 38},
                        {59, 3, 38}, {60, 2, 39}, {119, 2, 39}, {120, 1, 40}, {1000, 1, 40}};
    for (const Row& row : rows) {
        const u32 factor = row.s == 0 ? 0 : row.s - 1;
        EXPECT_EQ(TMCalcSkipVOBU(factor, 0), row.forward) << "s " << row.s;
        EXPECT_EQ(TMCalcSkipVOBU(factor, 1), row.backward) << "s " << row.s;
    }
    // Adding one to this factor in 32 bits would give 0, which stands for no skipping and would
    // yield 21 instead of 40.
    EXPECT_EQ(TMCalcSkipVOBU(0xFFFFFFFF, 1), 40u) << "the largest factor does not wrap to none";
}

// The stream restarts when the direction or the trick flag changes, or when the skip factor
// changes within trick play. A change of rate alone, or of the skip factor while untricked, only
// sets the new rate.
TEST_F(TrickPlay, RestartRules) {
    struct Row {
        const char* name;
        Rate from;
        u32 rate;
        u32 backward;
        navcalls::RateModel model;
        bool restart;
        std::vector<u64> speed;  // DRSetDVDSpeed's skip code and trick
        // The rewind offset is expected only when untricked forward play turns backward. Coming
        // from forward trick play, the offset already in place is kept.
        u32 resumeOffset;
    };
    // The speed column follows from the skip factor: 8 gives s 9 and forward code 20 - 9 = 11,
    // while 4 played backward gives s 5 and 21 + 5 = 26. Leaving trick play gives the codes for no
    // skipping, 20 forward and 21 backward.
    const Row rows[] = {
        {"normal play again", Record(0, 0, 0, 1000), 1000, 0, {0, 0}, false, {}, kOffset},
        {"faster, every picture still decoded", Record(0, 0, 0, 1000), 2000, 0, {0, 0}, false, {}, kOffset},
        {"skip factor of untricked play", Record(0, 0, 3, 1000), 1500, 0, {0, 5}, false, {}, kOffset},
        {"same trick, same skip", Record(0, 1, 4, 4000), 4000, 0, {1, 4}, false, {}, kOffset},
        {"into forward trick", Record(0, 0, 0, 1000), 4000, 0, {1, 4}, true, {15, 1}, kOffset},
        {"trick skip changes", Record(0, 1, 4, 4000), 8000, 0, {1, 8}, true, {11, 1}, kOffset},
        {"out of forward trick", Record(0, 1, 4, 4000), 1000, 0, {0, 0}, true, {20, 0}, kOffset},
        {"normal forward to backward", Record(0, 0, 0, 1000), 1000, 1, {1, 1}, true, {23, 1}, kRewindOffset},
        {"forward trick to backward", Record(0, 1, 4, 4000), 4000, 1, {1, 4}, true, {26, 1}, kOffset},
        {"backward to forward", Record(1, 1, 4, 4000), 4000, 0, {1, 4}, true, {15, 1}, kOffset},
        {"untricked backward", Record(0, 0, 0, 1000), 500, 1, {0, 0}, true, {21, 0}, kRewindOffset},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        // The first answer is the rate in force, the second the trick flag and skip factor worked
        // out for the requested one. The restart decision compares the two.
        navcalls::AnswerRate(row.from);
        navcalls::AnswerRateParam(row.rate, row.backward, row.model);
        TMSetPlayRate(row.rate, row.backward);
        const Rate to = Record(row.backward, row.model.trickFlag, row.model.skipCount, row.rate);
        const auto config = navcalls::Named("PEiStreamCtrlConfigPlayRateParam");
        ASSERT_EQ(config.size(), 1u);
        EXPECT_EQ(config[0].args, (std::vector<u64>{row.rate, row.backward}));
        const auto set = navcalls::Named("PEiStreamCtrlSetRate");
        ASSERT_EQ(set.size(), 1u);
        EXPECT_EQ(set[0].args, Words(to));
        if (!row.restart) {
            EXPECT_EQ(navcalls::Names(), kRateCalls);
            EXPECT_EQ(neighbours::CellPlays(), 0u);
            continue;
        }
        EXPECT_EQ(navcalls::Names(), kRestartCalls);
        EXPECT_EQ(navcalls::Named("PEiStreamCtrlStop")[0].args, std::vector<u64>{1});
        EXPECT_EQ(navcalls::Named("PEiStreamCtrlPrefill")[0].args, (std::vector<u64>{0, 0}));
        EXPECT_EQ(navcalls::Named("DRSetDVDSpeed")[0].args, row.speed);
        ASSERT_EQ(neighbours::CellPlays(), 1u);
        const neighbours::CellPlay restart = neighbours::LastCellPlay();
        EXPECT_EQ(restart.send, 1u);
        EXPECT_EQ(restart.trick_rsm, 1);
        EXPECT_EQ(restart.trick_resume_offset, row.resumeOffset);
        TearDown();
    }
    SetUp();
}

TEST_F(TrickPlay, APendingAngleChangeRestartsAsAnAngleChange) {
    // With a nonzero angle_change the restart is marked 2 where a plain rate change is marked 1.
    angle_change = 0x12;
    navcalls::AnswerRateParam(4000, 0, {1, 4});
    TMForwardPlay(4000);
    ASSERT_EQ(neighbours::CellPlays(), 1u);
    EXPECT_EQ(neighbours::LastCellPlay().trick_rsm, 2);
}

TEST_F(TrickPlay, OutOfABackwardStepIntoAForwardOneTheRateIsSetTwice) {
    // Rate 1 in both directions is the step. The usual restart sets the rate once, before the
    // prefill; here a second call must follow the prefill and be the last of all.
    navcalls::AnswerRate(Record(1, 1, 0, 1));
    navcalls::AnswerRateParam(1, 0, {0, 0});
    TMForwardPlay(1);
    auto names = navcalls::Names();
    EXPECT_EQ(names.back(), "PEiStreamCtrlSetRate");
    EXPECT_EQ(navcalls::Named("PEiStreamCtrlSetRate").size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "PEiStreamCtrlPrefill");
}

TEST_F(TrickPlay, AReaderThatDoesNotStopLeavesTheRate) {
    // The failed stop breaks off the sequence before the engine is stopped, so neither a new rate
    // nor a cell restart may follow.
    navcalls::Answer("DRStop", -1);
    navcalls::AnswerRateParam(4000, 0, {1, 4});
    LogCapture log;
    TMForwardPlay(4000);
    EXPECT_EQ(navcalls::Names(),
              (std::vector<std::string>{"PEiStreamCtrlGetRate", "PEiStreamCtrlConfigPlayRateParam",
                                        "PEiStreamCtrlPause", "DRStop"}));
    EXPECT_EQ(neighbours::CellPlays(), 0u);
    EXPECT_TRUE(log.contains("DRStop"));
    // The take does not wait, so it succeeds only if the failing path gave the semaphore back.
    EXPECT_EQ(OS_SemTakeTrack(semPlayrate, OS_NO_WAIT, __FILE__, __LINE__), 0) << "the rate lock was kept";
    OS_SemGive(semPlayrate);
    EXPECT_EQ(neighbours::SubpictureStops(), 1u) << "sub-pictures follow the requested rate";
}

TEST_F(TrickPlay, SubpicturesFollowTheRequestedSpeed) {
    struct Row {
        const char* name;
        u32 rate;
        u32 backward;
        navcalls::RateModel model;
        bool decodingBefore;
        bool decodingAfter;
        u32 starts;
    };
    // Untricked forward play up to 1000 turns decoding on, and starts it only if it was off.
    // Faster or tricked forward play and fast backward play turn it off. Slow backward play leaves
    // it as it was, hence a row for each starting state.
    const Row rows[] = {
        {"normal play starts decoding", 1000, 0, {0, 0}, false, true, 1},
        {"normal play keeps it", 1000, 0, {0, 0}, true, true, 0},
        {"slow forward decodes", 500, 0, {0, 0}, false, true, 1},
        {"fast forward stops it", 2000, 0, {0, 0}, true, false, 0},
        {"trick at normal speed stops it", 1000, 0, {1, 1}, true, false, 0},
        {"slow backward leaves it on", 500, 1, {1, 0}, true, true, 0},
        {"slow backward leaves it off", 500, 1, {1, 0}, false, false, 0},
        {"fast backward stops it", 4000, 1, {1, 4}, true, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        // Has to come after SetUp, which switches decoding on.
        neighbours::Reset(row.decodingBefore);
        navcalls::AnswerRateParam(row.rate, row.backward, row.model);
        TMSetPlayRate(row.rate, row.backward);
        EXPECT_EQ(neighbours::Decoding(), row.decodingAfter);
        EXPECT_EQ(neighbours::SubpictureStarts(), row.starts);
        TearDown();
    }
    // The last row has torn the fixture down, and the framework will call TearDown once more, so
    // there must be a semaphore for it to delete.
    SetUp();
}

TEST_F(TrickPlay, RateQueryIsSignedByDirection) {
    struct Row {
        Rate now;
        i32 result;
        i32 answer;
    };
    const Row rows[] = {
        {Record(0, 0, 0, 1000), 1000, 0},
        {Record(1, 1, 8, 8000), -8000, 0},
        {Record(0, 0, 0, 0), 0, 0},
        {Record(1, 1, 8, 8000), 0, -1},
    };
    for (const Row& row : rows) {
        navcalls::Record();
        navcalls::AnswerRate(row.now);
        if (row.answer) navcalls::Answer("PEiStreamCtrlGetRate", row.answer);
        LogCapture log;
        EXPECT_EQ(TMGetPlayRate(), row.result);
        // A result of 0 can mean a rate of 0 or a failed query, and only the log line tells them
        // apart.
        EXPECT_EQ(log.contains("TMGetPlayRate -- PEiStreamCtrlGetRate() failed!"), row.answer != 0);
    }
}

}  // namespace
