// The audio CD navigator started on cdda.cue with "CDDATask" running: the
// start and its failing steps, the teardown, and commands, queries and
// events from other threads while it plays and while it is torn down.
#include <atomic>

#include "runtime/attached_thread.h"
#include "doubles/nav_calls_impl.h"
#include "nav_rig.h"
#include "runtime/wait_until.h"

namespace cdda_nav_test {
namespace {

class NavTaskTest : public DriveTest {
protected:
    void TearDown() override {
        if (CddaAppControl.taskRunning) CddaAppUnInitialize();
        DriveTest::TearDown();
    }
    i32 Start(bool stopped = false) {
        return stopped ? CddaAppInitialize_Stop(drive_, navcd::Reader(), navcd::Engine())
                       : CddaAppInitialize(drive_, navcd::Reader(), navcd::Engine());
    }
    static bool Has(const std::string& line) {
        for (const auto& l : navcd::Lines())
            if (l == line) return true;
        return false;
    }
    // Nothing of the navigator is left.
    static void ExpectTornDown() {
        EXPECT_EQ(CddaAppControl.taskRunning, 0u);
        EXPECT_EQ(CddaAppControl.taskId, 0u);
        EXPECT_EQ(CddaAppControl.queue, 0u);
        EXPECT_EQ(CddaAppControl.mutex, 0u);
        EXPECT_EQ(CddaAppGetState(), CDDA_STATE_NOT_STARTED);
    }
    // Playing, with the task held inside a pause (until navcd::OpenGate) and
    // its two-deep queue full.
    void HoldTheTaskWithItsQueueFull() {
        ASSERT_EQ(Start(), 0);
        ASSERT_TRUE(WaitUntil([] { return CddaAppGetState() == CDDA_STATE_PLAYING; }));
        navcd::Gate("Pause");
        ASSERT_EQ(CddaAppCommandHandler(ZEBU_COMMAND_PAUSE_ON, 0), 0);
        ASSERT_TRUE(WaitUntil([] { return navcd::AtGate(); }));
        ASSERT_EQ(CddaAppCommandHandler(ZEBU_COMMAND_NEXT_CHAPTER, 0), 0);
        ASSERT_EQ(CddaAppCommandHandler(ZEBU_COMMAND_STOP, 0), 0);
    }
    static const Lines& Teardown() {
        static const Lines lines = {"DRStop",        "DRDetachStream 0", "DRReset",    "DRDetachEventHandler",
                                    "PEDetachEvent", "Stop 0",           "RemoveAudio"};
        return lines;
    }
};

TEST_F(NavTaskTest, StartPlaysTheFirstTrackAndTheTeardownEndsEverything) {
    LogCapture log;
    ASSERT_EQ(Start(), 0);
    EXPECT_TRUE(log.contains("CddaAppInitialize(): cdda_app_00_00_06, May 21, 2007"));
    ASSERT_TRUE(WaitUntil([] { return navcd::Starting("event 93").size() == 1; }));
    EXPECT_EQ(CddaAppGetState(), CDDA_STATE_PLAYING);
    EXPECT_EQ(CddaAppGetCurrentTrack(), 1u);
    EXPECT_EQ(CddaAppControl.drive, drive_);
    Lines lines = navcd::Lines();
    const Lines start(lines.begin(), lines.begin() + 3);
    EXPECT_EQ(start, (Lines{"DRAttachEventHandler", "PERegisterForEvents 31", "AddAudio 0 0 0 2 6 2 1"}));
    lines.erase(lines.begin(), lines.begin() + 3);
    std::erase(lines, std::string("Prefill 0 0"));  // the host's, in any order with the task's
    EXPECT_EQ(lines,
              (Lines{"SetRate 0 0 1000", "Run", "DRPlay 1 0 0 299 1 1", "event 2 0 0", "event 93 0 0"}));
    EXPECT_TRUE(Has("Prefill 0 0"));

    navcd::Clear();
    EXPECT_EQ(CddaAppUnInitialize(), 0);
    EXPECT_EQ(navcd::Lines(), Teardown());
    ExpectTornDown();
    EXPECT_EQ(CddaAppControl.reader, nullptr);
    EXPECT_EQ(CddaAppControl.engine, nullptr);
}

TEST_F(NavTaskTest, TheStoppedStartWaitsOnTheFirstTrack) {
    LogCapture log;
    ASSERT_EQ(Start(true), 0);
    EXPECT_TRUE(log.contains("CddaAppInitialize_Stop(): cdda_app_00_00_06, May 21, 2007"));
    // The stop message is dropped by the stopped task: a play afterwards is
    // the first thing it does.
    ASSERT_EQ(CddaAppCommandHandler(ZEBU_COMMAND_PLAY, 0), 0);
    ASSERT_TRUE(WaitUntil([] { return navcd::Starting("event 93").size() == 1; }));
    const Lines lines = navcd::Lines();
    EXPECT_EQ(Lines(lines.begin() + 3, lines.end()),
              (Lines{"SetRate 0 0 1000", "Run", "DRPlay 1 0 0 299 1 1", "event 2 0 0", "event 93 0 0"}));
}

struct StartFailure {
    const char* name;
    const char* failing;  // the call that fails, or null
    i32 result;
    const char* line;
    bool tornDown;  // the teardown ran
};

TEST_F(NavTaskTest, EachFailingStartStepFailsTheStartWithItsLine) {
    const StartFailure cases[] = {
        {"attach", "DRAttachEventHandler", -1, "CddaAppInitialize(): ERROR: DRAttachEventHandler Failed.",
         true},
        {"register", "PERegisterForEvents", -1,
         "CddaAppInitialize(): ERROR: PEiStreamCtrlRegisterForEvents Failed.", true},
        {"audio", "AddAudio", -1, "CddaAppInitialize(): ERROR: PEiStreamCtrlSetAudioType Failed.", true},
        {"toc", nullptr, -1, "CddaAppInitialize() - cddaRetrieveCddaTOC FAILED", false},
        {"prefill", "Prefill", 0, "CddaAppInitialize(): ERROR: PEiStreamCtrlPrefill Failed.", false},
    };
    for (const StartFailure& k : cases) {
        SCOPED_TRACE(k.name);
        navcd::Record();
        if (k.failing) navcd::Answer(k.failing, -1);
        DriveSetTocUnreadable(k.failing == nullptr);
        LogCapture log;
        EXPECT_EQ(Start(), k.result);
        EXPECT_TRUE(log.contains(k.line)) << log.text();
        if (k.result == 0) {
            EXPECT_EQ(CddaAppUnInitialize(), 0);
        } else {
            EXPECT_EQ(CddaAppControl.taskRunning, 0u);
            EXPECT_EQ(Has("DRDetachEventHandler"), k.tornDown);
            EXPECT_EQ(Has("DRPlay 1 0 0 299 1 1"), false);
        }
        ExpectTornDown();
        DriveClearFaults();
    }
    LogCapture log;
    EXPECT_EQ(CddaAppInitialize(nullptr, navcd::Reader(), navcd::Engine()), -2);
    EXPECT_EQ(CddaAppInitialize_Stop(drive_, navcd::Reader(), nullptr), -2);
    EXPECT_TRUE(log.contains("CddaAppInitialize(): ERROR: NULL HANDLE."));
    EXPECT_TRUE(log.contains("CddaAppInitialize_Stop(): ERROR: NULL HANDLE."));
}

TEST_F(NavTaskTest, AnUnplayableTocFailsTheStart) {
    // First track above the last.
    auto ds = cdda_toc_test::AudioSession(1, 3);
    ds[0].pmin = 4;
    const auto r = cdda_toc_test::TocResponse(ds);
    ASSERT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, r.data(), u32(r.size())), DRIVE_OK);
    EXPECT_EQ(Start(), -1);
    EXPECT_EQ(navcd::Lines(), Lines{});
    ExpectTornDown();
}

