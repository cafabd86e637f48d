// The command task's loop and the commands it answers by itself: invalid
// codes, the transport stream's capture, the exit command, the state queries, the input checks
// of prefill and stop-one-stream, pause at PTS, resume from idle, frame rate,
// decoder memory and picture-in-picture mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "handle_fixture.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

using strm_test::BareHandle;
using strm_test::EngineTask;
using strm_test::FakePe;
using strm_test::RecordingConsumer;

class EngineTest : public strm_test::EngineFixture {};

// Codes without a command (53 and 59 are named but not handled) are answered,
// so a waiting caller wakes with PE_NOT_SUPPORTED.
TEST_F(EngineTest, InvalidCodesAreAnsweredWithNotSupported) {
    // Each code is sent to the same task in turn, so the test also shows that an invalid command
    // doesn't end the loop.
    for (u32 code : {53u, 56u, 59u, 67u, 71u, 200u}) {
        LogCapture log;
        char line[64];
        // The code is logged in hexadecimal, so 53 is expected as 0x35 and 200 as 0xc8.
        std::snprintf(line, sizeof line, "peiStrmEngine() -- INVALID COMMAND (0x%x)", code);
        EXPECT_EQ(Send(code), PE_NOT_SUPPORTED) << code;
        EXPECT_TRUE(log.contains(line)) << code;
    }
}

// A main consumer that notes the transport stream's captures it opens.
struct TsCaptureConsumer : RecordingConsumer {
    // Pid and type go into the recorded arguments, while the request's address is kept in a member
    // of its own, so it can be compared as a pointer.
    u32 OpenCaptureVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                           _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* request) override {
        last = request;
        return Note("OpenCaptureVideoTS", {pid, type});
    }
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* last = nullptr;
};

// Command 64 opens a transport stream's capture on the main consumer of a
// BDAV engine; what it refuses is logged, the input first, then the state
// or stream type it remembered, then a missing main consumer.
TEST_F(EngineTest, OpenCaptureVideoTSByStateTypeAndInput) {
    // The expected log line is null for the row that succeeds, which skips the log check.
    struct Row {
        i32 state;
        i32 type;
        uintptr_t input;
        u32 result;
        const char* line;
    };
    // The last row breaks all three rules at once, with state configured, type 6 and input 1. It
    // expects the input's refusal, so that check comes before the other two.
    const Row rows[] = {
        {PE_ENGINE_STATE_READY, 17, 0, PE_SUCCESS, nullptr},
        {PE_ENGINE_STATE_READY, 17, 1, PE_INVALID_PARAM, "peiStrmOpenCaptureVideoTS -- PE_INVALID_PARAM"},
        {PE_ENGINE_STATE_CONFIGURED, 17, 0, PE_INVALID_STATE,
         "peiStrmOpenCaptureVideoTS -- PE_INVALID_STATE"},
        {PE_ENGINE_STATE_READY, 4, 0, PE_NOT_SUPPORTED, "peiStrmOpenCaptureVideoTS  4 -- PE_NOT_SUPPORTED"},
        {PE_ENGINE_STATE_CONFIGURED, 6, 1, PE_INVALID_PARAM, "peiStrmOpenCaptureVideoTS -- PE_INVALID_PARAM"},
    };
    auto* main = new TsCaptureConsumer;
    delete h->consumer[0];
    // The handle owns its consumers, so the previous one is deleted before its place is taken.
    h->consumer[0] = main;
    int buffer = 0;
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE image{&buffer, 4, 1, 1};
    const auto record = reinterpret_cast<uintptr_t>(&image);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "state " << row.state << ", type " << row.type << ", input " << row.input);
        h->EngineState = row.state;
        h->StreamType = row.type;
        LogCapture log;
        // Clearing per row lets the count below stand for this row alone: one call on success,
        // none on a refusal.
        main->calls.clear();
        EXPECT_EQ(Send(64, 0x1011, row.input, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, record), row.result);
        if (row.line) {
            EXPECT_TRUE(log.contains(row.line));
        }
        EXPECT_EQ(main->calls.size(), row.result == PE_SUCCESS ? 1u : 0u);
    }
    // Only the first row reaches the consumer, so the arguments checked after the loop are still
    // those of that row.
    EXPECT_EQ(main->args, (std::vector<long>{0x1011, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2}));
    EXPECT_EQ(main->last, &image);
    // The handle must lose the pointer before the object is deleted. The empty place then serves
    // the last check, where state, type and input are valid and just the consumer is missing.
    h->consumer[0] = nullptr;
    delete main;
    LogCapture log;
    h->EngineState = PE_ENGINE_STATE_READY;
    h->StreamType = 17;
    EXPECT_EQ(Send(64, 0x1011, 0, 0, record), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("peiStrmOpenCaptureVideoTS -- PE_INVALID_STATE (no consumer for input 0)"));
}

