// Play-state control: attach, run, stop, flush, still, play rate and the
// decode-done request on the consumers and the platform decoders, the
// trick-play mute decision on resume, closing the secondary decoder and the
// short silence.
#include <algorithm>

#include "config_fixture.h"
#include "config_journal.h"

namespace ctrl2_test {
namespace {

using Lines = std::vector<std::string>;
using standin::decode::Decoder;

uintptr_t Ptr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

int CountCalls(const std::string& line) {
    int n = 0;
    for (const auto& l : standin::decode::CallLog()) n += l == line ? 1 : 0;
    return n;
}

class PlayState : public StrmFixture {
protected:
    _tagPE_ISTREAMCTRL_SYNC sync_{1, 0};
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video_{};
};

TEST_F(PlayState, RunFromReadyStartsTheDecodersAndEveryConsumer) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM);
    ASSERT_EQ(Send(9, 0x1B00, 1, 1, Ptr(&sync_), Ptr(&video_)),
              PE_SUCCESS);  // secondary decoder, not started
    ASSERT_FALSE(Decoder(2).started);
    fMainStarted = 1;
    TheJournal().Clear();
    EXPECT_EQ(Send(30), PE_SUCCESS);
    EXPECT_EQ(fMainStarted.load(), 0u);
    for (u32 index : {1u, 2u}) {
        SCOPED_TRACE(index);
        const auto d = Decoder(index);
        EXPECT_TRUE(d.started);
        EXPECT_EQ(d.window, index);
        ASSERT_GE(d.arm_calls.size(), 2u);
        const auto& last = d.arm_calls;
        EXPECT_EQ(last[last.size() - 2].event, bdvd_decode_event_video_presentation_start);
        EXPECT_EQ(last[last.size() - 1].event, bdvd_decode_event_audio_presentation_start);
    }
    EXPECT_EQ(TheJournal().Matching("Run"), (Lines{"0:Run", "1:Run", "2:Run", "3:Run"}));

    // Running already: the consumers run again, the decoders are left alone.
    const int starts = CountCalls("bdvd_decode_start(1, window 1)");
    TheJournal().Clear();
    EXPECT_EQ(Send(30), PE_SUCCESS);
    EXPECT_EQ(CountCalls("bdvd_decode_start(1, window 1)"), starts);
    EXPECT_EQ(TheJournal().Matching("Run").size(), 4u);
}

TEST_F(PlayState, AFailedRunStopsEveryConsumer) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM);
    Answers()["1:Run"] = PE_FAILURE;
    EXPECT_EQ(Send(30), PE_FAILURE);
    Lines calls;
    for (const auto& line : TheJournal().Lines())
        if (line.find("Run") != std::string::npos || line.find("Stop") != std::string::npos)
            calls.push_back(line);
    // Also the consumers that never ran.
    EXPECT_EQ(calls, (Lines{"0:Run", "1:Run", "0:Stop", "1:Stop", "2:Stop", "3:Stop"}));
    EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_READY);
}

TEST_F(PlayState, RunBelowReadyIsRefused) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    LogCapture log;
    EXPECT_EQ(Send(30), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("peiStrmRun -- PE_INVALID_STATE"));
    EXPECT_FALSE(Decoder(1).started);
}

TEST_F(PlayState, StopHoldsThePictureByModeAndDeselectsWhatNoConsumerHolds) {
    struct Row {
        i32 type;
        uintptr_t mode;
        bool hold;
        bool audioStaysSelected;  // BD-ROM keeps its placeholder
    };
    for (const Row row : {Row{4, 0, false, true}, Row{4, 3, true, true}, Row{5, 1, true, false}}) {
        SCOPED_TRACE(row.type);
        fEnableStreamDeselect = 1;
        Ready(row.type, true);
        if (row.type != PE_ISTREAMCTRL_STREAM_TYPE_BDROM) {
            bdvd_decode_audio_params audio{};
            audio.pid = 0;
            audio.stream_id = 0xBD;
            audio.format = static_cast<bdvd_audio_format_e>(132);
            audio.playback_index = 1;
            audio.sync = 1;
            audio.sampling_frequency = 48000;
            audio.channels = 2;
            ASSERT_EQ(bdvd_decode_select_audio_stream(WexaDecode, &audio), bdvd_ok);
        }
        ASSERT_TRUE(Decoder(1).audio_selected);
        EXPECT_EQ(Send(31, row.mode), PE_SUCCESS);
        EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_READY);
        const auto d = Decoder(1);
        EXPECT_FALSE(d.started);
        EXPECT_EQ(d.hold_picture, row.hold);
        EXPECT_FALSE(d.video_selected);
        EXPECT_EQ(d.audio_selected, row.audioStaysSelected);
        EXPECT_EQ(standin::graphics::Video().status, 0u);
        if (row.type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM) {
            EXPECT_EQ(TheJournal().Matching("Stop"), (Lines{"2:Stop", "3:Stop", "0:Stop", "1:Stop"}));
        }
        ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    }
}

