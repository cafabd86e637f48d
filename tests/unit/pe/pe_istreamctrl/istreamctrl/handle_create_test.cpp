// Creation and deletion of the stream-control handle: every construction step
// failing in turn leaves nothing behind; deletion only in state 0; the
// environment switches and the start-up silence of the first creation.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cStream.h"
#include "decoder/bdvd.h"
#include "decoder/bdvd_display.h"
#include "decoder/standin_decode.h"
#include "handle_fixture.h"
#include "recorders/log_capture.h"
#include "doubles/next_symbol.h"
#include "doubles/os_faults_impl.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/env.h"

// ---- the tests ----------------------------------------------------------------------

namespace {

using strm_test::FakePe;

// The platform as the engine object leaves it for stream control: up, with
// the primary display open.
class CreateTest : public ::testing::Test {
protected:
    // The order matters: the display needs the initialised platform, and creation needs the open
    // display for its decode window.
    void SetUp() override {
        ASSERT_TRUE(standin::decode::ResetForTests());
        ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
        WexaDisplay = bdvd_display_open(bdvd_display_primary);
        ASSERT_NE(WexaDisplay, nullptr);
        // The baseline is taken once the platform is up, so the platform's own tasks and memory do
        // not count as leaks. FakePe is made after it and therefore has to be gone before the
        // check.
        leaks_ = std::make_unique<OsLeakCheck>();
        pe_ = std::make_unique<FakePe>();
        fPlayedAudioSilence = 1;  // the start-up silence tests choose otherwise
    }
    // Undoes SetUp in reverse. The leak check and the decoder count run while the platform is
    // still up, since closing it first could hide what a test left open.
    void TearDown() override {
        pe_.reset();
        leaks_->expectNothingLeft();
        EXPECT_EQ(standin::decode::Live().decoders, 0u) << "decoders left open";
        bdvd_display_close(WexaDisplay);
        WexaDisplay = nullptr;
        bdvd_uninit();
        // Environment variables outlive a test, so a variable that a test sets through EnvSet has
        // to be listed here or the next creation would read it.
        for (const char* name :
             {"disable_bd_j_background_layer", "enable_deselect_streams", "pe_mute_cdda_trickplay",
              "MemoryMode256MB", "pe_play_silence_at_startup", "enable_3d_trickplay"})
            (void)EnvUnset(name);
    }
    tagISTREAMCTRLHANDLE* Create() { return localPECreateiStreamCtrl(&pe_->pe); }
    // Passes one argument and leaves the others 0. It takes the handle explicitly because each
    // test here creates and deletes its own.
    static u32 Send(tagISTREAMCTRLHANDLE* h, u32 code, uintptr_t a1 = 0) {
        return peiStrmSendCommand(h, code, a1, 0, 0, 0, 0, 0, 1);
    }

    std::unique_ptr<OsLeakCheck> leaks_;
    std::unique_ptr<FakePe> pe_;
};

TEST_F(CreateTest, CreatedHandleStartsUnconfiguredAndAnswersCommands) {
    // Set to 1 beforehand, so the 0 expected below proves that creation cleared it.
    fStreamFlushed = 1;
    tagISTREAMCTRLHANDLE* h = Create();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->hPE, &pe_->pe);
    EXPECT_EQ(h->EngineState.load(), 0);
    EXPECT_EQ(h->StreamType.load(), PE_ISTREAMCTRL_STREAM_TYPE_NONE);
    EXPECT_EQ(h->PrimaryVideoType.load(), PE_ISTREAMCTRL_VIDEO_TYPE_NONE);
    EXPECT_EQ(h->PrimaryAudioType.load(), PE_ISTREAMCTRL_AUDIO_TYPE_NONE);
    EXPECT_EQ(h->GraphicsMode.load(), 10);
    EXPECT_EQ(h->f3DTrickPlay.load(), 1);
    EXPECT_EQ(fStreamFlushed.load(), 0u);
    EXPECT_NE(WexaDecode.load(), nullptr) << "the primary decoder is open";
    EXPECT_NE(WexaDecodeWindow.load(), nullptr);
    // Command 42 writes the engine state through the pointer passed as its argument. Starting from
    // -1 shows that the 0 was really written.
    i32 state = -1;
    EXPECT_EQ(Send(h, 42, reinterpret_cast<uintptr_t>(&state)), 0u);
    EXPECT_EQ(state, 0);
    // Deletion also closes the primary decoder and its window, which is why both globals must be
    // null afterwards.
    EXPECT_EQ(localPEDeleteiStreamCtrl(h), 0u);
    EXPECT_EQ(WexaDecode.load(), nullptr);
    EXPECT_EQ(WexaDecodeWindow.load(), nullptr);
}

