// The PTS monitor, on the virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "decoder/bdvd_decode.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe_fixture.h"

namespace {

// Drives the PTS monitor task through its create, kill and toggle calls and judges it from
// outside, by the number of live tasks and by the lines it logs. The fixture puts an open decoder
// into the global WexaDecode and a zeroed stream-control handle into the engine, and both shape
// what the monitor prints. The variable bdvd_show_av_pts has to be set before the monitor is
// created, because it switches the monitor on and gives its interval in seconds. The delays in the
// tests then decide how many lines are due.
u32 LiveTasks() {
    OS_ACCOUNTING a{};
    OS_GetAccounting(&a);
    return a.tasks;
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// An engine whose primary (and optionally secondary) decoder global is set
// and whose stream-control slot holds a handle in the given engine state.
class PePtsMonTest : public PeEngineTest {
protected:
    void SetUp() override {
        PeEngineTest::SetUp();
        primary_ = bdvd_decode_open(1, nullptr, nullptr);
        ASSERT_NE(primary_, nullptr);
        WexaDecode = primary_;
        // The handle has no initializer, so its EngineState is indeterminate until this clears it.
        // Tests that need a given state write it afterwards.
        std::memset(static_cast<void*>(&control_), 0, sizeof control_);
        pe_->hIStreamCtrl = &control_;
    }
    // The monitor is killed first, because it works with the decoder globals and the
    // stream-control slot that the next lines clear. The decoders are closed last, when no global
    // points at them any more.
    void TearDown() override {
        (void)PEKillPtsMonTaskThread(pe_);
        // The call flips a switch, so it may run only if a test left the monitor silenced. An
        // unconditional call would silence it for the tests that follow.
        if (PEDbgMonitorDisabled_) (void)PEDbgTogglePtsMon();
        WexaDecode = nullptr;
        WexaDecodeScnd = nullptr;
        if (pe_) pe_->hIStreamCtrl = nullptr;
        if (secondary_) (void)bdvd_decode_close(secondary_);
        if (primary_) (void)bdvd_decode_close(primary_);
        PeEngineTest::TearDown();
    }

    bdvd_decode* primary_ = nullptr;
    bdvd_decode* secondary_ = nullptr;
    tagISTREAMCTRLHANDLE control_;
    bool PEDbgMonitorDisabled_ = false;
};

TEST_F(PePtsMonTest, OffWithoutTheSwitch) {
    const u32 tasks = LiveTasks();
    LogCapture log;
    EXPECT_EQ(PECreatePtsMonTaskThread(pe_), PE_SUCCESS);
    EXPECT_EQ(LiveTasks(), tasks);
    // Three seconds are enough for several lines at a one-second interval, so a monitor that had
    // started after all would show up.
    ASSERT_EQ(OS_TaskDelayMsec(3000), 0);
    EXPECT_FALSE(log.contains("-- CH0"));
    EXPECT_EQ(PEKillPtsMonTaskThread(pe_), PE_SUCCESS);
}

TEST_F(PePtsMonTest, PrintsEveryIntervalUntilKilled) {
    ASSERT_EQ(EnvSet("bdvd_show_av_pts", "2"), 0);
    const u32 tasks = LiveTasks();
    LogCapture log;
    ASSERT_EQ(PECreatePtsMonTaskThread(pe_), PE_SUCCESS);
    // The count is compared with one taken just before, so tasks that the engine fixture already
    // runs do not matter.
    EXPECT_EQ(LiveTasks(), tasks + 1);
    ASSERT_EQ(OS_TaskDelayMsec(5000), 0);  // prints at 0, 2 and 4 s
    EXPECT_EQ(Count(log.text(), "-- CH0: Video: STC "), 3u) << log.text();
    EXPECT_FALSE(log.contains("-- CH1"));

    EXPECT_EQ(PEKillPtsMonTaskThread(pe_), PE_SUCCESS);
    EXPECT_EQ(LiveTasks(), tasks);
    // Taken after the kill, so that a line printed up to that moment is not mistaken for one from
    // a task that lives on. Five more seconds at this interval would add at least two lines.
    const size_t printed = Count(log.text(), "-- CH0");
    ASSERT_EQ(OS_TaskDelayMsec(5000), 0);
    EXPECT_EQ(Count(log.text(), "-- CH0"), printed);
    // Killing a monitor that is already gone counts as success.
    EXPECT_EQ(PEKillPtsMonTaskThread(pe_), PE_SUCCESS);
}

TEST_F(PePtsMonTest, VideoPtsOnlyWhileTheEngineRuns) {
    // A decoder that has presented nothing reports no PTS (0xFFFFFFFF).
    ASSERT_EQ(EnvSet("bdvd_show_av_pts", "1"), 0);
    secondary_ = bdvd_decode_open(2, nullptr, nullptr);
    ASSERT_NE(secondary_, nullptr);
    WexaDecodeScnd = secondary_;
    LogCapture log;
    // Set before the monitor starts, because the first line is printed at once and not after the
    // first interval.
    control_.EngineState = PE_ENGINE_STATE_READY;
    ASSERT_EQ(PECreatePtsMonTaskThread(pe_), PE_SUCCESS);
    // At a one-second interval this covers the line at 0 s alone. The later delays of 1000 ms end
    // at 1.5 s and 2.5 s, so one new line falls into each of them.
    ASSERT_EQ(OS_TaskDelayMsec(500), 0);
    EXPECT_TRUE(log.contains(", PTS 00000000 | Audio: STC ")) << log.text();
    EXPECT_FALSE(log.contains(", PTS ffffffff | Audio"));
    EXPECT_TRUE(log.contains("-- CH1: Video: STC "));

    // Without this the zero PTS of the earlier line would break the absence check below.
    log.clear();
    control_.EngineState = PE_ENGINE_STATE_RUNNING;
    ASSERT_EQ(OS_TaskDelayMsec(1000), 0);
    EXPECT_TRUE(log.contains(", PTS ffffffff | Audio: STC ")) << log.text();
    EXPECT_FALSE(log.contains(", PTS 00000000 | Audio"));

    log.clear();
    // The handle still says RUNNING, but it can no longer be reached through the engine, so the
    // printed PTS falls back to zero.
    pe_->hIStreamCtrl = nullptr;  // no stream control: no video PTS either
    ASSERT_EQ(OS_TaskDelayMsec(1000), 0);
    EXPECT_TRUE(log.contains(", PTS 00000000 | Audio: STC ")) << log.text();
}

TEST_F(PePtsMonTest, ToggleSilencesTheRunningMonitor) {
    ASSERT_EQ(EnvSet("bdvd_show_av_pts", "1"), 0);
    LogCapture log;
    ASSERT_EQ(PECreatePtsMonTaskThread(pe_), PE_SUCCESS);
    ASSERT_EQ(OS_TaskDelayMsec(500), 0);
    EXPECT_TRUE(log.contains("-- CH0"));
    ASSERT_EQ(PEDbgTogglePtsMon(), PE_SUCCESS);
    // Noted right after the toggle, so that TearDown switches the monitor on again if a later
    // ASSERT leaves the test early.
    PEDbgMonitorDisabled_ = true;
    log.clear();
    // Runs from 0.5 s to 3.5 s, where the lines of 1, 2 and 3 s would have been due.
    ASSERT_EQ(OS_TaskDelayMsec(3000), 0);
    EXPECT_FALSE(log.contains("-- CH0"));
    ASSERT_EQ(PEDbgTogglePtsMon(), PE_SUCCESS);
    PEDbgMonitorDisabled_ = false;
    ASSERT_EQ(OS_TaskDelayMsec(1000), 0);
    // The log was last cleared while the monitor was silent, so this line must be a new one. It
    // also shows that the toggle left the task alive.
    EXPECT_TRUE(log.contains("-- CH0"));
}

// One value of the environment variable with the number of lines due in the first 5.5 seconds.
struct IntervalCase {
    const char* name;
    const char* value;
    size_t linesIn5500ms;
};
// GoogleTest uses this to print a parameter, which keeps failure messages to the case name.
void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }

class PePtsMonIntervalTest : public PePtsMonTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(PePtsMonIntervalTest, IntervalInSeconds) {
    ASSERT_EQ(EnvSet("bdvd_show_av_pts", GetParam().value), 0);
    LogCapture log;
    ASSERT_EQ(PECreatePtsMonTaskThread(pe_), PE_SUCCESS);
    // Ends half-way between two whole seconds, so no line falls on the border. An interval of 3
    // prints at 0 and 3 s, which makes 2 lines; an interval of 1 prints at 0, 1, 2, 3, 4 and 5 s,
    // which makes 6.
    ASSERT_EQ(OS_TaskDelayMsec(5500), 0);
    EXPECT_EQ(Count(log.text(), "-- CH0"), GetParam().linesIn5500ms) << log.text();
}

// 0 and a value that is not a number would print without pause: one second instead.
INSTANTIATE_TEST_SUITE_P(Values, PePtsMonIntervalTest,
                         ::testing::Values(IntervalCase{"Three", "3", 2}, IntervalCase{"One", "1", 6},
                                           IntervalCase{"Zero", "0", 6}, IntervalCase{"NotANumber", "y", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter is the handle that the failed spawn yields.
class PePtsMonSpawnTest : public PePtsMonTest, public ::testing::WithParamInterface<u32> {};

TEST_P(PePtsMonSpawnTest, FailedSpawnIsLoggedAndStillSucceeds) {
    ASSERT_EQ(EnvSet("bdvd_show_av_pts", "1"), 0);
    const u32 tasks = LiveTasks();
    LogCapture log;
    // The fault is not cleared before the second start below, which is expected to work, so it has
    // to be used up by one spawn.
    pe_faults::FailTaskSpawn("PEPtsMonTask", GetParam());
    EXPECT_EQ(PECreatePtsMonTaskThread(pe_), PE_SUCCESS);
    EXPECT_TRUE(log.contains("PECreateiStreamCtrl: Failed to create PTS MON task!"));
    EXPECT_EQ(LiveTasks(), tasks);
    // Nothing to stop: the failed handle must not be joined.
    EXPECT_EQ(PEKillPtsMonTaskThread(pe_), PE_SUCCESS);
    // A later start works.
    ASSERT_EQ(PECreatePtsMonTaskThread(pe_), PE_SUCCESS);
    // One task more than at the beginning shows that the failed attempt left no handle behind that
    // would make this start look like a second one.
    EXPECT_EQ(LiveTasks(), tasks + 1);
}

// Both values have to be taken as a failed spawn. A check against just one of them would leave the
// other stored as if it were a task.
INSTANTIATE_TEST_SUITE_P(Results, PePtsMonSpawnTest, ::testing::Values(0u, OS_INVALID_HANDLE));

TEST_F(PePtsMonTest, ASecondStartKeepsTheOneTask) {
    ASSERT_EQ(EnvSet("bdvd_show_av_pts", "1"), 0);
    const u32 tasks = LiveTasks();
    ASSERT_EQ(PECreatePtsMonTaskThread(pe_), PE_SUCCESS);
    ASSERT_EQ(PECreatePtsMonTaskThread(pe_), PE_SUCCESS);
    EXPECT_EQ(LiveTasks(), tasks + 1);
    EXPECT_EQ(PEKillPtsMonTaskThread(pe_), PE_SUCCESS);
    // One kill brings the count back, so the second start neither added a task nor replaced the
    // handle of the first.
    EXPECT_EQ(LiveTasks(), tasks);
}

// Stream control's creation starts the monitor and its deletion stops it.
TEST_F(PePtsMonTest, FollowsStreamControl) {
    // SetUp placed the fixture's own handle here. Creation has to find the slot empty, as in an
    // engine without stream control.
    pe_->hIStreamCtrl = nullptr;
    ASSERT_EQ(EnvSet("bdvd_show_av_pts", "1"), 0);
    const u32 tasks = LiveTasks();
    pe_faults::StreamCtrlDouble(true);
    ASSERT_EQ(PECreateiStreamCtrl(pe_), PE_SUCCESS);
    EXPECT_EQ(LiveTasks(), tasks + 1);
    EXPECT_EQ(PEDeleteiStreamCtrl(pe_), PE_SUCCESS);
    EXPECT_EQ(LiveTasks(), tasks);
}

}  // namespace