TEST_F(PlayState, StopKeepsStreamsAConsumerHolds) {
    fEnableStreamDeselect = 1;
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    Consumer(2)->m_hVideoDecoder = WexaDecode.load();  // any consumer counts
    bdvd_decode_video_params video{};
    ASSERT_EQ(bdvd_decode_get_default_video_params(&video), bdvd_ok);
    video.pid = 0x1011;
    video.playback_index = 1;
    ASSERT_EQ(bdvd_decode_select_video_stream(WexaDecode, &video), bdvd_ok);
    EXPECT_EQ(Send(31, 0), PE_SUCCESS);
    EXPECT_TRUE(Decoder(1).video_selected);
    Consumer(2)->m_hVideoDecoder = nullptr;
}

TEST_F(PlayState, StopBelowReadyStillStopsTheDecoders) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    const int stops = CountCalls("bdvd_decode_stop(1, 1)");
    LogCapture log;
    EXPECT_EQ(Send(31, 1), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("peiStrmStop -- PE_INVALID_STATE"));
    EXPECT_EQ(CountCalls("bdvd_decode_stop(1, 1)"), stops + 1);
    EXPECT_TRUE(TheJournal().Matching("Stop").empty());
}

TEST_F(PlayState, SetRateReachesTheTsConsumerOnBdrom) {
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    rate.rate = 2000;
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM);
    EXPECT_EQ(Send(45, Ptr(&rate), 1), PE_SUCCESS);
    EXPECT_EQ(TheJournal().Matching("SetRate"), (Lines{"1:SetRate(0,2000)", "3:SetRate(0,2000)"}));
    // A refusal stops at the consumer that refused.
    TheJournal().Clear();
    Answers()["1:SetRate"] = PE_FAILURE;
    EXPECT_EQ(Send(45, Ptr(&rate), 1), PE_FAILURE);
    EXPECT_EQ(TheJournal().Matching("SetRate"), (Lines{"1:SetRate(0,2000)"}));
    Answers().clear();
    ASSERT_EQ(Send(2, 0), PE_SUCCESS);

    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR);
    EXPECT_EQ(Send(45, Ptr(&rate), 1), PE_SUCCESS);
    EXPECT_EQ(TheJournal().Matching("SetRate"), (Lines{"1:SetRate(0,2000)"}));
    // No consumer for the input: refused without a message.
    LogCapture log;
    EXPECT_EQ(Send(45, Ptr(&rate), 2), PE_INVALID_STATE);
    EXPECT_FALSE(log.contains("peiStrmSetRate --"));
}

TEST_F(PlayState, RateOutsideReadyAndRunningIsRefused) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    rate.rate = 1000;
    LogCapture log;
    EXPECT_EQ(Send(45, Ptr(&rate), 0), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("peiStrmSetRate -- PE_INVALID_STATE"));
    EXPECT_EQ(Send(44, Ptr(&rate), 0, 0), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("peiStrmGetRate -- PE_INVALID_STATE"));
}

TEST_F(PlayState, GetRateCopiesTheConsumersBlock) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR);
    _tagPE_ISTREAMCTRL_PLAYRATE set{1, 2, 3, 4, 5, 6, 700, 1};
    Consumer(1)->SetPlayRate(set);
    _tagPE_ISTREAMCTRL_PLAYRATE out{};
    EXPECT_EQ(Send(44, Ptr(&out), 0, 1), PE_SUCCESS);
    EXPECT_EQ(std::memcmp(&out, &set, sizeof out), 0);
}

TEST_F(PlayState, StillOnlyWhileRunning) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD);
    {
        LogCapture log;
        EXPECT_EQ(Send(36, 1), PE_INVALID_STATE);
        EXPECT_TRUE(log.contains("peiStrmStillOnOff -- PE_INVALID_STATE"));
    }
    ASSERT_EQ(Send(30), PE_SUCCESS);
    TheJournal().Clear();
    EXPECT_EQ(Send(36, 1), PE_SUCCESS);
    EXPECT_EQ(TheJournal().Lines(), (Lines{"0:StillOnOff(1)"}));
}