TEST_F(CreateTest, DeletionIsRefusedUnlessUnconfigured) {
    EXPECT_EQ(localPEDeleteiStreamCtrl(nullptr), PE_INVALID_HANDLE);
    tagISTREAMCTRLHANDLE* h = Create();
    ASSERT_NE(h, nullptr);
    for (i32 state : {1, 2, 3}) {
        // The state is forced directly, without a real configuration, because deletion is judged
        // by this field alone here. Command 42 must then report the same number, which shows that
        // the refusal left the handle working.
        h->EngineState = state;
        EXPECT_EQ(localPEDeleteiStreamCtrl(h), PE_INVALID_STATE) << state;
        i32 out = -1;
        EXPECT_EQ(Send(h, 42, reinterpret_cast<uintptr_t>(&out)), 0u) << "still usable";
        EXPECT_EQ(out, state);
    }
    // Back in state 0 the handle can be deleted; otherwise the leak check in TearDown would find
    // it.
    h->EngineState = 0;
    EXPECT_EQ(localPEDeleteiStreamCtrl(h), 0u);
}

// One row per failing construction step. An empty log text skips the log check; it does not demand
// that nothing is logged.
struct FaultCase {
    const char* name;
    os_faults::Rule rule;
    const char* log;  // "" none expected
};

class CreateFaultTest : public CreateTest, public ::testing::WithParamInterface<FaultCase> {};

// Whatever step fails, creation returns null and releases everything it made:
// tasks, semaphores, streams, memory and the primary decoder.
TEST_P(CreateFaultTest, FailedStepLeavesNothingBehind) {
    const FaultCase& c = GetParam();
    LogCapture log;
    // The rule is armed just before creation and disarmed right after it. Disarm tells whether the
    // rule was hit, so a row whose call no longer happens fails instead of passing unnoticed.
    // Tasks, semaphores and memory left behind are caught by the leak check in TearDown.
    os_faults::Arm(c.rule);
    tagISTREAMCTRLHANDLE* h = Create();
    EXPECT_TRUE(os_faults::Disarm()) << "the step was reached";
    EXPECT_EQ(h, nullptr);
    if (*c.log) {
        EXPECT_TRUE(log.contains(c.log)) << log.text();
    }
    EXPECT_EQ(WexaDecode.load(), nullptr);
    EXPECT_EQ(WexaDecodeWindow.load(), nullptr);
}

using os_faults::Rule;
// The rules recognise an allocation by its size, so these four must equal what creation really
// asks for. If one drifts, its rule never matches and the Disarm expectation fails.
constexpr u32 kHandleSize = sizeof(tagISTREAMCTRLHANDLE);
constexpr u32 kCmdBlock = PE_ISTREAMCTRL_CMD_DEPTH * sizeof(tagPE_ISTREAMCTRL_CMD);
// A callback message is nine 32-bit words, so each one takes 9 * 4 = 36 bytes of the block.
constexpr u32 kCallbackBlock = PE_ISTREAMCTRL_CALLBACK_DEPTH * 9 * sizeof(u32);
constexpr u32 kStreamObject = sizeof(cStream);

