// The playback engine on the virtual clock: creation and its unwinding,
// which command codes have handlers, the navigation timer and timed stills
// by the second, and the disc reader's events that need no waiting.
#include <gtest/gtest.h>

#include <string>

#include "engine_rig.h"

namespace {

using engine_doubles::Fault;

// Calls the engine's entry points directly and checks the answers, the log text, the handle's
// fields and what the doubles recorded. EngineCreation leaves the engine to the test body, so a
// creation can be made to fail or an engine be missing; EngineCommands has it running before the
// body starts. Work goes through a queue to the engine's task, so a test that posts without
// waiting follows it with a waited command before it reads the handle. The rig's created_ flag
// decides whether TearDown deletes the engine, and a test that deletes it itself must clear the
// flag first.
class EngineCreation : public EngineRig {};

TEST_F(EngineCreation, AFailureAtEveryStepUnwindsEverything) {
    struct Case {
        Fault fault;
        u32 nth;
        const char* log;
    };
    // nth is the call of that kind that fails, counted from the arming. Semaphore calls 1 and 8
    // give the sync message text and call 9 the queue text, so the rows cover both ends of the run
    // of eight and the one after it.
    const Case cases[] = {
        {Fault::DrAttach, 1, "PbcEngineCreate: Failed to attach DR events handler!"},
        {Fault::PeRegister, 1, "PbcEngineCreate: Failed to register for PEiStrmCtrl Events!"},
        {Fault::MemAlloc, 1, "PbcEngineCreate: Failure creating local handle!"},
        {Fault::SemBCreate, 1, "PbcEngineCreate: Failure creating semaphore for sync msg!"},
        {Fault::SemBCreate, 8, "PbcEngineCreate: Failure creating semaphore for sync msg!"},
        {Fault::SemBCreate, 9, "PbcEngineCreate: Failure creating msg queue semaphore!"},
        {Fault::MsgQCreate, 1, "PbcEngineCreate: Failure creating msg queue!"},
        {Fault::TaskSpawn, 1, "PbcEngineCreate: Failure spawning task!"},
        {Fault::TimerCreate, 1, "PbcEngineCreate: Failure creating nav timer!"},
        {Fault::TimerRepeat, 1, "PbcEngineCreate: Failure setting repeat nav timer!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log + std::string(" at call ") + std::to_string(c.nth));
        // A new check for each attempt ties a leak to the step that caused it, instead of showing
        // it once at the end of the test.
        OsLeakCheck step;
        log_.clear();
        engine_doubles::ArmFault(c.fault, c.nth);
        EXPECT_EQ(PbcEngineCreate(handle_), -1);
        // Disarmed before the checks, so that a fault which was never reached cannot hit a later
        // call.
        engine_doubles::ArmFault(Fault::None, 0);
        EXPECT_TRUE(log_.contains(c.log));
        step.expectNothingLeft();
        EXPECT_FALSE(ReaderHandlerAttached());
        EXPECT_TRUE(engine_doubles::PeRegistrations().empty());
        // With an engine this same command answers 0 at once, so -1 here means that the failed
        // creation left none behind.
        EXPECT_EQ(PbcEngineProcessCmd(handle_, PBC_CMD_WAIT_FOR_SOUND, 255, 0, 0, true), -1) << "no engine";
    }
    // Nothing of a failed attempt stands in the way of the next one.
    Create();
}

TEST_F(EngineCreation, RegistersForItsEventsAndDetachesOnDelete) {
    Create();
    const auto registered = engine_doubles::PeRegistrations();
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].pe, &pe_);
    EXPECT_EQ(registered[0].mask, 0x11FE7F9Eu);
    EXPECT_EQ(registered[0].context, handle_);
    EXPECT_TRUE(ReaderHandlerAttached());

    // Cleared before the delete: otherwise TearDown would delete a second time, get -1 and fail
    // the test.
    created_ = false;
    EXPECT_EQ(PbcEngineDelete(handle_), 0);
    EXPECT_TRUE(engine_doubles::PeRegistrations().empty());
    EXPECT_FALSE(ReaderHandlerAttached());
    EXPECT_EQ(PbcEngineDelete(handle_), -1);
    EXPECT_TRUE(log_.contains("PbcEngineDelete: Not created!"));
}

// Two refusals are told apart: -2 for a null handle, -1 for a valid handle that has no engine. The
// reader callback returns an unsigned value, so its -1 is compared as u32.
TEST_F(EngineCreation, NullHandlesAndAMissingEngineAreRefused) {
    EXPECT_EQ(PbcEngineCreate(nullptr), -2);
    EXPECT_EQ(PbcEngineDelete(nullptr), -2);
    EXPECT_EQ(PbcEngineProcessCmd(handle_, PBC_CMD_AUDIO_CHANGE, 0, 0, 0, false), -1);
    EXPECT_EQ(pbcEngineSendMessage(PBCENGINE_MSGTYPE_NAV_TICK, handle_, 0, 0, 0, 0), -1);
    EXPECT_EQ(PbcEngineClearCmdQueue(handle_), -1);
    EXPECT_EQ(PbcEngineDRCallback(handle_, DR_EVENT_NONE, nullptr), static_cast<u32>(-1));
    EXPECT_TRUE(log_.contains("PbcEngineDRCallback: Invalid pbc engine handle!"));
}