// The teardown's end message finds the queue full while the task is busy: it
// waits for room instead of being lost, so the join returns.
TEST_F(NavTaskTest, TheTeardownWaitsForRoomForItsEndMessage) {
    HoldTheTaskWithItsQueueFull();
    if (HasFatalFailure()) return;
    std::atomic<bool> done{false};
    AttachedThread host("uninit", [&] {
        CddaAppUnInitialize();
        done = true;
    });
    ASSERT_TRUE(WaitUntil([] { return Has("RemoveAudio"); }));
    OS_TaskDelayMsec(50);
    EXPECT_FALSE(done);
    navcd::OpenGate();
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    ExpectTornDown();
}

// The engine's end of stream, with the reader's queue not yet empty, posts a
// stop that waits (a second at most) for room in the task's full queue while
// the navigator is torn down: the sender, the task and the teardown all
// return.
TEST_F(NavTaskTest, StoppingWhileTheEnginesStopWaitsForRoomReturnsTheSenderAndTheTeardown) {
    HoldTheTaskWithItsQueueFull();
    if (HasFatalFailure()) return;
    navcd::AnswerQueues(2);
    std::atomic<bool> sent{false};
    std::atomic<bool> torn{false};
    AttachedThread engine("engine", [&] {
        cddaPEEventCallback(navcd::Engine(), PE_EVENT_END_OF_STREAM, nullptr);
        sent = true;
    });
    OS_TaskDelayMsec(20);
    EXPECT_FALSE(sent) << "the engine's stop waits for room";
    AttachedThread host("uninit", [&] {
        CddaAppUnInitialize();
        torn = true;
    });
    OS_TaskDelayMsec(20);
    navcd::OpenGate();
    ASSERT_TRUE(WaitUntil([&] { return sent.load() && torn.load(); }));
    navcd::AnswerQueues(0);
    ExpectTornDown();
}

