// The engine state kept by the command task on a real handle: configure,
// attach (ready once the stream type's inputs are all attached), run, stop
// and reset, with consumers of a test class made through the factory.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cStream.h"
#include "decoder/bdvd.h"
#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_display.h"
#include "decoder/standin_decode.h"
#include "handle_fixture.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_istreamctrl/pe_consumer_factory.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

// The base consumer's behaviour with nothing of a format of its own.
class PlainConsumer : public cPEConsumer {};

// Matches the signature the factory expects and ignores type and input, so every input gets the
// same kind of consumer. The engine takes over the new object and deletes it at the reset.
cPEConsumer* MakePlain(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) { return new PlainConsumer; }

// An input stream as a reader would give it, with no data ever sent.
struct InputStream {
    // Allocates kDepth * kSize = 4 * 96 = 384 bytes as the stream's buffer. The stream works in
    // this block, so both are kept and torn down together.
    explicit InputStream(const char* name) {
        block = static_cast<u8*>(OS_MemAlloc(kDepth * kSize));
        stream = new cStream;
        EXPECT_EQ(stream->Initialize(block, kSize, kDepth, name), 0);
    }
    ~InputStream() { StreamTearDown(stream, block); }
    // A copy would tear down the same stream and block a second time.
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;
    static constexpr u32 kDepth = 4;
    static constexpr u32 kSize = 96;
    u8* block = nullptr;
    cStream* stream = nullptr;
};

// Runs against a handle made by localPECreateiStreamCtrl, so the states here come from real
// commands instead of being written into the handle.
class EngineStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin::decode::ResetForTests());
        ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
        WexaDisplay = bdvd_display_open(bdvd_display_primary);
        // The leak check starts once the platform and display are open, so their own allocations
        // don't count against the test.
        leaks_ = std::make_unique<OsLeakCheck>();
        pe_ = std::make_unique<strm_test::FakePe>();
        fPlayedAudioSilence = 1;
        h = localPECreateiStreamCtrl(&pe_->pe);
        ASSERT_NE(h, nullptr);
        pe_->pe.hIStreamCtrl = h;
    }
    // Undoes the setup in dependency order: reset, delete the handle, restore the makers, free the
    // streams, then check for leaks while the platform is still up. Checking earlier would report
    // objects that are merely not yet released.
    void TearDown() override {
        if (h) {
            // Deletion is refused while the engine is configured, so a test that leaves it in
            // another state needs a reset first.
            if (h->EngineState != 0) (void)Send(2);
            EXPECT_EQ(localPEDeleteiStreamCtrl(h), 0u);
        }
        // The makers belong to the factory, not to the handle, so without this later tests would
        // still get plain consumers.
        for (const auto& [type, maker] : restore_) (void)peiStrmSetConsumerMaker(type, maker);
        // The streams go after the handle, because attached consumers hold pointers to them until
        // the reset.
        inputs_.clear();
        pe_.reset();
        leaks_->expectNothingLeft();
        bdvd_display_close(WexaDisplay);
        WexaDisplay = nullptr;
        bdvd_uninit();
    }
    // Call this before the configure command, which creates the consumers. The former maker is
    // remembered for the teardown, and a null one fails the test.
    void UsePlainConsumers(i32 type) {
        const PEConsumerMaker previous = peiStrmSetConsumerMaker(type, MakePlain);
        ASSERT_NE(previous, nullptr);
        restore_.emplace_back(type, previous);
    }
    // The final 1 makes the call wait for the answer, so the returned value is the command's own
    // result and the state can be read right afterwards.
    u32 Send(u32 code, uintptr_t a1 = 0, uintptr_t a2 = 0) {
        return peiStrmSendCommand(h, code, a1, a2, 0, 0, 0, 0, 1);
    }
    // The stream is kept in inputs_ even if the attach is refused, so it is freed in the teardown
    // either way.
    u32 Attach(u32 input) {
        inputs_.push_back(std::make_unique<InputStream>("input"));
        return Send(4, input, reinterpret_cast<uintptr_t>(inputs_.back()->stream));
    }

    std::unique_ptr<OsLeakCheck> leaks_;
    std::unique_ptr<strm_test::FakePe> pe_;
    std::vector<std::pair<i32, PEConsumerMaker>> restore_;
    std::vector<std::unique_ptr<InputStream>> inputs_;
    tagISTREAMCTRLHANDLE* h = nullptr;
};