class EngineCommands : public EngineRig {
protected:
    void SetUp() override {
        EngineRig::SetUp();
        // Sets created_ as well, so the inherited TearDown deletes the engine without an override
        // here.
        Create();
    }
};

TEST_F(EngineCommands, OnlyCodesWithAHandlerRun) {
    // The answer shows the order of the arguments: 1, 2, 3 gives 100 + 20 + 3 = 123, and any swap
    // would give another number.
    engine_doubles::SetAudioChange(
        [](PbcParam p1, PbcParam p2, PbcParam p3) { return static_cast<int>(p1 * 100 + p2 * 10 + p3); });
    EXPECT_EQ(PbcEngineProcessCmd(handle_, PBC_CMD_AUDIO_CHANGE, 1, 2, 3, true), 123);
    // The handler would answer 999 for these arguments; the 0 is the answer to the posting, not
    // the handler's.
    EXPECT_EQ(PbcEngineProcessCmd(handle_, PBC_CMD_AUDIO_CHANGE, 9, 9, 9, false), 0)
        << "queued, not waited for";
    // These are waited for, because the refusal comes from the task and a queued call would not
    // bring it back.
    for (u32 code : {14u, 53u, 54u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(PbcEngineProcessCmd(handle_, code, 0, 0, 0, true), -1);
    }
    EXPECT_TRUE(log_.contains("PbcEngineTask: no handler for command 14"));
    // The button-sound wait without a sound (255) returns at once.
    EXPECT_EQ(PbcEngineProcessCmd(handle_, PBC_CMD_WAIT_FOR_SOUND, 255, 0, 0, true), 0);
}

TEST_F(EngineCommands, AbortCompleteClearsTheRestartState) {
    handle_->abortPending = 1;
    handle_->itemTransitionFlags = 4;
    // No reply semaphore is passed, so 0 says that the message was queued and not that it has been
    // handled. The fields may be read only after the waited command below.
    ASSERT_EQ(pbcEngineSendMessage(PBCENGINE_MSGTYPE_ABORT_COMPLETE, handle_, 0, 0, 0, 0), 0);
    // A waited command behind it runs after it.
    EXPECT_EQ(PbcEngineProcessCmd(handle_, PBC_CMD_WAIT_FOR_SOUND, 255, 0, 0, true), 0);
    EXPECT_EQ(handle_->abortPending.load(), 0u);
    EXPECT_EQ(handle_->itemTransitionFlags.load(), 0u);
    EXPECT_TRUE(log_.contains("PbcEngineTask: PBCENGINE_MSGTYPE_ABORT_COMPLETE"));
}

u32 Psr(u32 n) {
    // A value no test here expects, so a read that fails without writing is not taken for a count
    // of 0.
    u32 value = 0xDEAD;
    EXPECT_EQ(PbcRegGetPSR(n, &value), 0);
    return value;
}

// The engine's timer fires a second after creation and every second after.
void SleepToAfterTick(u32 ticks, u32& slept) {
    // Half a second past the tick keeps the check clear of the tick itself. With 1500 ms slept,
    // tick 2 gives a target of 2500 and a delay of 1000. The ticks must rise from call to call, as
    // the unsigned difference would wrap otherwise.
    const u32 target = ticks * 1000 + 500;
    (void)OS_TaskDelayMsec(target - slept);
    slept = target;
}

TEST_F(EngineCommands, NavigationTimerCountsDownOnceASecond) {
    ASSERT_EQ(PbcRegSetPSR(9, 0xABCD0003), 0);  // the upper half is not part of the count
    u32 slept = 0;
    SleepToAfterTick(1, slept);
    EXPECT_EQ(Psr(9), 2u);
    SleepToAfterTick(2, slept);
    EXPECT_EQ(Psr(9), 1u);
    EXPECT_EQ(engine_doubles::EventCount(PLAYCTRL_EVENT_NAV_TIMER_EXPIRED), 0u);
    SleepToAfterTick(3, slept);
    EXPECT_EQ(Psr(9), 0u);
    EXPECT_EQ(engine_doubles::EventCount(PLAYCTRL_EVENT_NAV_TIMER_EXPIRED), 1u);
    // Three more ticks at zero: the count must not wrap below 0 and the expiry must not be
    // reported again.
    SleepToAfterTick(6, slept);
    EXPECT_EQ(Psr(9), 0u);
    EXPECT_EQ(engine_doubles::EventCount(PLAYCTRL_EVENT_NAV_TIMER_EXPIRED), 1u);
}

TEST_F(EngineCommands, ATimedStillEndsOnItsLastSecond) {
    // Rate and direction start away from normal, so that the return to 1000 and forward play when
    // the still ends can be seen.
    handle_->playRate = 1;
    handle_->playBackward = 1;
    handle_->stillCountdown = 2;
    u32 slept = 0;
    SleepToAfterTick(1, slept);
    EXPECT_EQ(handle_->stillCountdown.load(), 1u);
    EXPECT_EQ(engine_doubles::StillOffCalls(), 0u);
    SleepToAfterTick(2, slept);
    EXPECT_EQ(handle_->stillCountdown.load(), 0u);
    EXPECT_EQ(engine_doubles::StillOffCalls(), 1u);
    EXPECT_EQ(handle_->playRate.load(), 1000u);
    EXPECT_EQ(handle_->playBackward.load(), 0u);
    const auto events = engine_doubles::Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, PLAYCTRL_EVENT_RATE_CHANGE);
    EXPECT_EQ(events[0].value, 1000u);
    // A countdown already at 0 is left alone, so two further ticks do not switch the still off
    // again.
    SleepToAfterTick(4, slept);
    EXPECT_EQ(engine_doubles::StillOffCalls(), 1u);
    EXPECT_TRUE(engine_doubles::Completions().empty());
}

