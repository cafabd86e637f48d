// A codec error reported by the platform reaches both BDAV consumers, which
// re-configure their audio from the message the callback packed: the
// previous format, channels, rate and flag must reach them in the words
// they read them from, or they take the error for a stale one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_tasks_support.h"
#include "decoder/standin_audio.h"
#include "recorders/log_capture.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "rigs/pe_config_env.h"

namespace {

namespace audio = standin::audio;
using audio_tests::BdavEngine;

// Holds the four values a codec error is judged by. The same type fills a consumer's parameters,
// both halves of the injected error and the expected result.
struct Format {
    bdvd_audio_format_e format;
    u8 channels;
    u32 rate;
    u8 flag;
};

struct Case {
    const char* name;
    Format current;   // what the consumers decode
    Format previous;  // what the platform says was decoded
    Format next;      // what it says now comes
    // True where `previous` equals `current` in all four fields. In the third case the platform
    // names 6 channels while the consumers decode 2, so they must keep what they have.
    bool reconfigured;
};

class CodecErrorTest : public PeConfigTest {
protected:
    PeConfigEnv::Options Options() override {
        PeConfigEnv::Options options;
        options.streamCtrl = true;
        return options;
    }

    // Puts a consumer into the state of decoding `f` without playing a stream. The decoder handle
    // is only lent from WexaDecode, so the tests set it back to null before the engine goes out of
    // scope.
    void SetCurrent(cPEConsumer* c, const Format& f) {
        c->m_hAudioDecoder = WexaDecode.load();
        c->m_AudioParams.format = f.format;
        c->m_AudioParams.channels = f.channels;
        c->m_AudioParams.sampling_frequency = f.rate;
        c->m_AudioParams.stream_flag = f.flag;
    }
    static bool Is(const cPEConsumer* c, const Format& f) {
        const bdvd_decode_audio_params& p = c->m_AudioParams;
        return p.format == f.format && p.channels == f.channels && p.sampling_frequency == f.rate &&
               p.stream_flag == f.flag;
    }
    // Counts hits instead of asking whether there is one: both consumers log the same line, and a
    // plain search would be satisfied by the first of them. No hit gives 0.
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(CodecErrorTest, BothConsumersReconfigureFromThePackedMessage) {
    constexpr Format kAc3Stereo{bdvd_audio_format_ac3, 2, 48000, 0};
    const std::vector<Case> cases = {
        {"format, channels and rate change",
         kAc3Stereo,
         kAc3Stereo,
         {bdvd_audio_format_lpcm_bd, 6, 96000, 0},
         true},
        {"only the stream flag changes", kAc3Stereo, kAc3Stereo, {bdvd_audio_format_ac3, 2, 48000, 1}, true},
        {"the previous stream is not the one decoded",
         kAc3Stereo,
         {bdvd_audio_format_ac3, 6, 48000, 0},
         {bdvd_audio_format_lpcm_bd, 2, 48000, 0},
         false},
    };
    BdavEngine engine(pe());
    ASSERT_TRUE(engine.Configure());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One engine serves the whole table, so the state is set again for each case; the first
        // one leaves both consumers at 6 channels and 96000.
        for (u32 input : {0u, 1u}) SetCurrent(engine.Consumer(input), c.current);
        // Created anew per case and before the injection, so that the count of two below belongs
        // to this error alone.
        LogCapture log;
        bdvd_audio_output_codec_error error{};
        error.correction_needed = 1;
        error.previous_format = static_cast<u16>(c.previous.format);
        error.previous_channels = c.previous.channels;
        error.previous_sampling_rate = c.previous.rate;
        error.previous_flag = c.previous.flag;
        error.new_format = static_cast<u16>(c.next.format);
        error.new_channels = c.next.channels;
        error.new_sampling_rate = c.next.rate;
        error.new_flag = c.next.flag;
        audio::InjectCodecError(error);
        const char* line =
            c.reconfigured ? "NON-CRITICAL ERROR - Reconfiguring audio" : "NO ERROR - Audio does not";
        // The test does not count on the consumers having acted when the injection returns. It
        // waits for one line from each before it reads their parameters.
        ASSERT_TRUE(WaitUntil([&] { return Count(log.text(), line) == 2; })) << log.text();
        EXPECT_FALSE(log.contains("Unable to reconfigure"));
        for (u32 input : {0u, 1u})
            EXPECT_TRUE(Is(engine.Consumer(input), c.reconfigured ? c.next : c.current));
    }
    // The last accepted format is the second case's, 2 channels at 48000, and stream control's
    // primary values must agree with it. The first case's 6 channels at 96000 must not linger.
    EXPECT_EQ(engine.Control()->PrimaryAudioSamplingFrequency.load(), PE_ISTREAMCTRL_AUDIO_FS_48000);
    EXPECT_EQ(engine.Control()->PrimaryAudioChannels.load(), PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO);
    for (u32 input : {0u, 1u}) engine.Consumer(input)->m_hAudioDecoder = nullptr;
}

TEST_F(CodecErrorTest, AStreamThatCannotPlayDisablesBothConsumersAudio) {
    BdavEngine engine(pe());
    ASSERT_TRUE(engine.Configure());
    for (u32 input : {0u, 1u}) SetCurrent(engine.Consumer(input), {bdvd_audio_format_dts, 6, 48000, 0});
    LogCapture log;
    // The previous format stays zeroed and so does not match the DTS stream with 6 channels. The
    // consumers must disable their audio all the same, without the comparison that guards a
    // reconfiguration.
    bdvd_audio_output_codec_error error{};
    error.correction_needed = 1;
    error.disable_audio = 1;
    audio::InjectCodecError(error);
    ASSERT_TRUE(
        WaitUntil([&] { return Count(log.text(), "CRITICAL ERROR - Disabling audio") == 2; }));
    for (u32 input : {0u, 1u}) {
        // Disabled audio shows in the parameters themselves: the pid becomes 0x181F and the format
        // falls from DTS to LPCM.
        EXPECT_EQ(engine.Consumer(input)->m_AudioParams.pid, 0x181Fu);
        EXPECT_EQ(engine.Consumer(input)->m_AudioParams.format, bdvd_audio_format_lpcm_bd);
        engine.Consumer(input)->m_hAudioDecoder = nullptr;
    }
}

}  // namespace