struct ReadyCase {
    const char* name;
    i32 type;
    std::vector<u32> inputs;  // attached in this order; ready after the last
};

class ReadyTest : public EngineStateTest, public ::testing::WithParamInterface<ReadyCase> {};

// Walks through the whole life of an engine for one stream type and checks the state after each
// step: configured, ready, running, ready again, and not configured.
TEST_P(ReadyTest, ReadyOnceEveryInputOfTheTypeIsAttached) {
    const ReadyCase& c = GetParam();
    UsePlainConsumers(c.type);
    ASSERT_EQ(Send(1, static_cast<uintptr_t>(c.type)), 0u);
    EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_CONFIGURED);
    EXPECT_EQ(h->StreamType.load(), c.type);
    for (size_t i = 0; i < c.inputs.size(); ++i) {
        ASSERT_EQ(Attach(c.inputs[i]), 0u) << "input " << c.inputs[i];
        // For Bdrom with inputs 0 to 3 the state must still be configured after 0, 1 and 2, and
        // change to ready with 3.
        const bool last = i + 1 == c.inputs.size();
        EXPECT_EQ(h->EngineState.load(), last ? PE_ENGINE_STATE_READY : PE_ENGINE_STATE_CONFIGURED)
            << "after input " << c.inputs[i];
    }
    EXPECT_EQ(Send(30), 0u) << "run";
    EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_RUNNING);
    EXPECT_EQ(Send(31, 0), 0u) << "stop";
    // Stopping keeps the inputs attached, so the engine falls back to ready and not to configured.
    EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_READY);
    EXPECT_EQ(Send(2), 0u) << "reset";
    EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_NOT_CONFIGURED);
    EXPECT_EQ(h->StreamType.load(), PE_ISTREAMCTRL_STREAM_TYPE_NONE);
    EXPECT_EQ(h->LastDecodeDonePrimary.load(), 0xFFFFFFFFu);
    for (cPEConsumer* consumer : h->consumer)
        EXPECT_EQ(consumer, nullptr) << "the reset deleted the consumers";
}