// Command 0 is answered and ends the task; what is posted after it stays in
// the queue untouched.
TEST_F(EngineTest, ExitCommandEndsTheTaskAndNothingAfterItIsTaken) {
    EXPECT_EQ(Send(0), 0u);
    // Joining waits for the real end of the task, so the checks that follow can't race with it.
    EXPECT_EQ(OS_TaskJoin(engine_->task()), 0) << "the task ended";
    EXPECT_EQ(h->fExit.load(), 1u);
    // The final 0 posts the command without waiting. With no task left to answer, a waiting call
    // would not return.
    EXPECT_EQ(peiStrmSendCommand(h, 70, 5, 0, 0, 0, 0, 0, 0), 0u);
    // Gives a task that was wrongly still alive time to take the command before the queue is
    // counted.
    OS_TaskDelayMsec(10);
    EXPECT_EQ(h->pCmdStream->NumFull(), 1u);
    EXPECT_EQ(h->PipMode, 0u) << "the command after the exit never ran";
    engine_->Stop();
}

// The exit flag set while the task waits (as the deletion sets it before its
// wake-up message): the next command is answered, not run, and the task ends.
TEST_F(EngineTest, NothingRunsOnceTheExitFlagIsSet) {
    OS_TaskDelayMsec(5);  // the task is waiting for its next command
    h->fExit = 1;
    LogCapture log;
    // The command is answered although it is not run. Without an answer this waiting call would
    // hang.
    EXPECT_EQ(Send(70, 5), PE_FAILURE);
    EXPECT_EQ(h->PipMode, 0u);
    EXPECT_TRUE(log.contains("peiStrmEngine() -- exiting, command 70 not run"));
    EXPECT_EQ(OS_TaskJoin(engine_->task()), 0) << "the task ended";
    engine_->Stop();
}

TEST_F(EngineTest, EngineStateQuery) {
    for (i32 state : {0, 1, 2, 3}) {
        h->EngineState = state;
        i32 out = -1;
        EXPECT_EQ(Send(42, reinterpret_cast<uintptr_t>(&out)), 0u);
        EXPECT_EQ(out, state);
    }
    // A null address for the answer is refused instead of being written through.
    EXPECT_EQ(Send(42, 0), PE_NULL_POINTER);
}

TEST_F(EngineTest, StreamStateQueryMapsTheConsumerState) {
    struct Row {
        i32 consumerState;  // -1: no consumer
        i32 reported;
    };
    // Consumer states 3 and 4 are both reported as 3, and state 5 is reported as 0, the same as an
    // input without a consumer.
    const Row rows[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 0}};
    for (const Row& row : rows) {
        // Removes the consumer of the previous row, so that each row starts with an empty input 1.
        delete h->consumer[1];
        h->consumer[1] = nullptr;
        if (row.consumerState >= 0) AddConsumer(1, row.consumerState);
        i32 out = -1;
        EXPECT_EQ(Send(43, reinterpret_cast<uintptr_t>(&out), 1), 0u);
        EXPECT_EQ(out, row.reported) << "consumer state " << row.consumerState;
    }
    i32 out = -1;
    // Valid inputs are 0 to 3, so 4 is the first one outside the range.
    EXPECT_EQ(Send(43, reinterpret_cast<uintptr_t>(&out), 4), PE_INVALID_PARAM) << "input out of range";
    EXPECT_EQ(Send(43, 0, 0), PE_NULL_POINTER);
}

