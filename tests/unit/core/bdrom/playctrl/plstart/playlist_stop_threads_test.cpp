// Playlist stop on the real engine task: the stale-event fence it raises
// stays up while the stop runs and comes down when the engine task takes
// the abort-complete message the stop posted behind it; a begin of stream
// that fails the playlist while the task still holds abortSafe completes it.
// The base-view requesters change from two tasks without losing one.
#include <atomic>

#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "plstart_doubles_impl.h"
#include "runtime/attached_thread.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/playctrl_handle_fixture.h"
#include "runtime/wait_until.h"

namespace {

std::atomic<u32> g_fenceAfterStop{0xEE};
std::atomic<int> g_stopResult{0xEE};

}  // namespace

// The playback scenario's stop command, reduced to the playlist stop.
int PbcPbScenarioStop(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    g_stopResult = PbcPLCtrlStopPL(handle, 0);
    g_fenceAfterStop = handle->abortPending.load();
    return 0;
}

// A begin of stream for a context of another playlist, reduced to what
// ends it: the playlist completed with an error while abortSafe is held.
int PbcPLCtrlBegStream(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT*, u32, u32) {
    (void)PbcPLCtrlPlaylistComplete(handle, 4, 0, 0);
    return -1;
}

namespace {

class StopOnTheEngine : public ::testing::Test {
protected:
    void SetUp() override {
        plstart::Reset();
        handle_->abortSafe = OS_SemBCreate(0, 1);
        handle_->drHandle = &fakeReader_;
        handle_->peHandle = &fakeEngine_;
        handle_->currentPlayItem = kPbcNoPlayItem;
        handle_->buttonSoundHandle = -1;
        ASSERT_EQ(PbcEngineCreate(&*handle_), 0);
    }
    void TearDown() override {
        EXPECT_EQ(PbcEngineDelete(&*handle_), 0);
        (void)OS_SemDelete(handle_->abortSafe);
        plstart::Reset();
    }

    OsLeakCheck leaks_;
    LogCapture log_;
    PlayCtrlHandle handle_;
    int fakeReader_ = 0;
    int fakeEngine_ = 0;
};

TEST_F(StopOnTheEngine, TheFenceComesDownWithTheAbortCompleteMessage) {
    for (int round = 0; round < 3; ++round) {
        g_fenceAfterStop = 0xEE;
        handle_->engineState = PBC_STATE_PLAYING;
        handle_->abortPending = 0;
        ASSERT_EQ(PbcEngineProcessCmd(&*handle_, PBC_CMD_STOP, 0, 0, 0, true), 0);
        EXPECT_EQ(g_stopResult, 0);
        EXPECT_EQ(g_fenceAfterStop, 1u);
        EXPECT_EQ(plstart::AbortPendingAtDRStop(), 1u);
        EXPECT_TRUE(WaitUntil([&] { return handle_->abortPending == 0; }));
        EXPECT_EQ(handle_->engineState, PBC_STATE_STOPPED);
    }
    EXPECT_EQ(log_.count("PbcEngineTask: PBCENGINE_MSGTYPE_ABORT_COMPLETE"), 3u);
}

TEST_F(StopOnTheEngine, ABeginOfStreamThatFailsThePlaylistCompletesIt) {
    handle_->eventCallback = plstart::RecordEvent;
    handle_->engineState = PBC_STATE_PLAYING;
    tagPBC_STREAM_CONTEXT context{};
    ASSERT_EQ(pbcEngineSendMessage(PBCENGINE_MSGTYPE_BEG_STREAM, &*handle_,
                                   reinterpret_cast<uintptr_t>(&context), 0, 0, 0),
              0);
    EXPECT_TRUE(WaitUntil([] { return !plstart::Events().empty(); }));
    EXPECT_TRUE(WaitUntil([&] { return handle_->abortPending == 0; }));
    const auto events = plstart::Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, 4u);
    EXPECT_EQ(handle_->engineState, PBC_STATE_STOPPED);
    // The task still takes commands.
    EXPECT_EQ(PbcEngineProcessCmd(&*handle_, PBC_CMD_STOP, 0, 0, 0, true), 0);
}

// The engine task adds and withdraws the application's and the pop-up's
// requests while the presentation engine's callback withdraws trick play's.
TEST_F(StopOnTheEngine, BaseViewRequestersFromTwoTasksAreNotLost) {
    plstart::Scripted().ssMode = 1;
    handle_->videoBBFlags = 0;
    constexpr int kRounds = 2000;
    {
        AttachedThread engine{"bb_engine", [&] {
                                  for (int i = 0; i < kRounds; ++i) {
                                      (void)PbcAvPresVideoBB(&*handle_, 1, 0x4, 0);
                                      (void)PbcAvPresVideoBB(&*handle_, 1, 0x1, 0);
                                      (void)PbcAvPresVideoBB(&*handle_, 0, 0x4, 0);
                                  }
                              }};
        AttachedThread callback{"bb_callback", [&] {
                                    for (int i = 0; i < kRounds; ++i) {
                                        (void)PbcAvPresVideoBB(&*handle_, 1, 0x2, 0);
                                        (void)PbcAvPresVideoBB(&*handle_, 0, 0x2, 0);
                                    }
                                }};
    }
    // The pop-up's request stays; the others were withdrawn last.
    EXPECT_EQ(handle_->videoBBFlags, 0x1);
}

}  // namespace