TEST_F(PlayState, AttachChecksStateAndInputs) {
    struct Row {
        i32 type;
        u32 input;
        u32 expected;
        const char* log;
    };
    for (const Row row : {Row{6, 2, PE_INVALID_PARAM, "peiStrmAttachInputStream -- PE_INVALID_PARAM 2"},
                          Row{5, 1, PE_INVALID_PARAM, "peiStrmAttachInputStream -- PE_INVALID_PARAM"},
                          Row{17, 2, PE_INVALID_PARAM, "peiStrmAttachInputStream -- PE_INVALID_PARAM"},
                          Row{4, 3, PE_SUCCESS, nullptr}, Row{17, 1, PE_SUCCESS, nullptr}}) {
        SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.input));
        ASSERT_EQ(Configure(row.type), PE_SUCCESS);
        LogCapture log;
        EXPECT_EQ(Send(4, row.input, Ptr(InputStream(row.input))), row.expected);
        if (row.log) {
            EXPECT_TRUE(log.contains(row.log)) << log.text();
        }
        if (row.expected == PE_SUCCESS) {
            EXPECT_EQ(Consumer(row.input)->m_ConsumerState.load(), 2);
        }
        // One input of several does not make the engine ready.
        EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_CONFIGURED);
        ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    }
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD);
    LogCapture log;
    EXPECT_EQ(Send(4, 0, Ptr(InputStream(0))), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("peiStrmAttachInputStream -- PE_INVALID_STATE"));
}

TEST_F(PlayState, FlushChecksTheInputOfTheType) {
    struct Row {
        i32 type;
        u32 input;
        const char* log;
    };
    for (const Row row : {Row{6, 2, "peiStrmFlush -- PE_INVALID_PARAM (DVD-VR input = 2)"},
                          Row{17, 3, "peiStrmFlush -- PE_INVALID_PARAM (BDAV input = 3)"},
                          Row{5, 1, "peiStrmFlush -- PE_INVALID_PARAM"}}) {
        SCOPED_TRACE(row.type);
        Ready(row.type);
        LogCapture log;
        EXPECT_EQ(Send(39, row.input), PE_INVALID_PARAM);
        EXPECT_TRUE(log.contains(row.log));
        ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    }
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    LogCapture log;
    EXPECT_EQ(Send(39, 0), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("peiStrmFlush -- PE_INVALID_STATE"));
}

TEST_F(PlayState, FlushOfTheBdromPgInputRestartsTheSecondaryDecoderItHolds) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    ASSERT_EQ(Send(9, 0x1B00, 1, 1, Ptr(&sync_), Ptr(&video_)), PE_SUCCESS);
    ASSERT_NE(Consumer(1)->m_hSecondaryVideoDecoder.load(), nullptr);
    const int restarts = CountCalls("bdvd_decode_stop(2, 1)");
    TheJournal().Clear();
    EXPECT_EQ(Send(39, 1), PE_SUCCESS);
    EXPECT_TRUE(TheJournal().Has("1:Flush"));
    EXPECT_EQ(CountCalls("bdvd_decode_stop(2, 1)"), restarts + 1);
    EXPECT_TRUE(Decoder(2).started);

    // Without a secondary stream on pg the decoder is left as it is.
    Consumer(1)->m_hSecondaryVideoDecoder = nullptr;
    EXPECT_EQ(Send(39, 1), PE_SUCCESS);
    EXPECT_EQ(CountCalls("bdvd_decode_stop(2, 1)"), restarts + 1);
    // Nor for another input.
    Consumer(0)->m_hSecondaryAudioDecoder = WexaDecodeScnd.load();
    EXPECT_EQ(Send(39, 0), PE_SUCCESS);
    EXPECT_EQ(CountCalls("bdvd_decode_stop(2, 1)"), restarts + 1);
    Consumer(0)->m_hSecondaryAudioDecoder = nullptr;
}

TEST_F(PlayState, DecodeDoneRequest) {
    struct Row {
        i32 type;
        u32 input;
        u32 expected;
        const char* log;
    };
    for (const Row row :
         {Row{6, 1, PE_SUCCESS, nullptr},
          Row{6, 2, PE_INVALID_PARAM, "peiStrmRequestDecodeDoneEvent -- PE_INVALID_PARAM (DVD-VR input = 2)"},
          Row{17, 1, PE_INVALID_PARAM, "peiStrmRequestDecodeDoneEvent -- PE_INVALID_PARAM"},
          Row{4, 3, PE_SUCCESS, nullptr}}) {
        SCOPED_TRACE(row.type);
        Ready(row.type, true);
        LogCapture log;
        EXPECT_EQ(Send(40, row.input), row.expected);
        if (row.log) {
            EXPECT_TRUE(log.contains(row.log));
        }
        EXPECT_EQ(TheJournal().Has(std::to_string(row.input) + ":RequestDecodeDoneEvent"),
                  row.expected == PE_SUCCESS);
        ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    }
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD);
    LogCapture log;
    EXPECT_EQ(Send(40, 0), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("peiStrmRequestDecodeDoneEvent -- PE_INVALID_STATE"));
}