// The number after the call says which matching call fails: with kStreamObject, 1 is the command
// stream's object and 2 the callback stream's. Names or extra arguments narrow the match where
// several calls look alike. The last value, where given, is what the failing call returns, because
// both 0 and 0xFFFFFFFF must be treated as a failed spawn.
INSTANTIATE_TEST_SUITE_P(
    Handle, CreateFaultTest,
    ::testing::Values(
        FaultCase{"HandleMemory", Rule{Call::MemAlloc, 1, kHandleSize}, "could not allocate the handle"},
        FaultCase{"FirstReplySemaphore", Rule{Call::SemB, 1, 0, 0}, ""},
        FaultCase{"FifthReplySemaphore", Rule{Call::SemB, 5, 0, 0}, ""},
        FaultCase{"NinthReplySemaphore", Rule{Call::SemB, 9, 0, 0, nullptr, 0xFFFFFFFF}, ""},
        FaultCase{"HandleMutex", Rule{Call::SemB, 1, 0, 1}, ""},
        FaultCase{"ReplyFreeCount", Rule{Call::SemCNamed, 1, 0, -1, "PEReplyFree"}, ""},
        FaultCase{"PrimaryPtsSemaphore", Rule{Call::SemC, 1}, ""},
        FaultCase{"SecondaryPtsSemaphore", Rule{Call::SemC, 2}, ""},
        FaultCase{"CommandStreamObject", Rule{Call::MemAlloc, 1, kStreamObject},
                  "could not allocate the PE_CMD stream"},
        FaultCase{"CommandStreamMemory", Rule{Call::MemAlloc, 1, kCmdBlock},
                  "could not allocate the PE_CMD messages"},
        FaultCase{"CommandStreamSemaphore", Rule{Call::SemBNamed, 1, 0, -1, "fullSem"},
                  "Initialize: Could not create semaphore"},
        FaultCase{"CommandStreamQueue", Rule{Call::MsgQ, 2, 0, 8}, "could not initialise the PE_CMD stream"},
        FaultCase{"CallbackStreamObject", Rule{Call::MemAlloc, 2, kStreamObject},
                  "could not allocate the PE_CALLBACK stream"},
        FaultCase{"CallbackStreamMemory", Rule{Call::MemAlloc, 1, kCallbackBlock},
                  "could not allocate the PE_CALLBACK messages"},
        FaultCase{"CallbackStreamQueue", Rule{Call::MsgQ, 1, 0, 11},
                  "could not initialise the PE_CALLBACK stream"},
        FaultCase{"EventTaskZero", Rule{Call::Spawn, 1, 0, -1, "PEDecEvnt", 0},
                  "Error Spawning PE Event Task"},
        FaultCase{"EventTaskInvalid", Rule{Call::Spawn, 1, 0, -1, "PEDecEvnt", 0xFFFFFFFF},
                  "Error Spawning PE Event Task"},
        // The event task runs by then and must be ended again.
        FaultCase{"CommandTaskZero", Rule{Call::Spawn, 1, 0, -1, "PECmds", 0},
                  "Error Spawning PE Command Task"},
        FaultCase{"CommandTaskInvalid", Rule{Call::Spawn, 1, 0, -1, "PECmds", 0xFFFFFFFF},
                  "Error Spawning PE Command Task"}),
    [](const auto& info) { return std::string(info.param.name); });

// The primary decoder is the first step after the handle memory: when its
// decoder or its window cannot be opened nothing else is made.
TEST_F(CreateTest, PrimaryDecoderFailureLeavesNothingBehind) {
    // Holding the primary decoder open makes creation's own attempt to open it fail.
    bdvd_decode* taken = bdvd_decode_open(bdvd_decode_primary, nullptr, nullptr);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(Create(), nullptr) << "decoder 1 is in use";
    // Must be released before the second half, which needs the decoder to open so that the window
    // becomes the failing step.
    bdvd_decode_close(taken);

    bdvd_display* display = WexaDisplay;
    WexaDisplay = nullptr;  // the window cannot be opened
    EXPECT_EQ(Create(), nullptr);
    EXPECT_EQ(WexaDecode.load(), nullptr) << "the decoder opened before the window is closed again";
    // TearDown closes the display through this global, so the pointer has to be put back.
    WexaDisplay = display;
}

// Pairs the variables to set with the switch values expected after creation. The bdjBackground
// value runs opposite to its variable, which disables: 1 when unset, 0 when set.
struct SwitchCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> env;
    u32 bdjBackground, deselect, memory256;
    u8 trick3D;
};