// DvdVrPgFirst attaches input 1 before 0, which shows that readiness depends on the full set of
// inputs and not on their order.
INSTANTIATE_TEST_SUITE_P(Engine, ReadyTest,
                         ::testing::Values(ReadyCase{"Dvd", 5, {0}}, ReadyCase{"Cdda", 2, {0}},
                                           ReadyCase{"Bdav", 17, {0, 1}},
                                           ReadyCase{"DvdVrPgFirst", 6, {1, 0}},
                                           ReadyCase{"Bdrom", 4, {0, 1, 2, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed command changes no state: a second configure, a configure of a
// type without consumers, a run before ready, a reset when not configured.
TEST_F(EngineStateTest, RefusedCommandsChangeNoState) {
    EXPECT_EQ(Send(1, 8), 0x80000003u) << "no consumers for type 8";
    EXPECT_EQ(h->EngineState.load(), 0);
    EXPECT_EQ(h->StreamType.load(), PE_ISTREAMCTRL_STREAM_TYPE_NONE);
    EXPECT_NE(Send(2), 0u) << "reset while not configured";
    // No maker has been replaced up to this point, so these two configures create the regular
    // consumers of the types.
    ASSERT_EQ(Send(1, 17), 0u) << "the BDAV class configures";
    ASSERT_EQ(Send(2), 0u);
    EXPECT_EQ(h->EngineState.load(), 0);
    ASSERT_EQ(Send(1, 5), 0u) << "the DVD class configures";
    ASSERT_EQ(Send(2), 0u);
    EXPECT_EQ(h->EngineState.load(), 0);

    UsePlainConsumers(17);
    ASSERT_EQ(Send(1, 17), 0u);
    EXPECT_EQ(Send(1, 5), PE_INVALID_STATE) << "configured already";
    EXPECT_EQ(h->StreamType.load(), 17);
    EXPECT_EQ(Send(30), PE_INVALID_STATE) << "run before ready";
    EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_CONFIGURED);
    ASSERT_EQ(Attach(0), 0u);
    // Type 17 needs inputs 0 and 1. A repeated input 0 must not count as the second one, or the
    // engine would become ready with input 1 still missing.
    EXPECT_NE(Attach(0), 0u) << "the same input twice";
    EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_CONFIGURED);
}

// Deleting a handle refuses while configured; after the reset it goes.
TEST_F(EngineStateTest, DeletionWaitsForTheReset) {
    UsePlainConsumers(5);
    ASSERT_EQ(Send(1, 5), 0u);
    ASSERT_EQ(Attach(0), 0u);
    // The refusal leaves the handle intact, which is why the reset can still be sent to it.
    EXPECT_EQ(localPEDeleteiStreamCtrl(h), PE_INVALID_STATE);
    EXPECT_EQ(Send(2), 0u);
    EXPECT_EQ(localPEDeleteiStreamCtrl(h), 0u);
    // Tells the teardown that the handle is gone, so it neither resets nor deletes it again.
    h = nullptr;
}

// A successful reset clears the two reset words of the audio outputs; when
// they cannot be read the reset still succeeds, with a log line.
TEST_F(EngineStateTest, ResetClearsTheAudioOutputResetWords) {
    UsePlainConsumers(5);
    {
        LogCapture log;
        // No audio output has been opened yet, so reading its configuration fails. That failure is
        // logged but must not become the result of the reset.
        ASSERT_EQ(Send(1, 5), 0u);
        EXPECT_EQ(Send(2), 0u) << "no audio outputs open";
        EXPECT_TRUE(log.contains("peiStrmEngine(): ERROR - bdvd_audio_output_get_config() returned 0x"));
    }
    bdvd_audio_output_open_settings settings{};
    ASSERT_EQ(bdvd_audio_output_get_default_config(&settings.config), bdvd_ok);
    // Non-zero words make the clearing visible, and the category of 2 is the control value: it
    // must survive when the configuration is written back.
    settings.config.reset_words[0] = 5;
    settings.config.reset_words[1] = 6;
    settings.config.spdif_category = 2;
    ASSERT_EQ(bdvd_audio_output_open(&settings), bdvd_ok);
    ASSERT_EQ(Send(1, 5), 0u);
    EXPECT_EQ(Send(2), 0u);
    bdvd_audio_output_config after{};
    ASSERT_EQ(bdvd_audio_output_get_config(&after), bdvd_ok);
    EXPECT_EQ(after.reset_words[0], 0u);
    EXPECT_EQ(after.reset_words[1], 0u);
    EXPECT_EQ(after.spdif_category, 2u) << "nothing else changed";
    bdvd_audio_output_close();
}

// The get-stream-state command on real consumers: configured, attached, running.
TEST_F(EngineStateTest, StreamStateFollowsTheConsumer) {
    UsePlainConsumers(17);
    ASSERT_EQ(Send(1, 17), 0u);
    // Starts at a value that none of the expected answers has, so an answer that was not written
    // would show.
    i32 state = -1;
    EXPECT_EQ(Send(43, reinterpret_cast<uintptr_t>(&state), 1), 0u);
    EXPECT_EQ(state, 1);
    // Attaching to input 1 moves that input's state from 1 to 2, although the engine still waits
    // for input 0.
    ASSERT_EQ(Attach(1), 0u);
    EXPECT_EQ(Send(43, reinterpret_cast<uintptr_t>(&state), 1), 0u);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(Send(43, reinterpret_cast<uintptr_t>(&state), 2), 0u);
    EXPECT_EQ(state, 0) << "no consumer on input 2 for BDAV";
}

}  // namespace