TEST_F(EngineCommands, AStillThatEndsThePlaylistCompletesIt) {
    // This flag changes what the last second does: a completion with reason 0 is reported and the
    // still is not switched off.
    handle_->stillEndsPlaylist = 1;
    handle_->stillCountdown = 1;
    u32 slept = 0;
    SleepToAfterTick(1, slept);
    const auto done = engine_doubles::Completions();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].reason, 0u);
    EXPECT_EQ(engine_doubles::StillOffCalls(), 0u);
}

TEST_F(EngineCommands, AnInfiniteStillNeverEndsByTheTick) {
    // This value is a marker and not a number of seconds, so five ticks must leave it unchanged.
    handle_->stillCountdown = kPbcInfiniteStill;
    u32 slept = 0;
    SleepToAfterTick(5, slept);
    EXPECT_EQ(handle_->stillCountdown.load(), kPbcInfiniteStill);
    EXPECT_EQ(engine_doubles::StillOffCalls(), 0u);
    EXPECT_TRUE(engine_doubles::Events().empty());
}

TEST_F(EngineCommands, ReaderEventsAreAnsweredByCode) {
    struct Case {
        i32 event;
        uintptr_t data;
        u32 result;
        const char* log;
    };
    // For a command error the data is the command's code itself, carried in the pointer and never
    // an address. DR_EVENT_CLIP_READ has a name but is answered like the unknown -1, while 6 gets
    // a different message.
    const Case cases[] = {
        {DR_EVENT_NONE, 0, 0, nullptr},
        {DR_EVENT_COMMAND_TAKEN, 0, 0, nullptr},
        {DR_EVENT_ERROR, 0, 0, "PbcEngineDRCallback: DR_EVENT_ERROR"},
        {DR_EVENT_COMMAND_ERROR, DR_PLAY_BDROM, 0,
         "PbcEngineDRCallback: DR_EVENT_COMMAND_ERROR, DR_PLAY_BDROM"},
        {DR_EVENT_COMMAND_ERROR, DR_RESET, 0, "PbcEngineDRCallback: DR_EVENT_COMMAND_ERROR, DR_RESET"},
        {DR_EVENT_COMMAND_ERROR, DR_STREAM_INFO, static_cast<u32>(-1),
         "PbcEngineDRCallback: DR_EVENT_COMMAND_ERROR, UNSUPPORTED!!!"},
        {DR_EVENT_CLIP_READ, 0, static_cast<u32>(-1), "PbcEngineDRCallback: Unknown DR Event callback"},
        {-1, 0, static_cast<u32>(-1), "PbcEngineDRCallback: Unknown DR Event callback"},
        {6, 0, static_cast<u32>(-1), "PbcEngineDRCallback: Invalid DR Event callback!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        log_.clear();
        EXPECT_EQ(PbcEngineDRCallback(handle_, static_cast<_tagDR_EVENT_CODE>(c.event),
                                      reinterpret_cast<void*>(c.data)),
                  c.result);
        // A null log means that the text is not checked, not that nothing may be logged.
        if (c.log) {
            EXPECT_TRUE(log_.contains(c.log)) << log_.text();
        }
    }
    EXPECT_EQ(PbcEngineDRCallback(nullptr, DR_EVENT_NONE, nullptr), static_cast<u32>(-1));
    EXPECT_TRUE(log_.contains("PbcEngineDRCallback: Invalid context pointer!"));
}

}  // namespace