class SwitchTest : public CreateTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, EnvironmentSetsTheSwitchesAtCreation) {
    const SwitchCase& c = GetParam();
    // Has to happen before Create(), since the switches are read during creation.
    for (const auto& [name, value] : c.env) ASSERT_EQ(EnvSet(name, value), 0);
    tagISTREAMCTRLHANDLE* h = Create();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(fEnableBDJBackground.load(), c.bdjBackground);
    EXPECT_EQ(fEnableStreamDeselect.load(), c.deselect);
    EXPECT_EQ(fMemoryMode256MB.load(), c.memory256);
    EXPECT_EQ(h->f3DTrickPlay.load(), c.trick3D);
    EXPECT_EQ(localPEDeleteiStreamCtrl(h), 0u);
}

// With no variable set the four switches come out as 1, 0, 0, 1; with all of them set, each one is
// flipped to 0, 1, 1, 0.
INSTANTIATE_TEST_SUITE_P(Handle, SwitchTest,
                         ::testing::Values(SwitchCase{"NoneSet", {}, 1, 0, 0, 1},
                                           // "set" means set, whatever the value
                                           SwitchCase{"AllSet",
                                                      {{"disable_bd_j_background_layer", "0"},
                                                       {"enable_deselect_streams", "n"},
                                                       {"MemoryMode256MB", ""},
                                                       {"enable_3d_trickplay", "no"}},
                                                      0,
                                                      1,
                                                      1,
                                                      0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Read again at every creation: once "y" has set it, nothing clears it.
TEST_F(CreateTest, CddaTrickPlayMuteIsNeverCleared) {
    // The flag is global and survives the handles, so the sequence needs a known start.
    fMuteCDDATrickPlay = 0;
    // The value carries over from step to step: "n" leaves 0, "y" makes it 1, and then neither "n"
    // nor removing the variable brings it back. A null value stands for unset.
    const std::pair<const char*, u32> steps[] = {{"n", 0}, {"y", 1}, {"n", 1}, {nullptr, 1}};
    for (const auto& [value, expected] : steps) {
        if (value) {
            ASSERT_EQ(EnvSet("pe_mute_cdda_trickplay", value), 0);
        } else {
            ASSERT_EQ(EnvUnset("pe_mute_cdda_trickplay"), 0);
        }
        tagISTREAMCTRLHANDLE* h = Create();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(fMuteCDDATrickPlay.load(), expected) << (value ? value : "unset");
        EXPECT_EQ(localPEDeleteiStreamCtrl(h), 0u);
    }
    // Creation does not reset the flag, so it is cleared by hand to keep it out of later tests.
    fMuteCDDATrickPlay = 0;
}

// The two line flags tell which log message creation must write. Both are false for the muted path
// and also for any creation that is not the first.
struct SilenceCase {
    const char* name;
    const char* value;  // null: unset
    bool first;         // the process's first creation
    bool skipLine;
    bool unmutedLine;
};

class SilenceTest : public CreateTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(SilenceTest, OnlyTheFirstCreationDecides) {
    const SilenceCase& c = GetParam();
    if (c.value) {
        ASSERT_EQ(EnvSet("pe_play_silence_at_startup", c.value), 0);
    }
    // Overrides the 1 from SetUp, which otherwise makes every creation in this file count as a
    // later one.
    fPlayedAudioSilence = c.first ? 0 : 1;
    LogCapture log;
    tagISTREAMCTRLHANDLE* h = Create();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(log.contains("localPECreateiStreamCtrl: Skip sending of audio silence at startup"), c.skipLine);
    EXPECT_EQ(
        log.contains("localPECreateiStreamCtrl: Sending un-muted audio silence to initialize audio DACs"),
        c.unmutedLine);
    // The flag ends at 1 even when the silence was skipped, so the choice is made once and a later
    // creation no longer looks at the variable.
    EXPECT_EQ(fPlayedAudioSilence.load(), 1u);
    EXPECT_EQ(localPEDeleteiStreamCtrl(h), 0u);
}

// The same value gives different results by order: "n" logs the skip line on the first creation
// and nothing on a later one.
INSTANTIATE_TEST_SUITE_P(Handle, SilenceTest,
                         ::testing::Values(SilenceCase{"No", "n", true, true, false},
                                           SilenceCase{"Yes", "y", true, false, true},
                                           SilenceCase{"UnsetMutesAround", nullptr, true, false, false},
                                           SilenceCase{"OtherValueMutesAround", "maybe", true, false, false},
                                           SilenceCase{"SecondCreationYes", "y", false, false, false},
                                           SilenceCase{"SecondCreationNo", "n", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The primary decoder is open, with the handle as its callback context, before
// the message streams are made: a stream may show in the handle only once it
// is set up, never while its queues are still being made.
TEST_F(CreateTest, StreamsShowInTheHandleOnlyOnceSetUp) {
    // Filled in by the observer, because creation has not returned yet when the handle's fields
    // need checking.
    tagISTREAMCTRLHANDLE* handle = nullptr;
    // The queues carry pointers, so their labels end in the pointer size, for example x8 on a
    // 64-bit build.
    const std::string pointerQueue = "x" + std::to_string(sizeof(u8*));
    u32 cmdQueues = 0;
    u32 callbackQueues = 0;
    // Called from inside creation at its OS calls, which lets the test look into a half-built
    // handle.
    os_faults::Observe([&](const std::string& label, void* block) {
        if (!handle) {
            // The handle is the first block of the creation.
            if (label.rfind("MemAlloc ", 0) == 0) {
                // If another block ever came first, the cast below would read the wrong memory as
                // a handle; this check reports that.
                EXPECT_EQ(label, "MemAlloc " + std::to_string(kHandleSize));
                handle = static_cast<tagISTREAMCTRLHANDLE*>(block);
            }
            return;
        }
        // Only the depth tells the two kinds of queue apart, so this test relies on the command
        // and callback depths being different.
        if (label == "MsgQ " + std::to_string(PE_ISTREAMCTRL_CMD_DEPTH) + pointerQueue) {
            ++cmdQueues;
            EXPECT_EQ(handle->pCmdStream, nullptr) << "command stream published during its set-up";
            EXPECT_EQ(handle->pCmdStreamMemory, nullptr);
        } else if (label == "MsgQ " + std::to_string(PE_ISTREAMCTRL_CALLBACK_DEPTH) + pointerQueue) {
            ++callbackQueues;
            EXPECT_EQ(handle->pCallbackStream.get(), nullptr)
                << "callback stream published during its set-up";
            EXPECT_EQ(handle->pCallbackStreamMemory, nullptr);
        }
    });
    tagISTREAMCTRLHANDLE* h = Create();
    // The observer captures locals by reference, so it is removed before they go out of scope and
    // before deletion makes further calls.
    os_faults::Observe({});
    ASSERT_NE(h, nullptr);
    // Confirms that the block inspected by the observer was the real handle. The counts of 2 below
    // prove that its checks ran for both queues of each stream.
    EXPECT_EQ(h, handle);
    EXPECT_EQ(cmdQueues, 2u) << "full and free list";
    EXPECT_EQ(callbackQueues, 2u);
    EXPECT_NE(h->pCmdStream, nullptr);
    EXPECT_NE(h->pCallbackStream.get(), nullptr);
    EXPECT_EQ(localPEDeleteiStreamCtrl(h), 0u);
}

// What a normal creation asks of the OS layer, for the table above.
TEST_F(CreateTest, ConstructionStepsInOrder) {
    os_faults::StartTrace();
    tagISTREAMCTRLHANDLE* h = Create();
    // Stopped before the handle is deleted, so the last entry is the last step of creation and not
    // one of deletion.
    const std::vector<std::string> trace = os_faults::StopTrace();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(localPEDeleteiStreamCtrl(h), 0u);
    std::string all;
    for (const auto& step : trace) all += step + "\n";
    // The handle memory comes first and the command task last.
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), "MemAlloc " + std::to_string(kHandleSize)) << all;
    // The command task comes last, so everything it works with exists before it starts.
    EXPECT_EQ(trace.back(), "Spawn PECmds") << all;
    // Printed on a failure, or on request through SHOW_TRACE, to show which calls the rules of the
    // fault table can match.
    if (::testing::Test::HasFailure() || std::getenv("SHOW_TRACE")) std::printf("%s", all.c_str());
}

}  // namespace
