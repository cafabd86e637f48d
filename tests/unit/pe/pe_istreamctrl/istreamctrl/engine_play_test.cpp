// Play-state commands of the command task where they reach the platform or
// the output configuration: the secondary decoder's restart after a BD-ROM
// flush, the video plane after a stop, and the engine state they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config_journal.h"
#include "decoder/standin_decode.h"
#include "handle_fixture.h"
#include "recorders/log_capture.h"

namespace {

using strm_test::RecordingConsumer;

bdvd_decode* const kSomeDecoder = reinterpret_cast<bdvd_decode*>(uintptr_t{0x1000});

size_t Count(const std::vector<std::string>& log, const std::string& prefix) {
    return static_cast<size_t>(std::count_if(
        log.begin(), log.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

class PlayPlatformTest : public strm_test::PlatformEngineFixture {
protected:
    void OpenSecondary() {
        WexaDecodeScnd = bdvd_decode_open(bdvd_decode_secondary, nullptr, nullptr);
        WexaDecodeWindowScnd = bdvd_decode_window_open(bdvd_decode_window_pip, display_);
        ASSERT_NE(WexaDecodeScnd.load(), nullptr);
        ASSERT_NE(WexaDecodeWindowScnd.load(), nullptr);
    }
};

struct FlushCase {
    const char* name;
    i32 type;
    u32 input;
    bool secondaryOpen;
    u32 decoders;  // the input's consumer: bit 0 secondary video, bit 1 secondary audio decoder
    bool restarted;
};

class FlushTest : public PlayPlatformTest, public ::testing::WithParamInterface<FlushCase> {};

// Only on BD-ROM, with the secondary decoder open and the flushed input's
// consumer using it, is the secondary decoder stopped and started again.
TEST_P(FlushTest, RestartsTheSecondaryDecoderOnlyWhenTheInputUsesIt) {
    const FlushCase& c = GetParam();
    if (c.secondaryOpen) OpenSecondary();
    h->StreamType = c.type;
    h->EngineState = 3;
    h->fEvent11Once = 1;
    for (u32 i = 0; i < (c.type == 4 ? 4u : 1u); ++i) AddConsumer(i);
    if (c.decoders & 1) h->consumer[c.input]->m_hSecondaryVideoDecoder = kSomeDecoder;
    if (c.decoders & 2) h->consumer[c.input]->m_hSecondaryAudioDecoder = kSomeDecoder;
    const size_t stopsBefore = Count(standin::decode::CallLog(), "bdvd_decode_stop(2");
    const size_t startsBefore = Count(standin::decode::CallLog(), "bdvd_decode_start(2");
    (void)Send(39, c.input);
    const auto calls = standin::decode::CallLog();
    EXPECT_EQ(Count(calls, "bdvd_decode_stop(2") - stopsBefore > 0, c.restarted);
    EXPECT_EQ(Count(calls, "bdvd_decode_start(2") - startsBefore > 0, c.restarted);
    EXPECT_EQ(h->fEvent11Once.load(), 0) << "every flush clears the once-flag";
}

INSTANTIATE_TEST_SUITE_P(Engine, FlushTest,
                         ::testing::Values(FlushCase{"MainWithSecondaryVideo", 4, 0, true, 1, true},
                                           FlushCase{"PgWithSecondaryAudio", 4, 1, true, 2, true},
                                           FlushCase{"InputWithoutSecondary", 4, 2, true, 0, false},
                                           FlushCase{"SecondaryClosed", 4, 0, false, 1, false},
                                           FlushCase{"NotBdrom", 5, 0, true, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A restart that the platform refuses makes the flush fail.
TEST_F(PlayPlatformTest, FailedSecondaryRestartFailsTheFlush) {
    OpenSecondary();
    h->StreamType = 4;
    h->EngineState = 3;
    for (u32 i = 0; i < 4; ++i) AddConsumer(i);
    h->consumer[0]->m_hSecondaryVideoDecoder = kSomeDecoder;
    bdvd_decode_window* window = WexaDecodeWindowScnd.exchange(nullptr);  // nothing to start on
    LogCapture log;
    EXPECT_EQ(Send(39, 0), PE_FAILURE);
    EXPECT_TRUE(log.contains("peiStrmEngine() - bdvd_decode_start secondary FAILED!")) << log.text();
    WexaDecodeWindowScnd = window;
}

// A successful stop leaves the engine ready; mode 0 in graphics mode 2 hides
// the primary video plane.
TEST_F(PlayPlatformTest, StopLeavesTheEngineReadyAndHidesThePlaneInGraphicsMode2) {
    h->StreamType = 5;
    AddConsumer(0);
    for (const auto& [mode, graphics, hides] :
         {std::tuple{0u, 2, true}, std::tuple{1u, 2, false}, std::tuple{0u, 10, false}}) {
        h->EngineState = 3;
        h->GraphicsMode = graphics;
        config_journal::Start();
        (void)Send(31, mode);
        const std::vector<std::string> calls = config_journal::Stop();
        EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_READY);
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "plane1=0") != calls.end(), hides)
            << "mode " << mode << ", graphics " << graphics;
    }
    h->EngineState = 1;
    EXPECT_EQ(Send(31, 0), PE_INVALID_STATE);
    EXPECT_EQ(h->EngineState.load(), 1) << "a refused stop changes no state";
}

}  // namespace