// One row for the checks that prefill and stop-one-stream make before they call a consumer. The
// accepted inputs depend on the stream type, so type and input are varied together.
struct InputCase {
    const char* name;
    u32 code;  // 29 prefill, 32 stop one stream
    i32 state;
    i32 type;
    u32 input;
    bool consumer;
    u32 result;
    const char* log;  // "" none expected
};

class InputCheckTest : public EngineTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputCheckTest, RefusesOrCallsTheConsumer) {
    const InputCase& c = GetParam();
    h->EngineState = c.state;
    h->StreamType = c.type;
    // Keeps the index inside the handle's four places. A row with an input beyond them would get
    // its consumer on input 0 instead.
    RecordingConsumer* consumer = c.consumer ? AddConsumer(c.input < 4 ? c.input : 0) : nullptr;
    if (consumer) consumer->result = 0x1234;
    int context = 0;
    LogCapture log;
    EXPECT_EQ(Send(c.code, c.input, 1, reinterpret_cast<uintptr_t>(&context)), c.result);
    if (*c.log) {
        EXPECT_TRUE(log.contains(c.log)) << log.text();
    }
    // 0x1234 is returned by the recording consumer alone, so a row that expects it also expects
    // exactly one call, and the other rows expect none.
    const bool called = c.result == 0x1234;
    if (consumer) {
        EXPECT_EQ(consumer->calls.size(), called ? 1u : 0u);
        if (called && c.code == 29) {
            EXPECT_EQ(consumer->args[0], 1) << "wait flag";
            EXPECT_EQ(consumer->args[1], static_cast<long>(reinterpret_cast<uintptr_t>(&context)));
        }
        if (called && c.code == 32) {
            EXPECT_TRUE(consumer->called("Stop"));
        }
    }
}