TEST_F(PlayState, ResumeSetsOrLiftsTheTrickPlayMute) {
    struct Row {
        i32 type;
        u32 direction;
        u32 rate;
        u32 muteCdda;
        bool unmute;
    };
    const u32 saved = fMuteCDDATrickPlay;
    for (const Row row : {Row{5, 0, 1000, 0, true}, Row{5, 0, 2000, 0, false}, Row{5, 1, 1000, 0, false},
                          Row{5, 2, 1000, 0, true}, Row{2, 0, 2000, 0, true}, Row{2, 1, 1000, 1, false},
                          Row{4, 0, 1000, 0, true}, Row{4, 0, 0, 0, false}}) {
        SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.rate));
        ASSERT_EQ(Configure(row.type), PE_SUCCESS);
        fMuteCDDATrickPlay = row.muteCdda;
        _tagPE_ISTREAMCTRL_PLAYRATE rate{};
        rate.direction = row.direction;
        rate.rate = row.rate;
        Consumer(0)->SetPlayRate(rate);
        config_journal::Start();
        EXPECT_EQ(peiStrmResume(h), PE_SUCCESS);
        const std::vector<std::string> calls = config_journal::Stop();
        const auto has = [&](char sign) {
            return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c[0] == sign; });
        };
        EXPECT_EQ(has('-'), row.unmute);
        EXPECT_EQ(has('+'), !row.unmute);
        ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    }
    fMuteCDDATrickPlay = saved;
}

TEST_F(PlayState, ClosingTheSecondaryDecoderKeepsOrClosesItsWindow) {
    for (bool closeWindow : {false, true}) {
        SCOPED_TRACE(closeWindow);
        fEnableStreamDeselect = 1;
        Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
        ASSERT_EQ(Send(9, 0x1B00, 1, 1, Ptr(&sync_), Ptr(&video_)), PE_SUCCESS);
        const auto before = Decoder(2);
        OS_SemTakeTrack(mutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        EXPECT_EQ(peiStrmCloseSecondaryDecoder(closeWindow), PE_SUCCESS);
        OS_SemGive(mutex);
        const auto d = Decoder(2);
        EXPECT_FALSE(d.open);
        ASSERT_FALSE(d.tsm_calls.empty());
        EXPECT_TRUE(d.tsm_calls.back().enable);
        EXPECT_EQ(d.tsm_calls.back().discontinuity_mode, 1u);
        EXPECT_FALSE(d.video_selected);
        EXPECT_EQ(WexaDecodeScnd.load(), nullptr);
        EXPECT_EQ(WexaDecodeWindowScnd.load() == nullptr, closeWindow);
        const auto window = standin::display::Window(2);
        EXPECT_EQ(window.open, !closeWindow);
        if (!closeWindow) {
            EXPECT_TRUE(window.still_mode);
        }
        (void)before;
        ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    }
}

TEST_F(PlayState, ShortSilence) {
    const u64 start = OS_GetTicks64();
    EXPECT_EQ(peAudioPlayShortSilence(pe_), PE_SUCCESS);
    EXPECT_GE(OS_GetTicks64() - start, 50000u);
    const auto played = standin::audio::SoundsPlayed();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back().sound, 2u);
    EXPECT_EQ(played.back().repeat, 1u);
    const auto sound = standin::audio::Sound(2);
    EXPECT_EQ(sound.play, standin::audio::SoundPlay::Closed);

    // Sound 2 taken: the silence cannot play.
    bdvd_audio_sound_settings other{};
    other.bits_per_sample = 16;
    other.sampling_rate = 48000;
    other.channels = 2;
    ASSERT_EQ(bdvd_audio_output_open_sound(&other, 2), bdvd_ok);
    LogCapture log;
    EXPECT_EQ(peAudioPlayShortSilence(pe_), PE_FAILURE);
    EXPECT_TRUE(log.contains("peAudioPlayShortSilence(): Error opening sound"));
    EXPECT_EQ(bdvd_audio_output_close_sound(2), bdvd_ok);
}

}  // namespace
}  // namespace ctrl2_test