// Host threads command and query while the engine reports positions and
// range ends; then the teardown races further events.
TEST_F(NavTaskTest, CommandsQueriesAndEventsFromOtherThreads) {
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(WaitUntil([] { return CddaAppGetState() == CDDA_STATE_PLAYING; }));
    std::atomic<bool> stop{false};
    std::atomic<u32> seen{0};
    AttachedThread engine("engine", [&] {
        u32 position = 0;
        while (!stop) {
            position = (position + 37) % kLeadOut;
            cddaPEEventCallback(navcd::Engine(), PE_EVENT_POSITION, &position);
            if (position % 5 == 0) cddaPEEventCallback(navcd::Engine(), PE_EVENT_END_OF_STREAM, nullptr);
            if (position % 7 == 0) cddaPEEventCallback(navcd::Engine(), PE_EVENT_ASYNC_PREFILL, nullptr);
            OS_TaskDelayMsec(1);
        }
    });
    AttachedThread queries("queries", [&] {
        while (!stop) {
            seen += CddaAppGetState() + CddaAppGetCurrentTrack() + CddaAppGetRepeatMode() +
                    CddaAppIsRandomPlaybackOn() + u32(CddaAppGetPlayRate()) +
                    CddaAppGetPlayTime(u8(seen % 4));
            OS_TaskDelayMsec(1);
        }
    });
    const std::pair<u32, u32> commands[] = {{9, 0},  {3, 0},  {4, 0},  {12, 2000}, {13, 3000}, {16, 1},
                                            {53, 0}, {10, 0}, {29, 2}, {16, 5},    {16, 6},    {16, 0},
                                            {11, 0}, {7, 0},  {5, 0},  {53, 0},    {16, 4},    {12, 1000}};
    for (int round = 0; round < 3; ++round) {
        for (const auto& [command, parameter] : commands) {
            EXPECT_EQ(CddaAppCommandHandler(ZEBU_COMMAND(command), parameter), 0);
            OS_TaskDelayMsec(2);
        }
    }
    EXPECT_EQ(CddaAppUnInitialize(), 0);
    stop = true;
    ExpectTornDown();
}

TEST_F(NavTaskTest, TheTeardownRacesPrefillCompletionAndTheEndOfStream) {
    for (int round = 0; round < 5; ++round) {
        navcd::Record();
        ASSERT_EQ(Start(), 0);
        std::atomic<bool> stop{false};
        AttachedThread events("events", [&] {
            while (!stop) {
                cddaPEEventCallback(navcd::Engine(), PE_EVENT_ASYNC_PREFILL, nullptr);
                cddaPEEventCallback(navcd::Engine(), PE_EVENT_END_OF_STREAM, nullptr);
                OS_TaskDelayMsec(1);
            }
        });
        OS_TaskDelayMsec(round);
        EXPECT_EQ(CddaAppUnInitialize(), 0);
        stop = true;
        ExpectTornDown();
    }
}

}  // namespace
}  // namespace cdda_nav_test