// The limits follow the type: type 4 accepts inputs 0 to 3, type 6 accepts 0 and 1, and type 5
// just the main input. 0xFFFFFFFF is refused too and appears in the log as -1.
INSTANTIATE_TEST_SUITE_P(
    Engine, InputCheckTest,
    ::testing::Values(InputCase{"PrefillNotReady", 29, 1, 5, 0, true, PE_INVALID_STATE,
                                "peiStrmPrefill -- PE_INVALID_STATE"},
                      InputCase{"PrefillDvdSecondInput", 29, 2, 5, 1, true, PE_INVALID_PARAM,
                                "peiStrmPrefill -- PE_INVALID_PARAM (input != INPUT_MAIN)"},
                      // The range refusal comes at once, before a remembered state refusal.
                      InputCase{"RangeBeatsState", 29, 0, 5, 1, true, PE_INVALID_PARAM,
                                "peiStrmPrefill -- PE_INVALID_PARAM (input != INPUT_MAIN)"},
                      InputCase{"PrefillBdInput4", 29, 2, 4, 4, false, PE_INVALID_PARAM,
                                "peiStrmPrefill -- PE_INVALID_PARAM (BD input = 4)"},
                      InputCase{"PrefillBdInput3", 29, 2, 4, 3, true, 0x1234, ""},
                      InputCase{"PrefillDvdVrInput2", 29, 2, 6, 2, false, PE_INVALID_PARAM,
                                "peiStrmPrefill -- PE_INVALID_PARAM (DVD-VR input = 2)"},
                      InputCase{"PrefillDvdVrInput1", 29, 3, 6, 1, true, 0x1234, ""},
                      InputCase{"PrefillNegativeInput", 29, 2, 4, 0xFFFFFFFF, false, PE_INVALID_PARAM,
                                "peiStrmPrefill -- PE_INVALID_PARAM (BD input = -1)"},
                      InputCase{"PrefillNoConsumer", 29, 2, 5, 0, false, PE_INVALID_STATE,
                                "peiStrmPrefill -- PE_INVALID_STATE (no consumer for input 0)"},
                      InputCase{"StopStreamNotReady", 32, 1, 4, 2, true, PE_INVALID_STATE,
                                "peiStrmStopStream -- PE_INVALID_STATE"},
                      InputCase{"StopStreamBdav", 32, 2, 17, 1, true, PE_INVALID_PARAM,
                                "peiStrmStopStream -- PE_INVALID_PARAM (input != INPUT_MAIN)"},
                      InputCase{"StopStreamMain", 32, 3, 5, 0, true, 0x1234, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, PauseAtPtsNeedsAReadyEngineWithAMainConsumer) {
    for (i32 state : {0, 1}) {
        h->EngineState = state;
        LogCapture log;
        EXPECT_EQ(Send(35, 900), PE_INVALID_STATE);
        EXPECT_TRUE(log.contains("peiStrmPauseAtPTS -- PE_INVALID_STATE"));
    }
    h->EngineState = 2;
    // The state is fine now, so this refusal comes from the missing main consumer, with the same
    // code as a wrong state.
    EXPECT_EQ(Send(35, 900), PE_INVALID_STATE) << "no main consumer";
    RecordingConsumer* main = AddConsumer(0);
    main->result = 0x55;
    for (i32 state : {2, 3}) {
        h->EngineState = state;
        main->calls.clear();
        // Once accepted, the command returns the consumer's result unchanged, in the ready state
        // as well as the running one.
        EXPECT_EQ(Send(35, 900), 0x55u);
        ASSERT_TRUE(main->called("PauseAtPTS"));
        EXPECT_EQ(main->args[0], 900);
    }
}

TEST_F(EngineTest, ResumeFromIdleLiftsOnlyTheHoldOfItsInput) {
    RecordingConsumer* main = AddConsumer(0);
    RecordingConsumer* pg = AddConsumer(1);
    // Both consumers are on hold, so lifting the hold on the wrong input, or on both, would be
    // noticed.
    main->m_bHoldAfterBOS = 1;
    pg->m_bHoldAfterBOS = 1;
    EXPECT_EQ(Send(37, 1, 1), 0u);
    EXPECT_EQ(pg->m_bHoldAfterBOS.load(), 0u);
    EXPECT_EQ(main->m_bHoldAfterBOS.load(), 1u);
    EXPECT_EQ(Send(37, 3, 1), 0u) << "an input without consumer is ignored";
    LogCapture log;
    EXPECT_EQ(Send(37, 4, 1), PE_INVALID_PARAM) << "inputs above 3 are refused";
    EXPECT_TRUE(log.contains("peiStrmResume -- PE_INVALID_PARAM"));
}

TEST_F(EngineTest, VideoFrameRateGoesToTheMainConsumer) {
    EXPECT_EQ(Send(60, 4), PE_INVALID_STATE) << "no main consumer";
    RecordingConsumer* main = AddConsumer(0);
    // The consumer reports a failure on purpose, to show that the command still answers 0 once it
    // has passed the rate on.
    main->result = PE_FAILURE;
    EXPECT_EQ(Send(60, 4), 0u) << "the consumer's result is not the command's";
    ASSERT_TRUE(main->called("SetVideoFrameRate"));
    EXPECT_EQ(main->args[0], 4);
}

TEST_F(EngineTest, PipModeFourIsRefusedAndKeepsThePreviousMode) {
    // Sets a mode other than 0 first, so that a refused change can be told from a reset to the
    // default.
    EXPECT_EQ(Send(70, 5), 0u);
    EXPECT_EQ(h->PipMode, 5u);
    LogCapture log;
    EXPECT_EQ(Send(70, 4), PE_INVALID_PARAM);
    EXPECT_TRUE(log.contains("peiStrmEngine: specified invalid PiP mode"));
    EXPECT_EQ(h->PipMode, 5u);
    // 0 is a valid mode and not a missing argument: it replaces the 5 that the refusal left in
    // place.
    EXPECT_EQ(Send(70, 0), 0u);
    EXPECT_EQ(h->PipMode, 0u);
}

TEST_F(EngineTest, SecondaryDecoderMemoryCannotBeConfigured) {
    LogCapture log;
    // The second argument, 1, picks the secondary decoder, which is refused with a log line of its
    // own.
    EXPECT_EQ(Send(69, 0, 1), PE_INVALID_PARAM);
    EXPECT_TRUE(log.contains("peiStrmEngine: secondary decoder video memory cannot be configured"));
}

// The arguments have no effect that is checked here; the caller just has to get its answer, with
// result 0.
TEST_F(EngineTest, CustomSourceAspectRatioOnlyAnswers) { EXPECT_EQ(Send(51, 1, 2, 3), 0u); }

}  // namespace
